// Undoing a scramble and counting generator draws: what the tools and tests need to check a
// puzzle against the core.
#pragma once

#include <cstdint>

// The clockwise quarter turns that put back a square ScrambleBoard turned scrambleTurns times:
// every four turns bring a piece back to where it was.
constexpr int UndoingTurns(int scrambleTurns) {
    return (4 - scrambleTurns % 4) % 4;
}

// The generator steps from state from to its first meeting with state to, or -1 when it does not
// meet it within 2^26 steps. A new puzzle takes some thousands of draws while the states' cycles
// are millions long, so the first meeting is the step count; the bound only keeps a broken core
// from hanging the caller. RandomState is left as it was.
long StepsBetween(std::int32_t from, std::int32_t to);
