/*
 * Reads the exclusion rows of the settings object, both to test an identifier and to describe the
 * rows as text. Both loops take in row t_DisableID_MAX itself and heed only rows whose switch is
 * exactly 1. ShortIdText gives the range bounds their form in the footer.
 */
#include "settings/opt_function1.h"

#include <charconv>

namespace settings {

int32_t DisableID_Check(int32_t id, const ELM327_Info& device) {
    for (int32_t i = 0; i <= device.t_DisableID_MAX; ++i) {
        const auto row = static_cast<int16_t>(i);
        // A range whose start lies above its end matches nothing.
        if (device.t_DisableID_ON(row) == 1 && device.t_DisableID_Start(row) <= id &&
            id <= device.t_DisableID_End(row)) {
            return 1;
        }
    }
    return 0;
}

std::string ShortIdText(int32_t value) {
    if (value == 0) {
        return "0";
    }
    char digits[16];
    const auto res = std::to_chars(digits, digits + sizeof digits, static_cast<uint32_t>(value), 16);
    std::string hex(digits, res.ptr);
    for (char& c : hex) {
        if (c >= 'a' && c <= 'f') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    // Pads by value: 10 is "A" and becomes "00A", 171 is "AB" and becomes "0AB".
    if (value < 16) {
        return "00" + hex;
    }
    if (value < 256) {
        return "0" + hex;
    }
    return hex;
}

std::string DisableID_StatusText(const ELM327_Info& device) {
    std::string text;
    bool any = false;
    for (int32_t i = 0; i <= device.t_DisableID_MAX; ++i) {
        const auto row = static_cast<int16_t>(i);
        if (device.t_DisableID_ON(row) != 1) {
            continue;
        }
        // The opening line break waits for the first enabled row, so with none the text stays
        // empty.
        if (!any) {
            text = "\r\n";
            any = true;
        }
        text += "メッセージ除外範囲 " + std::to_string(i + 1) + "： " +
                ShortIdText(device.t_DisableID_Start(row)) + " ～ " +
                ShortIdText(device.t_DisableID_End(row)) + "\r\n";
    }
    if (any && device.t_Save_ID_DisableMode == 1) {
        text += "除外設定をログ出力にも適用\r\n";
    }
    return text;
}

}  // namespace settings
