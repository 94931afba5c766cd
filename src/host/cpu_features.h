// What the processor offers, asked in this one place by every routine with a vector form.
#pragma once

namespace host {

// The processor runs AVX2 (x86-64 only; elsewhere false).
bool processor_has_avx2();

}  // namespace host
