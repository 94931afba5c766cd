/*
 * Keeps the process-wide vector-forms switch, on by default; AVX2 forms also need processor
 * support.
 */
#include "render/cpu_features.h"

#include "host/cpu_features.h"

namespace {

bool g_vector_forms = true;

}  // namespace

bool avx2_forms_in_use() {
    return g_vector_forms && host::processor_has_avx2();
}

void use_vector_forms(bool on) {
    g_vector_forms = on;
}

bool vector_forms_in_use() {
    return g_vector_forms;
}
