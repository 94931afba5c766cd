#include "host/edition.h"

namespace host {

const char* edition_name() {
    return "TESKARN Bench for Windows";
}

}  // namespace host
