#include "view/string_builder.h"

#include <algorithm>

namespace view {

void StringBuilder::AllClear() {
    mTextLength = 0;
    mBuffer.reset();
    capacity_ = 0;
}

char16_t* StringBuilder::Reserve(size_t n) {
    const size_t needed = static_cast<size_t>(mTextLength) + n;
    if (capacity_ < needed) {
        // Whole chunks; a piece longer than one chunk gets as many as it needs. The new room is not
        // filled: only the characters below mTextLength are ever read, and a large allocation's
        // pages cost nothing until they are written.
        const size_t chunks = (needed - capacity_ + kChunkSize - 1) / kChunkSize;
        const size_t capacity = capacity_ + chunks * kChunkSize;
        auto buffer = std::make_unique_for_overwrite<char16_t[]>(capacity);
        std::copy(mBuffer.get(), mBuffer.get() + mTextLength, buffer.get());
        mBuffer = std::move(buffer);
        capacity_ = capacity;
    }
    char16_t* at = mBuffer.get() + mTextLength;
    mTextLength = static_cast<int32_t>(needed);
    return at;
}

void StringBuilder::Append(std::u16string_view AppendString) {
    if (AppendString.empty()) {
        return;
    }
    std::copy(AppendString.begin(), AppendString.end(), Reserve(AppendString.size()));
}

void StringBuilder::AppendAscii(std::string_view ascii) {
    if (ascii.empty()) {
        return;
    }
    std::copy(ascii.begin(), ascii.end(), Reserve(ascii.size()));
}

}  // namespace view
