// The SDK as a host outside this tree gets it: the build installed into a prefix of its own, then
// examples/hello-map configured, built and run against that prefix alone, drawing the sample venue.
//
// The installed tree is checked first: what must be there, what must not (the engine's internals, the build's
// own files, the one platform header that names another package's), and that every installed header finds
// what it includes in the prefix and compiles there on its own. The host's compile commands name no folder of
// the source or build tree; its picture shows the venue in its own colours over the bundle's clear colour; it
// finds the SDK's resource bundles in the prefix. The pkg-config file leads to the same prefix.

#include "support/TempDir.h"
#include "support/TestFiles.h"

#include "platform/Error.h"
#include "platform/Image.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Run
{
    int status = -1;
    std::string output;
};

// Runs a shell command with its output and errors in one file of the folder.
Run runCommand(const std::string& command, const TempDir& dir)
{
    const std::string log = dir.file("command.log");
    const int raw = std::system((command + " > " + log + " 2>&1").c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(log)};
}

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
    Run run =
        runCommand(quoted(QX_CMAKE) + " --install " + quoted(QX_BUILD_DIR) + " --prefix " + quoted(prefix), dir);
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
          "include/qxmap/platform/RunLoop.h", "LIB/libqxengine.a", "LIB/libzqr.a", "LIB/libqxplatform.a",
          "LIB/libqxlzma.a", "LIB/qxmap-sdk/Quistrel.bundle/zqr_state_machine.json",
          "LIB/qxmap-sdk/QuistrelStrings.bundle", "LIB/cmake/qxmap/qxmapConfig.cmake",
          "LIB/cmake/qxmap/qxmapConfigVersion.cmake", "LIB/cmake/qxmap/qxmapTargets.cmake",
          "LIB/pkgconfig/qxmap.pc"})
        EXPECT_TRUE(fs::exists(inPrefix(needed))) << needed;
    for (const char* internal :
         {"include/qxmap/sdk", "include/qxmap/application/QxViewer.h", "include/qxmap/scene/QxNode.h",
          "include/qxmap/map/QxMapModuleImpl.h", "include/qxmap/platform/TypedJson.h",
          "include/qxmap/platform/CMakeLists.txt", "LIB/qxmap-sdk/CMakeFiles", "LIB/qxmap-sdk/libzqr.a",
          "LIB/libqxengine_bootstrap.a"})
        EXPECT_FALSE(fs::exists(inPrefix(internal))) << internal;

    // Each installed header includes headers of the prefix and the standard library's only, and all of them
    // compile together from the prefix's include folder.
    const std::vector<std::string> headers = filesBelow(include, ".h");
    ASSERT_GT(headers.size(), 100u);
    EXPECT_TRUE(filesBelow(include, ".cpp").empty());
    const std::regex quotedInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    const std::regex systemInclude(R"re(^\s*#\s*include\s*<([^>]+)>)re");
    std::string everyHeader;
    for (const std::string& header : headers) {
        std::istringstream lines(readFile(include + "/" + header));
        for (std::string line; std::getline(lines, line);) {
            std::smatch match;
            if (std::regex_search(line, match, quotedInclude))
                EXPECT_TRUE(fs::exists(include + "/" + match[1].str())) << header << ": " << line;
            else if (std::regex_search(line, match, systemInclude))
                EXPECT_EQ(match[1].str().find_first_of("/."), std::string::npos) << header << ": " << line;
        }
        everyHeader += "#include \"" + header + "\"\n";
    }
    const std::string everyHeaderFile = dir.write("every-header.cpp", everyHeader);
    run = runCommand(quoted(QX_CXX_COMPILER) + " -std=c++20 -fsyntax-only -I" + quoted(include) + " " +
                         quoted(everyHeaderFile),
                     dir);
    EXPECT_EQ(run.status, 0) << run.output;

    // The example, configured and built outside the tree against the prefix.
    const std::string build = dir.file("hello-map");
    run = runCommand(quoted(QX_CMAKE) + " -S " + quoted(std::string(QX_SOURCE_DIR) + "/examples/hello-map") +
                         " -B " + quoted(build) + " -G " + quoted(QX_CMAKE_GENERATOR) + " -DCMAKE_MAKE_PROGRAM=" +
                         quoted(QX_MAKE_PROGRAM) + " -DCMAKE_CXX_COMPILER=" + quoted(QX_CXX_COMPILER) +
                         " -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=" + quoted(prefix) +
                         " -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON",
                     dir);
    ASSERT_EQ(run.status, 0) << run.output;
    run = runCommand(quoted(QX_CMAKE) + " --build " + quoted(build), dir);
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
                         quoted(QX_SAMPLE_BUNDLE_DIR) + " " + quoted(picturePath),
                     dir);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("resources in " + lib + "/qxmap-sdk/Quistrel.bundle"), std::string::npos)
        << run.output;
    platform::Image picture;
    platform::Error error;
    ASSERT_TRUE(platform::readPng(picturePath, picture, &error)) << error.mReason;
    ASSERT_EQ(picture.mWidth, 640);
    ASSERT_EQ(picture.mHeight, 480);

    // The bundle's clear colour around the venue, and the venue's own colours on it: several of the colours
    // its description gives its floors, rooms and areas, each on many pixels (lit from above, a top face shows
    // its colour within a step of rounding).
    const std::string config = readFile(std::string(QX_SAMPLE_BUNDLE_DIR) + "/qx_config.xml");
    const std::smatch clearMatch = [&config] {
        std::smatch match;
        std::regex_search(config, match,
                          std::regex(R"re(<backgroundClearColor[^>]*\scolor="0x([0-9a-fA-F]{6}))re"));
        return match;
    }();
    ASSERT_FALSE(clearMatch.empty());
    const std::array<int, 3> clear = colourOf("#" + clearMatch[1].str());
    std::set<std::string> venueColours;
    const std::string venue = readFile(QX_SAMPLE_VENUE);
    const std::regex colourPattern(R"re("color"\s*:\s*"(#[0-9a-fA-F]{6})")re");
    for (auto it = std::sregex_iterator(venue.begin(), venue.end(), colourPattern); it != std::sregex_iterator();
         ++it)
        venueColours.insert((*it)[1].str());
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
    run = runCommand(pkgConfig + "--cflags --libs qxmap", dir);
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* part : {"-lzqr", "-lqxengine", "-lqxplatform", "-lqxlzma"})
        EXPECT_NE(run.output.find(part), std::string::npos) << run.output;
    const std::smatch includeFlag = [&run] {
        std::smatch match;
        std::regex_search(run.output, match, std::regex(R"re(-I(\S+))re"));
        return match;
    }();
    ASSERT_FALSE(includeFlag.empty()) << run.output;
    EXPECT_EQ(fs::canonical(includeFlag[1].str()), fs::canonical(include));
    run = runCommand(pkgConfig + "--variable=sdkresourcedir qxmap", dir);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(fs::canonical(run.output.substr(0, run.output.find('\n'))), fs::canonical(lib + "/qxmap-sdk"));
}
