#include "program/measured_scene.h"

#include "app/frame_services.h"
#include "core/message_pump.h"
#include "core/status.h"
#include "data/assets.h"
#include "data/paths.h"
#include "host/host.h"
#include "program/entry.h"
#include "render/pixel_math.h"
#include "render/scene_images.h"
#include "screens/title_scene.h"
#include "window/cwind_main.h"

const char* describe(SceneFailure failure) {
    switch (failure) {
        case SceneFailure::none:
            return "set up";
        case SceneFailure::back_buffer:
            return "out of memory for the back buffer";
        case SceneFailure::data:
            return "cannot load data.le7: damaged, of another version or not a data archive";
        case SceneFailure::data_out_of_memory:
            return "out of memory while loading data.le7";
        case SceneFailure::title_pictures:
            return "out of memory for the title pictures";
        case SceneFailure::window:
            return "cannot create the window";
        case SceneFailure::closed:
            return "the window was closed";
    }
    return "unknown failure";
}

MeasuredScene::MeasuredScene(host::Backend& backend) {
    host::set_backend(&backend);
    host::reset();
}

MeasuredScene::~MeasuredScene() {
    // A loop of full frames left unfinished still holds a second block and a frame in flight.
    end_full_frames();
    reset_program_state();
    release_scene_images();
    // The main window's end posts the quit that ends the program; a scene its owner tears down
    // is no quit, and Windows' own queue would keep it for the next scene of the process.
    constexpr int kMostMessages = 64;
    host::MSG m;
    for (int i = 0; i < kMostMessages && host::peek_message(&m, true); ++i) {
        if (m.message == host::WM_QUIT) break;
        host::dispatch_message(m);
    }
    host::reset();
    host::set_backend(nullptr);
}

SceneFailure MeasuredScene::start(const char* program_path) {
    set_program_folder(program_path);
    if (prepare_back_buffer() == -1) return SceneFailure::back_buffer;
    if (load_startup_assets() == -1 || load_title_assets() == -1)
        return out_of_memory() ? SceneFailure::data_out_of_memory : SceneFailure::data;
    build_brightness_tables();
    if (start_title_animation() == -1) return SceneFailure::title_pictures;
    // Kept as long as the window lives: the window system holds on to the class.
    static host::WNDCLASSEX window_class;
    window_class = main_window_class();
    if (open_main_window(window_class, window_title()) == -1) return SceneFailure::window;
    host::backend().stop_text_input(g_main_window_handle);
    if (drain_messages() == -1) return SceneFailure::closed;
    started_ = true;
    return SceneFailure::none;
}
