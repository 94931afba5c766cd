// The one thing the frame converter asks of the platform.
#pragma once

namespace host {

// How often the scheduler has switched the calling thread out against its will so far; a count
// that never changes where the system does not keep one.
long thread_involuntary_switches();

}  // namespace host
