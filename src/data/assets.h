// The archive entries loaded at start-up and when the title scene begins.
#pragma once

// Version text, the four glyph-strip fonts, the large font and its advance table, the cursor
// and the message box. 0, or -1 (start-up then ends the program).
[[nodiscard]] int load_startup_assets();
// Both title pictures into scene raw images 0 and 1 and the logo into the scene image.
int load_title_assets();
// The message for an entry that is missing or damaged.
void show_load_failure();
// Parses a version text of `size` bytes (not terminated) as "%d %d"; true when the data version
// is the one this program reads.
bool data_version_supported(const char* text, int size);

inline constexpr int kDataVersion = 100;
