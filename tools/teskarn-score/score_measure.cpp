/*
 * Measures one pass in the started program, checks it, and gathers the description of the run.
 * describe_run fills a RunDescription from the host's system and display facts, the build's
 * constants and a SHA-256 digest of the data archive. measure_pass snapshots the title scene,
 * reads processor times before and after run_measured_pass, and hands the main window's back
 * buffer to check_pass. check_pass reads the window back, draws the last frame again with the
 * vector forms off, and leaves the verdict to judge_pass. The redraw buffer and frame times belong
 * to the caller and are reused from pass to pass.
 */
#include "score_measure.h"

#include <chrono>

#include "app/result_date.h"
#include "build_facts.h"
#include "core/main_window_handle.h"
#include "host/sha256.h"
#include "host/system_info.h"
#include "render/back_buffer.h"
#include "render/cpu_features.h"
#include "render/pixel_math.h"
#include "window/cwind_main.h"

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed time on the steady clock in fractional milliseconds.
double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void describe_system(RunDescription& d) {
    const host::SystemFacts system = host::system_facts();
    d.os = system.os;
    d.kernel = system.kernel;
    d.cpu = system.cpu;
    d.logical_processors = system.logical_processors;
    d.memory_bytes = system.memory_bytes;
    d.machine = host::machine_facts();
}

void describe_display(host::Backend& backend, RunDescription& d) {
    const host::DesktopInfo desktop = host::desktop_info(backend, g_main_window_handle);
    d.platform = desktop.platform;
    d.driver = desktop.driver;
    d.display_server = desktop.display_server;
    d.window_manager = desktop.window_manager;
    d.screen_width = desktop.screen.width;
    d.screen_height = desktop.screen.height;
    d.screen_depth = desktop.screen.bits_per_pixel;
    d.present_path = desktop.present_path;
    d.present_thread = desktop.present_thread;
}

void describe_build(RunDescription& d) {
    d.version = TESKARN_VERSION;
    d.revision = TESKARN_SOURCE_REVISION;
    d.compiler = TESKARN_COMPILER;
    d.build_type = TESKARN_BUILD_TYPE;
    d.avx2 = avx2_forms_in_use();
}

// The shown check: the window read back against the drawn frame.
void check_shown(const ShownReader& read_shown, const std::uint16_t* frame, PassFindings& f) {
    // The read-back is timed too, so shown_ms covers both the read and the comparison.
    const Clock::time_point t = Clock::now();
    const host::ShownPixels shown = read_shown();
    // An empty pixel vector means the read failed: only its error is kept and no comparison runs.
    f.shown_read = !shown.argb.empty();
    f.shown_error = shown.error;
    if (f.shown_read) {
        f.shown = compare_shown(frame, kScreenWidth, kScreenHeight, shown.argb.data(), shown.width,
                                shown.height);
    }
    f.shown_ms = ms_since(t);
}

// The drawn check: the last frame drawn again by the plain routines against the drawn one.
void check_drawn(const std::uint16_t* frame, const TitleSnapshot& start, std::uint32_t frames,
                 std::vector<std::uint16_t>& redrawn, PassFindings& f) {
    const Clock::time_point t = Clock::now();
    // The current setting is saved and then restored after the redraw, so the redraw uses the
    // plain routines and the program keeps whatever forms it had before.
    const bool vector_forms = vector_forms_in_use();
    use_vector_forms(false);
    const Surface target{redrawn.data(), 0, 0, kScreenWidth, kScreenHeight, 0};
    // A return of 0 means the frame was drawn again into `redrawn` from the snapshot taken before
    // the pass and the pass's frame count; `redrawn` must hold kScreenWidth x kScreenHeight
    // pixels.
    f.drawn_redrawn = redraw_title_frame(start, frames, target) == 0;
    use_vector_forms(vector_forms);
    if (f.drawn_redrawn) {
        f.drawn = compare_drawn(frame, redrawn.data(), kScreenWidth, kScreenHeight);
    } else {
        f.drawn_error = "no title pictures, or out of memory";
    }
    f.drawn_ms = ms_since(t);
}

}  // namespace

bool describe_run(ScoreProgram& program, RunDescription& d, std::string& error) {
    describe_system(d);
    describe_display(program.backend(), d);
    describe_build(d);
    // A data archive that cannot be read ends the description here with false, with the reason in
    // `error`.
    if (!host::sha256_file(program.archive(), d.data_sha256, error)) return false;
    // True only when the digest equals the one built into the program.
    d.data_default = d.data_sha256 == TESKARN_DEFAULT_DATA_SHA256;
    return true;
}

PassValidity check_pass(const ShownReader& read_shown, const std::uint16_t* frame,
                        const TitleSnapshot& start, const PassResult& result,
                        std::vector<std::uint16_t>& redrawn, double others_share, double load_ms,
                        double display_server_share) {
    PassFindings f;
    check_shown(read_shown, frame, f);
    check_drawn(frame, start, result.frames, redrawn, f);
    f.frame_clock_ms = result.frame_clock_ms;
    f.monotonic_ns = result.monotonic_ns;
    f.others_share = others_share;
    f.display_server_share = display_server_share;
    f.load_ms = load_ms;
    // judge_pass alone decides whether the pass counts; this function only collects the findings
    // and the figures measured around the pass.
    return judge_pass(f);
}

bool measure_pass(ScoreProgram& program, std::uint32_t pass_ms, FrameTimes& times,
                  std::vector<std::uint16_t>& redrawn, MeasuredPass& out) {
    // Reset first, so a false return leaves nothing from an earlier pass in `out`.
    out = MeasuredPass{};
    // Taken before any frame is drawn, so the drawn check can start again from the same state.
    const TitleSnapshot start = snapshot_title();
    // The two processor-time readings are timed and their durations added into load_ms, which goes
    // to the checks with the other findings.
    Clock::time_point t = Clock::now();
    const host::CpuTimes cpu_before = host::cpu_times();
    double load_ms = ms_since(t);
    // A -1 (the frame clock would wrap, or presenting failed) ends the pass with false before any
    // check runs.
    if (run_measured_pass(pass_ms, times, out.result) == -1) return false;
    // Dated once the pass has ended.
    out.result.date = now_iso8601();
    t = Clock::now();
    const host::CpuTimes cpu_after = host::cpu_times();
    // Both shares come from the same two readings, so they cover exactly the pass.
    const double others = host::others_share(cpu_before, cpu_after);
    const double display_server = host::display_server_share(cpu_before, cpu_after);
    load_ms += ms_since(t);
    host::Backend& backend = program.backend();
    // The reader holds the backend by reference and is only called inside check_pass, within this
    // function.
    const ShownReader read_shown = [&backend]() {
        return host::read_shown_pixels(backend, g_main_window_handle);
    };
    // The main window's back buffer still holds the pass's last frame, which both checks compare
    // against.
    out.validity = check_pass(read_shown, g_main_window.back_buffer.pixels, start, out.result,
                              redrawn, others, load_ms, display_server);
    return true;
}
