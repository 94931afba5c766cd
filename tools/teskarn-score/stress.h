// --stress: passes back to back, and whether the machine held its frame rate through them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kDefaultStressPasses = 20;
// The lowest valid pass's count over the highest's, in percent, at which a machine is stable.
inline constexpr std::uint32_t kStablePercent = 97;

struct StressPass {
    std::uint32_t frames = 0;
    bool valid = true;
    bool busy = false;           // other programs took the processors during it
    double others_percent = -1;  // their share, in percent; negative when unknown
};

struct Stability {
    bool known = false;      // two or more valid passes
    double percent = 0;      // lowest over highest, in %
    bool stable = false;     // percent >= kStablePercent
    std::size_t lowest = 0;  // 1-based pass numbers
    std::size_t highest = 0;
    std::uint32_t lowest_frames = 0;
    std::uint32_t highest_frames = 0;
    // The valid passes that fell below the stable share of the highest, and those of them that
    // were busy: a fall on a busy machine may be the other programs', not this one's.
    std::vector<std::size_t> fell;
    std::vector<std::size_t> fell_busy;
    double lowest_others_percent = -1;
};

Stability stability_of(const std::vector<StressPass>& passes);
// "frame-rate stability 97.0 % (pass 3: 970 frames, pass 1: 1000): stable", or what fell and
// whether the passes that fell were busy.
std::string stability_line(const Stability& s);
// The verdict as one JSON object, for --json.
std::string stability_json(const Stability& s);
// The same as a section of the run's report page, before its charts.
std::string stability_section(const Stability& s);
// `page` (a report) with the section put before its first chart.
std::string with_stability(const std::string& page, const Stability& s);
