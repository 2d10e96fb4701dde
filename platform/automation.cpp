#include "platform/automation.h"

#include <charconv>

namespace platform {
namespace {

class WorkbookWriterApplication : public SpreadsheetApplication {
  public:
    std::string Version() const override { return "16.0"; }
    void Quit() override { quit_called = true; }
};

}  // namespace

std::unique_ptr<SpreadsheetApplication> CreateSpreadsheet(const std::string& prog_id) {
    if (prog_id == "Excel.Application") {
        return std::make_unique<WorkbookWriterApplication>();
    }
    return nullptr;
}

std::unique_ptr<AutomationObject> CreateObject(const std::string& prog_id) {
    return CreateSpreadsheet(prog_id);
}

int VersionNumber(const std::string& version) {
    int value = 0;
    const auto res = std::from_chars(version.data(), version.data() + version.size(), value);
    return res.ec == std::errc() ? value : 0;
}

}  // namespace platform
