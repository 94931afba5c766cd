#include "host/sdl/present_chooser.h"

#include <algorithm>
#include <utility>

namespace host {
namespace {

int index(PresentPath path) {
    return path == PresentPath::thread ? 1 : 0;
}

PresentPath other(PresentPath path) {
    return path == PresentPath::thread ? PresentPath::sequential : PresentPath::thread;
}

}  // namespace

int processors_for_present_thread(bool display_server_copies) {
    constexpr int kDrawingAndConverting = 2;
    return kDrawingAndConverting + (display_server_copies ? 1 : 0);
}

PresentChooser::PresentChooser(FreeProcessors free_processors)
    : free_processors_(std::move(free_processors)) {}

PresentPath PresentChooser::next(std::int64_t now_ns) {
    if (has_last_) {
        const std::int64_t ns = now_ns - last_ns_;
        // The frame after a change of path pays for both: counted for neither.
        if (ns >= 0 && ns < kGapNs && last_ == before_last_) count(last_, ns);
    }
    if (window_.ns >= kWindowNs || !asked_) {
        if (window_.ns >= kWindowNs) end_window();
        ask_machine(now_ns);
    }
    const PresentPath path = in_trial_ ? window_path() : kept_;
    ++frames_[index(path)];
    before_last_ = has_last_ ? last_ : path;
    last_ = path;
    last_ns_ = now_ns;
    has_last_ = true;
    return path;
}

void PresentChooser::count(PresentPath path, std::int64_t ns) {
    window_.ns += ns;
    ++window_.frames;
    if (in_trial_) {
        trial_[index(path)].ns += ns;
        ++trial_[index(path)].frames;
    }
}

PresentPath PresentChooser::window_path() const {
    return window_index_ == 1 ? other(kept_) : kept_;
}

void PresentChooser::start_trial() {
    in_trial_ = true;
    window_index_ = 0;
    trial_[0] = trial_[1] = Sum{};
}

void PresentChooser::end_window() {
    const Sum window = window_;
    window_ = Sum{};
    if (in_trial_) {
        if (++window_index_ == kTrialWindows) decide();
        return;
    }
    if (busy_) return;  // nothing to try until the machine is free again
    held_ns_ += window.ns;
    // The window's mean against the other path's, without dividing.
    const bool slower_than_other = window.ns > other_ns_ * window.frames;
    if (slower_than_other || held_ns_ >= hold_ns_) start_trial();
}

bool PresentChooser::still_busy(std::int64_t now_ns) {
    if (busy_) ask_machine(now_ns);
    return busy_;
}

void PresentChooser::ask_machine(std::int64_t now_ns) {
    if (!free_processors_) return;
    if (asked_ && now_ns - asked_ns_ < kProbeNs) return;
    asked_ = true;
    asked_ns_ = now_ns;
    const double free = free_processors_();
    if (free < 0) return;
    const bool busy = free < kThreadNeedsFree;
    if (busy && !busy_) {
        kept_ = PresentPath::sequential;
        in_trial_ = false;
        window_index_ = 0;
        window_ = Sum{};
    } else if (!busy && busy_) {
        // Freed: the thread has to show again that it is faster, from the first, shortest hold,
        // as at the start of a run.
        held_ns_ = 0;
        hold_ns_ = kFirstHoldNs;
        trials_ = 0;
        start_trial();
    }
    busy_ = busy;
}

void PresentChooser::decide() {
    ++trials_;
    const Sum& k = trial_[index(kept_)];
    const Sum& o = trial_[index(other(kept_))];
    // Both paths have a full window here: o.ns / o.frames < k.ns / k.frames.
    if (o.ns * k.frames < k.ns * o.frames) {
        kept_ = other(kept_);
        other_ns_ = k.ns / k.frames;
        hold_ns_ = kFirstHoldNs;
    } else {
        other_ns_ = o.ns / o.frames;
        if (trials_ > 1) hold_ns_ = std::min(hold_ns_ * 2, kLongestHoldNs);
    }
    in_trial_ = false;
    held_ns_ = 0;
}

FreeProcessors free_processors_from(std::function<CpuTimes()> read_counters, int processors) {
    processors = std::max(1, processors);
    CpuTimes first = read_counters();
    return [read = std::move(read_counters), processors, last = first]() mutable {
        const CpuTimes now = read();
        // Over a shorter span the counters' ticks say nothing: unknown, and the span grows on.
        if (now.ok && last.ok &&
            now.total_ns - last.total_ns < kShortestCounterSpanNs * std::uint64_t(processors))
            return -1.0;
        const double share = others_share(last, now);
        last = now;
        return share < 0 ? -1.0 : processors * (1.0 - share);
    };
}

}  // namespace host
