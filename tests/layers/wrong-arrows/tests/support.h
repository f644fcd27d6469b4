// Test code.
#pragma once
