// Counting generator steps between two states.
#include "core/solving.h"

#include "core/puzzle.h"

long StepsBetween(std::int32_t from, std::int32_t to) {
    constexpr long MAX_STEPS = 1L << 26;
    const std::int32_t saved = RandomState;
    RandomState = from;
    long steps = 0;
    while (RandomState != to && steps < MAX_STEPS) {
        NextRandom(0);
        ++steps;
    }
    const bool met = RandomState == to;
    RandomState = saved;
    return met ? steps : -1;
}
