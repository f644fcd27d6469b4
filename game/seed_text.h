// Seeds as the player reads them in the title and types them into the seed dialog.
#pragma once

#include <cstdint>
#include <string>

// Capital hexadecimal digits without leading zeros, "0" for zero: 12345 is "3039".
std::string FormatSeedHex(std::int32_t value);

// Valid when every character is a hexadecimal digit (either case); keeps the low 32 bits.
bool ParseHexSeed(const std::string& text, std::uint32_t& value);
