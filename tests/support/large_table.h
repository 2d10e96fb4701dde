// A saved table whose rich text is above the clipboard's bound (64 MiB), at little memory: 7800
// lines of a character that code page 932 does not hold (9 bytes of RTF each), the first ten of
// each line in red.
#pragma once

#include <string>
#include <string_view>

#include "platform/rich_text.h"

namespace testing_support {

inline platform::RichText LargeTable() {
    const std::u16string line(1000, u'\uAC00');
    platform::RichText doc;
    for (int i = 0; i < 7800; ++i) {
        doc.Append(std::u16string_view(line).substr(0, 10), 0x0000FF);
        doc.Append(std::u16string_view(line).substr(10));
        doc.Append(u"\r\n");
    }
    return doc;
}

}  // namespace testing_support
