// The helpers of the adapter lists: the fill of an array with zeros and the checked element access
// of an indexed property, which throws std::out_of_range for an index outside its array.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace adapters {

// Sets elements 0 to Arayy_MAX of the array to the zero of its type; nothing when Arayy_MAX is
// below 0. An Arayy_MAX past the array's end throws std::out_of_range before anything is set.
template <typename T>
void Arayy_ALL_Clear_zero(int16_t Arayy_MAX, std::span<T> Arayy) {
    if (Arayy_MAX < 0) {
        return;
    }
    if (static_cast<size_t>(Arayy_MAX) >= Arayy.size()) {
        throw std::out_of_range("array fill past the end");
    }
    for (int i = 0; i <= Arayy_MAX; ++i) {
        Arayy[static_cast<size_t>(i)] = T{};
    }
}

// The position of element i of an indexed property over N elements.
inline size_t Index(int32_t i, size_t N) {
    if (i < 0 || static_cast<size_t>(i) >= N) {
        throw std::out_of_range("adapter list index");
    }
    return static_cast<size_t>(i);
}

template <typename T, size_t N>
T& Element(std::array<T, N>& array, int32_t i) {
    return array[Index(i, N)];
}

template <typename T, size_t N>
const T& Element(const std::array<T, N>& array, int32_t i) {
    return array[Index(i, N)];
}

// The fill routines that the lists offer.
struct ListFills {
    static void Arayy_ALL_Clear_zero_long(int16_t Arayy_MAX, std::span<int32_t> Arayy) {
        Arayy_ALL_Clear_zero(Arayy_MAX, Arayy);
    }
    static void Arayy_ALL_Clear_zero_byte(int16_t Arayy_MAX, std::span<uint8_t> Arayy) {
        Arayy_ALL_Clear_zero(Arayy_MAX, Arayy);
    }
    static void Arayy_ALL_Clear_zero_string(int16_t Arayy_MAX, std::span<std::string> Arayy) {
        Arayy_ALL_Clear_zero(Arayy_MAX, Arayy);
    }
};

}  // namespace adapters
