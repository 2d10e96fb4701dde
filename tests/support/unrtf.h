// An RTF file as unrtf reads it. Its --text output prints code page 932 text in its own charset, so
// this uses --html, which gives non-ASCII characters as &#N; (UTF-16) or named entities. unrtf
// collapses runs of spaces, so the result has single spaces; <br> is a line end.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "platform/text_codec.h"
#include "tests/support/files.h"

namespace testing_support {

inline std::string UnrtfText(const std::filesystem::path& file) {
    const std::string html =
        CommandOutput(std::string(UNRTF_EXECUTABLE) + " --html '" + file.string() + "' 2>/dev/null");
    const std::pair<std::string_view, char16_t> entities[] = {{"&nbsp;", u' '}, {"&euro;", u'€'},
                                                              {"&amp;", u'&'},  {"&lt;", u'<'},
                                                              {"&gt;", u'>'},   {"&quot;", u'"'}};
    std::u16string text;
    const auto add = [&](char16_t c) {
        if (c != u' ' || text.empty() || text.back() != u' ') {
            text += c;
        }
    };
    for (size_t i = 0; i < html.size();) {
        const std::string_view rest = std::string_view(html).substr(i);
        if (rest[0] == '<') {
            if (rest.starts_with("<br")) {
                add(u'\n');
            }
            const size_t end = rest.find('>');
            i = end == std::string_view::npos ? html.size() : i + end + 1;
            continue;
        }
        if (rest.starts_with("&#") && rest.find(';') != std::string_view::npos) {
            const size_t end = rest.find(';');
            add(static_cast<char16_t>(std::stoul(std::string(rest.substr(2, end - 2)))));
            i += end + 1;
            continue;
        }
        bool entity = false;
        for (const auto& [name, c] : entities) {
            if (rest.starts_with(name)) {
                add(c);
                i += name.size();
                entity = true;
                break;
            }
        }
        if (!entity) {
            if (rest[0] != '\n') {  // the HTML's own line breaks
                add(static_cast<unsigned char>(rest[0]));
            }
            ++i;
        }
    }
    return platform::Utf16ToUtf8(text);
}

}  // namespace testing_support
