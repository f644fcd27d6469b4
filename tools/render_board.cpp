// render-board: plays a seed and canvas clicks through the headless game and writes the canvas.
//
//   render-board [SEED] [--solve] [--clicks X,Y ...] [--clicks-file FILE] [--about] [-o OUT.png]
//   render-board [SEED] --print-solution
//
// Without SEED the game keeps its start-up puzzle; with SEED the seed is typed into the seed
// dialog first, as a player would. --solve puts the clicks that solve SEED's puzzle before
// the --clicks, so that these act on the solved board; --about chooses "About..." at the end.
// The program prints the final window title and every message box, one per line, so that a
// screenshot of the real game can be checked against exactly what the game's own code shows.
//
// A click is X,Y in decimal digits with 0 <= X < 672 and 0 <= Y < 524; --clicks takes every
// word up to the next option, --clicks-file the words of a file between whitespace. The first
// bad word stops the program, named in the message. Exit status: 0; 1 when an output cannot be
// written or the game fails; 2 for a bad command line, seed or click.
#include <png.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/puzzle.h"
#include "game/game.h"
#include "game/seed_text.h"
#include "headless/headless_game.h"
#include "platform/script/toolkit_script.h"

namespace {

constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

// No click word is longer than this, leading zeros and all; a longer word is refused as soon
// as it is seen, so that a file without whitespace (/dev/zero, say) is not read to its end.
constexpr std::size_t MAX_WORD = 32;
// Enough for any picture worth drawing; an endless stream of clicks must still end.
constexpr std::size_t MAX_CLICKS = 1000000;

// A word from the command line or a file, quoted and cut to SHOWN_BYTES bytes for a message;
// bytes that would not show are written as \xNN.
constexpr std::size_t SHOWN_BYTES = 20;
std::string Shown(std::string_view word) {
    std::string shown = "\"";
    for (const char c : word.substr(0, SHOWN_BYTES)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\') {
            shown += '\\';
            shown += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    shown += '"';
    if (word.size() > SHOWN_BYTES) shown += "...";
    return shown;
}

// A decimal number below limit: digits only, no sign, no blank.
bool ParseCoordinate(std::string_view text, int limit, int& value) {
    if (text.empty()) return false;
    long parsed = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        parsed = parsed * 10 + (c - '0');
        if (parsed >= limit) return false;  // also keeps the sum far from overflowing
    }
    value = static_cast<int>(parsed);
    return true;
}

bool ParseClick(std::string_view word, Event& click) {
    const std::size_t comma = word.find(',');
    int x = 0;
    int y = 0;
    if (word.size() > MAX_WORD || comma == std::string_view::npos ||
        !ParseCoordinate(word.substr(0, comma), CANVAS_WIDTH, x) ||
        !ParseCoordinate(word.substr(comma + 1), CANVAS_HEIGHT, y))
        return false;
    click = ClickAt(x, y);
    return true;
}

// Adds the click a word names; false, with the message, for a bad word or one click too many.
bool TakeClick(std::string_view word, std::vector<Event>& clicks, const char* where) {
    Event click;
    if (!ParseClick(word, click)) {
        std::fprintf(stderr,
                     "render-board: %s%snot a click X,Y with 0 <= X < %d and 0 <= Y < %d: %s\n",
                     where ? where : "", where ? ": " : "", CANVAS_WIDTH, CANVAS_HEIGHT,
                     Shown(word).c_str());
        return false;
    }
    if (clicks.size() == MAX_CLICKS) {
        std::fprintf(stderr, "render-board: more than %zu clicks\n", MAX_CLICKS);
        return false;
    }
    clicks.push_back(click);
    return true;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The clicks of a file, its words separated by whitespace; false, with the message, when it
// cannot be read or at its first bad word.
bool ReadClicksFile(const char* path, std::vector<Event>& clicks) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "render-board: cannot read %s: %s\n", path, std::strerror(errno));
        return false;
    }
    std::string word;
    bool good = true;
    char buffer[1 << 16];
    std::size_t got = 0;
    while (good && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        for (std::size_t i = 0; i < got && good; ++i) {
            if (!IsBlank(buffer[i])) {
                word += buffer[i];
                // One byte more than any click can have is enough to show that it is none.
                if (word.size() > MAX_WORD) good = TakeClick(word, clicks, path);
            } else if (!word.empty()) {
                good = TakeClick(word, clicks, path);
                word.clear();
            }
        }
    }
    if (good && std::ferror(file)) {
        std::fprintf(stderr, "render-board: cannot read %s: %s\n", path, std::strerror(errno));
        good = false;
    }
    std::fclose(file);
    return good && (word.empty() || TakeClick(word, clicks, path));
}

// libpng's errors end the writing quietly; the program says what failed in its own words.
[[noreturn]] void QuietPngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void IgnorePngWarning(png_structp, png_const_charp) {}

bool WritePng(const Image& image, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietPngError, IgnorePngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = false;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                     static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // Unfiltered rows keep the file trivial to read back in test scripts.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_write_info(png, info);
        for (int y = 0; y < image.height; ++y) {
            png_write_row(png, &image.pixels[static_cast<std::size_t>(y) * image.width * 3]);
        }
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && written;
}

// What was printed must have reached standard output: a full disk or a closed pipe is a
// failure, not a silent loss.
int FinishOutput() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "render-board: cannot write the standard output: %s\n",
                     std::strerror(errno));
        return EXIT_FAILED;
    }
    return 0;
}

int Usage() {
    std::fputs(
        "usage: render-board [SEED] [--solve] [--clicks X,Y ...] [--clicks-file FILE] [--about] "
        "[-o OUT.png]\n"
        "       render-board [SEED] --print-solution\n",
        stderr);
    return EXIT_USAGE;
}

bool IsOption(std::string_view word) {
    return word == "-o" || word == "--solve" || word == "--about" || word == "--print-solution" ||
           word == "--clicks" || word == "--clicks-file";
}

}  // namespace

int main(int argc, char** argv) {
    std::string seedText;
    bool seedGiven = false;
    std::string outPath;
    std::vector<Event> clicks;
    bool solve = false;
    bool printSolution = false;
    bool about = false;

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc && !IsOption(argv[i + 1]);
        if ((arg == "-o" || arg == "--clicks-file") && !hasValue) {
            std::fprintf(stderr, "render-board: %s needs a file name\n", argv[i]);
            return EXIT_USAGE;
        }
        if (arg == "-o") {
            outPath = argv[++i];
        } else if (arg == "--solve") {
            solve = true;
        } else if (arg == "--about") {
            about = true;
        } else if (arg == "--print-solution") {
            printSolution = true;
        } else if (arg == "--clicks") {
            // Every word up to the next option is a click, so that a bad one is named as such.
            if (!hasValue) {
                std::fputs("render-board: --clicks needs at least one click X,Y\n", stderr);
                return EXIT_USAGE;
            }
            while (i + 1 < argc && !IsOption(argv[i + 1])) {
                if (!TakeClick(argv[++i], clicks, nullptr)) return EXIT_USAGE;
            }
        } else if (arg == "--clicks-file") {
            if (!ReadClicksFile(argv[++i], clicks)) return EXIT_USAGE;
        } else if (!seedGiven && !arg.empty() && arg[0] != '-') {
            seedText = arg;
            seedGiven = true;
        } else {
            return Usage();
        }
    }

    std::int32_t seed = DEFAULT_SEED;
    if (seedGiven) {
        std::uint32_t value = 0;
        if (!ParseHexSeed(seedText, value) || !SeedCanFinish(static_cast<std::int32_t>(value))) {
            std::fprintf(stderr, "render-board: not a seed the game accepts: %s\n",
                         Shown(seedText).c_str());
            return EXIT_USAGE;
        }
        seed = static_cast<std::int32_t>(value);
    }

    if (printSolution || solve) {
        const std::vector<Event> solution = SolvingClicks(seed);
        if (printSolution) {
            for (const Event& c : solution) std::printf("%d,%d\n", c.x, c.y);
            return FinishOutput();
        }
        clicks.insert(clicks.begin(), solution.begin(), solution.end());
    }

    ResetScript();
    if (seedGiven) {
        Script.events.push_back(MenuCommand(MENU_SEED));
        Script.dialogAnswers.push_back(seedText);
    }
    Script.events.insert(Script.events.end(), clicks.begin(), clicks.end());
    if (about) Script.events.push_back(MenuCommand(MENU_ABOUT));
    const int exitCode = RunScriptedGame();
    if (exitCode != 0 || Script.titles.empty()) {
        std::fprintf(stderr, "render-board: the game ended with exit code %d\n", exitCode);
        return EXIT_FAILED;
    }

    std::printf("title %s\n", Script.titles.back().c_str());
    for (const ShownBox& box : Script.boxes) {
        std::string text = box.text;
        for (char& c : text) {
            if (c == '\n') c = '|';
        }
        std::printf("box %s: %s\n", box.title.c_str(), text.c_str());
    }
    if (!outPath.empty() && !WritePng(Script.canvas, outPath)) {
        std::fprintf(stderr, "render-board: cannot write %s: %s\n", outPath.c_str(),
                     std::strerror(errno));
        return EXIT_FAILED;
    }
    return FinishOutput();
}
