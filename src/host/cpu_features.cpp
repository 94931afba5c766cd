/*
 * Answers whether the processor runs AVX2, asking once and keeping the answer in a static.
 */
#include "host/cpu_features.h"

namespace host {

bool processor_has_avx2() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}

}  // namespace host
