/*
 * Reduces painted pictures to one shared palette by median cut and maps each picture to an index
 * frame. quantize counts the colours of opaque pixels as packed 24-bit keys and keeps splitting
 * the colour box with the highest score at its population median. Each box is averaged into one
 * palette entry, and every key is looked up to fill the frames. frame_to_rgb8 turns a frame back
 * into RGB bytes over a background colour, for previews.
 */
#include "sprite.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace mdd {

std::uint8_t to_byte(float v) {
    // Clamps, then rounds to the nearest byte; 0.5 gives lround(127.5) = 128.
    return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f));
}

namespace {

using Key = std::uint32_t;  // 0x00RRGGBB

Key key_of(Rgb c) {
    return (static_cast<Key>(to_byte(c.r)) << 16) | (static_cast<Key>(to_byte(c.g)) << 8) |
           to_byte(c.b);
}
int channel(Key k, int ch) {
    // Channel 0 is red (bits 16–23), 1 is green and 2 is blue, matching key_of.
    return static_cast<int>((k >> (16 - 8 * ch)) & 0xFF);
}

struct Box {
    std::vector<std::pair<Key, int>> colours;  // colour, count
    // Returns the channel with the largest max − min spread and writes that spread to range.
    // Because the comparison is strict, a tie keeps the earlier channel.
    int widest_channel(int& range) const {
        int best = 0;
        range = -1;
        for (int ch = 0; ch < 3; ++ch) {
            int lo = 255, hi = 0;
            for (auto& [k, n] : colours) {
                lo = std::min(lo, channel(k, ch));
                hi = std::max(hi, channel(k, ch));
            }
            if (hi - lo > range) {
                range = hi - lo;
                best = ch;
            }
        }
        return best;
    }
};

}  // namespace

void quantize(const std::vector<Picture>& pictures, int max_colours, V12Palette& palette,
              std::vector<V12EncodeFrame>& frames) {
    std::map<Key, int> histogram;
    for (const Picture& p : pictures)
        for (std::size_t i = 0; i < p.colour.size(); ++i)
            if (p.alpha[i] >= 0.5f) ++histogram[key_of(p.colour[i])];
    std::vector<Box> boxes(1);
    boxes[0].colours.assign(histogram.begin(), histogram.end());
    // Splitting stops at max_colours boxes or earlier, once every box holds a single distinct
    // colour. Box b becomes palette index b, so the number of boxes must fit both the palette and
    // a byte.
    while (static_cast<int>(boxes.size()) < max_colours) {
        // Split the box with the widest spread, weighted by its population.
        int pick = -1;
        double best = 0;
        for (std::size_t b = 0; b < boxes.size(); ++b) {
            if (boxes[b].colours.size() < 2) continue;
            int range = 0;
            boxes[b].widest_channel(range);
            int count = 0;
            for (auto& [k, n] : boxes[b].colours) count += n;
            // Spread times the square root of the pixel count: a range of 100 over 400 pixels
            // scores 2000 and is split before a range of 200 over 64 pixels, which scores 1600.
            double score = static_cast<double>(range) * std::sqrt(static_cast<double>(count));
            if (score > best) {
                best = score;
                pick = static_cast<int>(b);
            }
        }
        if (pick < 0) break;
        Box& box = boxes[static_cast<std::size_t>(pick)];
        int range = 0;
        int ch = box.widest_channel(range);
        // stable_sort keeps equal channel values in key order, so the split repeats exactly from
        // run to run.
        std::stable_sort(box.colours.begin(), box.colours.end(),
                         [ch](const auto& a, const auto& b) {
                             return channel(a.first, ch) < channel(b.first, ch);
                         });
        int total = 0;
        for (auto& [k, n] : box.colours) total += n;
        // cut is the first position where the pixels before it reach half the total. For counts
        // [5, 1, 1, 1] (total 8), cut is 1; for [1, 1, 1, 1], cut is 2.
        std::size_t cut = 1;
        for (int acc = 0; cut < box.colours.size(); ++cut) {
            acc += box.colours[cut - 1].second;
            if (acc * 2 >= total) break;
        }
        // Holds cut at size − 1 at most, so the upper half is never empty. Starting at 1 keeps the
        // lower half non-empty.
        if (cut >= box.colours.size()) cut = box.colours.size() - 1;
        Box upper;
        upper.colours.assign(box.colours.begin() + static_cast<std::ptrdiff_t>(cut),
                             box.colours.end());
        box.colours.resize(cut);
        boxes.push_back(std::move(upper));
    }
    // Clears the palette, so unused entries, and the entry for an empty histogram, stay black.
    palette = {};
    std::map<Key, std::uint8_t> lookup;
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        double sum[3] = {0, 0, 0};
        double count = 0;
        for (auto& [k, n] : boxes[b].colours) {
            for (int ch = 0; ch < 3; ++ch) sum[ch] += channel(k, ch) * static_cast<double>(n);
            count += n;
        }
        // Each entry is the pixel-weighted mean of its box, rounded per channel.
        for (int ch = 0; ch < 3; ++ch)
            palette[b][static_cast<std::size_t>(ch)] =
                static_cast<std::uint8_t>(count > 0 ? std::lround(sum[ch] / count) : 0);
        for (auto& [k, n] : boxes[b].colours) lookup[k] = static_cast<std::uint8_t>(b);
    }
    frames.clear();
    for (const Picture& p : pictures) {
        V12EncodeFrame f;
        f.width = p.width;
        f.height = p.height;
        // Transparent pixels keep index 0 and opaque 0.
        f.indices.assign(p.colour.size(), 0);
        f.opaque.assign(p.colour.size(), 0);
        for (std::size_t i = 0; i < p.colour.size(); ++i) {
            if (p.alpha[i] < 0.5f) continue;
            f.opaque[i] = 1;
            f.indices[i] = lookup[key_of(p.colour[i])];
        }
        frames.push_back(std::move(f));
    }
}

std::vector<std::uint8_t> frame_to_rgb8(const V12Palette& palette, const V12EncodeFrame& frame,
                                        Rgb background) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(frame.width) * frame.height * 3);
    for (std::size_t i = 0; i < static_cast<std::size_t>(frame.width) * frame.height; ++i) {
        // An empty opaque mask treats every pixel as opaque. Output has three bytes per pixel,
        // with no alpha.
        bool opaque = frame.opaque.empty() || frame.opaque[i];
        for (int ch = 0; ch < 3; ++ch) {
            float bg = ch == 0 ? background.r : (ch == 1 ? background.g : background.b);
            out[i * 3 + static_cast<std::size_t>(ch)] =
                opaque ? palette[frame.indices[i]][static_cast<std::size_t>(ch)] : to_byte(bg);
        }
    }
    return out;
}

}  // namespace mdd
