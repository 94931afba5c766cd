// The sound service: nothing plays before the device is open, after it failed or after silence,
// and stopping music that never started.
#include <gtest/gtest.h>

#include "host/headless/headless_backend.h"
#include "host/host.h"
#include "sound/sound_service.h"

namespace {

// Installs the headless backend so the sound service can be driven with audio that opens or fails
// on demand.
class SoundTest : public ::testing::Test {
  protected:
    // The backend is set before host::reset() and the service is replaced, so every test starts
    // with no device open and no state bits set.
    void SetUp() override {
        host::set_backend(&backend);
        host::reset();
        g_sound = SoundService{};
    }
    // Sounds are released while the backend is still installed, since releasing closes the
    // backend's audio.
    void TearDown() override {
        release_sounds();
        g_sound = SoundService{};
        host::set_backend(nullptr);
    }
    host::HeadlessBackend backend;
};

// After a failed open returns -1, a second open returns 0 and sets both bits. Silence then clears
// only kSoundOutputEnabled, and releasing twice must leave the audio closed.
TEST_F(SoundTest, GatingBeforeOpenAfterFailureAndAfterSilence) {
    EXPECT_EQ(play_effect(3, 0), 0);
    backend.set_audio_fails(true);
    EXPECT_EQ(open_sound(nullptr), -1);
    EXPECT_EQ(g_sound.state & (kSoundDeviceReady | kSoundOutputEnabled), 0);
    backend.set_audio_fails(false);
    ASSERT_EQ(open_sound(nullptr), 0);
    EXPECT_EQ(g_sound.state, kSoundDeviceReady | kSoundOutputEnabled);
    EXPECT_TRUE(backend.audio_open());
    reset_music_state();
    silence_sound();
    EXPECT_EQ(g_sound.state, kSoundDeviceReady);
    EXPECT_EQ(g_sound.music_allowed, 0);
    EXPECT_EQ(play_effect(19, 0), 0);
    EXPECT_EQ(play_effect(52, 1), 0);
    EXPECT_EQ(start_music(12), 0);
    EXPECT_EQ(current_music_index(), 9);
    EXPECT_EQ(g_sound.music_playing, 0);
    release_sounds();
    release_sounds();
    EXPECT_FALSE(backend.audio_open());
}

// The WM_QUIT posted first must still be at the head afterwards, so stopping music that never
// started reads nothing from the queue.
TEST_F(SoundTest, StopMusicNeverStartedPumpsNothing) {
    host::post_quit_message(0);
    EXPECT_EQ(stop_music(), 0);
    host::MSG m;
    ASSERT_TRUE(host::peek_message(&m, false));
    EXPECT_EQ(m.message, host::WM_QUIT);
}

}  // namespace
