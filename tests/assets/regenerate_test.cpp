// The art generator redraws exactly the committed assets, and refuses bad command lines.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "asset_files.h"

namespace assets_test {
namespace {

namespace fs = std::filesystem;

// A path quoted for the shell.
std::string Quoted(const fs::path& path) {
    std::string quoted = "'";
    quoted += path.string();
    quoted += '\'';
    return quoted;
}

// Runs the generator through the shell with the given arguments; its exit status.
int RunTilegen(const std::string& arguments) {
    std::string command = Quoted(TILEGEN_PATH);
    command += ' ';
    command += arguments;
    command += " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Tilegen : public testing::Test {
  protected:
    void SetUp() override {
        dir =
            fs::temp_directory_path() / ("tilegen-test-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(Tilegen, RedrawsTheCommittedAssetsByteForByte) {
    ASSERT_EQ(RunTilegen(Quoted(dir)), 0);
    for (const char* name :
         {"tiles.png", "icon.ico", "icon-16.png", "icon-32.png", "icon-48.png", "icon-64.png",
          "icon-128.png", "icon-256.png", "installer-welcome.bmp", "installer-finish.bmp",
          "icon-192.png", "icon-512.png", "icon-maskable-512.png"}) {
        const Bytes committed = ReadFile(AssetPath(name));
        ASSERT_FALSE(committed.empty()) << name;
        EXPECT_TRUE(ReadFile((dir / name).string()) == committed)
            << name << " differs from what the generator draws; run the regenerate-assets target";
    }
}

TEST_F(Tilegen, RefusesBadCommandLines) {
    const struct {
        std::string arguments;
        int status;
    } cases[] = {
        {"", 2},                                  // no output directory
        {Quoted(dir) + " extra", 2},              // more than one
        {Quoted(dir / "missing" / "deeper"), 1},  // cannot write there
    };
    for (const auto& c : cases) EXPECT_EQ(RunTilegen(c.arguments), c.status) << c.arguments;
}

}  // namespace
}  // namespace assets_test
