#include "text/system_text.h"

#include <array>
#include <cstring>

#include "host/host.h"
#include "host/sjis.h"
#include "render/raw_image.h"
#include "render/rect_ops.h"
#include "render/scene_images.h"
#include "render/text_line.h"

namespace {

host::LOGFONTA default_logical_font() {
    host::LOGFONTA lf;
    // A negative height asks for the character height rather than the cell height, as LOGFONT
    // defines it.
    lf.lfHeight = -16;
    std::strncpy(lf.lfFaceName, host::sjis("標準ゴシック"), host::LF_FACESIZE - 1);
    return lf;
}

struct FontSpec {
    const char* face;  // UTF-8
    std::int32_t height;
};
// One entry per font index 0-3, which font_for_index and the font_index parameters select among.
constexpr FontSpec kFontSpecs[kFontCount] = {
    {"ＭＳ Ｐゴシック", -14},
    {"ＭＳ Ｐゴシック", -12},
    {"ＭＳ Ｐゴシック", -14},
    {"ＭＳ Ｐ明朝", -14},
};

constexpr int kWorkLine = 1;
constexpr int kPrerenderLine = 0;
constexpr int kCompositedRows = 16;
constexpr int kMessageFont = 1;

std::array<host::FontPtr, kFontCount> g_fonts;
bool g_line_busy = false;

// Texts of the kind the program shows; rasterised once at start-up so that the first message
// of a scene does not pay for opening the faces and rendering its glyphs.
constexpr const char* kPrerenderedTexts[kPrerenderedTextCount] = {
    "テスカーン公式ベンチマークテストを開始します！",
    "よろしいですか？",
    "（測定には、６秒程かかります）",
    "測定が終了しました。",
    "もう一度測定しますか？",
    "測定結果",
    "フレーム数",
    "推奨動作速度に対する比率",
    "このパソコンでは快適に動作します。",
    "このパソコンでは動作が重くなる可能性があります。",
    "",
    "セーブしますか？",
    "ロードしますか？",
    "セーブしました。",
    "ロードしました。",
    "データがありません。",
    "上書きしてもよろしいですか？",
    "はい",
    "いいえ",
    "キャンセル",
    "",
    "ゲームを終了しますか？",
    "タイトルに戻りますか？",
    "設定を変更しました。",
    "音量",
    "効果音",
    "文字表示速度",
    "画面モード",
    "ウインドウ表示",
    "フルスクリーン表示",
    "",
    "第一章　旅立ち",
    "第二章　辺境の砦",
    "第三章　王都への道",
    "第四章　裏切りの夜",
    "第五章　決戦",
    "終章",
    "プロローグ",
    "エピローグ",
    "スタッフロール",
    "",
    "部隊を選択してください。",
    "移動先を選択してください。",
    "攻撃目標を選択してください。",
    "この部隊は既に行動済みです。",
    "ターンを終了しますか？",
    "敵軍のターンです。",
    "自軍のターンです。",
    "援軍が到着しました！",
    "城を制圧しました！",
    "",
    "勝利条件：敵将の撃破",
    "敗北条件：主人公の戦死",
    "残りターン数",
    "兵力",
    "攻撃力",
    "防御力",
    "機動力",
    "士気",
    "経験値",
    "",
    "レベルが上がりました！",
    "新しい技を覚えました。",
    "アイテムを手に入れました。",
    "所持金が足りません。",
    "これ以上持てません。",
    "装備しますか？",
    "売却しますか？",
    "購入しますか？",
    "道具",
    "",
    "金貨",
    "食糧",
    "兵糧が尽きかけています。",
    "部隊が全滅しました。",
    "撤退しますか？",
    "作戦会議",
    "情報",
    "人物",
    "地図",
    "",
    "春",
    "夏",
    "秋",
    "冬",
    "朝",
    "昼",
    "夕方",
    "夜",
    "雨が降り始めた。",
    "",
    "「ここから先は通さん！」",
    "「皆、よく戦ってくれた。」",
    "「まだ終わりではない……」",
    "「行くぞ、ついて来い！」",
    "「ありがとう、助かったよ。」",
    "「この城は我らが守る！」",
    "「敵の狙いは何だ？」",
    "「急げ、時間がない！」",
    "「…………」",
    "",
    "プレイ時間",
    "セーブデータ",
    "スロット",
    "空きスロット",
    "ファイルの読み込みに失敗しました。",
    "ファイルの書き込みに失敗しました。",
    "スクリーンショットを保存しました。",
    "ＯＫ",
    "ＹＥＳ",
    "ＮＯ",
    "",
    "Ｆ８：スクリーンショット",
    "Ｅｓｃ：終了",
    "Ｓｈｉｆｔ：フレームレート表示",
    "Fps",
    "TESKARN Bench",
    "Now Loading...",
    "Push Enter Key",
    "",
};

}  // namespace

host::LOGFONTA g_logical_font = default_logical_font();

int create_fonts() {
    if (allocate_text_lines() != 0) return -1;
    // A line that cannot be made is left out of drawing later; it does not stop start-up.
    create_text_line(0);
    create_text_line(1);
    // Fonts from an earlier call are released first, so calling again replaces them.
    free_fonts();
    for (int i = 0; i < kFontCount; ++i) {
        // The shared description is rewritten for each font, so after the loop it holds the last
        // entry's values.
        g_logical_font.lfHeight = kFontSpecs[i].height;
        g_logical_font.lfWidth = 0;
        g_logical_font.lfWeight = host::FW_NORMAL;
        g_logical_font.lfItalic = 0;
        // Zeroing the field first keeps a shorter name from carrying the tail of a longer one;
        // copying at most LF_FACESIZE - 1 bytes keeps the last byte zero.
        std::memset(g_logical_font.lfFaceName, 0, sizeof g_logical_font.lfFaceName);
        std::strncpy(g_logical_font.lfFaceName, host::sjis(kFontSpecs[i].face),
                     host::LF_FACESIZE - 1);
        g_fonts[i].reset();
        g_fonts[i] = host::create_font_indirect(g_logical_font);
        // A failure returns at once: fonts before it stay created and the rest stay empty.
        if (!g_fonts[i]) return -1;
    }
    return 0;
}

void free_fonts() {
    for (host::FontPtr& font : g_fonts) font.reset();
}

const host::Font* font_for_index(int index) {
    if (index < 0 || index >= kFontCount) return nullptr;
    return g_fonts[index].get();
}

void render_text_into_line(int line, const host::Font* font, const char* text) {
    if (line < 0 || line >= g_text_line_count || g_text_lines == nullptr) return;
    const TextLine& l = g_text_lines[line];
    // Nothing is cleared here; the text is drawn over whatever the line already holds.
    if (l.bits == nullptr || font == nullptr || text == nullptr) return;
    host::TextCanvas canvas;
    canvas.pixels = l.bits.get();
    canvas.width = l.width;
    canvas.height = l.height;
    canvas.pitch = l.pitch;
    host::text_out(canvas, *font, 0, 0, text, std::strlen(text));
}

void composite_text_line(const std::uint8_t* source, int pitch, int width, int height,
                         const Surface& destination, int x, int y, std::uint16_t colour,
                         int shadow) {
    if (source == nullptr || destination.pixels == nullptr) return;
    int sx = 0;
    int sy = 0;
    // Clipping on the left or top moves the source start instead. For x = -3 and width 100,
    // drawing begins at source column 3, 97 pixels wide, at destination column 0.
    if (x < 0) {
        sx = -x;
        width += x;
        x = 0;
    }
    if (y < 0) {
        sy = -y;
        height += y;
        y = 0;
    }
    if (x + width > destination.width) width = destination.width - x;
    if (y + height > destination.height) height = destination.height - y;
    const bool with_shadow = shadow >= 0;
    // The shadow falls one column right; the last column has no room for it.
    if (with_shadow && x + width == destination.width) --width;
    if (width <= 0 || height <= 0) return;

    const std::ptrdiff_t stride = destination.width;
    const auto shadow_colour = static_cast<std::uint16_t>(shadow);
    // Rows run top to bottom and each shadow lands on the next row, so ink on that row, written
    // later, covers any shadow beneath it.
    for (int r = 0; r < height; ++r) {
        const std::uint8_t* src = source + static_cast<std::ptrdiff_t>(sy + r) * pitch + sx;
        std::uint16_t* dst = destination.pixels + (y + r) * stride + x;
        // On the last row the shadow would fall below the surface; it lands on the pixel itself.
        const std::ptrdiff_t shadow_offset = (y + r == destination.height - 1) ? 0 : stride + 1;
        for (int c = 0; c < width; ++c) {
            if (src[c] == 0) continue;
            if (with_shadow) dst[c + shadow_offset] = shadow_colour;
            dst[c] = colour;
        }
    }
}

void draw_text_line(int y, const Surface& destination, const char* text, std::uint16_t colour,
                    int shadow, int font_index) {
    while (g_line_busy) host::sleep(1);
    g_line_busy = true;
    if (kWorkLine < g_text_line_count && g_text_lines != nullptr &&
        g_text_lines[kWorkLine].bits != nullptr) {
        const TextLine& line = g_text_lines[kWorkLine];
        std::memset(line.bits.get(), 0, static_cast<std::size_t>(line.pitch) * line.height);
        render_text_into_line(kWorkLine, font_for_index(font_index), text);
        // Only the first 16 rows of the line reach the destination, always starting at column 0.
        composite_text_line(line.bits.get(), line.pitch, line.width, kCompositedRows, destination,
                            0, y, colour, shadow);
    }
    g_line_busy = false;
}

void prerender_text(const char* text, int font_index) {
    if (text == nullptr || text[0] == '\0') return;
    render_text_into_line(kPrerenderLine, font_for_index(font_index), text);
}

const char* prerendered_text(int index) {
    if (index < 0 || index >= kPrerenderedTextCount) return nullptr;
    return kPrerenderedTexts[index];
}

void prerender_text_table() {
    for (const char* text : kPrerenderedTexts) {
        const char* sjis = host::sjis(text);
        // Each text is rendered once with font 0 and once with font 1, the message font.
        prerender_text(sjis, 0);
        prerender_text(sjis, 1);
    }
}

std::size_t copy_message_line(const char* begin, const char* end, char (&out)[kMessageLineBytes]) {
    std::size_t n = 0;
    const auto length = static_cast<std::size_t>(end - begin);
    // Cut at a character boundary: a double-byte character that would not fit is left out.
    while (n < length) {
        // A lead byte counts as two bytes only when its trail byte lies inside the range. Copying
        // stops before any step that would pass 255 bytes: with 254 bytes copied, a following
        // double-byte character is dropped and 254 is returned.
        const std::size_t step =
            host::is_sjis_lead_byte(static_cast<unsigned char>(begin[n])) && n + 1 < length ? 2 : 1;
        if (n + step > kMessageLineBytes - 1) break;
        n += step;
    }
    std::memcpy(out, begin, n);
    out[n] = '\0';
    return n;
}

void draw_message_text(const Surface& destination, const char* text, int x, int y) {
    RawImage& work = g_message_work_surface;
    if (work.pixels == nullptr || text == nullptr) return;
    clear_raw_image(work);
    const Surface canvas = surface_of_raw_image(work);
    char line[kMessageLineBytes];
    int top = 0;
    const char* p = text;
    while (*p != '\0') {
        const char* begin = p;
        while (*p != '\0' && *p != '\n') {
            // A lead byte takes its trail byte with it, unless the text ends there.
            p += host::is_sjis_lead_byte(static_cast<unsigned char>(*p)) && p[1] != '\0' ? 2 : 1;
        }
        // An empty line draws nothing but still moves the next line down 16 rows.
        if (p != begin) {
            copy_message_line(begin, p, line);
            draw_text_line(top, canvas, line, kMessageTextColour, kMessageShadowColour,
                           kMessageFont);
        }
        top += kMessageLinePitch;
        if (*p == '\n') ++p;
    }
    // Blends the work surface at x with weight 0.3 and at x + 2 with 0.4, then copies it at x + 1,
    // so the text sits between two fainter copies one pixel to either side.
    blend_raw_image_keyed(destination, work, destination, x, y, 0.3f);
    blend_raw_image_keyed(destination, work, destination, x + 2, y, 0.4f);
    copy_raw_image_keyed(destination, work, destination, x + 1, y);
}
