// Hands the window messages that are waiting to their windows, for code that runs frames of its
// own between the main loop's turns.
#pragma once

// -1 when the program was told to quit (the quit message stays queued for the main loop), else 0.
[[nodiscard]] int drain_messages();
