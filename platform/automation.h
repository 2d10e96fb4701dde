// Automation objects by program identifier, as the office checks and Connect create them.
// "Excel.Application" is present: it is the program's own workbook writer. Other identifiers
// ("Ket.Application", "Access.Application") are not present on this platform.
#pragma once

#include <memory>
#include <string>

namespace platform {

class AutomationObject {
  public:
    virtual ~AutomationObject() = default;
    virtual std::string Version() const = 0;
};

// The spreadsheet application's properties that Connect switches around a connection.
class SpreadsheetApplication : public AutomationObject {
  public:
    bool Visible = true;
    bool ScreenUpdating = true;
    bool Interactive = true;
    bool DisplayAlerts = true;
    virtual void Quit() = 0;
    bool quit_called = false;
};

// Creates the object for a program identifier, or nothing when it is not present.
std::unique_ptr<AutomationObject> CreateObject(const std::string& prog_id);

// The same for the spreadsheet applications.
std::unique_ptr<SpreadsheetApplication> CreateSpreadsheet(const std::string& prog_id);

// The whole-number part of a version text such as "16.0"; 0 when it does not start with digits.
int VersionNumber(const std::string& version);

}  // namespace platform
