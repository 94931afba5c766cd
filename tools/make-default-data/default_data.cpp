/*
 * Builds the default archive tree "DATA" and, on request, preview pictures of its contents.
 * build_default_data opens two fontconfig faces, then paints, encodes and appends each entry in a
 * fixed order: version text, two title pictures, the logo, four strip fonts, the large font with
 * its advance table, the cursor and the message box. The helpers in the anonymous namespace supply
 * glyph lists, turn encoded or RGB data into RGBA previews, and append entries while turning an
 * empty encoder result into an error. Some results are kept in locals so that the final screen
 * preview can reuse them.
 */
#include "default_data.h"

#include <algorithm>
#include <string_view>

#include "fonts.h"
#include "logo.h"
#include "render/v12_encode.h"
#include "screen_preview.h"
#include "title_art.h"
#include "widgets.h"

namespace mdd {
namespace {

// Outline, top fill and bottom fill colours for the strip fonts; kLargeStyle plays the same part
// for the large font and for the palette of its screen preview.
const FontStyle kStripStyle{rgb8(14, 10, 24), rgb8(255, 255, 255), rgb8(196, 228, 255)};
const FontStyle kLargeStyle{rgb8(20, 12, 34), rgb8(255, 255, 250), rgb8(255, 214, 140)};

// 68 frames in order: 26 capitals, 26 small letters, then the 16 marks of the literal as written.
std::vector<char32_t> alphabet_glyphs() {
    std::vector<char32_t> g;
    for (char32_t c = U'A'; c <= U'Z'; ++c) g.push_back(c);
    for (char32_t c = U'a'; c <= U'z'; ++c) g.push_back(c);
    for (char32_t c : std::u32string_view(U"!%&'()=[]?/+-.:\uFF65")) g.push_back(c);
    return g;
}

// 48 frames where only 36–45 hold the digits, 46 the point and 47 the minus; every other entry
// stays 0, which make_strip_font leaves as an empty frame, so each digit keeps its fixed frame
// number.
std::vector<char32_t> number_glyphs() {
    std::vector<char32_t> g(48, 0);
    for (int d = 0; d <= 9; ++d)
        g[static_cast<std::size_t>(36 + d)] = U'0' + static_cast<char32_t>(d);
    g[46] = U'.';
    g[47] = U'-';
    return g;
}

// 86 consecutive katakana plus the long-vowel mark, 87 frames in all.
std::vector<char32_t> kana_glyphs() {
    std::vector<char32_t> g;
    for (char32_t c = 0x30A1; c <= 0x30F6; ++c) g.push_back(c);  // ァ to ヶ
    g.push_back(0x30FC);                                         // ー
    return g;
}

// Widens packed RGB triplets to RGBA with alpha 255; rgb must hold at least w * h * 3 bytes.
RgbaImage to_rgba(const std::vector<std::uint8_t>& rgb, int w, int h) {
    RgbaImage img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) {
        for (int c = 0; c < 3; ++c)
            img.rgba[i * 4 + static_cast<std::size_t>(c)] =
                rgb[i * 3 + static_cast<std::size_t>(c)];
        img.rgba[i * 4 + 3] = 255;
    }
    return img;
}

// Frames side by side on a grey board, for looking a font or widget set over.
RgbaImage contact_sheet(const V12Palette& palette, const std::vector<V12EncodeFrame>& frames,
                        int columns) {
    // Each cell is the largest frame plus a one-pixel border on every side, so frames of different
    // sizes share one grid; columns must be above zero.
    int cw = 0, ch = 0;
    for (const auto& f : frames) {
        cw = std::max(cw, f.width + 2);
        ch = std::max(ch, f.height + 2);
    }
    // Rounds up: 87 frames in 16 columns need (87 + 15) / 16 = 6 rows.
    int rows = (static_cast<int>(frames.size()) + columns - 1) / columns;
    RgbaImage img;
    img.width = cw * columns;
    img.height = ch * rows;
    img.rgba.assign(static_cast<std::size_t>(img.width) * img.height * 4, 0);
    // Checkerboard of 8-pixel squares in two greys, so that clear pixels of a frame show as board.
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
        std::size_t px = i / 4;
        bool light = (((px % static_cast<std::size_t>(img.width)) / 8) +
                      (px / static_cast<std::size_t>(img.width) / 8)) %
                     2;
        img.rgba[i] = img.rgba[i + 1] = img.rgba[i + 2] = light ? 150 : 90;
        img.rgba[i + 3] = 255;
    }
    for (std::size_t n = 0; n < frames.size(); ++n) {
        const auto& f = frames[n];
        // Frames fill the grid row by row; the +1 steps over the cell border.
        int ox = static_cast<int>(n % static_cast<std::size_t>(columns)) * cw + 1;
        int oy = static_cast<int>(n / static_cast<std::size_t>(columns)) * ch + 1;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                std::size_t s = static_cast<std::size_t>(y) * f.width + x;
                // An empty opacity plane counts as fully opaque; otherwise clear pixels are
                // skipped and the board stays visible.
                if (!f.opaque.empty() && !f.opaque[s]) continue;
                std::size_t d = (static_cast<std::size_t>(oy + y) * img.width + ox + x) * 4;
                for (int c = 0; c < 3; ++c)
                    img.rgba[d + static_cast<std::size_t>(c)] =
                        palette[f.indices[s]][static_cast<std::size_t>(c)];
            }
    }
    return img;
}

// An empty byte vector is how the encoders report refusal, so it becomes an error message and
// false, and nothing is appended.
bool add(Le7Node& dir, const char* name, std::vector<std::uint8_t> bytes, std::string* error) {
    if (bytes.empty()) {
        if (error) *error = std::string("could not encode ") + name;
        return false;
    }
    dir.files.push_back({name, std::move(bytes)});
    return true;
}

}  // namespace

// Returns at the first failing step, so after -1 the tree and previews may already hold the
// entries built before it.
int build_default_data(DefaultData& data, Previews previews, std::string* error) {
    auto gothic = Face::open("IPAGothic");
    auto pgothic = Face::open("IPAPGothic");
    if (!gothic || !pgothic) {
        if (error) *error = "no IPA Gothic face found (install fonts-ipafont-gothic)";
        return -1;
    }
    Le7Node& root = data.root;
    // Resetting the root first keeps a second call from piling entries onto an earlier tree.
    root = Le7Node{};
    root.name = "DATA";
    const std::string version = "100 1";
    if (!add(root, "ver.txt", std::vector<std::uint8_t>(version.begin(), version.end()), error))
        return -1;

    // Keeps the day title's pixels for the screen preview composed at the end.
    std::vector<std::uint16_t> day;
    for (int i = 0; i < 2; ++i) {
        // i 0 paints the day mood as title01, i 1 the night mood as title02.
        Canvas picture = paint_title(i == 0 ? Mood::kDay : Mood::kNight);
        std::vector<std::uint16_t> px = picture.to_rgb555();
        if (i == 0) day = px;
        const std::string name = i == 0 ? "title01" : "title02";
        if (!add(root, (name + ".vh").c_str(), encode_vh(kTitleWidth, kTitleHeight, px), error))
            return -1;
        // Any preview level gets a half-size picture from a factor-2 box downscale; only kAll adds
        // the full-size one.
        if (previews != Previews::kNone)
            data.previews.push_back(
                {name + ".png", to_rgba(rgb555_to_rgb8(px, kTitleWidth, kTitleHeight, 2),
                                        kTitleWidth / 2, kTitleHeight / 2)});
        if (previews == Previews::kAll)
            data.previews.push_back(
                {name + "_full.png", to_rgba(rgb555_to_rgb8(px, kTitleWidth, kTitleHeight, 1),
                                             kTitleWidth, kTitleHeight)});
    }

    {
        V12Palette palette;
        std::vector<V12EncodeFrame> frames;
        // Quantizes the painted logo with 256 as the colour limit; frames[0] is the logo's only
        // frame.
        quantize({paint_logo(*pgothic)}, 256, palette, frames);
        if (!add(root, "title.v12", encode_v12({palette}, frames), error)) return -1;
        if (previews != Previews::kNone)
            data.previews.push_back({"logo.png", to_rgba(frame_to_rgb8(palette, frames[0], {}),
                                                         frames[0].width, frames[0].height)});
    }

    struct Strip {
        const char* name;
        Face* face;
        StripFont font;
    };
    // StripFont fields in order: pixel size, cell width, cell height, pen x, baseline, glyph list;
    // numbers and kana use the fixed-width face, the alphabets the proportional one.
    const Strip strips[] = {
        {"font_num.v12", gothic.get(), {12, 8, 14, 1, 11, number_glyphs()}},
        {"font_alf_s.v12", pgothic.get(), {12, 14, 14, 2, 11, alphabet_glyphs()}},
        {"font_alf.v12", pgothic.get(), {16, 18, 20, 2, 15, alphabet_glyphs()}},
        {"font_kana.v12", gothic.get(), {16, 18, 20, 1, 15, kana_glyphs()}},
    };
    for (const Strip& s : strips) {
        std::vector<V12EncodeFrame> frames;
        if (!add(root, s.name, make_strip_font(*s.face, s.font, kStripStyle, &frames), error))
            return -1;
        if (previews == Previews::kAll)
            data.previews.push_back({std::string(s.name) + ".png",
                                     contact_sheet(glyph_palette(kStripStyle), frames, 16)});
    }

    // sheet is only filled when every preview is asked for; otherwise it stays empty.
    V12EncodeFrame sheet;
    LargeFont large =
        make_large_font(*gothic, kLargeStyle, previews == Previews::kAll ? &sheet : nullptr);
    // Copied before large.advances is moved into the archive below, so the screen preview still
    // has the table.
    const std::vector<std::uint8_t> advances = large.advances;
    data.large_glyphs = large.glyph_count;
    if (!add(root, "FONT_SKAI.V12", std::move(large.v12), error)) return -1;
    if (!add(root, "pf_skai.pff", std::move(large.advances), error)) return -1;

    {
        V12Palette palette;
        std::vector<V12EncodeFrame> frames;
        quantize({paint_cursor()}, 256, palette, frames);
        if (!add(root, "curs.v12", encode_v12({palette}, frames), error)) return -1;
        if (previews == Previews::kAll)
            data.previews.push_back({"curs.png", contact_sheet(palette, frames, 1)});
    }
    {
        V12Palette palette;
        std::vector<V12EncodeFrame> frames;
        quantize(paint_message_box(*pgothic), 256, palette, frames);
        if (!add(root, "mes_box.v12", encode_v12({palette}, frames), error)) return -1;
        if (previews == Previews::kAll) {
            data.previews.push_back({"mes_box.png", contact_sheet(palette, frames, 2)});
            // The message box palette and frames are locals of this block, so the screen preview
            // is composed here while they live, together with the day title, the large-font
            // palette and sheet, and the advance copy.
            const V12Palette large_palette = glyph_palette(kLargeStyle);
            data.previews.push_back({"screen.png", compose_screen({&day, &large_palette, &sheet,
                                                                   &advances, &palette, &frames},
                                                                  *gothic)});
        }
    }
    return 0;
}

}  // namespace mdd
