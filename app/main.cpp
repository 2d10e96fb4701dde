// Tesmaro start-up. Until the main window exists, the program checks its program folder, reports
// what it found on the terminal and ends.
#include <cstdio>

#include "app/environment_check.h"
#include "platform/folders.h"
#include "settings/elm327_info.h"

namespace {

class ConsoleMessageBoxes : public platform::MessageBoxes {
  public:
    platform::MsgAnswer Show(const platform::MessageRequest& request) override {
        std::fprintf(stderr, "[%s] %s\n", request.caption.c_str(), request.text.c_str());
        return request.default_answer;
    }
};

}  // namespace

int main() {
    settings::ELM327_Info device;
    ConsoleMessageBoxes boxes;
    const std::filesystem::path folder = platform::ProgramFolder();
    const int32_t mask = app::Environment_Check(device, boxes, folder);
    if (mask < 1) {
        return 1;
    }
    std::printf("%s: program folder %s, driver libraries found:", device.Application_title.c_str(),
                folder.c_str());
    for (const app::DriverLibrary& lib : app::kDriverLibraries) {
        if (mask & lib.bit) {
            std::printf(" %s", lib.file);
        }
    }
    std::printf("\n");
    return 0;
}
