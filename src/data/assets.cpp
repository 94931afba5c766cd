/*
 * Loads assets from the one data archive at start-up and when the title scene begins. Each
 * function opens the archive, loads named entries in a fixed order into the shared font, cursor,
 * message-box and scene images, and then closes it. A failure returns -1 at once, after any
 * message the loaders show. The version check and the size checks show their own message here. The
 * version entry is read and checked before anything else is decoded, so an archive of another data
 * version never reaches the image loaders.
 */
#include "data/assets.h"

#include <cstdio>
#include <cstring>

#include "core/message_box.h"
#include "core/owned_buffer.h"
#include "core/status.h"
#include "data/le7_archive.h"
#include "host/sjis.h"
#include "render/scene_images.h"
#include "text/bitmap_font.h"

namespace {

constexpr const char* kArchiveName = "data.le7";
constexpr int kTitleWidth = 800;
constexpr int kTitleHeight = 600;

}  // namespace

void show_load_failure() {
    Le7Error damaged;
    damaged.what = Le7Failure::entry_damaged;
    show_le7_error(damaged);
}

bool data_version_supported(const char* text, int size) {
    // The entry is not terminated: parse a bounded, terminated copy.
    char copy[64];
    // Clamps to 63 bytes so the terminator always fits; e.g. size 100 copies 63 bytes. A negative
    // size copies nothing, and sscanf finds no number in the empty string, so the version is
    // refused.
    int n =
        size < 0
            ? 0
            : (size < static_cast<int>(sizeof copy) - 1 ? size : static_cast<int>(sizeof copy) - 1);
    std::memcpy(copy, text, static_cast<std::size_t>(n));
    copy[n] = '\0';
    int version = 0, second = 0;
    // Only the first number decides: a text of just "100" reads one field and is accepted, and the
    // second number is never compared.
    if (std::sscanf(copy, "%d %d", &version, &second) < 1) return false;
    return version == kDataVersion;
}

int load_startup_assets() {
    if (open_archive(kArchiveName) == -1) return -1;
    {
        // The inner block ends the version buffer's lifetime before the fonts are loaded.
        OwnedBuffer version;
        if (load_entry_to_buffer("DATA\\ver.txt", version) == -1) return -1;
        if (!data_version_supported(reinterpret_cast<const char*>(version.data), version.size)) {
            char text[1024];
            std::snprintf(text, sizeof text,
                          host::sjis("%s のLOADに失敗しました。\n又はバージョンが違います。"),
                          kArchiveName);
            show_message_box(kBoxOk, text, window_title());
            return -1;
        }
    }
    if (load_entry_to_image("DATA\\font_alf.v12", g_font_alf) == -1) return -1;
    if (load_entry_to_image("DATA\\font_alf_s.v12", g_font_alf_s) == -1) return -1;
    if (load_entry_to_image("DATA\\font_num.v12", g_font_num) == -1) return -1;
    if (load_entry_to_image("DATA\\font_kana.v12", g_font_kana) == -1) return -1;
    if (load_entry_to_image("DATA\\FONT_SKAI.V12", g_large_font.glyphs) == -1) return -1;
    {
        OwnedBuffer advances;
        if (load_entry_to_buffer("DATA\\pf_skai.pff", advances) == -1) return -1;
        // A short table would leave advances undefined: refuse it as a damaged entry.
        if (advances.size < kLargeAdvanceCount) {
            show_load_failure();
            return -1;
        }
        // Exactly kLargeAdvanceCount bytes are copied; any bytes beyond them in the entry are
        // ignored.
        std::memcpy(g_large_font.advances, advances.data, kLargeAdvanceCount);
        // Runs only after both the glyph image and the advance table are in place.
        apply_large_font_settings();
    }
    if (load_entry_to_image("DATA\\curs.v12", g_cursor_image) == -1) return -1;
    if (load_entry_to_image("DATA\\mes_box.v12", g_message_box_image) == -1) return -1;
    close_archive();
    return 0;
}

int load_title_assets() {
    // Empties the scene image slots before they are filled with this scene's pictures.
    release_scene_images();
    if (open_archive(kArchiveName) == -1) return -1;
    for (int n = 1; n <= 2; ++n) {
        char path[32];
        // n = 1 and 2 give "DATA\title01.vh" and "DATA\title02.vh", loaded into raw image slots 0
        // and 1.
        std::snprintf(path, sizeof path, "DATA\\title%02d.vh", n);
        RawImage& image = g_scene_raw_images[n - 1];
        if (load_entry_to_raw_image(path, image) == -1) return -1;
        // The scene copies the pictures whole into 800 x 600 work images.
        if (image.width != kTitleWidth || image.height != kTitleHeight) {
            // The refused picture is freed, so its slot holds no image of the wrong size after the
            // failure.
            release_raw_image(image);
            show_load_failure();
            return -1;
        }
    }
    if (load_entry_to_image("DATA\\title.v12", g_scene_image) == -1) return -1;
    close_archive();
    return 0;
}
