// A text box that keeps what it was given.
#pragma once

#include <string>

#include "platform/text_box.h"

namespace testing_support {

class MemoryTextBox : public platform::TextBox {
  public:
    std::string text;
    std::string Text() const override { return text; }
    void SetText(const std::string& t) override { text = t; }
};

}  // namespace testing_support
