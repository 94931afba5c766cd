// The sound device and 54 numbered slots. Start-up silences output before the main loop, so
// every request is accepted and plays nothing; the numbering and gating are what matter.
#pragma once

#include <cstdint>
#include <vector>

#include "host/win_types.h"

inline constexpr int kSoundSlotCount = 54;
inline constexpr int kMusicSlot = 51;

inline constexpr std::uint16_t kSoundDeviceReady = 0x01;
inline constexpr std::uint16_t kSoundOutputEnabled = 0x02;

// A slot's sound: its wave format record and its samples.
struct SoundData {
    std::vector<std::uint8_t> format;
    std::vector<std::uint8_t> samples;
};

struct SoundService {
    std::uint16_t state = 0;
    std::int32_t effect_volume = 100;
    std::int32_t music_volume = 0;
    std::uint8_t music_allowed = 0;
    std::uint8_t music_playing = 0;
    host::HWND window = nullptr;
    bool device = false;
    bool primary_buffer = false;
    bool buffers[kSoundSlotCount] = {};
    SoundData data[kSoundSlotCount];
    std::int32_t stops[kSoundSlotCount] = {};  // stop requests that reached a buffer
};

extern SoundService g_sound;

int open_sound(host::HWND window);
void release_sounds();
void reset_music_state();
void silence_sound();
int play_effect(int slot, int loop);

// The effects the program asks for, by what they answer.
inline constexpr int kEffectLogo = 22;         // the title logo is about to appear
inline constexpr int kEffectTitlePicture = 9;  // the first title picture wipes in
inline constexpr int kEffectConfirm = 3;       // the first answer of a message box
inline constexpr int kEffectCancel = 5;        // the second answer of a two-button box
inline constexpr int kEffectButtonHover = 19;  // the pointer arrives on another button
int play_slot(int slot, int mode);
void stop_slot(int slot);
int start_music(int index);
int stop_music();
void stop_voice_slots();
// The current music index lives in the game-data record (offset 76).
std::int32_t current_music_index();
