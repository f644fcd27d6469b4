// Reading the committed art for the tests: raw bytes, PNG chunks, decoded pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets_test {

using Bytes = std::vector<std::uint8_t>;

// The committed assets directory, where the game's art lives.
std::string AssetPath(const std::string& name);

// The whole file, or nothing when it cannot be read.
Bytes ReadFile(const std::string& path);

std::uint32_t Big32(const std::uint8_t* p);
std::uint32_t Little16(const std::uint8_t* p);
std::uint32_t Little32(const std::uint8_t* p);

struct PngChunk {
    std::string type;
    Bytes data;
    bool crcMatches = false;
};

// The chunks of a PNG file in file order; empty when the signature is wrong or a chunk runs
// past the end of the file.
std::vector<PngChunk> PngChunks(const Bytes& png);

// An 8-bit RGB image as libpng decodes it, with no transformation of the samples.
struct RgbImage {
    int width = 0;
    int height = 0;
    int colourType = -1;
    std::vector<std::uint8_t> rgb;    // width * height * 3 bytes, rows from the top
    std::vector<std::uint8_t> alpha;  // width * height bytes for an RGBA image, else empty
    std::vector<std::string> warnings;
    std::string error;  // empty when the decoding succeeded

    // The pixel at (x, y) as 0xRRGGBB.
    std::uint32_t At(int x, int y) const;
};

// Decodes an 8-bit RGB PNG held in memory; anything else sets the error.
RgbImage DecodeRgbPng(const Bytes& png);

// Decodes an 8-bit RGBA PNG held in memory, the colours into rgb and the alpha values into
// alpha; anything else sets the error.
RgbImage DecodeRgbaPng(const Bytes& png);

// zlib-inflates a stream of known maximum size; empty on error.
Bytes Inflate(const std::uint8_t* data, std::size_t size);

}  // namespace assets_test
