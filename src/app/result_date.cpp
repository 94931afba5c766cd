#include "app/result_date.h"

#include <cstdio>
#include <cstdlib>

int utc_offset_minutes(const std::tm& local, const std::tm& utc) {
    int days = local.tm_yday - utc.tm_yday;
    // Across a new year the two days are a year apart in tm_yday's count.
    if (local.tm_year != utc.tm_year) days = local.tm_year > utc.tm_year ? 1 : -1;
    return days * 24 * 60 + (local.tm_hour - utc.tm_hour) * 60 + (local.tm_min - utc.tm_min);
}

std::string iso8601_text(const std::tm& local, int offset_minutes) {
    const int offset = std::abs(offset_minutes);
    char text[96];  // room for any int the fields could hold
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, offset_minutes < 0 ? '-' : '+', offset / 60,
                  offset % 60);
    return text;
}

std::string iso_local_date(std::time_t t) {
    // One thread asks: the shared results of the C library's calls are copied at once.
    const std::tm* local_now = std::localtime(&t);
    if (local_now == nullptr) return "unknown";
    const std::tm local = *local_now;
    const std::tm* utc_now = std::gmtime(&t);
    if (utc_now == nullptr) return "unknown";
    return iso8601_text(local, utc_offset_minutes(local, *utc_now));
}

std::string now_iso8601() {
    return iso_local_date(std::time(nullptr));
}
