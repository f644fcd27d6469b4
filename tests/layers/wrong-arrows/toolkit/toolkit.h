// The contract, and what it brings along.
#pragma once
#include "toolkit/image.h"
