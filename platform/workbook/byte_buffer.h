// A growable byte buffer for little-endian binary records, without the zero-filling of a vector.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace platform::workbook::detail {

// Writers append at the end through Extend, and Put16 and Put32 set the byte order by shifts, low
// byte first. Only the first size_ bytes count as content; memory beyond them is uninitialized.
// Pointers from data() or Extend hold only until the buffer next grows.
class ByteBuffer {
  public:
    size_t size() const { return size_; }
    const uint8_t* data() const { return data_.get(); }
    uint8_t* data() { return data_.get(); }

    // Room for at least n more bytes without reallocating.
    void Reserve(size_t n) {
        if (size_ + n > capacity_) {
            Grow(size_ + n);
        }
    }
    // The next n bytes, to be written by the caller; the size grows by n.
    uint8_t* Extend(size_t n) {
        Reserve(n);
        uint8_t* p = data_.get() + size_;
        size_ += n;
        return p;
    }
    void Resize(size_t n) {
        // Growing this way leaves the added bytes unset, so the caller must fill them; Zeros
        // appends cleared ones. Shrinking keeps the capacity.
        Reserve(n > size_ ? n - size_ : 0);
        size_ = n;
    }

    void U8(uint8_t v) { *Extend(1) = v; }
    void U16(uint16_t v) { Put16(Extend(2), v); }
    void U32(uint32_t v) { Put32(Extend(4), v); }
    void F64(double v) { std::memcpy(Extend(8), &v, 8); }
    void Bytes(const void* p, size_t n) {
        // An empty range may come with a null pointer, which memcpy must not be given.
        if (n > 0) {
            std::memcpy(Extend(n), p, n);
        }
    }
    void Zeros(size_t n) { std::memset(Extend(n), 0, n); }

    // Overwrites bytes already in the buffer, such as a length known only later. The offset is not
    // checked: at + 2 must not exceed size().
    void Patch16(size_t at, uint16_t v) { Put16(data_.get() + at, v); }
    void Patch32(size_t at, uint32_t v) { Put32(data_.get() + at, v); }

    static void Put16(uint8_t* p, uint16_t v) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
    }
    static void Put32(uint8_t* p, uint32_t v) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
        p[3] = static_cast<uint8_t>(v >> 24);
    }

  private:
    void Grow(size_t need) {
        // Doubling keeps the copying cheap over many small appends: a need of 10000 takes 4096 to
        // 8192 and then 16384.
        size_t capacity = capacity_ < 4096 ? 4096 : capacity_;
        while (capacity < need) {
            capacity *= 2;
        }
        auto bigger = std::make_unique_for_overwrite<uint8_t[]>(capacity);
        if (size_ > 0) {
            std::memcpy(bigger.get(), data_.get(), size_);
        }
        data_ = std::move(bigger);
        capacity_ = capacity;
    }

    std::unique_ptr<uint8_t[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace platform::workbook::detail
