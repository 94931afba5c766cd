// --submit [URL]: sends every run of the history that the results server has not acknowledged
// (app/outbox.h), and says how many went and how many stay pending.
#pragma once

#include <string>

// The exit code: 0 when no run is left pending.
int submit_command(const std::string& url, const std::string& history);
