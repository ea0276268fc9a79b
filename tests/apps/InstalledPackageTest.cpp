// The SDK as a host outside this tree gets it: the build installed into a prefix of its own, then
// examples/hello-map configured, built and run against that prefix alone, drawing the sample venue.
//
// The installed tree is checked first: what must be there, what must not (the engine's internals, the build's
// own files, the one platform header that names another package's), that every installed header finds what
// it includes in the prefix, and that all of them compile together from there. The host's compile commands
// name no folder of the source or build tree; its picture shows the venue in its own colours over the bundle's
// clear colour; it finds the SDK's resource bundles in the prefix unless $QX_SDK_RESOURCE_DIR names others.
// The pkg-config file leads to the same prefix.

#include "support/Command.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include "platform/drawing/Image.h"
#include "platform/runtime/Error.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string quoted(const std::string& text)
{
    return "'" + text + "'";
}

// Every file below the folder whose name ends so, relative to it, sorted.
std::vector<std::string> filesBelow(const std::string& folder, const std::string& ending)
{
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().string().ends_with(ending))
            found.push_back(fs::relative(entry.path(), folder).string());
    std::sort(found.begin(), found.end());
    return found;
}

// The header an include line names, and whether it is a system one ("<...>"); false for any other line.
bool includedHeader(const std::string& line, std::string& header, bool& system)
{
    const size_t hash = line.find_first_not_of(" \t");
    if (hash == std::string::npos || line[hash] != '#')
        return false;
    const size_t word = line.find_first_not_of(" \t", hash + 1);
    if (word == std::string::npos || line.compare(word, 7, "include") != 0)
        return false;
    const size_t open = line.find_first_not_of(" \t", word + 7);
    if (open == std::string::npos || (line[open] != '"' && line[open] != '<'))
        return false;
    system = line[open] == '<';
    const size_t close = line.find(system ? '>' : '"', open + 1);
    if (close == std::string::npos)
        return false;
    header = line.substr(open + 1, close - open - 1);
    return true;
}

// Every "color" of the venue's description, wherever it is given.
void collectColours(const nlohmann::json& value, std::set<std::string>& colours)
{
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            if (key == "color" && member.is_string())
                colours.insert(member.get<std::string>());
            else
                collectColours(member, colours);
        }
    } else if (value.is_array()) {
        for (const nlohmann::json& element : value)
            collectColours(element, colours);
    }
}

// "#rrggbb" as three channels.
std::array<int, 3> colourOf(const std::string& text)
{
    const unsigned long value = std::stoul(text.substr(1), nullptr, 16);
    return {int(value >> 16), int((value >> 8) & 0xff), int(value & 0xff)};
}

} // namespace

TEST(InstalledPackage, AHostBuiltAgainstThePrefixAloneDrawsTheSampleVenue)
{
    TempDir dir;
    const std::string prefix = dir.file("prefix");
    const std::string include = prefix + "/include/qxmap";
    CommandRun run =
        runCommand(quoted(QX_CMAKE) + " --install " + quoted(QX_BUILD_DIR) + " --prefix " + quoted(prefix));
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string lib = prefix + "/" + QX_INSTALL_LIBDIR;
    // A path of the prefix, LIB standing for its library folder.
    const auto inPrefix = [&](const std::string& path) {
        return path.starts_with("LIB/") ? lib + path.substr(3) : prefix + "/" + path;
    };

    // What a host needs, and what it must never see.
    for (const char* needed :
         {"include/qxmap/framework/ZQRMapView.h", "include/qxmap/framework/ZQRPosition.h",
          "include/qxmap/camera/ZQRSceneContext.h", "include/qxmap/view/QxEAGLView.h",
          "include/qxmap/routing/QxIRoutingModule.h", "include/qxmap/objects/QxPointDescriptor.h",
          "include/qxmap/platform/runtime/RunLoop.h", "LIB/libqxengine.a", "LIB/libzqr.a", "LIB/libqxplatform.a",
          "LIB/libqxlzma.a", "LIB/qxmap-sdk/Quistrel.bundle/zqr_state_machine.json",
          "LIB/qxmap-sdk/QuistrelStrings.bundle", "LIB/cmake/qxmap/qxmapConfig.cmake",
          "LIB/cmake/qxmap/qxmapConfigVersion.cmake", "LIB/cmake/qxmap/qxmapTargets.cmake",
          "LIB/pkgconfig/qxmap.pc"})
        EXPECT_TRUE(fs::exists(inPrefix(needed))) << needed;
    for (const char* internal :
         {"include/qxmap/sdk", "include/qxmap/application/QxViewer.h", "include/qxmap/scene/QxNode.h",
          "include/qxmap/map/QxMapModuleImpl.h", "include/qxmap/platform/storage/TypedJson.h",
          "include/qxmap/platform/CMakeLists.txt", "LIB/qxmap-sdk/CMakeFiles", "LIB/qxmap-sdk/libzqr.a",
          "LIB/libqxengine_bootstrap.a"})
        EXPECT_FALSE(fs::exists(inPrefix(internal))) << internal;

    // Each installed header includes headers of the prefix and the standard library's only, and all of them
    // compile together from the prefix's include folder.
    const std::vector<std::string> headers = filesBelow(include, ".h");
    ASSERT_GT(headers.size(), 100u);
    EXPECT_TRUE(filesBelow(include, ".cpp").empty());
    std::string everyHeader;
    for (const std::string& header : headers) {
        std::istringstream lines(readFile(include + "/" + header));
        for (std::string line; std::getline(lines, line);) {
            std::string included;
            bool system = false;
            if (!includedHeader(line, included, system))
                continue;
            if (system)
                EXPECT_EQ(included.find_first_of("/."), std::string::npos) << header << ": " << line;
            else
                EXPECT_TRUE(fs::exists(include + "/" + included)) << header << ": " << line;
        }
        everyHeader += "#include \"" + header + "\"\n";
    }
    const std::string everyHeaderFile = dir.write("every-header.cpp", everyHeader);
    run = runCommand(quoted(QX_CXX_COMPILER) + " -std=c++20 -fsyntax-only -I" + quoted(include) + " " +
                     quoted(everyHeaderFile));
    EXPECT_EQ(run.status, 0) << run.output;

    // The example, configured and built outside the tree against the prefix.
    const std::string build = dir.file("hello-map");
    run = runCommand(quoted(QX_CMAKE) + " -S " + quoted(std::string(QX_SOURCE_DIR) + "/examples/hello-map") +
                     " -B " + quoted(build) + " -G " + quoted(QX_CMAKE_GENERATOR) + " -DCMAKE_MAKE_PROGRAM=" +
                     quoted(QX_MAKE_PROGRAM) + " -DCMAKE_CXX_COMPILER=" + quoted(QX_CXX_COMPILER) +
                     " -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=" + quoted(prefix) +
                     " -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON");
    ASSERT_EQ(run.status, 0) << run.output;
    run = runCommand(quoted(QX_CMAKE) + " --build " + quoted(build));
    ASSERT_EQ(run.status, 0) << run.output;
    const nlohmann::json commands =
        nlohmann::json::parse(readFile(build + "/compile_commands.json"), nullptr, false);
    ASSERT_TRUE(commands.is_array() && !commands.empty());
    for (const nlohmann::json& command : commands) {
        const std::string text = command.value("command", std::string());
        // The source file itself lies in the tree; no include folder does.
        for (const std::string& tree :
             {std::string(QX_SOURCE_DIR) + "/include", std::string(QX_SOURCE_DIR) + "/engine",
              std::string(QX_SOURCE_DIR) + "/sdk", std::string(QX_SOURCE_DIR) + "/platform",
              std::string(QX_BUILD_DIR)})
            EXPECT_EQ(text.find(tree), std::string::npos) << text;
        EXPECT_NE(text.find(include), std::string::npos) << text;
    }

    // Run as a host runs it: nothing points it at the tree's resource folder.
    const std::string picturePath = dir.file("map.png");
    run = runCommand("env -u QX_SDK_RESOURCE_DIR " + quoted(build + "/hello-map") + " " +
                     quoted(QX_SAMPLE_BUNDLE_DIR) + " " + quoted(picturePath));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("resources in " + lib + "/qxmap-sdk/Quistrel.bundle"), std::string::npos)
        << run.output;
    // $QX_SDK_RESOURCE_DIR still wins over the prefix; a folder without a bundle ends with a message and no
    // picture.
    const std::string elsewhere = dir.file("elsewhere");
    fs::create_directories(elsewhere + "/Quistrel.bundle");
    run = runCommand("env QX_SDK_RESOURCE_DIR=" + quoted(elsewhere) + " " + quoted(build + "/hello-map") + " " +
                     quoted(dir.file("no-bundle")) + " " + quoted(dir.file("none.png")));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("resources in " + elsewhere + "/Quistrel.bundle"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(dir.file("no-bundle") + "/qx_config.xml"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(dir.file("none.png")));

    platform::Image picture;
    platform::Error error;
    ASSERT_TRUE(platform::readPng(picturePath, picture, &error)) << error.mReason;
    ASSERT_EQ(picture.mWidth, 640);
    ASSERT_EQ(picture.mHeight, 480);

    // The bundle's clear colour around the venue, and the venue's own colours on it: several of the colours
    // its description gives its floors, rooms and areas, each on many pixels (lit from above, a top face shows
    // its colour within a step of rounding).
    const std::string config = readFile(std::string(QX_SAMPLE_BUNDLE_DIR) + "/qx_config.xml");
    const size_t clearTag = config.find("<backgroundClearColor");
    const size_t clearValue = config.find(" color=\"0x", clearTag);
    ASSERT_TRUE(clearTag != std::string::npos && clearValue != std::string::npos &&
                clearValue < config.find('>', clearTag));
    const std::array<int, 3> clear = colourOf("#" + config.substr(clearValue + 10, 6));
    std::set<std::string> venueColours;
    const nlohmann::json venue = nlohmann::json::parse(readFile(QX_SAMPLE_VENUE), nullptr, false);
    ASSERT_FALSE(venue.is_discarded());
    collectColours(venue, venueColours);
    ASSERT_GT(venueColours.size(), 10u);

    const auto near = [](const std::uint8_t* pixel, const std::array<int, 3>& colour) {
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(pixel[c]) - colour[c]) > 2)
                return false;
        return true;
    };
    long clearPixels = 0, venuePixels = 0;
    std::map<std::string, long> perColour;
    for (int y = 0; y < picture.mHeight; ++y) {
        for (int x = 0; x < picture.mWidth; ++x) {
            const std::uint8_t* pixel = picture.pixel(x, y);
            if (near(pixel, clear)) {
                ++clearPixels;
                continue;
            }
            for (const std::string& colour : venueColours) {
                if (near(pixel, colourOf(colour))) {
                    ++venuePixels;
                    ++perColour[colour];
                    break;
                }
            }
        }
    }
    // The venue covers some tenth of the picture: its floors' colours on at least a twentieth, four of them
    // on 500 pixels or more.
    const long all = long(picture.mWidth) * picture.mHeight;
    EXPECT_GT(clearPixels, all / 2) << "the clear colour around the venue";
    EXPECT_LT(clearPixels, all * 19 / 20) << "a picture of the clear colour alone";
    EXPECT_GT(venuePixels, all / 20) << "the venue's colours";
    int wellShown = 0;
    for (const auto& [colour, count] : perColour)
        wellShown += count >= 500 ? 1 : 0;
    EXPECT_GE(wellShown, 4) << "venue colours on 500 pixels or more";

    // pkg-config finds the same prefix from the file's own place.
    const std::string pkgConfig = "env PKG_CONFIG_PATH=" + quoted(lib + "/pkgconfig") + " pkg-config ";
    run = runCommand(pkgConfig + "--cflags --libs qxmap");
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* part : {"-lzqr", "-lqxengine", "-lqxplatform", "-lqxlzma"})
        EXPECT_NE(run.output.find(part), std::string::npos) << run.output;
    std::istringstream flags(run.output);
    std::string includeFlag;
    for (std::string flag; flags >> flag && includeFlag.empty();)
        if (flag.starts_with("-I"))
            includeFlag = flag.substr(2);
    ASSERT_FALSE(includeFlag.empty()) << run.output;
    EXPECT_EQ(fs::canonical(includeFlag), fs::canonical(include));
    run = runCommand(pkgConfig + "--variable=sdkresourcedir qxmap");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(fs::canonical(run.output.substr(0, run.output.find('\n'))), fs::canonical(lib + "/qxmap-sdk"));
}
