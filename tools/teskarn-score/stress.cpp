/*
 * Judges a --stress run. stability_of scans the valid passes for the lowest and highest counts,
 * decides whether the lowest holds kStablePercent of the highest, and lists the passes that fell
 * below that share and the busy ones among them. stability_line, stability_json and
 * stability_section render the same Stability as a console line, a JSON object and an HTML
 * section. with_stability splices that section into a report page. Invalid passes are skipped, but
 * pass numbers stay 1-based positions in the whole list.
 */
#include "stress.h"

#include <cmath>
#include <cstdio>

#include "results/page_html.h"

Stability stability_of(const std::vector<StressPass>& passes) {
    Stability s;
    std::size_t valid = 0;
    for (std::size_t i = 0; i < passes.size(); ++i) {
        // An invalid pass still uses up its number: pass index i is always named i + 1.
        if (!passes[i].valid) continue;
        // The first pass of the lowest or highest count is the one named.
        if (valid == 0 || passes[i].frames < s.lowest_frames) {
            s.lowest_frames = passes[i].frames;
            s.lowest = i + 1;
        }
        if (valid == 0 || passes[i].frames > s.highest_frames) {
            s.highest_frames = passes[i].frames;
            s.highest = i + 1;
        }
        ++valid;
    }
    // With fewer than two valid passes, or a highest of 0 that would divide by zero, known stays
    // false.
    if (valid < 2 || s.highest_frames == 0) return s;
    s.known = true;
    s.percent = 100.0 * s.lowest_frames / s.highest_frames;
    // In whole numbers, so that exactly 97 % is stable whatever the rounding.
    auto holds = [&s](std::uint32_t frames) {
        // In 64 bits, so frames * 100 cannot overflow: with a highest of 1000, 970 gives 97000 >=
        // 97000 and holds, while 969 gives 96900 and falls.
        return static_cast<std::uint64_t>(frames) * 100 >=
               static_cast<std::uint64_t>(s.highest_frames) * kStablePercent;
    };
    s.stable = holds(s.lowest_frames);
    for (std::size_t i = 0; i < passes.size(); ++i) {
        if (!passes[i].valid || holds(passes[i].frames)) continue;
        s.fell.push_back(i + 1);
        if (passes[i].busy) s.fell_busy.push_back(i + 1);
    }
    // known is set here, so lowest is at least 1 and the index is in range.
    s.lowest_others_percent = passes[s.lowest - 1].others_percent;
    return s;
}

namespace {

// One decimal, cut rather than rounded: 96.96 % is shown as 96.9, never as a stable 97.0.
std::string percent_text(double percent) {
    char text[32];
    // 96.96 gives floor(969.6) / 10 = 96.9; the 1e-9 keeps a 97.0 stored just under 970 tenths
    // from dropping to 96.9.
    std::snprintf(text, sizeof text, "%.1f", std::floor(percent * 10 + 1e-9) / 10);
    return text;
}

std::string numbers_text(const std::vector<std::size_t>& numbers, const char* separator = ", ") {
    std::string text;
    for (const std::size_t n : numbers) text += (text.empty() ? "" : separator) + std::to_string(n);
    return text;
}

// Whether the passes that fell were busy: the machine's own fall, or the other programs'.
std::string busy_text(const Stability& s) {
    if (s.fell_busy.empty())
        return s.fell.size() == 1 ? "it was not busy" : "none of the passes that fell was busy";
    // busy_text is reached only when the run is not stable, so the lowest pass fell; with one fall
    // it is that pass, whose own share is shown when known.
    if (s.fell.size() == 1) {
        std::string text = "it was busy: other programs used ";
        if (s.lowest_others_percent >= 0)
            return text + percent_text(s.lowest_others_percent) + " % of the processors";
        return text + "more than a quarter of the processors";
    }
    return std::to_string(s.fell_busy.size()) + " of the " + std::to_string(s.fell.size()) +
           " passes that fell were busy (other programs used more than a quarter of the "
           "processors): pass" +
           (s.fell_busy.size() == 1 ? " " : "es ") + numbers_text(s.fell_busy);
}

}  // namespace

std::string stability_line(const Stability& s) {
    if (!s.known) return "frame-rate stability: unknown (fewer than two valid passes)";
    std::string line = "frame-rate stability " + percent_text(s.percent) + " % (lowest pass " +
                       std::to_string(s.lowest) + ": " + std::to_string(s.lowest_frames) +
                       " frames, highest pass " + std::to_string(s.highest) + ": " +
                       std::to_string(s.highest_frames) + "): ";
    if (s.stable) return line + "stable (" + std::to_string(kStablePercent) + " % or more)";
    // With 1000 and 950, it fell 50 frames, 5.0 %.
    const std::uint32_t fell = s.highest_frames - s.lowest_frames;
    return line + "not stable: pass " + std::to_string(s.lowest) + " fell " + std::to_string(fell) +
           " frames (" + percent_text(100.0 * fell / s.highest_frames) + " %) below pass " +
           std::to_string(s.highest) + " (stable is " + std::to_string(kStablePercent) +
           " % or more); " + busy_text(s);
}

std::string stability_json(const Stability& s) {
    // Unknown carries no pass numbers or counts, only the two nulls.
    if (!s.known) return "{\"stability_percent\":null,\"stable\":null}";
    char text[160];
    std::snprintf(text, sizeof text,
                  "{\"stability_percent\":%.2f,\"stable\":%s,\"lowest_pass\":%llu,"
                  "\"lowest_frames\":%u,\"highest_pass\":%llu,\"highest_frames\":%u",
                  s.percent, s.stable ? "true" : "false", static_cast<unsigned long long>(s.lowest),
                  static_cast<unsigned>(s.lowest_frames),
                  static_cast<unsigned long long>(s.highest),
                  static_cast<unsigned>(s.highest_frames));
    // The fell lists are appended outside the fixed buffer, so their length is not bounded by it.
    return text + std::string(",\"fell_passes\":[") + numbers_text(s.fell, ",") +
           "],\"busy_fell_passes\":[" + numbers_text(s.fell_busy, ",") + "]}";
}

std::string stability_section(const Stability& s) {
    // Only a known, unstable run gets the unstable class; an unknown one gets the plain verdict.
    return "<section id=\"stability\"><h2>Stability</h2><p class=\"" +
           std::string(s.known && !s.stable ? "verdict-unstable" : "verdict") + "\">" +
           results::html_escape(stability_line(s)) + "</p></section>\n";
}

std::string with_stability(const std::string& page, const Stability& s) {
    // The section goes before the first chart, or before the last </body> when there is none, or
    // at the end of a page with neither.
    std::size_t at = page.find("<svg");
    if (at == std::string::npos) at = page.rfind("</body>");
    if (at == std::string::npos) return page + stability_section(s);
    // Before the heading of the section that holds the first chart.
    const std::size_t heading = page.rfind("<h2", at);
    // Moves back to the last <h2 before that point, so the section does not split a heading from
    // its chart.
    if (heading != std::string::npos) at = heading;
    return page.substr(0, at) + stability_section(s) + page.substr(at);
}
