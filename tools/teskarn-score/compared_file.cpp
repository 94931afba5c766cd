/*
 * Turns a parsed results file into one side of the comparison page. The description columns become
 * rows, sorted into the System, Display, Build and Data sections. Every pass keeps its frames,
 * whether it counted and whether it was busy. All stored histograms are summed bin by bin into one
 * frame-time histogram.
 */
#include "compared_file.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "score_pass.h"

ComparedFile compared_file(const std::string& name, const ResultsFile& file) {
    ComparedFile side;
    side.name = name;
    for (const auto& [key, values] : file.description) {
        DescriptionRow row;
        if (!description_key_label(key, row.group, row.label)) {
            // Columns of 1.0.0 that the description names otherwise.
            row.group = "Display";
            row.label = key == "renderer" ? "Renderer" : key;
        }
        for (const std::string& v : values) row.value += (row.value.empty() ? "" : " / ") + v;
        side.description.push_back(std::move(row));
    }
    // Rows in the description's own order of groups (System, Display, Build, Data), whatever
    // the order of the file's columns, so that each group is one section.
    const std::vector<std::string> groups = {"System", "Display", "Build", "Data"};
    // A group that is not in the list ranks 4, after Data. The stable sort keeps the file's column
    // order within each group.
    auto rank = [&groups](const DescriptionRow& row) {
        const auto at = std::find(groups.begin(), groups.end(), row.group);
        return static_cast<std::size_t>(at - groups.begin());
    };
    std::stable_sort(
        side.description.begin(), side.description.end(),
        [&rank](const DescriptionRow& x, const DescriptionRow& y) { return rank(x) < rank(y); });
    for (std::size_t i = 0; i < file.passes.size(); ++i) {
        const bool busy = i < file.busy.size() && file.busy[i];
        side.passes.push_back({file.passes[i].first, file.passes[i].second, busy});
    }
    if (!file.histograms.empty()) {
        FrameHistogram& h = side.frame_times;
        // The edges are 0, then each upper edge converted from microseconds to milliseconds, then
        // kComparedTopEdgeMs to close the open last bin.
        h.edges_ms.push_back(0);
        for (std::uint32_t us : kHistogramUpperEdgesUs) h.edges_ms.push_back(us / 1000.0);
        h.edges_ms.push_back(kComparedTopEdgeMs);
        h.counts.assign(kFrameHistogramBins, 0);
        for (const std::vector<std::uint32_t>& counts : file.histograms) {
            // Counts past kFrameHistogramBins are ignored, and a shorter list adds only to its
            // first bins.
            for (std::size_t i = 0; i < kFrameHistogramBins && i < counts.size(); ++i)
                h.counts[i] += counts[i];
        }
    }
    return side;
}
