// Menu texts on Windows, titles and items alike, shown as the game writes them.
#pragma once

#include <string>

// Windows reads '&' in a menu text as the mark of a mnemonic and shows it only when doubled;
// the game's menus have no mnemonics, so every '&' is doubled.
inline std::wstring MenuLabel(const std::wstring& text) {
    std::wstring label;
    label.reserve(text.size());
    for (const wchar_t c : text) {
        label += c;
        if (c == L'&') label += L'&';
    }
    return label;
}
