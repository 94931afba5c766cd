#include "host/sdl/present_chooser.h"

#include <algorithm>

namespace host {
namespace {

int index(PresentPath path) {
    return path == PresentPath::thread ? 1 : 0;
}

PresentPath other(PresentPath path) {
    return path == PresentPath::thread ? PresentPath::sequential : PresentPath::thread;
}

}  // namespace

PresentPath PresentChooser::next(std::int64_t now_ns) {
    if (has_last_) {
        const std::int64_t ns = now_ns - last_ns_;
        // The frame after a change of path pays for both: counted for neither.
        if (ns >= 0 && ns < kGapNs && last_ == before_last_) count(last_, ns);
    }
    if (frames_in_window_ == kWindowFrames) end_window();
    const PresentPath path = in_trial_ ? window_path() : kept_;
    ++frames_in_window_;
    before_last_ = has_last_ ? last_ : path;
    last_ = path;
    last_ns_ = now_ns;
    has_last_ = true;
    return path;
}

void PresentChooser::count(PresentPath path, std::int64_t ns) {
    Sum& sum = in_trial_ ? trial_[index(path)] : window_sum_;
    sum.ns += ns;
    ++sum.frames;
}

PresentPath PresentChooser::window_path() const {
    return window_ == 1 ? other(kept_) : kept_;
}

void PresentChooser::start_trial() {
    in_trial_ = true;
    window_ = 0;
    trial_[0] = trial_[1] = Sum{};
}

void PresentChooser::end_window() {
    frames_in_window_ = 0;
    if (in_trial_) {
        if (++window_ < kTrialWindows) return;
        ++trials_;
        const Sum& k = trial_[index(kept_)];
        const Sum& o = trial_[index(other(kept_))];
        const bool measured = k.frames > 0 && o.frames > 0;
        // Means compared without dividing: o.ns / o.frames < k.ns / k.frames.
        const bool switch_path = measured && o.ns * k.frames < k.ns * o.frames;
        if (switch_path) {
            kept_ = other(kept_);
            kept_ns_ = o.ns / o.frames;
            hold_ = kFirstHold;
        } else {
            if (measured) kept_ns_ = k.ns / k.frames;
            hold_ = trials_ == 1 ? kFirstHold : std::min(hold_ * 2, kLongestHold);
        }
        in_trial_ = false;
        held_ = 0;
        window_sum_ = Sum{};
        return;
    }
    held_ += kWindowFrames;
    const bool slowed = window_sum_.frames > 0 && kept_ns_ > 0 &&
                        window_sum_.ns * 100 > kept_ns_ * kSlowerPercent * window_sum_.frames;
    window_sum_ = Sum{};
    if (slowed || held_ >= hold_) start_trial();
}

}  // namespace host
