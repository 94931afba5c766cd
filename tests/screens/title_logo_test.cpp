// The title scene's logo as the user sees it: where it sits, its fade-in's steps and their
// period, the pause, and what a mouse button or Enter cuts short. The scene runs on an archive
// whose logo is a white block of odd size on black title pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/le7_writer.h"
#include "render/v12_encode.h"
#include "support/platform.h"
#include "support/screen_fixture.h"

namespace {

using Type = host::ScriptedEvent::Type;

constexpr int kLogoWidth = 101;
constexpr int kLogoHeight = 51;
constexpr std::uint16_t kWhite = 0x7FFF;

// What one presented frame shows: the bounding box of its lit pixels, whether every pixel in
// it has one value, and that value.
struct Shown {
    std::uint32_t time = 0;
    int left = 800, top = 600, right = -1, bottom = -1;
    bool uniform = true;
    std::uint16_t value = 0;
};

Shown look_at(const std::uint16_t* p, std::uint32_t time) {
    Shown s;
    s.time = time;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            if (p[y * 800 + x] == 0) continue;
            s.left = std::min(s.left, x);
            s.right = std::max(s.right, x);
            s.top = std::min(s.top, y);
            s.bottom = std::max(s.bottom, y);
        }
    }
    if (s.right < 0) return s;
    s.value = p[s.top * 800 + s.left];
    for (int y = s.top; y <= s.bottom; ++y) {
        for (int x = s.left; x <= s.right; ++x) s.uniform = s.uniform && p[y * 800 + x] == s.value;
    }
    return s;
}

std::uint16_t grey(int level) {
    return static_cast<std::uint16_t>(level * 0x0421);
}

class TitleLogoTest : public ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        folder_ = test_support::make_temp_folder("teskarn-logo");
        Le7Node root;
        root.name = "DATA";
        const std::vector<std::uint16_t> black(800 * 600, 0);
        root.files.push_back({"title01.vh", encode_vh(800, 600, black)});
        root.files.push_back({"title02.vh", encode_vh(800, 600, black)});
        std::vector<V12Palette> palettes(1);
        palettes[0][1] = {255, 255, 255};
        V12EncodeFrame logo;
        logo.width = kLogoWidth;
        logo.height = kLogoHeight;
        logo.indices.assign(kLogoWidth * kLogoHeight, 1);
        root.files.push_back({"title.v12", encode_v12(palettes, {logo})});
        ASSERT_EQ(write_le7_file(root, (folder_ / "data.le7").string().c_str()), 0);
        set_program_folder((folder_ / "teskarn-bench").string().c_str());
        shown.clear();
        on_shown = nullptr;

        backend.on_present = [this](const std::uint16_t* p, int, int) {
            shown.push_back(look_at(p, backend.now_ms()));
            if (on_shown) on_shown(shown.back());
        };
    }

    void TearDown() override {
        ScreenFixture::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // Runs the scene until the window is closed `close_after` ms from now.
    void run_scene(std::uint32_t close_after) {
        at(backend.now_ms() + close_after, Type::close);
        EXPECT_EQ(run_title_scene(0), -1);
    }

    // The frames from the first that shows the logo up to the last of the fade to black.
    std::vector<Shown> logo_frames() const {
        std::vector<Shown> out;
        for (const Shown& s : shown) {
            if (s.right < 0 && !out.empty()) break;  // the black frame that ends the fade out
            if (s.right >= 0) out.push_back(s);
        }
        return out;
    }

    std::filesystem::path folder_;
    std::vector<Shown> shown;
    std::function<void(const Shown&)> on_shown;
};

TEST_F(TitleLogoTest, LogoSitsCentredThirtyPixelsHigher) {
    run_scene(3000);
    const std::vector<Shown> frames = logo_frames();
    ASSERT_GE(frames.size(), 8u);
    for (const Shown& s : frames) {
        // (800 - 101) / 2 = 349 and (600 - 51) / 2 - 30 = 244, both cut towards zero.
        EXPECT_EQ(s.left, 349);
        EXPECT_EQ(s.top, 244);
        EXPECT_EQ(s.right, 349 + kLogoWidth - 1);
        EXPECT_EQ(s.bottom, 244 + kLogoHeight - 1);
        EXPECT_TRUE(s.uniform);
    }
}

// The fade in shows the logo at 1/8 ... 7/8 of its brightness, a step every 40 ms, then whole
// at the next step; it stays 1800 ms, then darkens in steps 40 ms apart. A button held down
// during the fade in shows the whole logo at once after the next step; the pause and the fade
// to black still run in full, since only a press made during them counts. Enter or a press
// during the pause ends it. (The first step of each fade follows the frame before it at once:
// the frame clock is behind and catches up, and the second comes at its next tick.)
TEST_F(TitleLogoTest, FadeInStepsEveryFortyMillisecondsThenPauses) {
    // White (level 31) at k/8: 3, 7, 11, ... ; then at 6/8 per fade-out step: 23, 17, 12, ...
    struct Case {
        const char* name;
        int press_after_level;  // a button goes down 10 ms after the fade-in frame of this level
        int pause_event_after;  // ms into the pause: -1 none, else Enter or a click
        Type pause_event;
        std::vector<int> fade_in;
        std::uint32_t whole_after;  // ms from the last dimmed frame to the whole logo
        std::uint32_t pause;
    };
    const Case cases[] = {
        {"left alone", -1, -1, Type::key_down, {3, 7, 11, 15, 19, 23, 27, 31}, 40, 1800},
        {"button held from the third step", 11, -1, Type::key_down, {3, 7, 11, 15, 31}, 0, 1800},
        {"button held from the second step", 7, -1, Type::key_down, {3, 7, 11, 31}, 0, 1800},
        {"Enter in the pause", -1, 500, Type::key_down, {3, 7, 11, 15, 19, 23, 27, 31}, 40, 500},
        {"press in the pause", -1, 700, Type::button_down, {3, 7, 11, 15, 19, 23, 27, 31}, 40, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        backend.set_present_cost(0);
        at(backend.now_ms(), Type::mouse_move, 20, 20);
        bool whole_seen = false;
        on_shown = [&](const Shown& s) {
            if (!s.uniform || s.right < 0 || whole_seen) return;
            if (s.value == grey(c.press_after_level))
                backend.add_event_after(10, {0, Type::button_down, 1, 0});
            if (s.value != kWhite) return;
            whole_seen = true;
            if (c.pause_event_after < 0) return;
            const int a = c.pause_event == Type::key_down ? host::VK_RETURN : 1;
            backend.add_event_after(static_cast<std::uint32_t>(c.pause_event_after),
                                    {0, c.pause_event, a, 0});
        };
        run_scene(4000);
        const std::vector<Shown> frames = logo_frames();
        std::vector<int> levels;
        std::size_t whole = 0;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            levels.push_back(frames[i].value & 0x1F);
            if (frames[i].value == kWhite && whole == 0) whole = i;
        }
        ASSERT_GT(whole, 1u);
        EXPECT_EQ(std::vector<int>(levels.begin(), levels.begin() + whole + 1), c.fade_in);
        for (std::size_t i = 2; i < whole; ++i)
            EXPECT_EQ(frames[i].time - frames[i - 1].time, 40u) << "step " << i;
        EXPECT_EQ(frames[whole].time - frames[whole - 1].time, c.whole_after);
        // The pause, then nine steps of the fade to black.
        ASSERT_EQ(frames.size(), whole + 1 + 9);
        EXPECT_EQ(frames[whole + 1].time - frames[whole].time, c.pause);
        EXPECT_EQ(frames[whole + 1].value & 0x1F, 23);
        EXPECT_EQ(frames[whole + 9].time - frames[whole + 3].time, 6 * 40u);
    }
}

}  // namespace
