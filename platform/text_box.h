// A one-line text box of the main window as the logic reads and writes it (the device information,
// the bit rate and the status boxes). The main window implements it over its widget; tests keep the
// text in memory.
#pragma once

#include <string>

namespace platform {

class TextBox {
  public:
    virtual ~TextBox() = default;
    // UTF-8.
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
};

}  // namespace platform
