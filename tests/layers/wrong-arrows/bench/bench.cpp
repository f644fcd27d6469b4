// A benchmark taking test code.
#include <tests/support.h>
