// Whole-file reads and safe writes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Reads at most max_bytes bytes from the start of a regular file; nothing when it cannot be read.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path, size_t max_bytes);

// Writes bytes to a new temporary file beside path, flushes it to disk and renames it over path,
// so that path holds either its old content or the whole new content, never a part.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace platform
