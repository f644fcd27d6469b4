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
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/puzzle.h"
#include "game/game.h"
#include "game/seed_text.h"
#include "headless/headless_game.h"
#include "platform/script/toolkit_script.h"

namespace {

constexpr int EXIT_USAGE = 2;

struct Click {
    int x;
    int y;
};

bool ParseClick(const std::string& text, Click& click) {
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%d,%d%n", &click.x, &click.y, &consumed) != 2) return false;
    return consumed == static_cast<int>(text.size());
}

bool WritePng(const Image& image, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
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

int Usage() {
    std::fputs(
        "usage: render-board [SEED] [--solve] [--clicks X,Y ...] [--clicks-file FILE] [--about] "
        "[-o OUT.png]\n"
        "       render-board [SEED] --print-solution\n",
        stderr);
    return EXIT_USAGE;
}

}  // namespace

int main(int argc, char** argv) {
    std::string seedText;
    std::string outPath;
    std::vector<Event> clicks;
    bool solve = false;
    bool printSolution = false;
    bool about = false;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-o" && i + 1 < argc) {
            outPath = argv[++i];
        } else if (arg == "--solve") {
            solve = true;
        } else if (arg == "--about") {
            about = true;
        } else if (arg == "--print-solution") {
            printSolution = true;
        } else if (arg == "--clicks") {
            Click click;
            while (i + 1 < argc && ParseClick(argv[i + 1], click)) {
                clicks.push_back(ClickAt(click.x, click.y));
                ++i;
            }
        } else if (arg == "--clicks-file" && i + 1 < argc) {
            std::ifstream file(argv[++i]);
            if (!file) {
                std::fprintf(stderr, "render-board: cannot read %s\n", argv[i]);
                return EXIT_USAGE;
            }
            std::string word;
            Click click;
            while (file >> word) {
                if (!ParseClick(word, click)) {
                    std::fprintf(stderr, "render-board: not a click X,Y: %s\n", word.c_str());
                    return EXIT_USAGE;
                }
                clicks.push_back(ClickAt(click.x, click.y));
            }
        } else if (seedText.empty() && !arg.empty() && arg[0] != '-') {
            seedText = arg;
        } else {
            return Usage();
        }
    }

    std::int32_t seed = DEFAULT_SEED;
    if (!seedText.empty()) {
        std::uint32_t value = 0;
        if (!ParseHexSeed(seedText, value) || !SeedCanFinish(static_cast<std::int32_t>(value))) {
            std::fprintf(stderr, "render-board: %s is not a seed the game accepts\n",
                         seedText.c_str());
            return EXIT_USAGE;
        }
        seed = static_cast<std::int32_t>(value);
    }

    if (printSolution || solve) {
        const std::vector<Event> solution = SolvingClicks(seed);
        if (printSolution) {
            for (const Event& c : solution) std::printf("%d,%d\n", c.x, c.y);
            return 0;
        }
        clicks.insert(clicks.begin(), solution.begin(), solution.end());
    }

    ResetScript();
    if (!seedText.empty()) {
        Script.events.push_back(MenuCommand(MENU_SEED));
        Script.dialogAnswers.push_back(seedText);
    }
    Script.events.insert(Script.events.end(), clicks.begin(), clicks.end());
    if (about) Script.events.push_back(MenuCommand(MENU_ABOUT));
    const int exitCode = RunScriptedGame();
    if (exitCode != 0 || Script.titles.empty()) {
        std::fprintf(stderr, "render-board: the game ended with exit code %d\n", exitCode);
        return 1;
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
        std::fprintf(stderr, "render-board: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}
