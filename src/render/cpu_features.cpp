#include "render/cpu_features.h"

namespace {

bool g_vector_forms = true;

bool processor_has_avx2() {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}

}  // namespace

bool cpu_has_avx2() {
    return g_vector_forms && processor_has_avx2();
}

void use_vector_forms(bool on) {
    g_vector_forms = on;
}

bool vector_forms_in_use() {
    return g_vector_forms;
}
