/*
 * Saves the view's rich text to a file and loads it back, checking the folder before either and
 * the size before a loaded text reaches the view.
 */
#include "settings/loglist_file.h"

#include <cerrno>
#include <optional>
#include <string>

#include "platform/folders.h"
#include "platform/rtf.h"

namespace settings {

platform::WriteOutcome LogList_Save(const platform::RichText& view, const std::filesystem::path& folder) {
    if (folder.empty() || !platform::FolderExists(folder)) {
        return {ENOENT};
    }
    return platform::WriteFileAtomically(folder / kLogListFileName, view.TextRTF());
}

void LogList_Load(platform::RichText& view, const std::filesystem::path& folder) {
    if (folder.empty() || !platform::FolderExists(folder)) {
        return;
    }
    // Asking for one byte more than allowed lets the next test tell a file that is too long from
    // one exactly at the limit.
    const std::optional<std::string> bytes =
        platform::ReadFileBytes(folder / kLogListFileName, platform::kRtfMaxInputBytes + 1);
    if (!bytes || bytes->size() > platform::kRtfMaxInputBytes) {
        return;
    }
    view.SetTextRTF(*bytes);
}

}  // namespace settings
