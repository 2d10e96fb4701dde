#include "settings/loglist_file.h"

#include <cerrno>
#include <new>
#include <optional>
#include <string>
#include <system_error>

#include "platform/folders.h"
#include "platform/rtf.h"

namespace settings {

platform::WriteOutcome LogList_Save(const platform::RichText& view, const std::filesystem::path& folder) {
    if (folder.empty() || !platform::FolderExists(folder)) {
        return {ENOENT};
    }
    return platform::WriteFileAtomically(folder / kLogListFileName, view.TextRTF());
}

LogListLoad LogList_Load(platform::RichText& view, const std::filesystem::path& folder) {
    if (folder.empty() || !platform::FolderExists(folder)) {
        return LogListLoad::PassedOver;
    }
    const std::filesystem::path file = folder / kLogListFileName;
    std::error_code ec;
    if (const uintmax_t size = std::filesystem::file_size(file, ec); !ec && size > kLogListMaxBytes) {
        return LogListLoad::TooLarge;
    }
    try {
        const std::optional<std::string> bytes = platform::ReadFileBytes(file, kLogListMaxBytes);
        std::optional<platform::RichText> doc;
        if (bytes) {
            doc = platform::ReadRtf(*bytes, kLogListMaxBytes);
        }
        if (!doc) {
            return LogListLoad::PassedOver;
        }
        view = std::move(*doc);
        return LogListLoad::Loaded;
    } catch (const std::bad_alloc&) {
        return LogListLoad::TooLarge;
    }
}

}  // namespace settings
