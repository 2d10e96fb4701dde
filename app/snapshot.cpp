/*
 * Writes the table view to a new file and reports the outcome in a message box. Snapshot_Save
 * settles the folder, the hour stamp and the extension, claims the first unused number by creating
 * the file, and only then produces and writes the bytes. The settings object may be changed on the
 * way, when the chosen folder has to be replaced.
 */
#include "app/snapshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "logging/log_folders.h"
#include "logging/log_text.h"
#include "platform/file_io.h"
#include "platform/folders.h"
#include "platform/rtf.h"
#include "platform/text_codec.h"

namespace app {
namespace {

constexpr int kLastNumber = 999;

void Tell(const SnapshotEnvironment& env, const settings::ELM327_Info& device, std::string text,
          platform::MsgIcon icon) {
    env.boxes.Show({std::move(text), device.Application_title2, platform::MsgButtons::Ok, icon});
}

}  // namespace

std::filesystem::path SnapshotFolder(settings::ELM327_Info& device,
                                     const std::filesystem::path& program_folder) {
    switch (device.t_SaveFilePath_mode) {
        case 1:
            return platform::DesktopFolder();
        case 2:
            if (device.t_SaveFilePath.empty() || !platform::FolderExists(device.t_SaveFilePath)) {
                device.t_SaveFilePath = platform::DesktopFolder().string();
            }
            return std::filesystem::path(device.t_SaveFilePath);
        default:
            return program_folder;
    }
}

std::string SnapshotFileName(std::string_view stamp, int number, std::string_view extension) {
    std::string name = "QV";
    name += stamp;
    name += '-';
    // Only the last three digits survive, so 7 gives "007" and 1234 would give "234"; kLastNumber
    // keeps the numbers within that range.
    name += static_cast<char>('0' + number / 100 % 10);
    name += static_cast<char>('0' + number / 10 % 10);
    name += static_cast<char>('0' + number % 10);
    name += extension;
    return name;
}

std::string_view SnapshotExtension(int32_t save_format) {
    return save_format == 2 ? ".txt" : ".rtf";
}

std::string SnapshotText(const platform::RichText& view) {
    const std::u16string& text = view.Text();
    std::u16string lines;
    lines.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines += u"\r\n";
            // CR LF counts as one line end, so its LF is skipped; a lone CR or LF also becomes CR
            // LF. Without the skip, each CR LF would come out as two line ends.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
        } else {
            lines += c;
        }
    }
    return platform::Utf16ToCp932(lines);
}

std::optional<std::filesystem::path> Snapshot_Save(settings::ELM327_Info& device,
                                                   const platform::RichText& view,
                                                   const SnapshotEnvironment& env) {
    // The stamp is taken once, so every number tried belongs to the same hour even if the clock
    // passes into the next.
    const std::string stamp = logging::HourStamp(env.clock.Now());
    const std::string_view extension = SnapshotExtension(device.t_SaveFormat);
    const std::filesystem::path folder = SnapshotFolder(device, env.program_folder);

    // The first number whose name can be created: a name that exists in any form is taken.
    std::filesystem::path path;
    int fd = -1;
    int err = 0;
    for (int number = 1; number <= kLastNumber; ++number) {
        path = folder / SnapshotFileName(stamp, number, extension);
        // O_EXCL makes the test for the name and its creation one step, so two savers cannot claim
        // the same number. Only EEXIST moves on to the next number; another error, such as a
        // missing folder, would recur and ends the search.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        err = fd < 0 ? errno : 0;
        if (fd >= 0 || err != EEXIST) {
            break;
        }
    }
    if (fd < 0 && err == EEXIST) {
        Tell(env, device, "ファイルがいっぱいです", platform::MsgIcon::Critical);
        return std::nullopt;
    }
    const auto failed = [&](int error) {
        Tell(env, device,
             "スナップショットを保存できませんでした。\r\n" + path.string() + "\r\n" +
                 logging::FailureReason(error, folder),
             platform::MsgIcon::Critical);
        return std::nullopt;
    };
    if (fd < 0) {
        return failed(err);
    }

    platform::Fd file(fd);
    const std::string bytes = device.t_SaveFormat == 2 ? SnapshotText(view) : platform::WriteRtf(view);
    bool ok = platform::WriteAll(file.get(), bytes);
    err = ok ? 0 : errno;
    // Close runs even after a failed write, but its error counts only when the write succeeded, so
    // the first cause is the one reported. Some file systems report a failed write only at close.
    if (!file.Close() && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        // The file was made here a moment ago; a part of a snapshot is of no use to anyone.
        ::unlink(path.c_str());
        return failed(err);
    }
    Tell(env, device, "保存しました", platform::MsgIcon::None);
    return path;
}

}  // namespace app
