/*
 * Starts conversion jobs on a ConvertWorker made at the first start, keeps the one pending target,
 * and returns it from finish after the worker finishes.
 */
#include "host/frame_in_flight.h"

namespace host {

void FrameInFlight::start(const ConvertJob& job, std::uintptr_t target) {
    if (!worker_) worker_ = std::make_unique<ConvertWorker>();
    worker_->start(job);
    target_ = target;
}

std::optional<std::uintptr_t> FrameInFlight::finish() {
    if (!target_) return std::nullopt;
    worker_->finish();
    const std::optional<std::uintptr_t> target = target_;
    target_.reset();
    return target;
}

}  // namespace host
