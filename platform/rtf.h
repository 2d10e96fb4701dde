// RTF writer and reader for the rich-text document.
//
// The writer produces a document that word processors and rich-text controls read: code page 932,
// one font, a colour table, \cf for text colours and \highlight for backgrounds, \par per line.
// The reader takes untrusted input (lglist.dat, the clipboard): size and nesting are bounded,
// unknown destinations are skipped, and no input makes it crash.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rich_text.h"

namespace platform {

// The bound of outside input (the clipboard), and of the nesting of any input.
inline constexpr size_t kRtfMaxInputBytes = 64u * 1024u * 1024u;
inline constexpr int kRtfMaxDepth = 200;

std::string WriteRtf(const RichText& doc);

// Returns the document, or nothing when the input is not RTF or exceeds the bounds: above
// max_input_bytes, or nested deeper than kRtfMaxDepth. Every character of the document takes at
// least one byte of the input, so an input of at most INT32_MAX bytes fits the document's positions.
std::optional<RichText> ReadRtf(std::string_view rtf, size_t max_input_bytes = kRtfMaxInputBytes);

}  // namespace platform
