/*
 * Defines the shared status word and settings record, restores default settings, and converts the
 * title once.
 */
#include "core/status.h"

#include "host/sjis.h"

std::uint16_t g_status_word = 0;
SettingsRecord g_settings;

void reset_settings() {
    g_settings = SettingsRecord{};
    g_settings.word = kDefaultSettingsWord;
}

const char* window_title() {
    static const char* const title =
        host::sjis("テスカーン～ミラノス Rezuzi～公式ベンチマークテスト");
    return title;
}
