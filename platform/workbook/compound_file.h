// A compound file (version 3, 512-byte sectors) holding one stream in its root storage, as an .xls
// workbook is: the stream "Workbook".
#pragma once

#include <string>
#include <string_view>

#include "platform/workbook/byte_buffer.h"
#include "platform/workbook/workbook.h"

namespace platform::workbook::detail {

// Writes the compound file to the open descriptor. A stream shorter than the 4096 bytes from which
// streams live in regular sectors is padded with zeros to 4096 bytes, so that no mini stream is
// needed; stream readers of record formats stop at their end record. The stream name has at most
// 31 characters. False with why in failure when writing fails.
bool WriteCompoundFile(int fd, std::u16string_view stream_name, ByteBuffer& stream, SaveResult& failure);

}  // namespace platform::workbook::detail
