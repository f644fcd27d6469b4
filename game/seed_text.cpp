// Seeds as text: formatting for the title and parsing what the player types.
#include "game/seed_text.h"

#include <string_view>

namespace {

constexpr std::string_view HEX_DIGITS = "0123456789ABCDEF";

}  // namespace

std::string FormatSeedHex(std::int32_t value) {
    std::uint32_t bits = static_cast<std::uint32_t>(value);
    std::string text;
    do {
        text.insert(text.begin(), HEX_DIGITS[bits & 0xF]);
        bits >>= 4;
    } while (bits != 0);
    return text;
}

bool ParseHexSeed(const std::string& text, std::uint32_t& value) {
    std::uint32_t parsed = 0;
    // The text is UTF-8. Upper-casing any character outside ASCII never gives one of A-F, so a
    // byte of a multi-byte character simply is not a digit.
    for (const char c : text) {
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        const std::size_t digit = HEX_DIGITS.find(upper);
        if (digit == std::string_view::npos) return false;
        parsed = (parsed << 4) | static_cast<std::uint32_t>(digit);
    }
    if (text.empty()) return false;
    value = parsed;
    return true;
}
