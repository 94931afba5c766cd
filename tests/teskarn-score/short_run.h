// A run described by the five facts that the results files of 1.0.0 carried; the rest is left
// as a description starts.
#pragma once

#include "run_description.h"

inline RunDescription short_run() {
    RunDescription d;
    d.version = "1.0.0";
    d.platform = "SDL 2.26.5";
    d.driver = "offscreen";
    d.present_path = "window surface";
    d.cpu = "Some CPU";
    return d;
}
