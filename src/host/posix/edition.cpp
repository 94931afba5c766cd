/*
 * Gives the Linux edition's display name and its readme file name.
 */
#include "host/edition.h"

namespace host {

const char* edition_name() {
    return "TESKARN Bench for Linux";
}

const char* edition_readme() {
    return "README.md";
}

}  // namespace host
