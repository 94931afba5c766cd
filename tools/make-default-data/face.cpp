/*
 * Finds a font file through fontconfig and wraps it in a FreeType face that renders glyphs to
 * float coverage maps. Face::open matches the pattern, then creates a FreeType library and face
 * held by Impl. The pixel size must be set before ascender and render are used, since both read
 * the current size metrics.
 */
#include "face.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>

namespace mdd {

// Owns the FreeType handles; the destructor frees the face before the library it belongs to.
struct Face::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Impl() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

namespace {

// Destroys the fontconfig pattern on leaving scope, on every path through match_font.
struct FcPatternHandle {
    FcPattern* p;
    ~FcPatternHandle() {
        if (p) FcPatternDestroy(p);
    }
};

// Copies path and family while match is still alive, since the strings from FcPatternGetString
// belong to the pattern; no file gives false, no family leaves family untouched.
bool match_font(const char* pattern, std::string& file, std::string& family) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return false;
    bool ok = false;
    {
        FcPatternHandle pat{FcNameParse(reinterpret_cast<const FcChar8*>(pattern))};
        if (pat.p) {
            // Fills the pattern with configured and default values before matching.
            FcConfigSubstitute(config, pat.p, FcMatchPattern);
            FcDefaultSubstitute(pat.p);
            FcResult result = FcResultNoMatch;
            FcPatternHandle match{FcFontMatch(config, pat.p, &result)};
            FcChar8* path = nullptr;
            FcChar8* name = nullptr;
            if (match.p && FcPatternGetString(match.p, FC_FILE, 0, &path) == FcResultMatch) {
                file = reinterpret_cast<const char*>(path);
                if (FcPatternGetString(match.p, FC_FAMILY, 0, &name) == FcResultMatch)
                    family = reinterpret_cast<const char*>(name);
                ok = true;
            }
        }
    }
    FcConfigDestroy(config);
    return ok;
}

}  // namespace

std::unique_ptr<Face> Face::open(const char* pattern) {
    // The constructor is private, so make_unique cannot be used; each early null return frees the
    // partly built face and its Impl.
    std::unique_ptr<Face> face(new Face());
    if (!match_font(pattern, face->file_, face->family_)) return nullptr;
    face->impl_ = std::make_unique<Impl>();
    if (FT_Init_FreeType(&face->impl_->library) != 0) return nullptr;
    if (FT_New_Face(face->impl_->library, face->file_.c_str(), 0, &face->impl_->face) != 0)
        return nullptr;
    return face;
}

Face::~Face() = default;

void Face::set_pixel_size(int pixels) {
    FT_Set_Pixel_Sizes(impl_->face, 0, static_cast<FT_UInt>(pixels));
}

bool Face::has(char32_t code_point) const {
    return FT_Get_Char_Index(impl_->face, code_point) != 0;
}

int Face::ascender() const {
    // Rounds 26.6 fixed point to whole pixels: 900 becomes (900 + 32) >> 6 = 14.
    return static_cast<int>((impl_->face->size->metrics.ascender + 32) >> 6);
}

bool Face::render(char32_t code_point, GlyphBitmap& out, float embolden) const {
    FT_Face f = impl_->face;
    FT_UInt index = FT_Get_Char_Index(f, code_point);
    if (index == 0) return false;
    // Skipping embedded bitmaps makes every glyph come from its outline, so emboldening and
    // antialiasing apply.
    if (FT_Load_Glyph(f, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return false;
    if (embolden > 0.0f && f->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_Outline_Embolden(&f->glyph->outline, static_cast<FT_Pos>(std::lround(embolden * 64.0f)));
    if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bm = f->glyph->bitmap;
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    out.left = f->glyph->bitmap_left;
    out.top = f->glyph->bitmap_top;
    out.advance = static_cast<int>((f->glyph->advance.x + 32) >> 6);
    out.coverage.assign(static_cast<std::size_t>(out.width) * out.height, 0.0f);
    // Rows are addressed by pitch, which can exceed width; byte coverage is scaled to [0, 1].
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.coverage[static_cast<std::size_t>(y) * out.width + x] =
                static_cast<float>(
                    bm.buffer[static_cast<std::size_t>(y) * static_cast<std::size_t>(bm.pitch) +
                              x]) /
                255.0f;
    return true;
}

}  // namespace mdd
