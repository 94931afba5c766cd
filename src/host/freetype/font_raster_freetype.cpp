/*
 * Turns a LOGFONTA description into a FreeType font found through fontconfig, and draws CP932 text
 * as one-bit ink into an 8-bit canvas. create_font_indirect converts the face name to UTF-8, swaps
 * in a shipped family for three known faces, and asks find_face for a file, falling back to
 * fontconfig's Japanese choice. The face is opened once per process and shared, while each Font
 * gets its own FT_Size with pixel size, ascent and descent taken from the window-system cell
 * metrics. text_out measures the string through Font::glyph, which renders and caches each
 * character on first use, then clears the cell and sets the ink pixels.
 */
#include "host/font_raster.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/sjis.h"

namespace host {
namespace {

// The program asks for the faces of the system it was written for; these are the nearest
// faces we ship with (proportional gothic and mincho, and a fixed-pitch gothic).
struct Substitution {
    const char* face;    // UTF-8
    const char* family;  // fontconfig family
};
// Compared with the UTF-8 face name; a match replaces the family given to fontconfig, and any
// other name is passed through unchanged.
constexpr Substitution kSubstitutions[] = {
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"標準ゴシック", "IPAGothic"},
};

// These let unique_ptr release fontconfig objects on each early return in find_family and
// find_japanese.
struct FcConfigDeleter {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct FcPatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FcObjectSetDeleter {
    void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
struct FcFontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;
using FcObjectSetPtr = std::unique_ptr<FcObjectSet, FcObjectSetDeleter>;
using FcFontSetPtr = std::unique_ptr<FcFontSet, FcFontSetDeleter>;

// Loaded on the first call only; if loading fails the pointer stays null and find_face returns an
// empty location.
FcConfig* font_config() {
    static std::unique_ptr<FcConfig, FcConfigDeleter> config(FcInitLoadConfigAndFonts());
    return config.get();
}

// The handle is null when FreeType fails to start, and library() then reports no library, so
// open_face fails.
struct Library {
    FT_Library handle = nullptr;
    Library() {
        if (FT_Init_FreeType(&handle) != 0) handle = nullptr;
    }
    ~Library() {
        if (handle != nullptr) FT_Done_FreeType(handle);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

// A loaded face; fonts share it and keep it (and through it the library) alive, so the order
// in which process-wide objects are destroyed does not matter.
struct Face {
    std::shared_ptr<Library> library;
    FT_Face handle = nullptr;
    FaceLocation location;
    ~Face() {
        if (handle != nullptr) FT_Done_Face(handle);
    }
};

std::shared_ptr<Library> library() {
    static std::shared_ptr<Library> lib = std::make_shared<Library>();
    // A failed library stays in the static, so later calls do not retry initialisation.
    return lib->handle != nullptr ? lib : nullptr;
}

// Faces are opened once per process.
std::shared_ptr<Face> open_face(const FaceLocation& location) {
    // Keyed by file and face index; failed opens are not stored, so a later call tries them again.
    static std::map<std::pair<std::string, int>, std::shared_ptr<Face>> cache;
    const auto key = std::make_pair(location.file, location.index);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto lib = library();
    if (!lib) return nullptr;
    auto face = std::make_shared<Face>();
    face->library = lib;
    face->location = location;
    if (FT_New_Face(lib->handle, location.file.c_str(), location.index, &face->handle) != 0) {
        // Reset so that ~Face does not pass a failed handle to FT_Done_Face.
        face->handle = nullptr;
        return nullptr;
    }
    cache.emplace(key, face);
    return face;
}

// Empty when the object is absent or not a string; callers treat an empty file as not found.
std::string string_of(FcPattern* p, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(p, object, 0, &value) != FcResultMatch || value == nullptr) return {};
    return reinterpret_cast<const char*>(value);
}

FaceLocation location_of(FcPattern* p) {
    FaceLocation l;
    l.file = string_of(p, FC_FILE);
    l.family = string_of(p, FC_FAMILY);
    int index = 0;
    // Without an FC_INDEX value the index keeps FaceLocation's default.
    if (FcPatternGetInteger(p, FC_INDEX, 0, &index) == FcResultMatch) l.index = index;
    return l;
}

// Exactly the named family (any of its names), the regular face preferred.
FaceLocation find_family(FcConfig* config, const std::string& family) {
    FcPatternPtr pattern(FcPatternCreate());
    if (!pattern) return {};
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSetPtr objects(FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_WEIGHT, FC_SLANT,
                                            static_cast<char*>(nullptr)));
    if (!objects) return {};
    // FcFontList matches the family exactly with no substitution, so an unknown family gives an
    // empty set and find_face may fall back.
    FcFontSetPtr set(FcFontList(config, pattern.get(), objects.get()));
    if (!set || set->nfont == 0) return {};
    FcPattern* best = nullptr;
    int best_distance = 0;
    for (int i = 0; i < set->nfont; ++i) {
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(set->fonts[i], FC_SLANT, 0, &slant);
        // A missing weight or slant counts as regular roman; an italic face adds 1000 on top of
        // its weight gap from regular, so slant weighs far more than weight.
        const int distance =
            std::abs(weight - FC_WEIGHT_REGULAR) + (slant != FC_SLANT_ROMAN ? 1000 : 0);
        // Ties go to the smaller file name so that the choice does not depend on list order.
        if (best == nullptr || distance < best_distance ||
            (distance == best_distance &&
             string_of(set->fonts[i], FC_FILE) < string_of(best, FC_FILE))) {
            best = set->fonts[i];
            best_distance = distance;
        }
    }
    FaceLocation l = location_of(best);
    // The requested name replaces fontconfig's first family name, so font_info reports the name
    // that was asked for.
    l.family = family;
    return l;
}

// The face fontconfig prefers for Japanese text, provided it really covers Japanese.
FaceLocation find_japanese(FcConfig* config) {
    FcPatternPtr pattern(FcPatternCreate());
    if (!pattern) return {};
    FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    // Substitution and defaults give the pattern the configured fallbacks; FcFontMatch returns its
    // closest font even when none covers the language, hence the check on the match below.
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    FcPatternPtr match(FcFontMatch(config, pattern.get(), &result));
    if (!match || result != FcResultMatch) return {};
    FcLangSet* langs = nullptr;
    if (FcPatternGetLangSet(match.get(), FC_LANG, 0, &langs) != FcResultMatch || langs == nullptr ||
        FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangEqual) {
        return {};
    }
    return location_of(match.get());
}

// Advance is in whole pixels; when loading or rendering fails every field stays zero, so the
// character draws nothing and takes no width.
struct Glyph {
    int advance = 0;
    int left = 0;  // ink box relative to the pen on the baseline
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> ink;  // width x rows, 0 or 1
};

}  // namespace

class Font {
  public:
    std::shared_ptr<Face> face;
    FT_Size size = nullptr;
    int pixel_size = 0;
    int ascent = 0;
    int descent = 0;
    // Rendered glyphs by character; filling it does not change what the font draws.
    mutable std::unordered_map<char32_t, Glyph> glyphs;

    ~Font() {
        if (size != nullptr) FT_Done_Size(size);
    }

    // Failures are cached like successes, so each character is rendered at most once per font.
    const Glyph& glyph(char32_t c) const {
        if (auto it = glyphs.find(c); it != glyphs.end()) return it->second;
        Glyph g;
        FT_Face f = face->handle;
        // Fonts of different sizes share one FT_Face; activating this font's FT_Size makes the
        // face render at this font's pixel size.
        FT_Activate_Size(size);
        // Index 0 is the face's missing-glyph shape.
        const FT_UInt index = FT_Get_Char_Index(f, c);
        if (FT_Load_Glyph(f, index, FT_LOAD_TARGET_MONO) == 0 &&
            FT_Render_Glyph(f->glyph, FT_RENDER_MODE_MONO) == 0) {
            const FT_GlyphSlot slot = f->glyph;
            const FT_Bitmap& bm = slot->bitmap;
            // The advance is in 26.6 fixed point; adding 32 before shifting by 6 rounds to the
            // nearest pixel, e.g. 608 (9.5 px) gives 10.
            g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.width = static_cast<int>(bm.width);
            g.rows = static_cast<int>(bm.rows);
            g.ink.assign(static_cast<std::size_t>(g.width) * g.rows, 0);
            for (int r = 0; r < g.rows; ++r) {
                // Rows can be padded past the bitmap width, so each row starts at its pitch offset
                // rather than at r times width.
                const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch;
                for (int c2 = 0; c2 < g.width; ++c2) {
                    bool on = false;
                    if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                        // Mono rows pack eight pixels per byte, most significant bit first: pixel
                        // 10 is bit 0x20 of byte 1.
                        on = (row[c2 >> 3] & (0x80 >> (c2 & 7))) != 0;
                    } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                        on = row[c2] >= 128;  // embedded grey strikes: threshold to binary ink
                    }
                    g.ink[static_cast<std::size_t>(r) * g.width + c2] = on ? 1 : 0;
                }
            }
        }
        // The key is known to be absent here; the returned reference stays valid because
        // unordered_map keeps element addresses across rehashing.
        return glyphs.emplace(c, std::move(g)).first->second;
    }
};

// Defined here, where Font is a complete type.
void FontDeleter::operator()(Font* font) const {
    delete font;
}

// An empty family skips the exact search; the Japanese fallback runs only when the family is empty
// or not found.
FaceLocation find_face(const std::string& family, bool japanese_fallback) {
    FcConfig* config = font_config();
    if (config == nullptr) return {};
    FaceLocation l;
    if (!family.empty()) l = find_family(config, family);
    if (l.file.empty() && japanese_fallback) l = find_japanese(config);
    return l;
}

FontPtr create_font_indirect(const LOGFONTA& description) {
    // lfFaceName need not be terminated within LF_FACESIZE, so the length is bounded by it.
    const std::size_t name_length = strnlen(description.lfFaceName, LF_FACESIZE);
    const std::string face_name =
        cp932_to_utf8(std::string_view(description.lfFaceName, name_length));
    std::string family = face_name;
    for (const Substitution& s : kSubstitutions) {
        if (face_name == s.face) family = s.family;
    }
    const FaceLocation location = find_face(family, true);
    if (location.file.empty()) return nullptr;
    std::shared_ptr<Face> face = open_face(location);
    if (!face) return nullptr;

    // Any return of null below destroys this font through FontDeleter; a failed size is reset so
    // ~Font skips FT_Done_Size.
    FontPtr font(new Font);
    font->face = face;
    FT_Face f = face->handle;
    if (FT_New_Size(f, &font->size) != 0) {
        font->size = nullptr;
        return nullptr;
    }
    FT_Activate_Size(font->size);

    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    const bool scalable = FT_IS_SCALABLE(f) && f->units_per_EM > 0;
    // The cell spans the face's ascent and descent as the window system measures them.
    const double em = scalable ? f->units_per_EM : 1.0;
    double cell_ascent = scalable ? f->ascender : 0;
    double cell_descent = scalable ? -f->descender : 0;
    // The OS/2 Win ascent and descent replace the face's own metrics when present and not both
    // zero.
    if (os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0) {
        cell_ascent = os2->usWinAscent;
        cell_descent = os2->usWinDescent;
    }
    // A negative height is the em size in pixels; a positive one is the whole cell, scaled by em
    // over ascent plus descent, e.g. em 1000, ascent 1000, descent 250 and height 20 give 16
    // pixels.
    int pixels = description.lfHeight < 0 ? -description.lfHeight : description.lfHeight;
    if (description.lfHeight > 0 && cell_ascent + cell_descent > 0) {
        pixels =
            static_cast<int>(std::lround(description.lfHeight * em / (cell_ascent + cell_descent)));
    }
    if (pixels <= 0) pixels = 16;  // a zero height asks for the default size
    if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixels)) != 0) return nullptr;
    font->pixel_size = pixels;
    // Continuing the example, ascent rounds to 16 and descent to 4, so the cell is the 20 pixels
    // asked for; bitmap faces use the size's 26.6 metrics shifted to pixels instead.
    if (scalable && cell_ascent + cell_descent > 0) {
        font->ascent = static_cast<int>(std::lround(cell_ascent * pixels / em));
        font->descent = static_cast<int>(std::lround(cell_descent * pixels / em));
    } else {
        font->ascent = static_cast<int>(font->size->metrics.ascender >> 6);
        font->descent = static_cast<int>(-(font->size->metrics.descender >> 6));
    }
    return font;
}

// Returns the summed advances in pixels; with no canvas pixels it only measures, and null or empty
// text returns 0 without drawing.
int text_out(const TextCanvas& canvas, const Font& font, int x, int y, const char* text,
             std::size_t bytes) {
    if (text == nullptr || bytes == 0) return 0;
    const std::u32string chars = cp932_to_utf32(std::string_view(text, bytes));
    int extent = 0;
    for (char32_t c : chars) extent += font.glyph(c).advance;
    if (canvas.pixels == nullptr) return extent;

    // Opaque background over the whole cell first, so that no glyph's overhang is erased by
    // the next character's background.
    const int cell_height = font.ascent + font.descent;
    // The cleared rectangle is the string's extent by the cell height, clipped to the canvas; rows
    // are skipped when the clipped width is empty.
    const int x0 = std::max(x, 0);
    const int x1 = std::min(x + extent, canvas.width);
    const int y0 = std::max(y, 0);
    const int y1 = std::min(y + cell_height, canvas.height);
    for (int row = y0; row < y1 && x0 < x1; ++row) {
        std::memset(canvas.pixels + static_cast<std::ptrdiff_t>(row) * canvas.pitch + x0, 0,
                    static_cast<std::size_t>(x1 - x0));
    }

    const int baseline = y + font.ascent;
    int pen = x;
    for (char32_t c : chars) {
        const Glyph& g = font.glyph(c);
        const int gx = pen + g.left;
        // bitmap_top counts up from the baseline, so ink row 0 lands at baseline minus top: at y
        // 0, ascent 16 and top 12 it is canvas row 4.
        const int gy = baseline - g.top;
        for (int r = 0; r < g.rows; ++r) {
            const int cy = gy + r;
            if (cy < 0 || cy >= canvas.height) continue;
            std::uint8_t* line = canvas.pixels + static_cast<std::ptrdiff_t>(cy) * canvas.pitch;
            const std::uint8_t* ink = g.ink.data() + static_cast<std::size_t>(r) * g.width;
            for (int k = 0; k < g.width; ++k) {
                const int cx = gx + k;
                // Only ink pixels are written, each clipped on its own, so overhang beyond the
                // cleared cell still draws and everything else is left as it was.
                if (ink[k] != 0 && cx >= 0 && cx < canvas.width) line[cx] = kTextInk;
            }
        }
        pen += g.advance;
    }
    return extent;
}

// The family is the requested name for exact matches and fontconfig's first family name for the
// Japanese fallback.
FontInfo font_info(const Font& font) {
    FontInfo info;
    info.family = font.face->location.family;
    info.file = font.face->location.file;
    info.pixel_size = font.pixel_size;
    info.ascent = font.ascent;
    info.descent = font.descent;
    return info;
}

}  // namespace host
