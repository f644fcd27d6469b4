// The seed dialog: asks for a hexadecimal seed until it gets one that makes a puzzle.
#include <string_view>

#include "core/puzzle.h"
#include "game/game.h"
#include "game/toolkit.h"

namespace {

constexpr std::string_view HEX_DIGITS = "0123456789ABCDEF";

}  // namespace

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

void PromptForSeed() {
    const std::string defaultText = FormatSeedHex(RandomState);
    std::uint32_t seed = 0;
    for (;;) {
        const std::string answer =
            ShowInputDialog("Enter seed value", "Please make your input:", defaultText);
        // An empty answer is a cancel: keep the puzzle on the board and the generator as it is.
        if (answer.empty()) return;
        // A seed whose draws can never finish a puzzle would hang the game; ask again instead.
        if (ParseHexSeed(answer, seed) && SeedCanFinish(static_cast<std::int32_t>(seed))) break;
    }
    RandomState = static_cast<std::int32_t>(seed);
    NewPuzzle();
}
