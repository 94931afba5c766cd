// The frame a presenter has handed to the converting thread and not shown yet: at most one at a
// time, and where it goes once converted. The part of presenting in the background that is the
// same on every window system; the presenter only says how a converted frame is shown.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "host/convert_worker.h"

namespace host {

class FrameInFlight {
  public:
    // Hands `job` to the thread (started with the first frame); `target` is the presenter's own
    // name for where the frame goes. A frame still in flight must have been finished first.
    void start(const ConvertJob& job, std::uintptr_t target);
    // Converts what the thread has not reached and waits for the rest; the target of the frame
    // that was in flight, which the caller now shows, or nothing when none was.
    std::optional<std::uintptr_t> finish();
    bool in_flight() const { return target_.has_value(); }

  private:
    std::unique_ptr<ConvertWorker> worker_;
    std::optional<std::uintptr_t> target_;
};

}  // namespace host
