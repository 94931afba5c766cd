/*
 * Gives this edition's name and the name of its readme file.
 */
#include "host/edition.h"

namespace host {

const char* edition_name() {
    return "TESKARN Bench for Windows";
}

const char* edition_readme() {
    return "readme-windows.txt";
}

}  // namespace host
