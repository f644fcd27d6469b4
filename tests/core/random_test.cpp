// The seeded generator, draw by draw, and the test for seeds that can never finish a puzzle.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/puzzle.h"
#include "tests/core/board_support.h"

namespace {

struct Draw {
    std::uint32_t before;
    std::int32_t limit;
    int result;
    std::uint32_t after;
};

// Chains of draws follow on from the row above: each row's state is the previous row's result.
constexpr Draw DRAWS[] = {
    // Eight draws below 15 from the default seed.
    {12345, 15, 6, 0x00063738},
    {0x00063738, 15, 3, 0x00C0D64A},
    {0x00C0D64A, 15, 10, 0x18DAD5AC},
    {0x18DAD5AC, 15, 5, 0x0399FDF7},
    {0x0399FDF7, 15, 10, 0x70A5FE74},
    {0x70A5FE74, 15, 12, 0x646E2208},
    {0x646E2208, 15, 10, 0xE9CB5AAF},
    {0xE9CB5AAF, 15, 1, 0xD0B7E20F},
    // The limit 0 still steps the state.
    {12345, 0, 0, 0x00063738},
    // Negative states shift arithmetically: bit 31 comes in at the top.
    {0xE9CB5AAF, 255, 241, 0xD0B7E20F},
    {0x80000000, 255, 254, 0x807BC03E},
    {0x7FFFFFFF, 255, 254, 0x807BC03E},
    // All ones steps to 0, and 0 stays 0.
    {0xFFFFFFFF, 255, 0, 0},
    {0, 255, 0, 0},
    // Three draws from seed 1.
    {1, 255, 33, 0x00000021},
    {0x00000021, 255, 5, 0x00000401},
    {0x00000401, 255, 165, 0x00008421},
};

TEST(NextRandom, GivesTheWorkedDrawsAndStates) {
    for (const Draw& draw : DRAWS) {
        SCOPED_TRACE(testing::Message() << std::hex << "from 0x" << draw.before << " limit "
                                        << std::dec << draw.limit);
        RandomState = State(draw.before);
        EXPECT_EQ(NextRandom(draw.limit), draw.result);
        EXPECT_EQ(RandomState, State(draw.after));
    }
}

struct Seed {
    std::uint32_t seed;
    bool canFinish;
};

constexpr Seed SEEDS[] = {
    {0, false},          {0xFFFFFFFF, false}, {0x0121B960, false},
    {0xFEDE469F, false},  // the complement of 0x0121B960 has the same successor
    {12345, true},       {1, true},           {0xDEADBEEF, true},
    {0x963AE8AC, true},
};

TEST(SeedCanFinish, RefusesExactlyTheSeedsCaughtInShortCycles) {
    for (const Seed& s : SEEDS) {
        SCOPED_TRACE(testing::Message() << std::hex << "seed 0x" << s.seed);
        RandomState = 77;
        EXPECT_EQ(SeedCanFinish(State(s.seed)), s.canFinish);
        EXPECT_EQ(RandomState, 77) << "the test must not touch the game's generator";
    }
}

}  // namespace
