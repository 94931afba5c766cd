/*
 * Checks that the back buffer is a zeroed 800 by 600, 16-bit pixel block behind a 40-byte header,
 * and that sound calls do nothing when the device is not open, failed to open or is silenced. The
 * sound tests run on the headless backend, which SetUp installs before host::reset and TearDown
 * removes only after release_sounds. g_sound is cleared on both sides so no test sees another's
 * state.
 */
#include <gtest/gtest.h>

#include "core/bytes.h"
#include "host/headless/headless_backend.h"
#include "host/host.h"
#include "program/main_loop.h"
#include "render/back_buffer.h"
#include "sound/sound_service.h"

namespace {

TEST(BackBufferTest, HeaderAndZeroedPixels) {
    BackBuffer bb;
    // The returned size is the pixel bytes only: 800 * 600 pixels * 2 bytes = 960000, without the
    // header.
    ASSERT_EQ(create_back_buffer(bb), 960000);
    const std::uint8_t* h = bb.block;
    EXPECT_EQ(read_u32le(h + 0), 40u);
    EXPECT_EQ(static_cast<std::int32_t>(read_u32le(h + 4)), 800);
    // A negative height of -600 in a 40-byte bitmap info header marks the rows as stored top to
    // bottom.
    EXPECT_EQ(static_cast<std::int32_t>(read_u32le(h + 8)), -600);
    EXPECT_EQ(read_u16le(h + 12), 1);
    EXPECT_EQ(read_u16le(h + 14), 16);
    EXPECT_EQ(read_u32le(h + 16), 0u);
    EXPECT_EQ(read_u32le(h + 20), 960000u);
    // The pixels start straight after the 40-byte header, inside the same block.
    EXPECT_EQ(bb.pixels, reinterpret_cast<std::uint16_t*>(bb.block + 40));
    bb.pixels[123] = 0x7FFF;
    ASSERT_EQ(create_back_buffer(bb), 960000);  // a second call gives a fresh zeroed block
    for (int i = 0; i < 800 * 600; ++i) ASSERT_EQ(bb.pixels[i], 0) << i;
    Surface s;
    surface_of_back_buffer(bb, s);
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 600);
    // 800 pixels * 2 bytes = 1600 bytes per row.
    EXPECT_EQ(s.pitch, 1600u);
    free_back_buffer(bb);
    EXPECT_EQ(bb.block, nullptr);
    // Freeing a buffer whose block is already null must do nothing.
    free_back_buffer(bb);
}

class SoundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The backend has to be installed before host::reset so the reset acts on this test's
        // backend.
        host::set_backend(&backend);
        host::reset();
        g_sound = SoundService{};
    }
    void TearDown() override {
        // Sounds are released while the backend is still set, because releasing closes the
        // backend's audio.
        release_sounds();
        g_sound = SoundService{};
        host::set_backend(nullptr);
    }
    host::HeadlessBackend backend;
};

TEST_F(SoundTest, GatingBeforeOpenAfterFailureAndAfterSilence) {
    // Before any open, an effect request returns 0 and plays nothing.
    EXPECT_EQ(play_effect(3, 0), 0);
    backend.set_audio_fails(true);
    EXPECT_EQ(open_sound(nullptr), -1);
    // A failed open sets neither the device-ready nor the output-enabled flag.
    EXPECT_EQ(g_sound.state & (kSoundDeviceReady | kSoundOutputEnabled), 0);
    backend.set_audio_fails(false);
    ASSERT_EQ(open_sound(nullptr), 0);
    EXPECT_EQ(g_sound.state, kSoundDeviceReady | kSoundOutputEnabled);
    EXPECT_TRUE(backend.audio_open());
    reset_music_state();
    // Silencing clears only the output flag; the device stays ready and music is no longer
    // allowed.
    silence_sound();
    EXPECT_EQ(g_sound.state, kSoundDeviceReady);
    EXPECT_EQ(g_sound.music_allowed, 0);
    EXPECT_EQ(play_effect(19, 0), 0);
    EXPECT_EQ(play_effect(52, 1), 0);
    // While silenced, start_music returns 0 and nothing plays.
    EXPECT_EQ(start_music(12), 0);
    EXPECT_EQ(current_music_index(), 9);
    EXPECT_EQ(g_sound.music_playing, 0);
    release_sounds();
    // A second release must be harmless; after it the backend's audio is closed.
    release_sounds();
    EXPECT_FALSE(backend.audio_open());
}

TEST_F(SoundTest, StopMusicNeverStartedPumpsNothing) {
    // The quit message is queued first so the test can see whether stop_music drained the queue.
    host::post_quit_message(0);
    EXPECT_EQ(stop_music(), 0);
    host::MSG m;
    // The quit message is still there, so stopping music that never started pumped no messages.
    ASSERT_TRUE(host::peek_message(&m, false));
    EXPECT_EQ(m.message, host::WM_QUIT);
}

}  // namespace
