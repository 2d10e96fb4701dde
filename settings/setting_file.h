// config.dat, the settings record kept in the program folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/file_io.h"
#include "platform/message_box.h"
#include "settings/elm327_info.h"

namespace settings {

inline constexpr const char* kConfigFileName = "config.dat";

// Results of Setting_Load.
inline constexpr int32_t kLoadTakenOver = 0;
inline constexpr int32_t kLoadNoFile = -1;
inline constexpr int32_t kLoadRejected = -2;
inline constexpr int32_t kLoadErrorAfterTakeOver = -3;

// The record as bytes: the fields in their file order, integers little-endian, texts in code page
// 932 behind a 16-bit byte count (cut on a character boundary at 65535 bytes).
std::string EncodeConfigRecord(const ELM327_Info& device);

// Reads config.dat from the folder into device: identity test, version test (asking the take-over
// question for older data), take-over. A rejected file is deleted. A stored value that would spoil
// what is logged (a dividing ratio that is not a positive number or overflows the times, a time
// base other than 0 and 1, a receive filter other than 0 and 1) takes its default.
int32_t Setting_Load(ELM327_Info& device, platform::MessageBoxes& boxes, const std::filesystem::path& folder);

// Writes config.dat into the folder (nothing when the folder does not exist: ENOENT); the new file
// replaces the old one whole. The outcome says why it could not be written.
platform::WriteOutcome Setting_Save(const ELM327_Info& device, const std::filesystem::path& folder);

// The take-over question's text for the program version and the stored data version.
std::string TakeOverQuestionText(int32_t program_version, int32_t data_version);

// Removes what saves of config.dat and lglist.dat into the folder left when the program was killed
// in the middle of one: their temporary files.
void RemoveUnfinishedSaves(const std::filesystem::path& folder);

}  // namespace settings
