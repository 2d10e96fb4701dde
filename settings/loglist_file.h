// lglist.dat, the last table as rich text, kept in the program folder.
#pragma once

#include <filesystem>

#include "platform/file_io.h"
#include "platform/rich_text.h"

namespace settings {

inline constexpr const char* kLogListFileName = "lglist.dat";

// The view's document as rich text. Saving writes nothing when the folder is not given or does not
// exist (ENOENT). Loading replaces the document only when the file exists and reads as rich text.
platform::WriteOutcome LogList_Save(const platform::RichText& view, const std::filesystem::path& folder);
void LogList_Load(platform::RichText& view, const std::filesystem::path& folder);

}  // namespace settings
