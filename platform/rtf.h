// RTF writer and reader for the rich-text document.
//
// The writer produces a document that word processors and rich-text controls read: code page 932,
// one font, a colour table, \cf for text colours and \highlight for backgrounds, \par per line.
// The reader takes untrusted input (lglist.dat, the clipboard): size and nesting are bounded,
// unknown destinations are skipped, and no input makes it crash.
//
// Line ends. A paragraph mark is the one line end RTF has, so the writer turns every CR LF into
// \par, and a lone CR or a lone LF too (the document comes back with CR LF there). Like a rich-text
// control, the writer closes the last paragraph with one more \par, and the reader drops the last
// \par of a document when no text follows it. So a document without a final line end, one ending in
// CR LF and an empty one all come back as they were, and the text of a rich-text control's RTF has
// no extra line end. A line end has one format in RTF: the CR's colours apply to the LF after it.
//
// Colours. Text colours are \cf, backgrounds \highlight, both indexes into the colour table (0: auto),
// which lists the colours in the order of first use. \highlight is what rich-text controls write and
// read for a background; \cb is not written, as word processors do not show it. The reader takes
// \cb and \chcbpat as backgrounds too, the last one given winning.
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
