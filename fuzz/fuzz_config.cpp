// config.dat as it may be found beside the program: any bytes load without a crash, and whatever
// was taken over is saved and loaded back unchanged.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "settings/setting_file.h"

namespace {

class AlternatingBoxes : public platform::MessageBoxes {
  public:
    platform::MsgAnswer Show(const platform::MessageRequest&) override {
        yes_ = !yes_;
        return yes_ ? platform::MsgAnswer::Yes : platform::MsgAnswer::No;
    }

  private:
    bool yes_ = false;
};

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        auto dir =
            std::filesystem::temp_directory_path() / ("tesmaro-fuzz-config-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        return dir;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(Folder() / settings::kConfigFileName, std::ios::binary | std::ios::trunc) << bytes;
    settings::ELM327_Info device;
    AlternatingBoxes boxes;
    if (settings::Setting_Load(device, boxes, Folder()) != settings::kLoadTakenOver) {
        return 0;
    }
    if (!settings::Setting_Save(device, Folder())) {
        std::abort();
    }
    settings::ELM327_Info back;
    if (settings::Setting_Load(back, boxes, Folder()) != settings::kLoadTakenOver) {
        std::abort();
    }
    // Texts travel in code page 932, so only what it holds comes back; compare the record bytes.
    if (settings::EncodeConfigRecord(back) != settings::EncodeConfigRecord(device)) {
        std::abort();
    }
    return 0;
}
