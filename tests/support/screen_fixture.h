// The program set up as far as the title scene: fonts, window, start-up assets from the build's
// default archive, work images and brightness tables, on the scripted backend.
#pragma once

#include <string>
#include <vector>

#include "data/assets.h"
#include "data/paths.h"
#include "render/pixel_math.h"
#include "render/scene_images.h"
#include "screens/buttons.h"
#include "screens/title_scene.h"
#include "support/program_fixture.h"
#include "text/bitmap_font.h"
#include "text/system_text.h"

class ScreenFixture : public ProgramFixture {
  protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        set_program_folder(TESKARN_BINARY_DIR "/teskarn-bench");
        ASSERT_EQ(create_fonts(), 0);
        create_main_window();
        ASSERT_EQ(load_startup_assets(), 0) << "needs the build's data.le7";
        ASSERT_EQ(set_up_screen_state(true), 0);
        build_brightness_tables();
        ASSERT_EQ(measure_glyph_widths(), 0);
    }

    void TearDown() override {
        release_raw_image(g_screen_work_image);
        release_raw_image(g_message_work_surface);
        release_scene_images();
        free_fonts();
        ProgramFixture::TearDown();
    }

    void at(std::uint32_t t, host::ScriptedEvent::Type type, int a = 0, int b = 0) {
        backend.add_event({t, type, a, b});
    }

    std::vector<int> effects() const {
        std::vector<int> out;
        for (const std::string& n : backend.notes()) {
            if (n.rfind("effect ", 0) == 0) out.push_back(std::stoi(n.substr(7)));
        }
        return out;
    }
};
