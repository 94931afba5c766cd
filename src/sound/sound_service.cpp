/*
 * Holds the sound-service record g_sound and the gate every sound request passes. Opening the
 * device sets the ready and enabled bits, and play_slot goes past its first check only when both
 * are set. Effect and music requests are reported to the host backend before any gating, and the
 * chosen music index is kept in the game-data record.
 */
#include "sound/sound_service.h"

#include <cstring>
#include <string>

#include "core/bytes.h"
#include "core/message_pump.h"
#include "data/save_data.h"
#include "host/host.h"

SoundService g_sound;

namespace {

constexpr std::size_t kMusicIndexOffset = 76;

// Stored as a little-endian 32-bit value, which current_music_index reads back with the same bit
// pattern.
void set_music_index(std::int32_t index) {
    write_u32le(g_game_data + kMusicIndexOffset, static_cast<std::uint32_t>(index));
}

}  // namespace

std::int32_t current_music_index() {
    return static_cast<std::int32_t>(read_u32le(g_game_data + kMusicIndexOffset));
}

int open_sound(host::HWND window) {
    g_sound.window = window;
    // Any earlier device is closed and its slot data dropped first; release_sounds does nothing
    // unless the ready bit is set.
    release_sounds();
    g_sound.state |= kSoundOutputEnabled;
    if (!host::backend().open_audio()) {
        // With both bits cleared, every later play or stop returns early.
        g_sound.state &= ~(kSoundDeviceReady | kSoundOutputEnabled);
        return -1;
    }
    g_sound.device = true;
    g_sound.state |= kSoundDeviceReady;
    g_sound.primary_buffer = true;
    for (bool& b : g_sound.buffers) b = false;
    return 0;
}

void release_sounds() {
    if (!(g_sound.state & kSoundDeviceReady)) return;
    for (SoundData& d : g_sound.data) d = SoundData{};
    for (bool& b : g_sound.buffers) b = false;
    g_sound.primary_buffer = false;
    if (g_sound.device) host::backend().close_audio();
    g_sound.device = false;
}

void reset_music_state() {
    g_sound.music_playing = 0;
    g_sound.music_allowed = 1;
    g_sound.music_volume = 100;
}

void silence_sound() {
    g_sound.state &= ~kSoundOutputEnabled;
    g_sound.music_allowed = 0;
}

int play_effect(int slot, int loop) {
    // Slots 0 to 51 pass, the music slot included; looping maps to mode -1 and one-shot to 1.
    if (slot < 0 || slot > kMusicSlot) return 0;
    host::backend().note("effect", std::to_string(slot));
    return play_slot(slot, loop ? -1 : 1);
}

int play_slot(int slot, int mode) {
    (void)mode;
    if ((g_sound.state & (kSoundDeviceReady | kSoundOutputEnabled)) !=
        (kSoundDeviceReady | kSoundOutputEnabled)) {
        return 0;
    }
    // No slot is ever given sample data, so an enabled request has nothing to play either.
    if (slot < 0 || slot >= kSoundSlotCount || !g_sound.buffers[slot]) return 0;
    return 0;
}

void stop_slot(int slot) {
    if (!(g_sound.state & kSoundDeviceReady)) return;
    if (slot < 0 || slot >= kSoundSlotCount || !g_sound.buffers[slot]) return;
    ++g_sound.stops[slot];
}

int start_music(int index) {
    // Indices above 9 become 9. The index is stored and reported even when music is not allowed,
    // but only an allowed request marks music as playing.
    if (index > 9) index = 9;
    set_music_index(index);
    // Asked for whether or not it may play, as the effects are.
    host::backend().note("music", std::to_string(index));
    if (!g_sound.music_allowed) return 0;
    g_sound.music_playing = 1;
    return 0;
}

int stop_music() {
    if (!g_sound.music_playing) return 0;
    stop_slot(kMusicSlot);
    g_sound.music_playing = 0;
    return drain_messages() == -1 ? -1 : 0;
}

void stop_voice_slots() {
    stop_slot(46);
    stop_slot(47);
    host::sleep(1);
}
