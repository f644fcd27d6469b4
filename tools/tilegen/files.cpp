// Encodes the asset files: PNG through libpng, the ICC profile through Little CMS, the icon by
// hand.
#include "tools/tilegen/files.h"

#include <lcms2.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace tilegen {

namespace {

void PutBig32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutLittle16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutLittle32(Bytes& out, std::uint32_t v) {
    PutLittle16(out, v & 0xFFFF);
    PutLittle16(out, v >> 16);
}

Bytes SaveProfile(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile, nullptr, &size))
        throw std::runtime_error("cannot size the ICC profile");
    Bytes bytes(size);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
        throw std::runtime_error("cannot save the ICC profile");
    return bytes;
}

void SetText(cmsHPROFILE profile, cmsTagSignature tag, const char* text) {
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "en", "US", text);
    cmsWriteTag(profile, tag, mlu);
    cmsMLUfree(mlu);
}

// The profile's name, which is also the keyword of the iCCP chunk.
constexpr const char* PROFILE_NAME = "sRGB IEC61966-2.1";

}  // namespace

Bytes SrgbProfile() {
    cmsHPROFILE built = cmsCreate_sRGBProfile();
    if (!built) throw std::runtime_error("Little CMS cannot build the sRGB profile");
    SetText(built, cmsSigProfileDescriptionTag, PROFILE_NAME);
    SetText(built, cmsSigCopyrightTag, "No copyright, use freely");
    Bytes bytes = SaveProfile(built);
    cmsCloseProfile(built);

    // Little CMS stamps the header with the current time; a fixed date (the header's 12 bytes
    // at offset 24: year, month, day, hours, minutes, seconds) keeps every run's bytes equal.
    const std::uint8_t date[12] = {0x07, 0xCF, 0, 10, 0, 18, 0, 0, 0, 0, 0, 0};  // 1999-10-18
    std::memcpy(&bytes[24], date, sizeof date);
    // Reopened, the profile keeps that date and gets its MD5 profile identifier.
    cmsHPROFILE fixed =
        cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    if (!fixed) throw std::runtime_error("Little CMS cannot reread the sRGB profile");
    cmsMD5computeID(fixed);
    bytes = SaveProfile(fixed);
    cmsCloseProfile(fixed);
    return bytes;
}

namespace {

struct Chunk {
    const char* name;
    Bytes data;
};

// The ancillary chunks that mark the sheet's colours as sRGB, in the order they are written.
std::vector<Chunk> ColourChunks() {
    std::vector<Chunk> chunks;
    Bytes phys;
    PutBig32(phys, 2835);  // pixels per metre, both ways: 72 dpi
    PutBig32(phys, 2835);
    phys.push_back(1);  // the unit is the metre
    chunks.push_back({"pHYs", phys});

    const Bytes profile = SrgbProfile();
    uLongf packedSize = compressBound(static_cast<uLong>(profile.size()));
    Bytes iccp(PROFILE_NAME, PROFILE_NAME + std::strlen(PROFILE_NAME) + 1);
    iccp.push_back(0);  // zlib deflate, the only method
    const std::size_t head = iccp.size();
    iccp.resize(head + packedSize);
    if (compress2(&iccp[head], &packedSize, profile.data(), static_cast<uLong>(profile.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib cannot compress the ICC profile");
    iccp.resize(head + packedSize);
    chunks.push_back({"iCCP", iccp});

    Bytes gama;
    PutBig32(gama, 45454);  // 1 / 2.2, times 100000
    chunks.push_back({"gAMA", gama});

    // The sRGB white point (D65) and primaries, times 100000.
    Bytes chrm;
    for (std::uint32_t v : {31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u})
        PutBig32(chrm, v);
    chunks.push_back({"cHRM", chrm});
    return chunks;
}

void AppendBytes(png_structp png, png_bytep data, size_t length) {
    auto* bytes = static_cast<Bytes*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

// libpng reports errors by longjmp, so nothing with a destructor lives in this frame; row is
// the caller's buffer for one RGBA row, empty for an opaque picture.
bool WritePng(const Picture& picture, const std::vector<Chunk>& chunks, Bytes& row, Bytes* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, AppendBytes, nullptr);
    png_set_compression_level(png, Z_BEST_COMPRESSION);
    // Rows are filtered by their left or upper neighbour or not at all: the game reads the art
    // at every start, and the Paeth filter costs the reader most, in the browser most of all,
    // for next to nothing in size (docs/performance.md).
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_UP);
    // A buffer larger than the compressed image keeps all pixels in one IDAT chunk.
    png_set_compression_buffer_size(png, 1 << 20);
    const bool withAlpha = !row.empty();
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The ancillary chunks go out by hand, after IHDR and ahead of the pixels, in list order.
    for (const Chunk& chunk : chunks)
        png_write_chunk(png, reinterpret_cast<png_const_bytep>(chunk.name), chunk.data.data(),
                        chunk.data.size());
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* rgb = &picture.rgb[static_cast<std::size_t>(y) * picture.width * 3];
        if (!withAlpha) {
            png_write_row(png, rgb);
            continue;
        }
        const std::uint8_t* alpha = &picture.alpha[static_cast<std::size_t>(y) * picture.width];
        for (int x = 0; x < picture.width; ++x) {
            std::copy(rgb + 3 * x, rgb + 3 * x + 3, &row[4 * x]);
            row[4 * x + 3] = alpha[x];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

Bytes EncodePng(const Picture& picture, bool colourTags) {
    const std::vector<Chunk> chunks = colourTags ? ColourChunks() : std::vector<Chunk>{};
    Bytes row(picture.alpha.empty() ? 0 : static_cast<std::size_t>(picture.width) * 4);
    Bytes out;
    if (!WritePng(picture, chunks, row, &out))
        throw std::runtime_error("libpng failed writing a PNG");
    return out;
}

Bytes EncodeIco(const std::vector<Picture>& images) {
    Bytes out;
    PutLittle16(out, 0);  // reserved
    PutLittle16(out, 1);  // an icon, not a cursor
    PutLittle16(out, static_cast<std::uint32_t>(images.size()));
    std::vector<Bytes> bodies;
    for (const Picture& image : images) {
        // A BITMAPINFOHEADER whose height counts the colour rows and the AND mask rows, then
        // the colour rows from the bottom up as blue, green, red, alpha, then the AND mask,
        // one bit per pixel, rows padded to 32 bits, set where the picture is see-through, for
        // whatever draws icons without their alpha.
        Bytes body;
        const std::uint32_t maskRow = ((image.width + 31) / 32) * 4;
        const std::uint32_t pixelBytes = image.width * image.height * 4;
        auto alpha = [&image](int x, int y) -> std::uint8_t {
            return image.alpha.empty() ? 0xFF
                                       : image.alpha[static_cast<std::size_t>(y) * image.width + x];
        };
        PutLittle32(body, 40);
        PutLittle32(body, image.width);
        PutLittle32(body, 2 * image.height);
        PutLittle16(body, 1);   // planes
        PutLittle16(body, 32);  // bits per pixel
        PutLittle32(body, 0);   // BI_RGB
        PutLittle32(body, pixelBytes + maskRow * image.height);
        for (int i = 0; i < 4; ++i) PutLittle32(body, 0);  // resolution and palette: unused
        for (int y = image.height - 1; y >= 0; --y) {
            for (int x = 0; x < image.width; ++x) {
                const std::uint8_t* p =
                    &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
                body.insert(body.end(), {p[2], p[1], p[0], alpha(x, y)});
            }
        }
        for (int y = image.height - 1; y >= 0; --y) {
            Bytes row(maskRow, 0);
            for (int x = 0; x < image.width; ++x)
                if (alpha(x, y) == 0) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            body.insert(body.end(), row.begin(), row.end());
        }
        bodies.push_back(std::move(body));
    }
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        out.push_back(static_cast<std::uint8_t>(images[i].width & 0xFF));  // 256 would be 0
        out.push_back(static_cast<std::uint8_t>(images[i].height & 0xFF));
        out.push_back(0);     // no palette
        out.push_back(0);     // reserved
        PutLittle16(out, 1);  // planes
        PutLittle16(out, 32);
        PutLittle32(out, static_cast<std::uint32_t>(bodies[i].size()));
        PutLittle32(out, offset);
        offset += static_cast<std::uint32_t>(bodies[i].size());
    }
    for (const Bytes& body : bodies) out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                         std::fclose);
    if (!file) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return false;
    return std::fclose(file.release()) == 0;
}

}  // namespace tilegen
