// When a result was measured: ISO 8601 local time with its offset from UTC, so that a result
// read anywhere says both the hour the user saw and the moment.
#pragma once

#include <ctime>
#include <string>

// Minutes east of UTC of the broken-down `local` time against `utc`, the same moment.
int utc_offset_minutes(const std::tm& local, const std::tm& utc);
// "2026-12-14T05:02:07+09:00" for `local` at `offset_minutes` east of UTC ("+00:00" for UTC).
std::string iso8601_text(const std::tm& local, int offset_minutes);
// `t` so written; "unknown" when the system cannot break it down.
std::string iso_local_date(std::time_t t);
// The present moment so written.
std::string now_iso8601();
