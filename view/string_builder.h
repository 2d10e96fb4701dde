// Append-only text buffer for the large texts built piece by piece (a view tick's table, a log
// buffer's csv text). It grows in whole chunks and writes each piece in place, so an append never
// copies the text already built except when a chunk is added. Characters are UTF-16 units, so the
// length is the position at which the next piece lands in the rich-text document.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace view {

class StringBuilder {
  public:
    static constexpr int32_t kChunkSize = 1'200'000;

    // Number of characters appended so far; the position of the next character. Read only.
    int32_t mTextLength = 0;

    // Empties the builder and releases its buffer.
    void AllClear();

    // The text appended so far.
    std::u16string Text() const { return std::u16string(View()); }
    std::u16string_view View() const {
        return std::u16string_view(mBuffer.get(), static_cast<size_t>(mTextLength));
    }

    void Append(std::u16string_view AppendString);
    // Appends ASCII text (cells, separators, numbers).
    void AppendAscii(std::string_view ascii);

    // Characters allocated (a whole number of chunks).
    size_t Capacity() const { return capacity_; }

  private:
    char16_t* Reserve(size_t n);

    std::unique_ptr<char16_t[]> mBuffer;
    size_t capacity_ = 0;
};

}  // namespace view
