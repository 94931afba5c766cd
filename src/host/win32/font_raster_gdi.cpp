// The text rasteriser on Windows: the system's own fonts and text drawing, into a one-bit
// picture so that ink is binary whatever smoothing the desktop uses.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/font_raster.h"
#include "host/win32/wide_text.h"

#include "host/win32/windows_api.h"

namespace host {

class Font {
  public:
    HFONT handle = nullptr;
    std::wstring face;  // as the system resolved it
    int pixel_size = 0;
    int ascent = 0;
    int descent = 0;

    Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font() {
        if (handle != nullptr) DeleteObject(handle);
    }
};

void FontDeleter::operator()(Font* font) const {
    delete font;
}

namespace {

// A memory device context with a font selected, for the length of one call.
class FontContext {
  public:
    explicit FontContext(HFONT font) : dc_(CreateCompatibleDC(nullptr)) {
        if (dc_ != nullptr) old_font_ = SelectObject(dc_, font);
    }
    ~FontContext() {
        if (dc_ == nullptr) return;
        if (old_bitmap_ != nullptr) SelectObject(dc_, old_bitmap_);
        SelectObject(dc_, old_font_);
        DeleteDC(dc_);
    }
    FontContext(const FontContext&) = delete;
    FontContext& operator=(const FontContext&) = delete;

    ::HDC get() const { return dc_; }
    void select(HBITMAP bitmap) {
        HGDIOBJ old = SelectObject(dc_, bitmap);
        if (old_bitmap_ == nullptr) old_bitmap_ = old;
    }

  private:
    ::HDC dc_;
    HGDIOBJ old_font_ = nullptr;
    HGDIOBJ old_bitmap_ = nullptr;
};

// A one-bit top-down picture: index 0 black, index 1 white.
struct MonoBitmap {
    HBITMAP handle = nullptr;
    const std::uint8_t* bits = nullptr;
    int pitch = 0;

    MonoBitmap(int width, int height) {
        struct {
            BITMAPINFOHEADER header;
            RGBQUAD colours[2];
        } info{};
        info.header.biSize = sizeof info.header;
        info.header.biWidth = width;
        info.header.biHeight = -height;
        info.header.biPlanes = 1;
        info.header.biBitCount = 1;
        info.header.biCompression = BI_RGB;
        info.header.biClrUsed = 2;
        info.colours[1] = RGBQUAD{255, 255, 255, 0};
        void* memory = nullptr;
        handle = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info),
                                  DIB_RGB_COLORS, &memory, nullptr, 0);
        if (handle == nullptr) return;
        bits = static_cast<const std::uint8_t*>(memory);
        pitch = (width + 31) / 32 * 4;
        std::memset(memory, 0, static_cast<std::size_t>(pitch) * height);
    }
    ~MonoBitmap() {
        if (handle != nullptr) DeleteObject(handle);
    }
    MonoBitmap(const MonoBitmap&) = delete;
    MonoBitmap& operator=(const MonoBitmap&) = delete;

    bool ink(int x, int y) const {
        return (bits[static_cast<std::ptrdiff_t>(y) * pitch + (x >> 3)] & (0x80 >> (x & 7))) != 0;
    }
};

int CALLBACK note_face(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM found) {
    // Faces for vertical writing carry a leading '@'; they are not what a line of text wants.
    if (font->lfFaceName[0] == L'@') return 1;
    *reinterpret_cast<std::wstring*>(found) = font->lfFaceName;
    return 0;
}

// The first face the system lists for the name (empty: any name) and character set.
std::wstring enumerate_face(const std::wstring& name, BYTE charset) {
    LOGFONTW query{};
    query.lfCharSet = charset;
    name.copy(query.lfFaceName, LF_FACESIZE - 1);
    std::wstring found;
    ::HDC dc = GetDC(nullptr);
    if (dc == nullptr) return {};
    EnumFontFamiliesExW(dc, &query, note_face, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    return found;
}

std::wstring utf8_to_wide(const std::string& text) {
    if (text.empty()) return {};
    const int bytes = static_cast<int>(text.size());
    const int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(std::max(count, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, out.data(), count);
    return out;
}

}  // namespace

FaceLocation find_face(const std::string& family, bool japanese_fallback) {
    std::wstring face;
    if (!family.empty()) face = enumerate_face(utf8_to_wide(family), DEFAULT_CHARSET);
    if (face.empty() && japanese_fallback) face = enumerate_face(L"", SHIFTJIS_CHARSET);
    if (face.empty()) return {};
    FaceLocation l;
    // The system does not say which file holds a face: its name stands in for the file.
    l.family = wide_to_utf8(face);
    l.file = l.family;
    return l;
}

FontPtr create_font_indirect(const LOGFONTA& description) {
    LOGFONTW lf{};
    lf.lfHeight = description.lfHeight;
    lf.lfWidth = description.lfWidth;
    lf.lfEscapement = description.lfEscapement;
    lf.lfOrientation = description.lfOrientation;
    lf.lfWeight = description.lfWeight;
    lf.lfItalic = description.lfItalic;
    lf.lfUnderline = description.lfUnderline;
    lf.lfStrikeOut = description.lfStrikeOut;
    lf.lfCharSet = description.lfCharSet;
    lf.lfOutPrecision = description.lfOutPrecision;
    lf.lfClipPrecision = description.lfClipPrecision;
    // Binary ink is what the compositing of text lines expects.
    lf.lfQuality = NONANTIALIASED_QUALITY;
    lf.lfPitchAndFamily = description.lfPitchAndFamily;
    // The face names are Shift-JIS whatever the user's code page: converted here, not by the
    // system's narrow call.
    const std::wstring face = cp932_to_wide(std::string_view(
        description.lfFaceName, strnlen(description.lfFaceName, sizeof description.lfFaceName)));
    face.copy(lf.lfFaceName, LF_FACESIZE - 1);

    FontPtr font(new Font);
    font->handle = CreateFontIndirectW(&lf);
    if (font->handle == nullptr) return nullptr;
    FontContext dc(font->handle);
    TEXTMETRICW tm;
    wchar_t name[LF_FACESIZE] = {};
    if (dc.get() == nullptr || !GetTextMetricsW(dc.get(), &tm) ||
        GetTextFaceW(dc.get(), LF_FACESIZE, name) == 0) {
        return nullptr;
    }
    font->face = name;
    font->pixel_size = tm.tmHeight - tm.tmInternalLeading;
    font->ascent = tm.tmAscent;
    font->descent = tm.tmDescent;
    return font;
}

int text_out(const TextCanvas& canvas, const Font& font, int x, int y, const char* text,
             std::size_t bytes) {
    if (text == nullptr || bytes == 0) return 0;
    const std::wstring wide = cp932_to_wide(std::string_view(text, bytes));
    const int count = static_cast<int>(wide.size());
    FontContext dc(font.handle);
    SIZE size{};
    if (dc.get() == nullptr || count == 0 ||
        !GetTextExtentPoint32W(dc.get(), wide.data(), count, &size))
        return 0;
    const int extent = size.cx;
    if (canvas.pixels == nullptr) return extent;

    const int cell_height = font.ascent + font.descent;
    const int x0 = std::max(x, 0);
    const int x1 = std::min(x + extent, canvas.width);
    const int y0 = std::max(y, 0);
    const int y1 = std::min(y + cell_height, canvas.height);
    if (x0 >= x1 || y0 >= y1) return extent;

    MonoBitmap cell(extent, cell_height);
    if (cell.handle == nullptr) return extent;
    dc.select(cell.handle);
    SetTextColor(dc.get(), RGB(255, 255, 255));
    SetBkColor(dc.get(), RGB(0, 0, 0));
    SetBkMode(dc.get(), OPAQUE);
    TextOutW(dc.get(), 0, 0, wide.data(), count);
    GdiFlush();
    // The whole visible cell is written: background 0, ink kTextInk.
    for (int row = y0; row < y1; ++row) {
        std::uint8_t* line = canvas.pixels + static_cast<std::ptrdiff_t>(row) * canvas.pitch;
        for (int col = x0; col < x1; ++col) line[col] = cell.ink(col - x, row - y) ? kTextInk : 0;
    }
    return extent;
}

FontInfo font_info(const Font& font) {
    FontInfo info;
    info.family = wide_to_utf8(font.face);
    info.file = info.family;  // as in find_face
    info.pixel_size = font.pixel_size;
    info.ascent = font.ascent;
    info.descent = font.descent;
    return info;
}

}  // namespace host
