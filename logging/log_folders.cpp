/*
 * Turns log settings, comments and error codes into values the log writer can use: a base folder,
 * a name for a sub-folder and a Japanese reason for the status box. The two naming functions work
 * on UTF-8 bytes, with the replacement table applied before the length limit. Both failure
 * functions share one table of errno values, and the text variant finds its errno there and then
 * goes through the numeric one. Nothing here creates a folder or file; only the log path in the
 * settings is changed.
 */
#include "logging/log_folders.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/folders.h"

namespace logging {

std::filesystem::path LogBaseFolder(settings::ELM327_Info& device, const LogEnvironment& env) {
    switch (device.t_LogSaveFilePath_mode) {
        case 1:
            return platform::DesktopFolder();
        case 2:
            if (device.t_LogSaveFilePath.empty() || !platform::FolderExists(device.t_LogSaveFilePath)) {
                // Copied before the setting is overwritten, since the message names the old path;
                // an empty path is replaced without a message.
                const std::string missing = device.t_LogSaveFilePath;
                device.t_LogSaveFilePath = platform::DesktopFolder().string();
                if (env.status != nullptr && !missing.empty()) {
                    env.status->SetText("ログの保存先 " + missing + " がないため、" +
                                        device.t_LogSaveFilePath + " に保存します。");
                }
            }
            return std::filesystem::path(device.t_LogSaveFilePath);
        default:
            return env.program_folder.empty() ? platform::ProgramFolder() : env.program_folder;
    }
}

namespace {

struct Replacement {
    char from;
    const char* to;
};

// What a folder name cannot hold, and what takes its place.
constexpr Replacement kFolderNameReplacements[] = {
    {'\0', ""},      {'\r', ""},      {'\n', ""},      {'\t', "\u3000\u3000"}, {'\\', "\uFFE5"},
    {'/', "\uFF0F"}, {':', "\uFF1A"}, {'*', "\uFF0A"}, {'?', "\uFF1F"},        {'"', " "},
    {'<', "\uFF1C"}, {'>', "\uFF1E"}, {'|', "\uFF5C"},
};

// An empty string means the character is dropped, while a null pointer means it is kept, so
// callers must test the pointer and not the text.
const char* ReplacementFor(char c) {
    for (const Replacement& r : kFolderNameReplacements) {
        if (r.from == c) {
            return r.to;
        }
    }
    return nullptr;
}

}  // namespace

std::string_view CutUtf8(std::string_view utf8, size_t max_bytes) {
    if (utf8.size() <= max_bytes) {
        return utf8;
    }
    // The text is longer than max_bytes here, so utf8[cut] is a valid index. With two 3-byte
    // characters and a limit of 4, the cut moves back from 4 to 3 and keeps the first one whole.
    size_t cut = max_bytes;
    // Step back over continuation bytes to the start of the character that does not fit.
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return utf8.substr(0, cut);
}

std::optional<std::string> SubFolderNameFor(std::string_view comment, size_t max_bytes) {
    std::string name;
    name.reserve(comment.size() * 2);
    // The replacements make no character that another one replaces, so one pass does them all.
    for (char c : comment) {
        if (const char* to = ReplacementFor(c)) {
            name += to;
        } else {
            name += c;
        }
    }
    // Cut only after the replacements, because they lengthen the text: 100 colons become 300
    // bytes, of which 255 bytes, or 85 full-width colons, remain.
    name = std::string(CutUtf8(name, max_bytes));
    if (name.empty() || name == "." || name == "..") {
        return std::nullopt;
    }
    return name;
}

namespace {

struct Reason {
    int err;
    const char* text;
};

constexpr Reason kReasons[] = {
    {ENOSPC, "ディスクの空き容量が足りません"},
    {EDQUOT, "ディスクの使用量が上限に達しました"},
    {EACCES, "書き込む権限がありません"},
    {EPERM, "書き込む権限がありません"},
    {EROFS, "読み取り専用の場所です"},
    {ENOENT, "フォルダが見つかりません"},
    {ENOTDIR, "フォルダの代わりにファイルがあります"},
    {ENAMETOOLONG, "名前が長すぎます"},
    {EIO, "入出力エラーが起きました"},
    {EMFILE, "開いているファイルが多すぎます"},
    {ENFILE, "開いているファイルが多すぎます"},
    {EFBIG, "ファイルが大きすぎます"},
    {EEXIST, "同じ名前のものがあります"},
};

}  // namespace

std::string FailureReason(int err, const std::filesystem::path& folder) {
    if (err == ENOENT && platform::FolderExists(folder)) {
        return "このフォルダには作成できません";
    }
    for (const Reason& r : kReasons) {
        if (r.err == err) {
            return r.text;
        }
    }
    return "エラー番号 " + std::to_string(err);
}

std::string FailureReasonOf(const std::string& error_text, const std::filesystem::path& folder) {
    for (const Reason& r : kReasons) {
        const std::string_view system_text = std::strerror(r.err);
        // The size test comes first because the unsigned subtraction for the suffix position would
        // wrap around on a shorter text.
        if (error_text.size() >= system_text.size() &&
            error_text.compare(error_text.size() - system_text.size(), system_text.size(), system_text) ==
                0) {
            // Passing the errno on, and not r.text, keeps the special case for ENOENT in an
            // existing folder.
            return FailureReason(r.err, folder);
        }
    }
    return error_text;
}

}  // namespace logging
