// The committed tile sheet against the rules of the art: file form, silhouettes, shades, light.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

#include "asset_files.h"
#include "core/puzzle.h"

namespace assets_test {
namespace {

constexpr int TILE = 42;

const Bytes& SheetFile() {
    static const Bytes bytes = ReadFile(AssetPath("tiles.png"));
    return bytes;
}

const RgbImage& Sheet() {
    static const RgbImage image = DecodeRgbPng(SheetFile());
    return image;
}

// ---- The file ---------------------------------------------------------------------------

TEST(TileSheetFile, HoldsExactlyTheColourChunksAndOneIdat) {
    const std::vector<PngChunk> chunks = PngChunks(SheetFile());
    std::vector<std::string> types;
    for (const PngChunk& chunk : chunks) {
        types.push_back(chunk.type);
        EXPECT_TRUE(chunk.crcMatches) << chunk.type;
    }
    const std::vector<std::string> expected = {"IHDR", "pHYs", "iCCP", "gAMA",
                                               "cHRM", "IDAT", "IEND"};
    EXPECT_EQ(types, expected);
}

TEST(TileSheetFile, HeaderIs672By84EightBitRgbNotInterlaced) {
    const std::vector<PngChunk> chunks = PngChunks(SheetFile());
    ASSERT_FALSE(chunks.empty());
    const Bytes& ihdr = chunks[0].data;
    ASSERT_EQ(ihdr.size(), 13u);
    EXPECT_EQ(Big32(&ihdr[0]), 672u);
    EXPECT_EQ(Big32(&ihdr[4]), 84u);
    EXPECT_EQ(ihdr[8], 8);   // bits per sample
    EXPECT_EQ(ihdr[9], 2);   // RGB, no palette, no alpha
    EXPECT_EQ(ihdr[10], 0);  // deflate
    EXPECT_EQ(ihdr[11], 0);  // adaptive filtering
    EXPECT_EQ(ihdr[12], 0);  // not interlaced
}

std::optional<Bytes> ChunkData(const std::string& type) {
    for (const PngChunk& chunk : PngChunks(SheetFile()))
        if (chunk.type == type) return chunk.data;
    return std::nullopt;
}

TEST(TileSheetFile, AncillaryChunksMark72DpiSrgb) {
    const struct {
        const char* type;
        std::vector<std::uint32_t> words;  // big-endian 32-bit fields
        std::size_t size;
    } cases[] = {
        {"pHYs", {2835, 2835}, 9},
        {"gAMA", {45454}, 4},
        {"cHRM", {31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000}, 32},
    };
    for (const auto& c : cases) {
        const std::optional<Bytes> data = ChunkData(c.type);
        ASSERT_TRUE(data) << c.type;
        ASSERT_EQ(data->size(), c.size) << c.type;
        for (std::size_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(Big32(&(*data)[4 * i]), c.words[i]) << c.type << " field " << i;
    }
    EXPECT_EQ(ChunkData("pHYs")->back(), 1) << "pHYs unit is the metre";
}

TEST(TileSheetFile, IccpHoldsAnSrgbDisplayProfileLittleCmsAccepts) {
    const std::optional<Bytes> iccp = ChunkData("iCCP");
    ASSERT_TRUE(iccp);
    const auto nul = std::find(iccp->begin(), iccp->end(), 0);
    ASSERT_NE(nul, iccp->end());
    EXPECT_EQ(std::string(iccp->begin(), nul), "sRGB IEC61966-2.1");
    ASSERT_LT(nul + 1, iccp->end());
    EXPECT_EQ(*(nul + 1), 0) << "compression method";
    const std::size_t start = (nul - iccp->begin()) + 2;
    const Bytes profile = Inflate(&(*iccp)[start], iccp->size() - start);
    ASSERT_GE(profile.size(), 128u);
    EXPECT_EQ(Big32(&profile[0]), profile.size()) << "profile size field";

    cmsHPROFILE embedded =
        cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
    ASSERT_NE(embedded, nullptr);
    EXPECT_EQ(cmsGetColorSpace(embedded), cmsSigRgbData);
    EXPECT_EQ(cmsGetDeviceClass(embedded), cmsSigDisplayClass);
    EXPECT_EQ(cmsGetPCS(embedded), cmsSigXYZData);
    char description[64] = {};
    cmsGetProfileInfoASCII(embedded, cmsInfoDescription, "en", "US", description,
                           sizeof description);
    EXPECT_STREQ(description, "sRGB IEC61966-2.1");
    // A real sRGB profile maps colours onto Little CMS's own sRGB unchanged.
    cmsHPROFILE reference = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = cmsCreateTransform(embedded, TYPE_RGB_8, reference, TYPE_RGB_8,
                                                 INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_NE(transform, nullptr);
    const std::uint8_t in[] = {0xFF, 0x00, 0x00, 0x1D, 0xA6, 0x19, 0x80, 0x80, 0x80,
                               0x00, 0x00, 0xFF, 0xA3, 0xDB, 0xA1, 0xFF, 0xFF, 0xFF};
    std::uint8_t out[sizeof in] = {};
    cmsDoTransform(transform, in, out, sizeof in / 3);
    for (std::size_t i = 0; i < sizeof in; ++i) EXPECT_NEAR(out[i], in[i], 1) << "sample " << i;
    cmsDeleteTransform(transform);
    cmsCloseProfile(reference);
    cmsCloseProfile(embedded);
}

TEST(TileSheetFile, DecodesWithLibpngWithoutWarnings) {
    const RgbImage& sheet = Sheet();
    EXPECT_EQ(sheet.error, "");
    EXPECT_TRUE(sheet.warnings.empty()) << sheet.warnings.front();
    EXPECT_EQ(sheet.colourType, 2);
    EXPECT_EQ(sheet.width, 672);
    EXPECT_EQ(sheet.height, 84);
}

// ---- The rules of the art, as the game's art describes them ----------------------------

// The shades across an arm and the colours they give, from the left or top edge.
struct RampStep {
    int verticalShade;
    std::uint32_t verticalRed, verticalGreen;
    int horizontalShade;
    std::uint32_t horizontalRed, horizontalGreen;
};
constexpr RampStep RAMP[14] = {
    {315, 0xFF3C3C, 0x52BB4F, 400, 0xFF9191, 0x9ED99C},
    {326, 0xFF4747, 0x5CBF59, 405, 0xFF9696, 0xA2DAA0},
    {336, 0xFF5151, 0x65C262, 406, 0xFF9797, 0xA3DBA1},
    {340, 0xFF5555, 0x68C466, 400, 0xFF9191, 0x9ED99C},
    {335, 0xFF5050, 0x64C261, 381, 0xFF7E7E, 0x8DD28B},
    {316, 0xFF3D3D, 0x53BB50, 345, 0xFF5A5A, 0x6DC56A},
    {280, 0xFF1919, 0x33AF30, 290, 0xFF2323, 0x3CB239},
    {245, 0xF50000, 0x1C9F18, 242, 0xF20000, 0x1C9E18},
    {223, 0xDF0000, 0x199116, 212, 0xD40000, 0x188A15},
    {199, 0xC70000, 0x178214, 182, 0xB60000, 0x157612},
    {176, 0xB00000, 0x147311, 155, 0x9B0000, 0x12650F},
    {155, 0x9B0000, 0x12650F, 131, 0x830000, 0x0F550D},
    {137, 0x890000, 0x10590D, 110, 0x6E0000, 0x0D480B},
    {122, 0x7A0000, 0x0E4F0C, 102, 0x660000, 0x0C420A},
};

bool InBand(int i) {
    return i >= 14 && i <= 27;
}

// Rows 14-27 of mask 1 (rounded end) and mask 3 (bend): first and last column covered.
constexpr int ROUNDED_END[14][2] = {{14, 27}, {14, 27}, {14, 27}, {14, 27}, {14, 27},
                                    {14, 27}, {14, 27}, {14, 26}, {14, 26}, {15, 26},
                                    {15, 25}, {16, 25}, {18, 23}, {20, 20}};
constexpr int BEND[14][2] = {{14, 41}, {14, 41}, {14, 41}, {14, 41}, {14, 41}, {14, 41}, {14, 41},
                             {14, 41}, {14, 41}, {15, 41}, {15, 41}, {16, 41}, {18, 41}, {20, 41}};

bool InDrawn(const int (&rows)[14][2], int x, int y) {
    if (y < 14) return InBand(x);
    if (y > 27) return false;
    return x >= rows[y - 14][0] && x <= rows[y - 14][1];
}

bool InSilhouette(int mask, int x, int y) {
    // Masks 2, 4, 8 are mask 1 turned, masks 6, 12, 9 mask 3 turned: a quarter turn takes
    // pixel (x, y) to (41 - y, x).
    for (int drawn : {1, 3}) {
        int turned = drawn, px = x, py = y;
        for (int turns = 0; turns < 4; ++turns, turned = TurnClockwise(turned)) {
            if (turned == mask) return InDrawn(drawn == 1 ? ROUNDED_END : BEND, px, py);
            const int nx = py, ny = TILE - 1 - px;  // undo one more quarter turn
            px = nx, py = ny;
        }
    }
    // The rest: the union of the arm bands and the centre square (mask 0: nothing).
    if (mask == 0) return false;
    if (InBand(x) && InBand(y)) return true;
    if (InBand(x) && y < 14) return mask & ARM_UP;
    if (InBand(x) && y > 27) return mask & ARM_DOWN;
    if (InBand(y) && x < 14) return mask & ARM_LEFT;
    if (InBand(y) && x > 27) return mask & ARM_RIGHT;
    return false;
}

// The junction zone of each piece as a rectangle of columns and rows (x0, y0, x1, y1) that
// the pipe is clipped to; straight pieces have none, T pieces lose the half of the through
// pipe that faces away from the branch.
struct Zone {
    int x0, y0, x1, y1;
};
constexpr std::optional<Zone> ZONES[16] = {
    std::nullopt,         Zone{14, 14, 27, 27}, Zone{14, 14, 27, 27}, Zone{7, 7, 34, 34},
    Zone{14, 14, 27, 27}, std::nullopt,         Zone{7, 7, 34, 34},   Zone{21, 7, 34, 34},
    Zone{14, 14, 27, 27}, Zone{7, 7, 34, 34},   std::nullopt,         Zone{7, 7, 34, 20},
    Zone{7, 7, 34, 34},   Zone{7, 7, 20, 34},   Zone{7, 21, 34, 34},  Zone{7, 7, 34, 34},
};

bool InZone(int mask, int x, int y) {
    const std::optional<Zone>& z = ZONES[mask];
    return z && x >= z->x0 && x <= z->x1 && y >= z->y0 && y <= z->y1;
}

// The ramp shade of a pipe pixel outside the zone: across the arm it lies on; in the centre
// square the through pipe's, vertical when the piece runs from top to bottom.
int RampShade(int mask, int x, int y) {
    const bool vertical = InBand(x) && (!InBand(y) || ((mask & ARM_UP) && (mask & ARM_DOWN)));
    return vertical ? RAMP[x - 14].verticalShade : RAMP[y - 14].horizontalShade;
}

// The shade a red pixel shows: (k, 0, 0) up to 255, (255, k - 255, k - 255) above; -1 when
// the colour is no red shade at all.
int RedShade(std::uint32_t rgb) {
    const int r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    if (g == 0 && b == 0) return r;
    if (r == 255 && g == b) return 255 + g;
    return -1;
}

std::uint32_t GreenColour(int shade) {
    auto channel = [shade](int base) {
        const double v =
            shade <= 255 ? base * shade / 255.0 : base + (255 - base) * (shade - 255) / 255.0;
        return static_cast<std::uint32_t>(std::lround(v));
    };
    return channel(0x1D) << 16 | channel(0xA6) << 8 | channel(0x19);
}

// The shades of one piece read from the red row, 0 for black; -1 for a colour no shade gives.
using Shades = std::array<std::array<int, TILE>, TILE>;
Shades ShadesOf(int mask) {
    Shades shades{};
    for (int y = 0; y < TILE; ++y)
        for (int x = 0; x < TILE; ++x) {
            const std::uint32_t rgb = Sheet().At(mask * TILE + x, y);
            shades[y][x] = rgb == 0 ? 0 : RedShade(rgb);
        }
    return shades;
}

class EveryPiece : public testing::TestWithParam<int> {
  protected:
    void SetUp() override { ASSERT_EQ(Sheet().error, ""); }
    int mask() const { return GetParam(); }
};

TEST_P(EveryPiece, SilhouetteInBothRowsFollowsTheRules) {
    for (int row = 0; row < 2; ++row)
        for (int y = 0; y < TILE; ++y)
            for (int x = 0; x < TILE; ++x) {
                const bool black = Sheet().At(mask() * TILE + x, row * TILE + y) == 0;
                ASSERT_EQ(black, !InSilhouette(mask(), x, y))
                    << "row " << row << " (" << x << ", " << y << ")";
                const bool corner = !InBand(x) && !InBand(y);
                if (corner) {
                    ASSERT_TRUE(black) << "corner pixel (" << x << ", " << y << ")";
                }
            }
}

TEST_P(EveryPiece, PipeShadesAreInRangeAndBothRowsShowTheSameShade) {
    const Shades shades = ShadesOf(mask());
    for (int y = 0; y < TILE; ++y)
        for (int x = 0; x < TILE; ++x) {
            const int k = shades[y][x];
            const std::uint32_t green = Sheet().At(mask() * TILE + x, TILE + y);
            if (k == 0) continue;
            ASSERT_GE(k, 102) << "(" << x << ", " << y << ")";
            ASSERT_LE(k, 472) << "(" << x << ", " << y << ")";
            ASSERT_EQ(green, GreenColour(k)) << "(" << x << ", " << y << ") shade " << k;
        }
}

TEST_P(EveryPiece, ArmsKeepTheirRampsOutsideTheJunctionZone) {
    const Shades shades = ShadesOf(mask());
    for (int y = 0; y < TILE; ++y)
        for (int x = 0; x < TILE; ++x)
            if (shades[y][x] != 0 && !InZone(mask(), x, y)) {
                ASSERT_EQ(shades[y][x], RampShade(mask(), x, y)) << "(" << x << ", " << y << ")";
            }
}

// The pieces with a junction zone: all but mask 0 and the two straight pieces.
class JoinedPiece : public EveryPiece {};

TEST_P(JoinedPiece, ZoneMeetsEachArmWithinTwelveShades) {
    const std::optional<Zone>& z = ZONES[mask()];
    ASSERT_TRUE(z);
    const Shades shades = ShadesOf(mask());
    // Along each arm, the zone's first pixel against the ramp pixel just outside it.
    for (int i = 14; i <= 27; ++i) {
        const struct {
            int arm, insideX, insideY, outsideX, outsideY;
        } edges[] = {
            {ARM_UP, i, z->y0, i, z->y0 - 1},
            {ARM_DOWN, i, z->y1, i, z->y1 + 1},
            {ARM_LEFT, z->x0, i, z->x0 - 1, i},
            {ARM_RIGHT, z->x1, i, z->x1 + 1, i},
        };
        for (const auto& e : edges) {
            if (!(mask() & e.arm)) continue;
            const int inside = shades[e.insideY][e.insideX],
                      outside = shades[e.outsideY][e.outsideX];
            if (inside == 0 || outside == 0) continue;  // this edge of the zone crosses no arm
            if (InZone(mask(), e.outsideX, e.outsideY) || !InZone(mask(), e.insideX, e.insideY))
                continue;
            EXPECT_LE(std::abs(inside - outside), 12)
                << "arm " << e.arm << " at (" << e.insideX << ", " << e.insideY << ")";
        }
    }
}

// The lightest shade of each piece and where it may lie.
struct Lightest {
    int shade;
    enum { ANYWHERE, UPPER_LEFT_QUARTER, AT_13_14 } where;
};
constexpr Lightest LIGHTEST[16] = {
    {0, Lightest::ANYWHERE},
    {340, Lightest::ANYWHERE},
    {472, Lightest::UPPER_LEFT_QUARTER},
    {406, Lightest::ANYWHERE},
    {472, Lightest::UPPER_LEFT_QUARTER},
    {340, Lightest::ANYWHERE},
    {472, Lightest::UPPER_LEFT_QUARTER},
    {406, Lightest::ANYWHERE},
    {406, Lightest::ANYWHERE},
    {467, Lightest::AT_13_14},
    {406, Lightest::ANYWHERE},
    {467, Lightest::AT_13_14},
    {406, Lightest::ANYWHERE},
    {467, Lightest::AT_13_14},
    {406, Lightest::ANYWHERE},
    {467, Lightest::AT_13_14},
};

TEST_P(EveryPiece, LightestShadeIsWhereTheLightFallsFullest) {
    const Shades shades = ShadesOf(mask());
    const Lightest want = LIGHTEST[mask()];
    int lightest = 0;
    for (const auto& row : shades)
        lightest = std::max(lightest, *std::max_element(row.begin(), row.end()));
    EXPECT_EQ(lightest, want.shade);
    for (int y = 0; y < TILE; ++y)
        for (int x = 0; x < TILE; ++x) {
            if (shades[y][x] != lightest) continue;
            if (want.where == Lightest::UPPER_LEFT_QUARTER) {
                EXPECT_TRUE(x >= 14 && x <= 20 && y >= 14 && y <= 20)
                    << "(" << x << ", " << y << ")";
            }
        }
    if (want.where == Lightest::AT_13_14) {
        EXPECT_EQ(shades[14][13], 467);
    }
}

INSTANTIATE_TEST_SUITE_P(Masks, EveryPiece, testing::Range(0, 16));
INSTANTIATE_TEST_SUITE_P(Masks, JoinedPiece,
                         testing::Values(1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14, 15));

// ---- Worked pixels ------------------------------------------------------------------------

TEST(TileSheetPixels, StraightPiecesShowTheRampColoursAllAlong) {
    for (int i = 0; i < 14; ++i)
        for (int along = 0; along < TILE; ++along) {
            // Mask 5 (up and down) at x 210, mask 10 (left and right) at x 420.
            EXPECT_EQ(Sheet().At(210 + 14 + i, along), RAMP[i].verticalRed);
            EXPECT_EQ(Sheet().At(210 + 14 + i, TILE + along), RAMP[i].verticalGreen);
            EXPECT_EQ(Sheet().At(420 + along, 14 + i), RAMP[i].horizontalRed);
            EXPECT_EQ(Sheet().At(420 + along, TILE + 14 + i), RAMP[i].horizontalGreen);
        }
}

TEST(TileSheetPixels, CellValuesFindTheirTiles) {
    // Cell 0x85 (up, down, connected) is the green vertical straight at (210, 42), cell 0x05
    // the red one at (210, 0): pipe in columns 14-27 only, coloured by the vertical ramp.
    const struct {
        int cell, x, y;
        bool green;
    } cases[] = {{0x85, 210, 42, true}, {0x05, 210, 0, false}};
    for (const auto& c : cases) {
        for (int j = 0; j < TILE; ++j)
            for (int i = 0; i < TILE; ++i) {
                const std::uint32_t want = !InBand(i) ? 0
                                           : c.green  ? RAMP[i - 14].verticalGreen
                                                      : RAMP[i - 14].verticalRed;
                ASSERT_EQ(Sheet().At(c.x + i, c.y + j), want)
                    << std::hex << c.cell << " (" << i << ", " << j << ")";
            }
    }
    for (int j = 0; j < TILE; ++j) {
        EXPECT_EQ(Sheet().At(210 + 17, j), 0xFF5555u) << "red vertical straight, row " << j;
        EXPECT_EQ(Sheet().At(420 + j, 42 + 16), 0xA3DBA1u)
            << "green horizontal straight, column " << j;
    }
}

}  // namespace
}  // namespace assets_test
