// Runs the program's start-up over arbitrary archive bytes on the scripted backend: the
// start-up set, the glyph measurement and the frame-rate overlay, the title set and a few title
// frames, then the question box answered by a key, as the title scene shows it.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/input.h"
#include "data/assets.h"
#include "data/le7_archive.h"
#include "data/paths.h"
#include "host/headless/headless_backend.h"
#include "host/host.h"
#include "program/main_loop.h"
#include "render/back_buffer.h"
#include "render/pixel_math.h"
#include "render/scene_images.h"
#include "screens/buttons.h"
#include "screens/message_window.h"
#include "screens/title_scene.h"
#include "text/bitmap_font.h"
#include "text/system_text.h"
#include "window/cwind.h"
#include "window/cwind_main.h"

namespace {

constexpr int kTitleFrames = 12;  // more than one round of the nine dissolve steps

std::string archive_folder() {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(base) + "/teskarn-fuzz-startup-" + std::to_string(getpid()) + "/";
}

// What start-up makes once and keeps: the backend, the fonts, the window with its back buffer,
// the work images and the brightness tables.
struct Program {
    host::HeadlessBackend backend;
    std::string folder = archive_folder();
    host::WNDCLASSEX window_class;

    Program() {
        mkdir(folder.c_str(), 0700);
        set_program_folder((folder + "teskarn-bench").c_str());
        backend.set_keep_records(false);
        host::set_backend(&backend);
        host::reset();
        reset_window_framework();
        reset_main_loop_state();
        (void)create_fonts();  // set-up for the runs; a failure shows in them
        create_back_buffer(g_main_window.back_buffer);
        g_back_buffer_surface =
            Surface{g_main_window.back_buffer.pixels, 0, 0, kScreenWidth, kScreenHeight, 0};
        window_class.lpszClassName = "fuzz main window";
        g_main_window.CreateMain(window_class, "fuzz", 112, 76, kScreenWidth, kScreenHeight, 0);
        g_main_window_handle = g_main_window.window;
        (void)drain_messages();
        set_up_screen_state(true);
        build_brightness_tables();
        // The font library builds its caches on first use and keeps them: have that happen
        // here, before the first run, so that a run's leak check sees only the run's memory.
        prerender_text_table();
        draw_message_text(surface_of_raw_image(g_screen_work_image), "A", 0, 0);
    }
    // The window goes before the host state it is recorded in.
    ~Program() {
        std::remove((folder + "data.le7").c_str());
        rmdir(folder.c_str());
        g_main_window.reset();
        g_main_window_handle = nullptr;
        host::reset();
        host::set_backend(nullptr);
    }
};

// Drops every image and table the archive filled, so that no run inherits the last one's data.
void release_assets() {
    for (CV12HF* image : {&g_font_alf, &g_font_alf_s, &g_font_num, &g_font_kana, &g_cursor_image,
                          &g_message_box_image, &g_large_font.glyphs}) {
        image->unload();
    }
    for (WidthTable* table : {&g_width_alf, &g_width_alf_s, &g_width_kana})
        table->entries.release();
    release_scene_images();
    close_archive();
}

// The question box over the current screen, answered by Escape shortly after it opens.
void ask(Program& p, int kind) {
    g_button_manager = ButtonManager{};
    clear_input();
    p.backend.add_event_after(50, {0, host::ScriptedEvent::Type::key_down, host::VK_ESCAPE, 0});
    p.backend.add_event_after(120, {0, host::ScriptedEvent::Type::key_up, host::VK_ESCAPE, 0});
    (void)show_message_window(0, "A\n\nB", kind, 3);
    // The key is up again before the next run's box opens.
    (void)wait_ms(150);
}

Program& program() {
    static Program p;
    return p;
}

}  // namespace

// Loading the font configuration loses a few hundred bytes inside the font library, once per
// process; a leak of this program's own code still stops the run.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    program();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Program& p = program();
    const std::string path = p.folder + "data.le7";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    clear_back_buffer(g_main_window.back_buffer);
    if (load_startup_assets() == 0 && measure_glyph_widths() == 0) {
        g_frame_rate_value = static_cast<std::int32_t>(size);
        draw_frame_rate_label(draw_frame_rate_number() + 7);
    }
    close_archive();
    if (load_title_assets() == 0 && start_title_animation() == 0) {
        for (int i = 0; i < kTitleFrames; ++i) draw_title_frame();
    }
    close_archive();
    // One box a run (the text blends cost most of a run): YES / NO or OK, by the input's size.
    ask(p, size % 2 == 0 ? kMessageTwoButtons : kMessageOneButton);
    release_assets();
    return 0;
}
