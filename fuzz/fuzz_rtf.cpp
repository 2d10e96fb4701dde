// The RTF reader takes lglist.dat and the clipboard: any bytes must give a document or nothing, and a
// document it read must survive our writer and reader unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto doc = platform::ReadRtf(input);
    if (!doc) {
        return 0;
    }
    if (static_cast<size_t>(doc->Length()) > size) {
        std::abort();  // a document is never longer than its source
    }
    const auto again = platform::ReadRtf(platform::WriteRtf(*doc));
    if (!again || again->Text() != doc->Text() || again->Runs() != doc->Runs()) {
        std::abort();
    }
    return 0;
}
