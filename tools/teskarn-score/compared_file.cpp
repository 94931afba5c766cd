#include "compared_file.h"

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
    for (const auto& [frames, valid] : file.passes) side.passes.push_back({frames, valid});
    if (!file.histograms.empty()) {
        FrameHistogram& h = side.frame_times;
        h.edges_ms.push_back(0);
        for (std::uint32_t us : kHistogramUpperEdgesUs) h.edges_ms.push_back(us / 1000.0);
        h.edges_ms.push_back(kComparedTopEdgeMs);
        h.counts.assign(kFrameHistogramBins, 0);
        for (const std::vector<std::uint32_t>& counts : file.histograms) {
            for (std::size_t i = 0; i < kFrameHistogramBins && i < counts.size(); ++i)
                h.counts[i] += counts[i];
        }
    }
    return side;
}
