// The test programs' main: runs the tests the command line picks and ends with their status.
#include <gtest/gtest.h>

#include "thread_starts.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    AwaitThreadStarts();
    return status;
}
