// The server's pages (HTML, no script) and the JSON under /api/ beside each:
//   /                      the lab's machines ranked by the median of their runs' valid scores
//   /machines/NAME         a machine's runs over time, drops beyond the noise flagged
//   /runs/ID               one run: passes, checks, frame-time histogram, description
//   /compare?run=A&run=B   runs picked by id or label, compared as --compare compares them
//   /search?processor=&system=&label=&from=&to=   runs found by what they say
// Every text a machine or a person typed is escaped where it is shown.
#pragma once

#include "database.h"
#include "http_server.h"

namespace results_server {

// Runs listed on one page at most.
inline constexpr int kPageRuns = 200;
// How many earlier runs a run's passes are judged against for a drop.
inline constexpr int kDropWindow = 5;

// Fills `page` for the request; false when there is no such page (404).
bool render_page(Database& db, const HttpRequest& request, HttpResponse& page);

}  // namespace results_server
