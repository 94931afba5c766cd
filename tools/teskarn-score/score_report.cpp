/*
 * Turns measured passes into what teskarn-score prints and records: the scene's score message as
 * UTF-8 lines, the ratio text, one JSON object for the run's description and one per pass, CSV
 * rows, and the closing spread line. The JSON and CSV writers append to one string in a fixed
 * order. Both take whole and hundredths from score_ratio and the facts from description_fields, so
 * a pass carries the same numbers in either form. closing_line keeps only the valid passes' counts
 * before taking their spread.
 */
#include "score_report.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "host/sjis.h"
#include "results/json_values.h"
#include "screens/title_scene.h"

namespace {

// Exactly `decimals` places after the point, rounded by printf: fixed(1234.5678, 3) gives
// "1234.568".
std::string fixed(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

}  // namespace

// The scene's own text is formatted into a 1024-byte buffer in CP932, converted to UTF-8 and cut
// at each '\n'; a text without '\n' gives one line, and one ending in '\n' gives a last, empty
// line.
std::vector<std::string> score_message_lines(std::uint32_t frames) {
    char text[1024];
    format_score_text(frames, text, sizeof text);
    const std::string utf8 = host::cp932_to_utf8(text);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = utf8.find('\n', start);
        lines.push_back(
            utf8.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Hundredths always take two digits: whole 1 and hundredths 5 give "1.05", not "1.5".
std::string ratio_text(std::uint32_t frames) {
    int whole = 0, hundredths = 0;
    score_ratio(frames, &whole, &hundredths);
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d", whole, hundredths);
    return text;
}

std::string histogram_text(const std::vector<std::uint32_t>& counts) {
    std::string text;
    // A space goes only between counts: {3, 0, 12} gives "3 0 12"; no counts give "".
    for (const std::uint32_t c : counts) text += (text.empty() ? "" : " ") + std::to_string(c);
    return text;
}

std::string json_pass(const RunDescription& d, int pass, std::uint32_t pass_ms, const PassResult& r,
                      const PassValidity& v) {
    int whole = 0, hundredths = 0;
    score_ratio(r.frames, &whole, &hundredths);
    std::string s = "{";
    s += "\"pass\":" + std::to_string(pass);
    // The count second, as 1.0.0 wrote it, for readers that look for it there.
    s += ",\"frames\":" + std::to_string(r.frames);
    s += ",\"format\":" + std::to_string(kResultsFormat);
    s += ",\"date\":" + results::json_quoted(r.date);
    s += ",\"ratio\":" + results::json_quoted(ratio_text(r.frames));
    s += ",\"whole\":" + std::to_string(whole);
    s += ",\"pass_ms\":" + std::to_string(pass_ms);
    s += ",\"timed_frames\":" + std::to_string(r.timed_frames);
    s += ",\"frame_median_us\":" + fixed(r.frame.median_us, 3);
    s += ",\"frame_p99_us\":" + fixed(r.frame.p99_us, 3);
    s += ",\"draw_median_us\":" + fixed(r.draw.median_us, 3);
    s += ",\"draw_p99_us\":" + fixed(r.draw.p99_us, 3);
    s += ",\"present_median_us\":" + fixed(r.present.median_us, 3);
    s += ",\"present_p99_us\":" + fixed(r.present.p99_us, 3);
    // Every fact of the description follows the renderer, quoted as a string whatever it holds.
    s += ",\"renderer\":" + results::json_quoted(presenter_text(d));
    for (const DescriptionField& f : description_fields(d))
        s += ",\"" + f.key + "\":" + results::json_quoted(f.value);
    s += std::string(",\"valid\":") + (v.valid ? "true" : "false");
    s += ",\"reasons\":[";
    for (std::size_t i = 0; i < v.reasons.size(); ++i)
        s += (i > 0 ? "," : "") + results::json_quoted(v.reasons[i]);
    s += "]";
    s += std::string(",\"busy\":") + (v.busy ? "true" : "false");
    // A percent, as in the CSV.
    s += ",\"others_share\":" +
         (v.others_share < 0 ? std::string("null") : share_text(v.others_share));
    // A negative share is written as JSON null, not as a number.
    s += ",\"display_server_share\":" +
         (v.display_server_share < 0 ? std::string("null") : share_text(v.display_server_share));
    s += ",\"check_ms\":{";
    for (std::size_t i = 0; i < v.checks.size(); ++i)
        s += (i > 0 ? ",\"" : "\"") + v.checks[i].name + "\":" + fixed(v.checks[i].cost_ms, 3);
    s += "}";
    s += ",\"frame_histogram\":[";
    for (std::size_t i = 0; i < r.histogram.size(); ++i)
        s += (i > 0 ? "," : "") + std::to_string(r.histogram[i]);
    // Closes the histogram array and the pass object together.
    return s + "]}";
}

// The renderer and facts are written as json_pass writes them, but nested under "description".
std::string json_description(const RunDescription& d, const std::string& date) {
    std::string s = "{\"format\":" + std::to_string(kResultsFormat);
    s += ",\"date\":" + results::json_quoted(date);
    s += ",\"description\":{\"renderer\":" + results::json_quoted(presenter_text(d));
    for (const DescriptionField& f : description_fields(d))
        s += ",\"" + f.key + "\":" + results::json_quoted(f.value);
    return s + "}}";
}

std::string csv_row(const RunDescription& d, int pass, std::uint32_t pass_ms, const PassResult& r,
                    const PassValidity& v) {
    int whole = 0, hundredths = 0;
    score_ratio(r.frames, &whole, &hundredths);
    // These 17 fields match the 1.0.0 columns, so older readers find their columns in place.
    std::vector<std::string> fields = {r.date,
                                       d.version,
                                       d.platform,
                                       d.driver,
                                       presenter_text(d),
                                       d.cpu,
                                       std::to_string(pass),
                                       std::to_string(pass_ms),
                                       std::to_string(r.frames),
                                       ratio_text(r.frames),
                                       std::to_string(whole),
                                       fixed(r.frame.median_us, 3),
                                       fixed(r.frame.p99_us, 3),
                                       fixed(r.draw.median_us, 3),
                                       fixed(r.draw.p99_us, 3),
                                       fixed(r.present.median_us, 3),
                                       fixed(r.present.p99_us, 3)};
    const std::vector<DescriptionField> facts = description_fields(d);
    // Facts follow the order of csv_description_columns, not of description_fields; each column
    // gets the value of every fact with that key.
    for (const std::string& column : results::csv_description_columns()) {
        for (const DescriptionField& f : facts) {
            if (f.key == column) fields.push_back(f.value);
        }
    }
    fields.push_back(v.valid ? "true" : "false");
    fields.push_back(reasons_text(v));
    fields.push_back(v.busy ? "true" : "false");
    fields.push_back(share_text(v.others_share));
    fields.push_back(share_text(v.display_server_share));
    fields.push_back(check_costs_text(v));
    fields.push_back(histogram_text(r.histogram));
    // The format number comes after the format 2 columns, and the machine columns after it, so
    // earlier columns keep their positions.
    fields.push_back(std::to_string(kResultsFormat));
    for (const std::string& column : results::csv_machine_columns()) {
        for (const DescriptionField& f : facts) {
            if (f.key == column) fields.push_back(f.value);
        }
    }
    std::string row;
    // Each field passes through csv_field before the commas join them.
    for (std::size_t i = 0; i < fields.size(); ++i)
        row += (i > 0 ? "," : "") + csv_field(fields[i]);
    return row;
}

std::string spread_line(const CountSpread& s, std::size_t passes, bool json) {
    // JSON gives mean and stdev to one decimal and min and max as whole counts.
    if (json) {
        return "{\"passes\":" + std::to_string(passes) + ",\"mean\":" + fixed(s.mean, 1) +
               ",\"stdev\":" + fixed(s.stdev, 1) + ",\"min\":" + std::to_string(s.min) +
               ",\"max\":" + std::to_string(s.max) + "}";
    }
    return results::spread_text(s, passes);
}

std::string closing_line(const std::vector<CountedPass>& passes, bool json) {
    std::vector<std::uint32_t> counts;
    for (const CountedPass& p : passes) {
        if (p.valid) counts.push_back(p.frames);
    }
    // One valid count has no spread, so no line.
    if (counts.size() < 2) return {};
    return spread_line(spread_of(counts), counts.size(), json);
}
