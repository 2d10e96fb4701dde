// The way the adapter searches and the device information pass over a failing step.
#pragma once

#include <exception>

namespace adapters {

// Runs one step whose failure is passed over.
template <typename Step>
void PassOver(Step&& step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}

}  // namespace adapters
