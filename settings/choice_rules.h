// How an option group or a check box of a settings dialog stands for a whole-number setting, for
// the dialogs' rules that fill such controls from the settings object and store them back.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "settings/elm327_info.h"

namespace settings {

// An option group: the index of the selected option stands for values[index].
template <class C>
struct Choice {
    int C::*control;
    int32_t ELM327_Info::*setting;
    std::span<const int32_t> values;
};

// A stored value outside the values leaves the group as it is.
template <class C>
void Fill(const Choice<C>& rule, const ELM327_Info& d, C& c) {
    const auto it = std::find(rule.values.begin(), rule.values.end(), d.*rule.setting);
    if (it != rule.values.end()) {
        c.*rule.control = static_cast<int>(it - rule.values.begin());
    }
}

// A group with nothing selected keeps the setting.
template <class C>
void Store(const Choice<C>& rule, const C& c, ELM327_Info& d) {
    const int index = c.*rule.control;
    if (index >= 0 && static_cast<size_t>(index) < rule.values.size()) {
        d.*rule.setting = rule.values[static_cast<size_t>(index)];
    }
}

// A check box: ticked stands for on, cleared for off; other stored values leave the box as it is.
template <class C>
struct Check {
    bool C::*control;
    int32_t ELM327_Info::*setting;
    int32_t on;
    int32_t off;
};

template <class C>
void Fill(const Check<C>& rule, const ELM327_Info& d, C& c) {
    if (d.*rule.setting == rule.on) {
        c.*rule.control = true;
    } else if (d.*rule.setting == rule.off) {
        c.*rule.control = false;
    }
}

template <class C>
void Store(const Check<C>& rule, const C& c, ELM327_Info& d) {
    d.*rule.setting = c.*rule.control ? rule.on : rule.off;
}

}  // namespace settings
