// What a message box that could not be shown answers: the choice that goes no further (No,
// Cancel, Abort), so that no caller takes a box nobody saw for a Yes or an OK to go on.
#pragma once

#include <cstdint>

#include "host/win_types.h"

namespace host {

constexpr int unshown_box_answer(std::uint32_t type) {
    switch (type & MB_TYPEMASK) {
        case MB_OK:
            return IDOK;  // the only answer the box has
        case MB_YESNO:
            return IDNO;
        case MB_ABORTRETRYIGNORE:
            return IDABORT;
        default:  // every other box has a Cancel button, or is not a box we know
            return IDCANCEL;
    }
}

}  // namespace host
