#pragma once

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/message_box.h"
#include "platform/rich_text.h"

namespace testing_support {

// Answers message boxes from a queue and records every request.
class ScriptedBoxes : public platform::MessageBoxes {
  public:
    std::deque<platform::MsgAnswer> answers;
    std::vector<platform::MessageRequest> shown;
    platform::MsgAnswer Show(const platform::MessageRequest& request) override {
        shown.push_back(request);
        // With no reply queued the request's own default is returned, so front and pop_front below
        // never meet an empty queue.
        if (answers.empty()) {
            return request.default_answer;
        }
        const platform::MsgAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
};

inline std::filesystem::path FreshFolder(const std::string& name) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tesmaro-test-" + std::to_string(getpid())) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A saved table whose rich text is above the clipboard's bound (64 MiB), at little memory: 7800
// lines of a character that code page 932 does not hold (9 bytes of RTF each), the first ten of
// each line in red.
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

inline std::string ReadAll(const std::filesystem::path& file) {
    // A read without a result becomes empty text, so it looks the same as an empty file.
    return platform::ReadFileBytes(file, 1u << 30).value_or("");
}

}  // namespace testing_support
