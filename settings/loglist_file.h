// lglist.dat, the last table as rich text, kept in the program folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>

#include "platform/file_io.h"
#include "platform/rich_text.h"

namespace settings {

inline constexpr const char* kLogListFileName = "lglist.dat";

// lglist.dat is the program's own file, so it is not held to the bound of outside rich text (the
// clipboard's): it loads up to the size whose every byte could be a character of the document,
// whose positions are 32-bit. A table of 150,000 lines takes 8 MB.
inline constexpr size_t kLogListMaxBytes = std::numeric_limits<int32_t>::max();

// What loading found.
enum class LogListLoad {
    Loaded,
    PassedOver,  // no file, or one that cannot be read or is not rich text: the view keeps its content
    TooLarge,    // above kLogListMaxBytes, or more than the memory holds: the view keeps its content
};

// The view's document as rich text. Saving writes nothing when the folder is not given or does not
// exist (ENOENT). Loading replaces the document only when the file exists and reads as rich text.
platform::WriteOutcome LogList_Save(const platform::RichText& view, const std::filesystem::path& folder);
LogListLoad LogList_Load(platform::RichText& view, const std::filesystem::path& folder);

}  // namespace settings
