// Process-wide status shared by every subsystem: the out-of-memory flag and the settings record.
#pragma once

#include <cstdint>

// Bit 0 is the out-of-memory flag: set by every allocation failure, never cleared.
extern std::uint16_t g_status_word;
inline constexpr std::uint16_t kStatusOutOfMemory = 0x0001;

inline void set_out_of_memory() {
    g_status_word |= kStatusOutOfMemory;
}
inline bool out_of_memory() {
    return (g_status_word & kStatusOutOfMemory) != 0;
}

// The 12-byte settings record; its first field is the settings word.
struct SettingsRecord {
    std::uint32_t word = 0;
    std::uint32_t reserved[2] = {0, 0};
};
static_assert(sizeof(SettingsRecord) == 12);
extern SettingsRecord g_settings;

inline constexpr std::uint32_t kDefaultSettingsWord = 0x403;
// All 12 bytes 0, then the settings word 0x403 (save slot 1): set at start-up, never changed.
void reset_settings();
// Save slot 1-16 from bits 3-6 of the settings word.
inline int save_slot_number() {
    return static_cast<int>((g_settings.word >> 3) & 0x0F) + 1;
}

// The product title: window title, class name and caption of every message box (Shift-JIS).
const char* window_title();
