// File access for the art tests: chunk walking, libpng decoding and zlib inflating.
#include "asset_files.h"

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace assets_test {

// Turns asset names into paths, loads files whole into memory, and unpacks what they hold.
// Integers are assembled byte by byte, so results don't depend on the host's byte order. PNG data
// has two separate routes: a walk over the raw chunks with their checksums, and a full decode
// through libpng. In the decode, a Reader carries the input position, the target image and the
// expected colour type through libpng's callbacks, and failures end up in the image's error text
// instead of an exception.
std::string AssetPath(const std::string& name) {
    return std::string(WENDREL_ASSETS_DIR) + "/" + name;
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each byte is widened before its shift, because a plain int would overflow for a top byte of 0x80
// or more. The caller guarantees four readable bytes.
std::uint32_t Big32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::uint32_t Little16(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8;
}

std::uint32_t Little32(const std::uint8_t* p) {
    return Little16(p) | Little16(p + 2) << 16;
}

std::vector<PngChunk> PngChunks(const Bytes& png) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || std::memcmp(png.data(), signature, 8) != 0) return {};
    std::vector<PngChunk> chunks;
    std::size_t at = 8;
    while (at < png.size()) {
        // A chunk needs at least 12 bytes: length, type and CRC, four each.
        if (png.size() - at < 12) return {};
        const std::uint32_t length = Big32(&png[at]);
        // Subtracting from what remains, rather than adding to the position, keeps a huge length
        // from wrapping past the test.
        if (png.size() - at - 12 < length) return {};
        PngChunk chunk;
        chunk.type.assign(reinterpret_cast<const char*>(&png[at + 4]), 4);
        chunk.data.assign(png.begin() + at + 8, png.begin() + at + 8 + length);
        // The CRC covers type and data but not the length field, hence the start at +4 and the
        // extra 4 bytes.
        const uLong crc = crc32(0, &png[at + 4], length + 4);
        chunk.crcMatches = crc == Big32(&png[at + 8 + length]);
        chunks.push_back(std::move(chunk));
        // A 13-byte IHDR starting at 8 moves the position by 25, to 33.
        at += 12 + length;
    }
    return chunks;
}

// The coordinates must lie inside the image. With width 32, pixel (3, 2) starts at byte (2 * 32 +
// 3) * 3 = 201.
std::uint32_t RgbImage::At(int x, int y) const {
    const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
}

namespace {

struct Reader {
    const Bytes* png;
    std::size_t at;
    RgbImage* image;
    int colourType;             // the one colour type accepted
    // Kept here, in the caller's frame, so it is still freed after a longjmp out of Decode.
    std::vector<png_byte> row;  // one RGBA row, split into the image's colours and alpha
};

void ReadBytes(png_structp png, png_bytep out, size_t length) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    if (reader->png->size() - reader->at < length) png_error(png, "read past the end");
    std::memcpy(out, reader->png->data() + reader->at, length);
    reader->at += length;
}

// libpng forbids this handler to return; the jump lands at the setjmp in Decode, so the message
// must be stored first.
void RecordError(png_structp png, png_const_charp message) {
    static_cast<Reader*>(png_get_error_ptr(png))->image->error = message;
    png_longjmp(png, 1);
}

void RecordWarning(png_structp png, png_const_charp message) {
    static_cast<Reader*>(png_get_error_ptr(png))->image->warnings.push_back(message);
}

// libpng reports errors by longjmp, so this frame holds nothing with a destructor.
void Decode(Reader* reader) {
    RgbImage& image = *reader->image;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, reader, RecordError, RecordWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        image.error = "libpng cannot start";
        return;
    }
    // Reached a second time, with a nonzero value, after any error below. Rows already decoded
    // stay in the image, so callers must look at the error first.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return;
    }
    png_set_read_fn(png, reader, ReadBytes);
    png_read_info(png, info);
    // Stored before the check, so a rejected image still reports its colour type.
    image.colourType = png_get_color_type(png, info);
    if (image.colourType != reader->colourType || png_get_bit_depth(png, info) != 8 ||
        png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
        png_error(png, reader->colourType == PNG_COLOR_TYPE_RGB ? "not a plain 8-bit RGB image"
                                                                : "not a plain 8-bit RGBA image");
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
    image.rgb.resize(pixels * 3);
    if (reader->colourType == PNG_COLOR_TYPE_RGB) {
        for (int y = 0; y < image.height; ++y)
            png_read_row(png, &image.rgb[static_cast<std::size_t>(y) * image.width * 3], nullptr);
    } else {
        image.alpha.resize(pixels);
        reader->row.resize(static_cast<std::size_t>(image.width) * 4);
        for (int y = 0; y < image.height; ++y) {
            png_read_row(png, reader->row.data(), nullptr);
            for (int x = 0; x < image.width; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * image.width + x;
                std::memcpy(&image.rgb[at * 3], &reader->row[x * 4], 3);
                image.alpha[at] = reader->row[x * 4 + 3];
            }
        }
    }
    // Reads on to the end of the PNG, so damage after the last row can still set the error.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
}

}  // namespace

RgbImage DecodeRgbPng(const Bytes& png) {
    RgbImage image;
    Reader reader{&png, 0, &image, PNG_COLOR_TYPE_RGB, {}};
    Decode(&reader);
    return image;
}

RgbImage DecodeRgbaPng(const Bytes& png) {
    RgbImage image;
    Reader reader{&png, 0, &image, PNG_COLOR_TYPE_RGB_ALPHA, {}};
    Decode(&reader);
    return image;
}

// The output is limited to 65536 bytes; a longer stream fails and returns empty, as does a valid
// stream of no bytes. outSize goes in as the capacity and comes back as the length written.
Bytes Inflate(const std::uint8_t* data, std::size_t size) {
    Bytes out(1 << 16);
    uLongf outSize = out.size();
    if (uncompress(out.data(), &outSize, data, static_cast<uLong>(size)) != Z_OK) return {};
    out.resize(outSize);
    return out;
}

}  // namespace assets_test
