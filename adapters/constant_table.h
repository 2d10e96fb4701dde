// The tables that fill the constants objects of the three adapter kinds: each entry a field of the
// object and the value it takes.
#pragma once

#include <cstdint>

namespace adapters {

// The signed field that holds the same 32 bits as a value published in hexadecimal.
constexpr int32_t Bits(uint32_t value) {
    return static_cast<int32_t>(value);
}

// One entry: a field of Object of type Field and its value (Value converts to Field; a text field
// takes a literal).
template <typename Object, typename Field, typename Value = Field>
struct Constant {
    Field Object::*field;
    Value value;
};

// Sets every field of a table.
template <typename Object, typename Table>
void LoadConstants(Object& object, const Table& table) {
    for (const auto& c : table) {
        object.*(c.field) = c.value;
    }
}

}  // namespace adapters
