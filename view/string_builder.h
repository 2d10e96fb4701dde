// Append-only text buffer for the large text that each view tick builds piece by piece, its table.
// It grows in whole chunks and writes each piece in place, so an append never copies the text
// already built except when a chunk is added. Characters are UTF-16 units, so the length is the
// position at which the next piece lands in the rich-text document.
#pragma once

#include <cstdint>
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
    std::u16string Text() const { return text_; }
    std::u16string_view View() const { return text_; }

    // An empty piece changes nothing: it fits the room there is, also in a builder without a chunk.
    void Append(std::u16string_view AppendString) {
        Reserve(AppendString.size());
        text_.append(AppendString);
        mTextLength = static_cast<int32_t>(text_.size());
    }
    // Appends ASCII text (cells, separators, numbers).
    void AppendAscii(std::string_view ascii);

    // The text appended so far, handed over without a copy; the builder is left empty.
    std::u16string Take() &&;

    // Characters reserved for the text: a whole number of chunks.
    size_t Capacity() const { return capacity_; }

  private:
    // Room for n more characters: the reserve grows by whole chunks when the text would outgrow it.
    void Reserve(size_t n) {
        if (capacity_ - text_.size() < n) {
            Grow(n);
        }
    }
    void Grow(size_t n);

    std::u16string text_;  // exactly the characters appended, in a reserve of at least capacity_
    size_t capacity_ = 0;
};

}  // namespace view
