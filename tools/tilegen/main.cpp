// tilegen OUTPUT-DIR: draws the tile sheet and the application icon and writes the asset files.
#include <cstdio>
#include <exception>
#include <string>

#include "tools/tilegen/files.h"
#include "tools/tilegen/icon.h"
#include "tools/tilegen/tiles.h"

int main(int argc, char** argv) {
    using namespace tilegen;
    if (argc != 2) {
        std::fprintf(stderr, "usage: tilegen OUTPUT-DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    try {
        const Picture icon32 = DrawIcon(32), icon16 = DrawIcon(16);
        const struct {
            const char* name;
            Bytes bytes;
        } files[] = {
            {"tiles.png", EncodePng(DrawTileSheet(), true)},
            {"icon.ico", EncodeIco({icon32, icon16})},
            {"icon-32.png", EncodePng(icon32, false)},
            {"icon-16.png", EncodePng(icon16, false)},
        };
        for (const auto& file : files) {
            const std::string path = dir + "/" + file.name;
            if (!WriteFile(path, file.bytes)) {
                std::fprintf(stderr, "tilegen: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tilegen: %s\n", e.what());
        return 1;
    }
    return 0;
}
