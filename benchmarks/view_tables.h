// Tables as the view shows them, for the benchmarks of the view's two faces.
#pragma once

#include <cstdio>
#include <string>

#include "platform/rich_text.h"
#include "platform/text_codec.h"

namespace bench_support {

// A worst-case table: every data byte in a colour of its own, a marker background on each row and
// a grey period column; about ten colour runs a row.
inline platform::RichText WorstTable(int rows) {
    std::string text = "ID  DLC  D1 D2 D3 D4 D5 D6 D7 D8\r\n";
    for (int id = 1; id <= rows; ++id) {
        char row[80];
        std::snprintf(row, sizeof row, "%03X  8   %02X %02X %02X %02X %02X %02X %02X %02X   %dms\r\n",
                      id & 0x7FF, id & 0xFF, 1, 2, 3, 4, 5, 6, 7, 10 + id % 990);
        text += row;
    }
    platform::RichText doc;
    doc.SetText(platform::Utf8ToUtf16(text));
    const std::u16string& t = doc.Text();
    size_t line = t.find(u"\r\n") + 2;
    for (int id = 1; id <= rows; ++id) {
        for (int k = 0; k < 8; ++k) {
            doc.Select(static_cast<int32_t>(line) + 9 + 3 * k, 2);
            doc.SetSelColor(static_cast<uint32_t>(0x10 * k + id) & 0xFF);
        }
        doc.Select(static_cast<int32_t>(line) + 12, 8);
        doc.SetSelBackColor(0xFFB3F3);
        doc.Select(static_cast<int32_t>(line) + 35, 5);
        doc.SetSelColor(0x969696);
        line = t.find(u"\r\n", line) + 2;
    }
    doc.Select(0, 0);
    return doc;
}

// A table as a user keeps it in lglist.dat: rows of the standard table, one changed byte a row in
// red; about 56 bytes of lglist.dat a row.
inline platform::RichText SavedTable(int rows) {
    platform::RichText doc;
    doc.Append(u"ID  DLC  D1 D2 D3 D4 D5 D6 D7 D8\r\n");
    for (int id = 1; id <= rows; ++id) {
        const int changed = id % 8;
        std::string before;
        std::string after;
        for (int b = 0; b < 8; ++b) {
            char cell[8];
            std::snprintf(cell, sizeof cell, "%02X ", (id + b) & 0xFF);
            (b < changed ? before : after) += cell;
        }
        char head[16];
        std::snprintf(head, sizeof head, "%03X  8   ", id & 0x7FF);
        doc.Append(platform::Utf8ToUtf16(head + before));
        doc.Append(platform::Utf8ToUtf16(after.substr(0, 2)), 0x0000FF);
        doc.Append(platform::Utf8ToUtf16(after.substr(2) + "  " + std::to_string(10 + id % 990) + "ms\r\n"));
    }
    return doc;
}

}  // namespace bench_support
