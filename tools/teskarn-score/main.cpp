// teskarn-score: the benchmark's measurement without a desktop or a person. It loads data.le7
// with the program's own loaders, sets up the title scene's pictures as the scene does, opens
// the real main window on the platform's desktop backend (on Linux without a display, SDL's
// offscreen driver) and counts frames of draw_title_frame + present_frame per pass, as the scene
// counts them.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "build_facts.h"
#include "compared_file.h"
#include "core/status.h"
#include "data/assets.h"
#include "data/paths.h"
#include "host/command_line.h"
#include "host/console_text.h"
#include "host/desktop.h"
#include "host/file_io.h"
#include "host/host.h"
#include "host/sha256.h"
#include "host/sjis.h"
#include "host/system_info.h"
#include "host/user_folders.h"
#include "html_report.h"
#include "pass_checks.h"
#include "program/entry.h"
#include "program/main_loop.h"
#include "render/back_buffer.h"
#include "render/cpu_features.h"
#include "render/pixel_math.h"
#include "results_file.h"
#include "run_description.h"
#include "score_compare.h"
#include "score_options.h"
#include "score_pass.h"
#include "score_report.h"
#include "screens/title_scene.h"
#include "window/cwind_main.h"

namespace {

constexpr const char* kArchiveName = "data.le7";

int fail(const std::string& message) {
    host::print_text(host::OutputStream::err, "teskarn-score: %s\n", message.c_str());
    return 1;
}

// The program's message boxes become the reason of one error line instead of a box that nobody
// is there to close.
class FirstDialog {
  public:
    int answer(const host::DialogRequest& request) {
        if (text_.empty()) text_ = one_line(host::message_to_utf8(request.text));
        return host::IDOK;
    }
    const std::string& text() const { return text_; }

  private:
    static std::string one_line(const std::string& text) {
        std::string out;
        for (const char c : text) {
            if (c == '\r' || c == '\n') {
                if (!out.empty() && out.back() != ' ') out += ' ';
            } else {
                out += c;
            }
        }
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    }
    std::string text_;
};

// Tears the window and host state down before the backend they point at goes.
struct ProgramState {
    ~ProgramState() {
        g_main_window.reset();
        g_main_window_handle = nullptr;
        host::reset();
        host::set_backend(nullptr);
    }
};

// The folder the loaders read data.le7 from; false with a message when `data` cannot be one.
// Paths are tested with the host's file calls, as the program opens them.
bool data_folder(const std::string& data, std::string& folder, std::string& error) {
    const std::string missing = std::generic_category().message(ENOENT);
    if (data.empty()) {
        folder = folder_of(host::executable_path());
    } else {
        const host::PathKind kind = host::path_kind(data.c_str());
        if (kind == host::PathKind::missing) {
            error = "cannot open " + data + ": " + missing;
            return false;
        }
        if (kind == host::PathKind::folder) {
            folder = ends_with_separator(data) ? data : data + host::kPathSeparator;
        } else {
            folder = folder_of(data);
            if (data.substr(folder.size()) != kArchiveName) {
                error = "--data must name a file called data.le7 or the folder holding it, not '" +
                        data + "'";
                return false;
            }
        }
    }
    // The program refuses an archive path the system cannot open; say so here, before a
    // window is made, rather than in a dialog.
    if (!data_path_fits((folder + kArchiveName).c_str())) {
        error = "the data folder path is longer than " +
                std::to_string(kMaxPath - 1 - std::strlen(kArchiveName)) + " " +
                host::kPathLengthUnit + ": " + folder;
        return false;
    }
    const std::string archive = folder + kArchiveName;
    const host::PathKind kind = host::path_kind(archive.c_str());
    if (kind == host::PathKind::missing) {
        error = "cannot open " + archive + ": " + missing + " (give its path with --data)";
        return false;
    }
    if (kind != host::PathKind::file) {
        error = archive + " is not a file";
        return false;
    }
    return true;
}

int create_score_window() {
    static host::WNDCLASSEX window_class;
    window_class = host::WNDCLASSEX{};
    window_class.cbSize = 48;
    window_class.hbrBackground = 1;
    window_class.lpszClassName = window_title();
    int x, y;
    main_window_position(host::get_system_metrics(host::SM_CXSCREEN),
                         host::get_system_metrics(host::SM_CYSCREEN), &x, &y);
    if (g_main_window.CreateMain(window_class, window_title(), x, y, kScreenWidth, kScreenHeight,
                                 0) == -1) {
        return -1;
    }
    g_main_window_handle = g_main_window.window;
    return 0;
}

// --compare: reads two results files and prints them side by side; no window, no data.
int compare_files(const std::string& path_a, const std::string& path_b, const std::string& report) {
    ResultsFile a, b;
    std::string error;
    if (!read_results_file(path_a, a, error) || !read_results_file(path_b, b, error)) {
        host::print_text(host::OutputStream::err, "teskarn-score: %s\n", error.c_str());
        return 2;
    }
    if (a.pass_ms != b.pass_ms) {
        host::print_text(
            host::OutputStream::err,
            "teskarn-score: %s has passes of %u ms, %s of %u ms; their counts cannot be "
            "compared\n",
            path_a.c_str(), static_cast<unsigned>(a.pass_ms), path_b.c_str(),
            static_cast<unsigned>(b.pass_ms));
        return 2;
    }
    for (const std::string& line : description_difference_lines(a, b))
        host::print_text(host::OutputStream::out, "%s\n", line.c_str());
    const std::string ignored = ignored_passes_line(a, b);
    if (!ignored.empty()) host::print_text(host::OutputStream::out, "%s\n", ignored.c_str());
    for (const auto* f : {&a, &b}) {
        if (f->frames.empty()) {
            host::print_text(host::OutputStream::err,
                             "teskarn-score: %s: none of its passes is valid; nothing to compare\n",
                             (f == &a ? path_a : path_b).c_str());
            return 2;
        }
    }
    for (const std::string& line :
         comparison_lines(compare_counts(a.frames, b.frames), path_a, path_b))
        host::print_text(host::OutputStream::out, "%s\n", line.c_str());
    if (!report.empty() &&
        !write_report_file(report,
                           html_compare_report(compared_file(path_a, a), compared_file(path_b, b)),
                           error)) {
        host::print_text(host::OutputStream::err, "teskarn-score: %s\n", error.c_str());
        return 2;
    }
    return 0;
}

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Gathered once, before the first pass: nothing of it runs while frames are counted.
bool describe_run(host::Backend& backend, const std::string& archive, RunDescription& d,
                  std::string& error) {
    const host::SystemFacts system = host::system_facts();
    d.os = system.os;
    d.kernel = system.kernel;
    d.cpu = system.cpu;
    d.logical_processors = system.logical_processors;
    d.memory_bytes = system.memory_bytes;
    const host::DesktopInfo desktop = host::desktop_info(backend, g_main_window_handle);
    d.platform = desktop.platform;
    d.driver = desktop.driver;
    d.display_server = desktop.display_server;
    d.window_manager = desktop.window_manager;
    d.screen_width = desktop.screen.width;
    d.screen_height = desktop.screen.height;
    d.screen_depth = desktop.screen.bits_per_pixel;
    d.version = TESKARN_VERSION;
    d.revision = TESKARN_SOURCE_REVISION;
    d.compiler = TESKARN_COMPILER;
    d.build_type = TESKARN_BUILD_TYPE;
    d.avx2 = cpu_has_avx2();
    d.present_path = desktop.present_path;
    d.present_thread = desktop.present_thread;
    if (!host::sha256_file(archive, d.data_sha256, error)) return false;
    d.data_default = d.data_sha256 == TESKARN_DEFAULT_DATA_SHA256;
    return true;
}

// The checks after a pass that started from `start` and drew `frames` frames; the last of them
// is in the back buffer and on the window.
PassValidity check_pass(host::Backend& backend, const TitleSnapshot& start,
                        const PassResult& result, std::vector<std::uint16_t>& redrawn,
                        double others_share, double load_ms) {
    PassFindings f;
    const BackBuffer& bb = g_main_window.back_buffer;

    Clock::time_point t = Clock::now();
    const host::ShownPixels shown = host::read_shown_pixels(backend, g_main_window_handle);
    f.shown_read = !shown.argb.empty();
    f.shown_error = shown.error;
    if (f.shown_read) {
        f.shown = compare_shown(bb.pixels, kScreenWidth, kScreenHeight, shown.argb.data(),
                                shown.width, shown.height);
    }
    f.shown_ms = ms_since(t);

    t = Clock::now();
    const bool vector_forms = vector_forms_in_use();
    use_vector_forms(false);
    const Surface target{redrawn.data(), 0, 0, kScreenWidth, kScreenHeight, 0};
    f.drawn_redrawn = redraw_title_frame(start, result.frames, target) == 0;
    use_vector_forms(vector_forms);
    if (f.drawn_redrawn) {
        f.drawn = compare_drawn(bb.pixels, redrawn.data(), kScreenWidth, kScreenHeight);
    } else {
        f.drawn_error = "no title pictures, or out of memory";
    }
    f.drawn_ms = ms_since(t);

    f.frame_clock_ms = result.frame_clock_ms;
    f.monotonic_ns = result.monotonic_ns;
    f.others_share = others_share;
    f.load_ms = load_ms;
    return judge_pass(f);
}

}  // namespace

int main(int system_argc, char** system_argv) {
    host::Utf8Arguments arguments(system_argc, system_argv);
    const int argc = arguments.argc();
    char** argv = arguments.argv();
    ScoreOptions options;
    std::string error;
    if (!parse_score_options(argc, argv, options, error)) return fail(error);
    if (options.help) {
        host::write_text(host::OutputStream::out, score_usage());
        return 0;
    }
    if (options.version) {
        host::print_text(host::OutputStream::out, "teskarn-score %s\n", TESKARN_VERSION);
        return 0;
    }
    if (!options.compare_a.empty())
        return compare_files(options.compare_a, options.compare_b, options.report);

    std::string folder;
    if (!data_folder(options.data, folder, error)) return fail(error);
    const std::string archive = folder + kArchiveName;

    FirstDialog first_dialog;
    host::DesktopOptions desktop;
    desktop.offscreen_fallback = true;
    desktop.hooks.dialog = [&](const host::DialogRequest& r) { return first_dialog.answer(r); };
    host::DesktopStart start = host::create_desktop_backend(desktop);
    if (!start.remark.empty())
        host::print_text(host::OutputStream::err, "teskarn-score: %s\n", start.remark.c_str());
    if (!start.backend) return fail(start.error);
    host::Backend& backend = *start.backend;
    host::set_backend(&backend);
    ProgramState program_state;

    // The folder is given as a file in it, as the program gives its own path.
    set_program_folder(archive.c_str());
    BackBuffer& bb = g_main_window.back_buffer;
    if (create_back_buffer(bb) == -1) return fail("out of memory for the back buffer");
    clear_back_buffer(bb);
    g_back_buffer_surface = Surface{bb.pixels, 0, 0, kScreenWidth, kScreenHeight, 0};
    auto load_failure = [&]() {
        if (out_of_memory()) return fail("out of memory while loading " + archive);
        std::string why = "damaged, of another version or not a data archive";
        // The program's own words, as its message box would have shown them.
        if (!first_dialog.text().empty()) why += " (" + first_dialog.text() + ")";
        return fail("cannot load " + archive + ": " + why);
    };
    if (load_startup_assets() == -1 || load_title_assets() == -1) return load_failure();
    build_brightness_tables();
    if (start_title_animation() == -1) return fail("out of memory for the title pictures");
    if (create_score_window() == -1) return fail("cannot create the window");
    backend.stop_text_input(g_main_window_handle);
    if (drain_messages() == -1) return fail("the window was closed");

    // Opened once the program is ready, so that a run that cannot start leaves no file behind.
    FILE* results = nullptr;
    bool results_new = false;
    if (!options.results_file.empty()) {
        std::int64_t size = 0;
        results_new =
            host::path_kind(options.results_file.c_str(), &size) != host::PathKind::file ||
            size == 0;
        results = host::open_stdio(options.results_file.c_str(), "a");
        if (results == nullptr) {
            return fail("cannot write " + options.results_file + ": " + std::strerror(errno));
        }
    }
    struct CloseResults {
        FILE*& f;
        ~CloseResults() {
            if (f != nullptr) std::fclose(f);
        }
    } close_results{results};

    RunDescription description;
    if (!describe_run(backend, archive, description, error)) return fail(error);
    host::print_text(host::OutputStream::out, "%s\n", description_line(description).c_str());
    std::fflush(stdout);

    if (results != nullptr && results_new) std::fprintf(results, "%s\n", csv_header().c_str());

    FrameTimes times(frame_capacity_for(options.pass_ms));
    std::vector<std::uint16_t> redrawn(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    std::vector<std::uint32_t> counts;
    std::vector<ReportPass> report_passes;
    for (int pass = 1; pass <= options.passes; ++pass) {
        PassResult result;
        const TitleSnapshot start = snapshot_title();
        Clock::time_point t = Clock::now();
        const host::CpuTimes cpu_before = host::cpu_times();
        double load_ms = ms_since(t);
        if (run_measured_pass(options.pass_ms, times, result) == -1)
            return fail("the window was closed during a pass");
        t = Clock::now();
        const double others = host::others_share(cpu_before, host::cpu_times());
        load_ms += ms_since(t);
        const PassValidity validity = check_pass(backend, start, result, redrawn, others, load_ms);
        if (validity.valid) counts.push_back(result.frames);
        if (!options.report.empty()) {
            ReportPass& kept = report_passes.emplace_back();
            kept.result = result;
            kept.validity = validity;
            kept.draw_ns.assign(times.draw_ns.begin(), times.draw_ns.begin() + times.recorded);
            kept.present_ns.assign(times.present_ns.begin(),
                                   times.present_ns.begin() + times.recorded);
        }
        // A pass that does not count says so first; the JSON lines stay JSON, with the line
        // beside them on standard error. A busy machine is a warning: standard error.
        if (!validity.valid)
            host::print_text(options.json ? host::OutputStream::err : host::OutputStream::out,
                             "%s\n", invalid_line(validity).c_str());
        if (validity.busy)
            host::print_text(host::OutputStream::err, "teskarn-score: %s\n",
                             busy_line(validity).c_str());
        if (options.json) {
            host::print_text(
                host::OutputStream::out, "%s\n",
                json_pass(description, pass, options.pass_ms, result, validity).c_str());
        } else {
            for (const std::string& line : score_message_lines(result.frames))
                host::print_text(host::OutputStream::out, "%s\n", line.c_str());
        }
        std::fflush(stdout);
        if (results != nullptr) {
            std::fprintf(results, "%s\n",
                         csv_row(description, pass, options.pass_ms, result, validity).c_str());
            if (std::fflush(results) != 0)
                return fail("cannot write " + options.results_file + ": " + std::strerror(errno));
        }
    }
    // The spread is that of the passes that count.
    if (options.passes > 1 && counts.size() > 1)
        host::print_text(host::OutputStream::out, "%s\n",
                         spread_line(spread_of(counts), counts.size(), options.json).c_str());
    if (!options.report.empty()) {
        if (!write_report_file(
                options.report,
                html_report(description_rows(description), options.pass_ms, report_passes), error))
            return fail(error);
    }
    return 0;
}
