// The box a second start of the program shows: dialog resource 106 of the executable.
#pragma once

#include <string>

namespace host {

// Shows the dialog from the executable's resources with `text` (Shift-JIS) in its text
// control, centred on the screen, and waits until it is closed. 2 when closed with OK or the
// close box, -1 when the dialog could not be shown (the executable lacks the resource).
int show_already_running_dialog(const std::string& text);

}  // namespace host
