// The description's texts reach the bundle as UTF-8: valid text passes byte for byte, anything else is
// refused with the entry that holds it.
#include "QxMapSymbols.h"
#include "QxUtf8Check.h"
#include "QxVenueBundleWriter.h"
#include "QxVenueDescription.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include "platform/drawing/Image.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>

using json = nlohmann::json;

namespace {

// The office description with `bytes` in place of the text that `place` sets to "@@": the JSON library
// writes only UTF-8, so ill-formed bytes go in after it.
std::string officeWith(const std::function<void(json&)>& place, const std::string& bytes)
{
    json venue = json::parse(readFile(QX_OFFICE_VENUE));
    place(venue);
    std::string text = venue.dump();
    const std::size_t at = text.find("@@");
    return text.replace(at, 2, bytes);
}

std::string officeFolder()
{
    return std::filesystem::path(QX_OFFICE_VENUE).parent_path().string();
}

// The columns from the first to the last that the badge's white text touches.
int inkWidth(const std::string& text)
{
    std::string error;
    const std::vector<unsigned char> png = QxMapSymbols::drawLogo(text, {0, 0, 128, 255}, error);
    TempDir dir;
    std::ofstream(dir.file("logo.png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    platform::Image image;
    if (!platform::readPng(dir.file("logo.png"), image))
        return -1;
    int first = int(image.mWidth), last = -1;
    for (int y = 0; y < int(image.mHeight); ++y)
        for (int x = 0; x < int(image.mWidth); ++x)
            if (image.pixel(x, y)[0] > 100) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return last - first + 1;
}

} // namespace

TEST(VenueText, TheLogoBadgeDrawsEachCodePointAsOneGlyph)
{
    // Two letters, accented or not, Cyrillic, or a sign of three bytes: as wide as two plain letters, not the
    // glyphs of their bytes.
    const int plain = inkWidth("HH");
    ASSERT_GT(plain, 10);
    for (const char* text : {"\xC3\x89\xC3\x89", "\xD0\x9F\xD0\x9F", "\xE2\x82\xAC\xE2\x82\xAC"})
        EXPECT_NEAR(inkWidth(text), plain, plain / 4) << text;
}

TEST(VenueText, TextsInAnyScriptPassAsTheyStand)
{
    const std::string copyright =
        "\xC2\xA9 \xD0\x9F\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80\xD0\xBD\xD0\xB0\xD1\x8F "
        "\xD1\x83\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0";                       // "© Примерная улица"
    const std::string logo = "\xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x8F\xA2"; // two ideographs, an emoji
    const std::string room = "Caf\xC3\xA9 \xCE\xB1\xCE\xB2";              // Latin-1, Greek
    json venue = json::parse(readFile(QX_OFFICE_VENUE));
    venue["copyright"] = copyright;
    venue["logo"] = logo;
    venue["buildings"][0]["floors"][0]["rooms"][0]["name"] = room;
    QxVenueDescription description;
    std::string error;
    ASSERT_TRUE(description.parse(venue.dump(), "venue.json", officeFolder(), error)) << error;
    EXPECT_EQ(description.mCopyright, copyright);
    EXPECT_EQ(description.mLogo, logo);
    EXPECT_EQ(description.mBuildings[0].mFloors[0].mRooms[0].mName, room);
}

TEST(VenueText, BytesThatAreNotUtf8AreRefusedWithTheirEntry)
{
    struct Case
    {
        const char* what;
        std::function<void(json&)> place;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"Latin-1 in the copyright", [](json& v) { v["copyright"] = "@@"; }, "\xA9 Someone",
         "venue.json: copyright: holds bytes that are not UTF-8"},
        {"a lead byte without its continuation", [](json& v) { v["logo"] = "@@"; }, "Caf\xC3(",
         "venue.json: logo: holds bytes that are not UTF-8"},
        {"an overlong slash in a room's name",
         [](json& v) { v["buildings"][0]["floors"][0]["rooms"][1]["name"] = "@@"; },
         "a\xC0\xAF"
         "b",
         "venue.json: buildings[0].floors[0].rooms[1].name: holds bytes that are not UTF-8"},
        {"an encoded surrogate in a floor's name", [](json& v) { v["buildings"][0]["floors"][1]["name"] = "@@"; },
         "\xED\xA0\x80", "venue.json: buildings[0].floors[1].name: holds bytes that are not UTF-8"},
        {"a sequence cut at the end", [](json& v) { v["name"] = "@@"; }, "Hall \xE2\x82",
         "venue.json: name: holds bytes that are not UTF-8"},
        {"a code point past U+10FFFF", [](json& v) { v["copyright"] = "@@"; }, "\xF4\x90\x80\x80",
         "venue.json: copyright: holds bytes that are not UTF-8"},
    };
    for (const Case& c : cases) {
        QxVenueDescription description;
        std::string error;
        EXPECT_FALSE(description.parse(officeWith(c.place, c.bytes), "venue.json", officeFolder(), error))
            << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(VenueText, TheCheckFindsTheFirstIllFormedByte)
{
    struct Case
    {
        std::string text;
        std::size_t first;
    };
    const Case cases[] = {
        {"", std::string::npos},
        {"plain", std::string::npos},
        {"\xC2\xA9\xE2\x82\xAC\xF0\x9F\x8F\xA2\xF4\x8F\xBF\xBF", std::string::npos},
        {"ab\x80", 2},
        {"\xC1\xBF", 0},
        {"x\xE0\x9F\x80", 1},
        {"\xF5\x80\x80\x80", 0},
        {"\xC2\xA9\xFF", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QxUtf8Check::findInvalid(c.text), c.first) << c.text;
}

// The logo keeps the shape its configuration gives it at any window shape: the builder gives the badge's.
TEST(VenueText, TheConfiguredLogoHasTheBadgesShape)
{
    const std::filesystem::path bundle = QX_SAMPLE_BUNDLE_DIR;
    const std::string config = readFile((bundle / "qx_config.xml").string());
    std::smatch ratio;
    ASSERT_TRUE(std::regex_search(config, ratio, std::regex("<logo [^>]*ratio=\"([0-9.]+)\"")));
    platform::Image badge;
    ASSERT_TRUE(platform::readPng(
        (bundle / QxVenueBundleWriter::mscImageFolder / QxVenueBundleWriter::mscLogoFile).string(), badge));
    EXPECT_NEAR(std::stod(ratio[1]), double(badge.mHeight) / badge.mWidth, 0.001);
}
