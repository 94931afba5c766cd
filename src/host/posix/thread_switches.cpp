/*
 * Counts the calling thread's involuntary context switches, or returns 0 where per-thread usage is
 * unavailable or fails.
 */
#include "host/thread_switches.h"

#include <sys/resource.h>

namespace host {

long thread_involuntary_switches() {
#ifdef RUSAGE_THREAD
    rusage usage;
    if (getrusage(RUSAGE_THREAD, &usage) == 0) return usage.ru_nivcsw;
#endif
    return 0;
}

}  // namespace host
