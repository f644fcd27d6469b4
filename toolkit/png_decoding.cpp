// PNG bytes held in memory decoded with libpng: the built-in art and the application icon.
#include "toolkit/png_decoding.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace {

struct MemoryReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (length > reader->size - reader->offset) png_error(png, "PNG data ends early");
    std::memcpy(out, reader->data + reader->offset, length);
    reader->offset += length;
}

void IgnoreWarning(png_structp, png_const_charp) {}

// An error abandons the decoding without a word: back to the decoder's latest setjmp.
[[noreturn]] void AbandonDecoding(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// The rows, read straight into the image's pixels. This is the only call the decoding makes
// after its second setjmp: where setjmp is built from the host's exceptions, as in the browser,
// every call made from the function holding it is a round trip through the host, and reading
// the tile sheet row by row from there made one for each of its 84 rows. Nothing here needs
// destroying, so a jump back out of it loses nothing.
void ReadRows(png_structp png, std::uint8_t* rows, std::size_t rowBytes, png_uint_32 height) {
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, rows + y * rowBytes, nullptr);
    png_read_end(png, nullptr);
}

// The pixels of the image whose header png has read, three samples each, and with alpha given
// four, parted into the colours and *alpha; nothing when libpng finds an error on the way.
std::optional<Image> ReadPixels(png_structp png, png_uint_32 width, png_uint_32 height,
                                std::vector<std::uint8_t>* alpha) {
    const std::size_t count = static_cast<std::size_t>(width) * height;
    Image image{static_cast<int>(width), static_cast<int>(height), {}};
    image.pixels.resize(count * 3);
    std::vector<std::uint8_t> rgba(alpha ? count * 4 : 0);
    std::uint8_t* const rows = alpha ? rgba.data() : image.pixels.data();
    const std::size_t rowBytes = static_cast<std::size_t>(width) * (alpha ? 4 : 3);
    if (setjmp(png_jmpbuf(png))) return std::nullopt;
    ReadRows(png, rows, rowBytes, height);
    if (alpha) {
        alpha->resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            std::memcpy(&image.pixels[i * 3], &rgba[i * 4], 3);
            (*alpha)[i] = rgba[i * 4 + 3];
        }
    }
    return image;
}

}  // namespace

std::optional<Image> DecodePng(const std::uint8_t* data, std::size_t size,
                               std::vector<std::uint8_t>* alpha) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return std::nullopt;

    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, AbandonDecoding, IgnoreWarning);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    MemoryReader reader{data, size, 0};

    // libpng reports errors by longjmp back to the latest setjmp. Nothing that is changed after
    // a setjmp is used once the jump has come back, so no value is left indeterminate.
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    // Only the samples are wanted: the ancillary chunks (the sheet's sRGB marks, say) would
    // change nothing, so they are passed over unread instead of decoded, a good part of the
    // decoding in the browser (docs/performance.md). Their checksums are still checked.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png, info);
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    const bool withAlpha = alpha && colourType == PNG_COLOR_TYPE_RGBA;
    if (bitDepth != 8 || (colourType != PNG_COLOR_TYPE_RGB && !withAlpha) ||
        interlace != PNG_INTERLACE_NONE ||
        width == 0 || height == 0 || width > 16384 || height > 16384) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }

    std::optional<Image> image = ReadPixels(png, width, height, withAlpha ? alpha : nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    if (image && alpha && !withAlpha) alpha->assign(static_cast<std::size_t>(width) * height, 0xFF);
    return image;
}
