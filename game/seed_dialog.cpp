// The seed dialog: asks for a hexadecimal seed until it gets one that makes a puzzle.
#include "core/puzzle.h"
#include "game/game.h"
#include "game/seed_text.h"
#include "toolkit/toolkit.h"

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
