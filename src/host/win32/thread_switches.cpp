#include "host/thread_switches.h"

namespace host {

// Windows keeps no per-thread count of involuntary switches that a program can read cheaply:
// reported as none, so the converting thread always looks for its next frame before sleeping,
// as it always has on Windows.
long thread_involuntary_switches() {
    return 0;
}

}  // namespace host
