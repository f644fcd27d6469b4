// A tool taking test code.
#include "core/puzzle.h"
#include "tests/support.h"
