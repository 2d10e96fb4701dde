#include "logging/log_folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "logging/log_text.h"
#include "platform/folders.h"

namespace logging {

std::filesystem::path LogBaseFolder(settings::ELM327_Info& device, const LogEnvironment& env) {
    switch (device.t_LogSaveFilePath_mode) {
        case 1:
            return platform::DesktopFolder();
        case 2:
            if (device.t_LogSaveFilePath.empty() || !platform::FolderExists(device.t_LogSaveFilePath)) {
                const std::string missing = device.t_LogSaveFilePath;
                device.t_LogSaveFilePath = platform::DesktopFolder().string();
                if (env.status != nullptr && !missing.empty()) {
                    env.status->Say({NoticeKind::LogFolder, "ログの保存先 " + missing + " がないため、" +
                                                                device.t_LogSaveFilePath +
                                                                " に保存します。"});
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

void Get_SubFolder_Name(settings::ELM327_Info& device, std::string& FolderName, const LogEnvironment& env) {
    const std::filesystem::path base = LogBaseFolder(device, env);
    const std::optional<std::string> name = SubFolderNameFor(device.t_LogComment);
    if (!name) {
        Report(env, NoticeKind::SubFolder,
               "コメント「" + device.t_LogComment + "」はフォルダ名にできません。ログは " + base.string() +
                   " に保存します。");
        return;
    }
    if (!platform::FolderExists(base)) {
        return;
    }
    // The plain name, then "-002" to "-1000"; the last one is used even when it exists.
    for (int n = 1; n <= kLastFileNumber; ++n) {
        std::string candidate = *name;
        if (n > 1) {
            const std::string suffix = "-" + FileNumberText(n);
            candidate = std::string(CutUtf8(*name, kMaxNameBytes - suffix.size())) + suffix;
        }
        const std::filesystem::path folder = base / candidate;
        if (platform::FolderExists(folder)) {
            if (n == kLastFileNumber) {
                FolderName = candidate;
                return;
            }
            continue;
        }
        if (::mkdir(folder.c_str(), 0755) == 0) {
            FolderName = candidate;
            return;
        }
        const int err = errno;
        if (err == EEXIST && n < kLastFileNumber) {
            continue;  // a file of that name, or a folder made just now
        }
        Report(env, NoticeKind::SubFolder,
               "サブフォルダ " + folder.string() + " を作成できませんでした（" + FailureReason(err, base) +
                   "）。ログは " + base.string() + " に保存します。");
        return;
    }
}

namespace {

struct Reason {
    int err;
    const char* text;
};

// Every error that making, writing, closing, naming and checking a file or folder can give, on a
// local disk, a removable medium or a network share.
constexpr Reason kReasons[] = {
    {ENOSPC, "ディスクの空き容量が足りません"},
    {EDQUOT, "ディスクの使用量が上限に達しました"},
    {EFBIG, "ファイルが大きすぎます"},
    {EOVERFLOW, "ファイルが大きすぎます"},
    {EACCES, "書き込む権限がありません"},
    {EPERM, "書き込む権限がありません"},
    {EROFS, "読み取り専用の場所です"},
    {ENOENT, "フォルダが見つかりません"},
    {ENOTDIR, "フォルダの代わりにファイルがあります"},
    {EISDIR, "同じ名前のフォルダがあります"},
    {EEXIST, "同じ名前のものがあります"},
    {ENOTEMPTY, "同じ名前のフォルダがあります"},
    {ELOOP, "シンボリックリンクが循環しています"},
    {ENAMETOOLONG, "名前が長すぎます"},
    {EINVAL, "この場所では使えない名前です"},
    {EMLINK, "フォルダ内の項目が多すぎます"},
    {EXDEV, "別のドライブへは移せません"},
    {EBUSY, "ほかのプログラムが使用中です"},
    {ETXTBSY, "ほかのプログラムが使用中です"},
    {EAGAIN, "一時的に使用できません"},
    {EINTR, "処理が中断されました"},
    {EMFILE, "開いているファイルが多すぎます"},
    {ENFILE, "開いているファイルが多すぎます"},
    {ENOMEM, "メモリが足りません"},
    {EIO, "入出力エラーが起きました"},
    {EUCLEAN, "ファイルシステムが壊れています"},
    {ENODEV, "装置が見つかりません"},
    {ENXIO, "装置が見つかりません"},
    {ENOMEDIUM, "メディアが入っていません"},
    {EOPNOTSUPP, "この場所ではできない操作です"},
    {ENOSYS, "この場所ではできない操作です"},
    {ENOKEY, "暗号化されたフォルダの鍵がありません"},
    {ESTALE, "ネットワーク上のファイルが無効になりました"},
    {ETIMEDOUT, "ネットワークの応答がありません"},
    {EREMOTEIO, "ネットワークの先で入出力エラーが起きました"},
    {ENOTCONN, "ネットワークの接続が切れています"},
    {ECONNRESET, "ネットワークの接続が切れています"},
    {ECONNABORTED, "ネットワークの接続が切れています"},
    {ECONNREFUSED, "ネットワークの接続が切れています"},
    {EPIPE, "ネットワークの接続が切れています"},
    {ENOLINK, "ネットワークの接続が切れています"},
    {EHOSTDOWN, "ネットワークの相手に届きません"},
    {EHOSTUNREACH, "ネットワークの相手に届きません"},
    {ENETDOWN, "ネットワークの相手に届きません"},
    {ENETUNREACH, "ネットワークの相手に届きません"},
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
    // Nothing the program expects: the system's own text, with its number to look it up by.
    char buffer[256];
    return std::string(strerror_r(err, buffer, sizeof buffer)) + "（エラー番号 " + std::to_string(err) + "）";
}

}  // namespace logging
