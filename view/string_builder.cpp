#include "view/string_builder.h"

#include <algorithm>

namespace view {

void StringBuilder::AllClear() {
    mTextLength = 0;
    std::u16string().swap(mBuffer);
}

char16_t* StringBuilder::Reserve(size_t n) {
    const size_t needed = static_cast<size_t>(mTextLength) + n;
    if (mBuffer.size() < needed) {
        // Whole chunks; a piece longer than one chunk gets as many as it needs.
        const size_t chunks = (needed - mBuffer.size() + kChunkSize - 1) / kChunkSize;
        mBuffer.resize(mBuffer.size() + chunks * kChunkSize, u'\0');
    }
    char16_t* at = mBuffer.data() + mTextLength;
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
