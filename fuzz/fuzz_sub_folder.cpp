// The comment as the name of the logs' sub-folder, whatever the comment (a damaged config.dat can
// hold any bytes): the name never leaves its base folder. It holds no '/' and no NUL, is not "." or
// "..", takes at most 255 bytes and none of the characters the rules replace; from UTF-8 it is UTF-8,
// the comment's replaced characters cut on a character boundary, as long as 255 bytes allow. The
// writer makes it as a folder right inside the base folder (with "-002" when the name is taken), and
// a log of the connection lands in it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/log_fakes.h"
#include "logging/excel_output_db.h"
#include "logging/log_folders.h"
#include "platform/text_codec.h"

namespace {

namespace fs = std::filesystem;
using fuzzsupport::Check;
using fuzzsupport::FixedClock;
using fuzzsupport::RecordingBox;

// The comment without the characters that the rules remove.
std::string Kept(std::string_view comment) {
    std::string kept;
    for (char c : comment) {
        if (c != '\0' && c != '\r' && c != '\n') {
            kept += c;
        }
    }
    return kept;
}

void CheckName(std::string_view comment, const std::optional<std::string>& name) {
    const bool utf8 = fuzzsupport::IsUtf8(comment);
    if (!name) {
        const std::string kept = Kept(comment);
        Check(kept.empty() || kept == "." || kept == ".." || !utf8,
              "a comment that names a folder gives a name");
        return;
    }
    Check(!name->empty() && *name != "." && *name != ".." && name->size() <= logging::kMaxNameBytes,
          "a folder name is one name of at most 255 bytes");
    Check(name->find_first_of(std::string("/\\:*?\"<>|\t\r\n\0", 14)) == std::string::npos,
          "a folder name holds none of the characters that the rules replace");
    if (!utf8) {
        return;
    }
    Check(fuzzsupport::IsUtf8(*name), "the folder name of a UTF-8 comment is UTF-8");
    const std::optional<std::string> whole = logging::SubFolderNameFor(comment, SIZE_MAX);
    Check(whole && whole->compare(0, name->size(), *name) == 0,
          "a folder name is the start of the whole name");
    if (name->size() < whole->size()) {
        // The next character does not fit.
        size_t next = name->size() + 1;
        while (next < whole->size() && (static_cast<unsigned char>((*whole)[next]) & 0xC0) == 0x80) {
            ++next;
        }
        Check(fuzzsupport::IsUtf8(whole->substr(0, name->size())) && next > logging::kMaxNameBytes,
              "a folder name is cut on a character boundary, as long as it can be");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const auto options = in.ConsumeIntegral<uint8_t>();
    std::string comment = in.ConsumeRemainingBytesAsString();
    if ((options & 1) != 0) {
        comment = platform::Utf16ToUtf8(platform::Utf8ToUtf16(comment));  // as the settings hold texts
    }
    const std::optional<std::string> name = logging::SubFolderNameFor(comment);
    CheckName(comment, name);

    const fs::path base = fuzzsupport::WorkFolder() / "logs";
    fs::remove_all(base);
    fs::create_directories(base);
    const bool taken = name && (options & 2) != 0;
    if (taken) {
        fs::create_directory(base / *name);
    }
    settings::ELM327_Info device;
    device.t_LogComment = comment;
    device.t_LogSaveFilePath_mode = 2;
    device.t_LogSaveFilePath = base.string();
    device.t_LogSave_subFolder = 1;
    device.t_LogSaveFormat = 2;
    const FixedClock clock;
    RecordingBox status;
    logging::LogEnvironment env;
    env.status = &status;
    env.clock = &clock;
    static logging::Excel_OutputDB db;
    db.Param_ALL_Clear();
    std::string folder;
    db.Get_SubFolder_Name(device, folder, env);
    if (!name) {
        Check(folder.empty() && status.texts.size() == 1, "a comment that names no folder is said");
        return 0;
    }
    Check(status.texts.empty(), "the sub-folder is made");
    Check(
        folder == (taken ? std::string(logging::CutUtf8(*name, logging::kMaxNameBytes - 4)) + "-002" : *name),
        "the sub-folder has the comment's name, or that name with -002 when it is taken");
    Check(fs::is_directory(base / folder) && (base / folder).parent_path() == base &&
              std::distance(fs::directory_iterator(base), fs::directory_iterator()) == (taken ? 2 : 1),
          "the sub-folder is made right inside the base folder");

    db.csv_DB_Initialize(0, device);
    std::string file_date, file_number;
    db.Excel_DataOutput(1, device, nullptr, file_date, file_number, folder, env);
    db.WaitWritten(env);  // the file is written by the log writer's thread
    Check(status.texts.empty() && fs::exists(base / folder / "QL24051613-001.csv"),
          "the log lands in the sub-folder");
    return 0;
}
