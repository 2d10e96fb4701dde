// A one-line text box of the main window as the adapter code reads and writes it (the device
// information TB_ODB_Hard_Version; later the bit rate and status boxes). The main window implements
// it over its widget; tests keep the text in memory.
#pragma once

#include <string>

namespace adapters {

class TextBox {
  public:
    virtual ~TextBox() = default;
    // UTF-8.
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
};

}  // namespace adapters
