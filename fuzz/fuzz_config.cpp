// config.dat as it may be found beside the program: any bytes load without a crash, the settings
// taken over are in range (a dividing ratio that divides every logged time is finite and above 0),
// and whatever was taken over is saved and loaded back unchanged.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "settings/setting_file.h"

namespace {

using fuzzsupport::Check;

class AlternatingBoxes : public platform::MessageBoxes {
  public:
    platform::MsgAnswer Show(const platform::MessageRequest&) override {
        yes_ = !yes_;
        return yes_ ? platform::MsgAnswer::Yes : platform::MsgAnswer::No;
    }

  private:
    bool yes_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(fuzzsupport::WorkFolder() / settings::kConfigFileName, std::ios::binary | std::ios::trunc)
        << bytes;
    settings::ELM327_Info device;
    AlternatingBoxes boxes;
    if (settings::Setting_Load(device, boxes, fuzzsupport::WorkFolder()) != settings::kLoadTakenOver) {
        return 0;
    }
    Check(std::isfinite(device.t_dividend_ratio) && device.t_dividend_ratio > 0,
          "a loaded dividing ratio is finite and above 0");
    Check(static_cast<bool>(settings::Setting_Save(device, fuzzsupport::WorkFolder())),
          "settings taken over are saved");
    settings::ELM327_Info back;
    Check(settings::Setting_Load(back, boxes, fuzzsupport::WorkFolder()) == settings::kLoadTakenOver,
          "saved settings load again");
    // Texts travel in code page 932, so only what it holds comes back; compare the record bytes.
    Check(settings::EncodeConfigRecord(back) == settings::EncodeConfigRecord(device),
          "saved settings load back unchanged");
    return 0;
}
