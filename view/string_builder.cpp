#include "view/string_builder.h"

#include <utility>

namespace view {

void StringBuilder::AllClear() {
    std::u16string().swap(text_);
    mTextLength = 0;
    capacity_ = 0;
}

void StringBuilder::Grow(size_t n) {
    // Whole chunks; a piece longer than one chunk gets as many as it needs. Reserving does not fill
    // the new room: only the characters appended are ever written, and a large allocation's pages
    // cost nothing until they are.
    const size_t needed = text_.size() + n;
    const size_t chunks = (needed - capacity_ + kChunkSize - 1) / kChunkSize;
    capacity_ += chunks * kChunkSize;
    text_.reserve(capacity_);
}

void StringBuilder::AppendAscii(std::string_view ascii) {
    Reserve(ascii.size());
    for (const char c : ascii) {
        text_.push_back(static_cast<char16_t>(c));
    }
    mTextLength = static_cast<int32_t>(text_.size());
}

std::u16string StringBuilder::Take() && {
    std::u16string text;
    text.swap(text_);
    mTextLength = 0;
    capacity_ = 0;
    return text;
}

}  // namespace view
