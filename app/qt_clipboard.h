// The system clipboard as the view's edit menu uses it. A fragment of the view goes on it as plain text (LF
// line ends), as RTF ("text/rtf" and "application/rtf", our writer) and as HTML for programs that read rich
// text that way. Rich text comes back as the RTF bytes that another program offers, for our bounded reader;
// HTML on the clipboard is never read.
#pragma once

#include "app/view_edit.h"

namespace app {

class QtViewClipboard : public ViewClipboard {
  public:
    void Put(const platform::RichText& fragment) override;
    bool HasText() const override;
    std::optional<std::string> Rtf() const override;
    std::optional<std::u16string> Text() const override;
};

}  // namespace app
