// tilegen OUTPUT-DIR: draws the tile sheet, the application icon and the installer pictures.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/tilegen/files.h"
#include "tools/tilegen/icon.h"
#include "tools/tilegen/tiles.h"
#include "tools/tilegen/wizard.h"

int main(int argc, char** argv) {
    using namespace tilegen;
    if (argc != 2) {
        std::fprintf(stderr, "usage: tilegen OUTPUT-DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    try {
        struct File {
            std::string name;
            Bytes bytes;
        };
        const Picture icon32 = DrawIcon(32), icon16 = DrawIcon(16);
        std::vector<File> files = {
            {"tiles.png", EncodePng(DrawTileSheet(), true)},
            {"icon.ico", EncodeIco({icon32, icon16})},
        };
        // The game's windows use the 16 and 32 pixel copies; the desktop's icon theme takes
        // every size, each drawn at its own scale.
        for (const int size : ICON_SIZES) {
            const Picture icon = size == 32 ? icon32 : size == 16 ? icon16 : DrawIcon(size);
            files.push_back({"icon-" + std::to_string(size) + ".png", EncodePng(icon, false)});
        }
        // The Windows installer's welcome page shows the puzzle, its finish page the solution.
        files.push_back({"installer-welcome.bmp", EncodeBmp(DrawWizardPicture(false))});
        files.push_back({"installer-finish.bmp", EncodeBmp(DrawWizardPicture(true))});
        // The browser game's home-screen icons.
        for (const int size : WEB_ICON_SIZES)
            files.push_back(
                {"icon-" + std::to_string(size) + ".png", EncodePng(DrawIcon(size), false)});
        files.push_back({"icon-maskable-" + std::to_string(MASKABLE_SIZE) + ".png",
                         EncodePng(DrawMaskableIcon(), false)});
        for (const File& file : files) {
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
