/*
 * Checks how label fonts are loaded, replaced and refused, seen through the font manager's return
 * value, the engine's last error and the state of the viewer's text label manager. FontEngine
 * writes a small bundle to a temporary folder and builds a context and an engine over it; calls go
 * in through fonts() and their effect is read back through cache(). The last error keeps its value
 * between calls, so the tests set it to 0 before a step whose outcome they want to see. The error
 * is 203 for a font file that cannot be used and 204 for a call that cannot be served.
 */
#include "support/RequiredDevices.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include "application/QxEngineContextImpl.h"
#include "application/QxEngineImpl.h"
#include "application/QxFontManager.h"
#include "application/QxViewer.h"
#include "labels/QxTextLabelManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

const std::string mscSystemFont = QX_TEST_FONT;

// A bundle whose configuration sits in "bundle/" and whose fonts folder is "config/" beside it, with an
// engine context and engine object over it; torn down as the application does it, the context first.
class FontEngine
{
public:
    // `fonts`: file name → bytes, written to the fonts folder.
    explicit FontEngine(const std::vector<std::pair<std::string, std::string>>& fonts = {}, bool configure = true)
    {
        std::filesystem::create_directories(mDir.file("bundle"));
        std::filesystem::create_directories(mDir.file("config"));
        for (const auto& font : fonts)
            mDir.write("config/" + font.first, font.second);
        mConfigPath = mDir.write("bundle/qx_config.xml", "<qxconfig><datasets/></qxconfig>");
        mContext = std::make_unique<QxEngine::QxEngineContextImpl>();
        if (configure)
            setUp();
        mEngine = std::make_unique<QxEngine::QxEngineImpl>(mContext.get());
    }
    ~FontEngine()
    {
        // Members are destroyed in reverse order of declaration, which would take the engine
        // first; the explicit resets put the context first. After destroyContext the first reset
        // does nothing.
        mContext.reset();
        mEngine.reset();
    }

    void setUp() { EXPECT_EQ(viewer().setupFromConfiguration(mConfigPath, 0, ""), 0); }
    // Afterwards viewer() and cache() would dereference null, while engine() and fonts() can still
    // be called.
    void destroyContext() { mContext.reset(); }
    // The trailing slash matters: the result is compared with getFontFolder() and has file names
    // appended directly.
    std::string fontsFolder() const { return mDir.file("config/"); }

    QxEngine::QxViewer& viewer() { return *mContext->getViewer(); }
    QxTextLabelManager& cache() { return *viewer().getTextLabelManager(); }
    QxEngine::QxEngineImpl& engine() { return *mEngine; }
    QxFontManager& fonts() { return *mEngine->getFontManager(); }

private:
    TempDir mDir;
    std::string mConfigPath;
    std::unique_ptr<QxEngine::QxEngineContextImpl> mContext;
    std::unique_ptr<QxEngine::QxEngineImpl> mEngine;
};

} // namespace

TEST(FontManager, TheConfigurationLoadsTheDefaultFontFromItsFontsFolderAndUnloadsIt)
{
    REQUIRE_LABEL_FONT(mscSystemFont);
    // Stored under the default font's name, so the setup finds it without a loadFont call.
    FontEngine engine({{"DejaVuSans.ttf", readFile(mscSystemFont)}});
    QxTextLabelManager& cache = engine.cache();
    EXPECT_TRUE(cache.isFontLoaded());
    EXPECT_EQ(cache.getFontName(), "DejaVuSans.ttf");
    EXPECT_EQ(cache.getFontFolder(), engine.fontsFolder());
    EXPECT_EQ(cache.getResolution(), 96u);
    EXPECT_FLOAT_EQ(cache.getTextScale(), 0.1f);

    engine.viewer().unloadConfiguration();
    EXPECT_FALSE(cache.isFontLoaded());
    EXPECT_EQ(cache.getFontName(), "");
    EXPECT_EQ(cache.getFontFolder(), "");
    // With the configuration unloaded, even an absolute path to a good font is refused, and with
    // 204 rather than 203.
    EXPECT_FALSE(engine.fonts().loadFont(mscSystemFont));
    EXPECT_EQ(engine.engine().getLastError(), 204);

    // A bundle without the default font draws with the system's, found through fontconfig, and reports
    // nothing.
    FontEngine bare;
    EXPECT_TRUE(bare.cache().isFontLoaded());
    // The fallback is recorded by its full path, whereas a font from the fonts folder keeps its
    // bare name.
    EXPECT_TRUE(std::filesystem::path(bare.cache().getFontName()).is_absolute()) << bare.cache().getFontName();
    EXPECT_EQ(bare.engine().getLastError(), 0);
}

TEST(FontManager, LoadsGoodFontsAndReportsBadFilesAs203KeepingTheLoadedFont)
{
    REQUIRE_LABEL_FONT(mscSystemFont);
    const std::string font = readFile(mscSystemFont);
    FontEngine engine({{"Labels.ttf", font},
                       {"garbage.ttf", "this is not a font file"},
                       {"truncated.ttf", font.substr(0, 200)},
                       {"empty.ttf", ""}});
    struct Case
    {
        const char* what;
        std::string name;
        // 0 keeps the resolution already in force.
        unsigned resolution;
        bool expected;
        int expectedError; // the last error after the call, from 0
        const char* expectedFont;
        unsigned expectedResolution;
    };
    // The rows share one engine and must stay in this order: the first leaves the system font at
    // 96, the second sets Labels.ttf at 144, and each failure after that must still show those two
    // values. The failing row that asks for 72 shows that a refused load does not take over its
    // resolution either.
    const Case cases[] = {
        {"absolute path, current resolution", mscSystemFont, 0, true, 0, mscSystemFont.c_str(), 96},
        {"name in the fonts folder, new resolution", "Labels.ttf", 144, true, 0, "Labels.ttf", 144},
        {"missing file", "missing.ttf", 0, false, 203, "Labels.ttf", 144},
        {"missing file by absolute path", engine.fontsFolder() + "missing.ttf", 72, false, 203, "Labels.ttf", 144},
        {"not a font", "garbage.ttf", 0, false, 203, "Labels.ttf", 144},
        {"truncated font", "truncated.ttf", 0, false, 203, "Labels.ttf", 144},
        {"empty file", "empty.ttf", 0, false, 203, "Labels.ttf", 144},
        {"no name", "", 0, false, 203, "Labels.ttf", 144},
        {"the same font again", "Labels.ttf", 0, true, 0, "Labels.ttf", 144},
    };
    for (const Case& c : cases) {
        // Without this, the last row's success would still show the 203 of the failure before it.
        engine.engine().setLastError(0);
        EXPECT_EQ(engine.fonts().loadFont(c.name, c.resolution), c.expected) << c.what;
        EXPECT_EQ(engine.engine().getLastError(), c.expectedError) << c.what;
        EXPECT_TRUE(engine.cache().isFontLoaded()) << c.what;
        EXPECT_EQ(engine.cache().getFontName(), c.expectedFont) << c.what;
        EXPECT_EQ(engine.cache().getResolution(), c.expectedResolution) << c.what;
    }
    EXPECT_TRUE(engine.fonts().loadFont(mscSystemFont));
    // Leaving the resolution out acts like passing 0: the font changes and 144 stays.
    EXPECT_EQ(engine.cache().getResolution(), 144u);
}

TEST(FontManager, ReportsCallsItCannotServeAs204)
{
    REQUIRE_LABEL_FONT(mscSystemFont);

    // Before a configuration, fonts cannot be read; a resolution can still be chosen.
    FontEngine early({}, false);
    EXPECT_FALSE(early.fonts().loadFont(mscSystemFont));
    EXPECT_EQ(early.engine().getLastError(), 204);
    EXPECT_FALSE(early.cache().isFontLoaded());
    early.engine().setLastError(0);
    EXPECT_TRUE(early.fonts().setResolution(120));
    EXPECT_EQ(early.cache().getResolution(), 120u);
    early.setUp();
    EXPECT_TRUE(early.fonts().loadFont(mscSystemFont));
    // The 120 chosen before the setup survives both the setup and a loadFont that names no
    // resolution.
    EXPECT_EQ(early.cache().getResolution(), 120u);
    EXPECT_EQ(early.engine().getLastError(), 0);

    // A size the font cannot take leaves the resolution and the font as they were.
    EXPECT_TRUE(early.fonts().setResolution(0));
    // The 0 just before was accepted and changed nothing, so 120 is still the value that this
    // refusal must preserve.
    EXPECT_FALSE(early.fonts().setResolution(100000000u));
    EXPECT_EQ(early.engine().getLastError(), 204);
    EXPECT_EQ(early.cache().getResolution(), 120u);
    EXPECT_TRUE(early.cache().isFontLoaded());
    early.engine().setLastError(0);
    // A refused size does not block the next one that fits.
    EXPECT_TRUE(early.fonts().setResolution(160));
    EXPECT_EQ(early.cache().getResolution(), 160u);

    // Once the engine context is gone there is no font cache to ask.
    early.destroyContext();
    early.engine().setLastError(0);
    // The font manager is reached through the engine object, so it can still be asked and answers
    // with an error.
    EXPECT_FALSE(early.fonts().loadFont(mscSystemFont));
    EXPECT_EQ(early.engine().getLastError(), 204);
    early.engine().setLastError(0);
    EXPECT_FALSE(early.fonts().setResolution(96));
    EXPECT_EQ(early.engine().getLastError(), 204);

    QxEngine::QxEngineImpl withoutContext(nullptr);
    // An engine built over a null context still hands out a font manager, which reports the
    // failure through that same engine.
    EXPECT_FALSE(withoutContext.getFontManager()->loadFont("DejaVuSans.ttf", 96));
    EXPECT_EQ(withoutContext.getLastError(), 204);
}
