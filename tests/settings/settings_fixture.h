/*
 * Lets settings tests run without a user: a message box class takes its replies from the test, and
 * two helpers provide an emptied per-process temporary folder and a file's whole content.
 */
#pragma once

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/message_box.h"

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

inline std::string ReadAll(const std::filesystem::path& file) {
    // A read without a result becomes empty text, so it looks the same as an empty file.
    return platform::ReadFileBytes(file, 1u << 30).value_or("");
}

}  // namespace testing_support
