/*
 * Loads small configuration files with QxConfig and checks what is made of them: flags, dataset
 * records, resource folders, error codes and the memory they cost. Most tests write XML into a
 * temporary folder and load it through a QxResourceAccessHolder, which is given its registry
 * before load() is called. The tests of pure path rules need no file and call
 * qxResolveResourcePath() on an empty QxConfig instead. Tables of cases carry most of the checks,
 * and the last two tests watch the heap while thousands of datasets are read.
 */
#include "support/LargestAllocation.h"
#include "support/TempDir.h"

#include "application/loading/QxConfig.h"
#include "application/loading/QxFileAccess.h"
#include "application/loading/QxResourceAccessHolder.h"
#include "application/loading/QxResourceAccessRegistry.h"
#include "buffers/QxDataBuffer.h"
#include "foundation/QxRefPtr.h"
#include "xml/QxXmlNode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtime counts the live heap; only the builds with a sanitizer can weigh the configuration.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
// Defined in sanitizer builds only; the test that weighs the datasets skips itself when the macro
// is absent.
#define QX_TEST_HEAP_BYTES() __sanitizer_get_current_allocated_bytes()
#endif

// Covers the way from a file to a parsed document: the result code, the root node, and the folders
// derived from the file's own place.
TEST(Config, LoadFindsParsesAndResolvesTheResourceFolders)
{
    TempDir dir;
    // Two levels deep, because resource folder 0 is "config/" beside the configuration's own
    // folder and so falls into "site/".
    std::filesystem::create_directories(dir.file("site/a"));
    const std::string folder = dir.file("site/a/");
    dir.write("site/a/good.xml", "<qxconfig><init mode=\"map\"/></qxconfig>");
    dir.write("site/a/empty.xml", "");
    dir.write("site/a/broken.xml", "<qxconfig><init></qxconfig>");
    QxResourceAccessRegistry registry;
    QxResourceAccessHolder holder;
    // The holder is given a pointer to the registry, which is therefore declared first and
    // destroyed last.
    holder.setRegistry(&registry);

    struct Case
    {
        std::string path;
        // An empty file gives the same code as a missing one; a file with content that does not
        // parse has a code of its own.
        int result;
    };
    const Case cases[] = {
        {folder + "good.xml", QxConfig::eNoError},
        {folder + "missing.xml", QxConfig::eFileNotFound},
        {folder + "empty.xml", QxConfig::eFileNotFound},
        {folder + "broken.xml", QxConfig::eBadXml},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        QxConfig config;
        EXPECT_EQ(config.load(c.path, &holder), c.result);
        // The root node is there exactly when the load succeeded, so a caller has to check the
        // result before using it.
        EXPECT_EQ(config.getRootNode() != nullptr, c.result == QxConfig::eNoError);
    }

    QxConfig config;
    ASSERT_EQ(config.load(folder + "good.xml", &holder), QxConfig::eNoError);
    std::string mode;
    // The expression starts at the document, so it names the root element too; "@" selects an
    // attribute.
    EXPECT_TRUE(config.getRootNode()->getString("/qxconfig/init/@mode", mode, ""));
    EXPECT_EQ(mode, "map");
    const std::string site = dir.file("site/");
    // Indexed by kind: 0 is the "config/" folder beside the file's folder, 1 to 3 are data, images
    // and shaders below it, and 4 and 5 are the file's folder itself.
    const std::string expected[] = {site + "config/",    folder + "data/", folder + "images/",
                                    folder + "shaders/", folder,           folder};
    for (int kind = 0; kind < 6; ++kind)
        EXPECT_EQ(config.getResourcePath(kind), expected[kind]) << kind;
    // Kind 7 lies past these six and answers with the folder of kind 0 instead of failing.
    EXPECT_EQ(config.getResourcePath(7), expected[0]);
    EXPECT_EQ(config.getConfigFolder(), folder);

    EXPECT_EQ(qxErrorCodeToString(8), "Could not find configuration file or it is empty");
    EXPECT_EQ(qxErrorCodeToString(3), "Unknown error code");
}

namespace {

// A configuration read from `body` (the children of "qxconfig") through the file system.
class ConfigFixture
{
public:
    // Sets the registry, writes the file and loads it at once. A failed load does not stop the
    // construction, so a test has to look at mResult before it reads any value.
    explicit ConfigFixture(const std::string& body)
    {
        mHolder.setRegistry(&mRegistry);
        mResult = mConfig.load(mDir.write("qx_config.xml", "<qxconfig>" + body + "</qxconfig>"), &mHolder);
    }

    // The members are destroyed from the last to the first: the configuration goes before the
    // holder, the registry and the folder it was read through.
    TempDir mDir;
    QxResourceAccessRegistry mRegistry;
    QxResourceAccessHolder mHolder;
    QxConfig mConfig;
    // Holds load()'s code once the constructor has run.
    int mResult = -1;
};

// Compares one field after another, so a failure names the flag that differs. A flag added to
// QxConfigFlags has to be added here too, or the table below will not notice a change in it.
void expectFlags(const QxConfigFlags& actual, const QxConfigFlags& expected)
{
    EXPECT_EQ(actual.mInitialMode, expected.mInitialMode);
    EXPECT_EQ(actual.mTesmar, expected.mTesmar);
    EXPECT_EQ(actual.mLargeMemoryFootPrint, expected.mLargeMemoryFootPrint);
    EXPECT_EQ(actual.mLogDefaultMode, expected.mLogDefaultMode);
    EXPECT_EQ(actual.mLogoEnabled, expected.mLogoEnabled);
    EXPECT_EQ(actual.mLogoResource, expected.mLogoResource);
    EXPECT_FLOAT_EQ(actual.mLogoSize, expected.mLogoSize);
    EXPECT_FLOAT_EQ(actual.mLogoPositionX, expected.mLogoPositionX);
    EXPECT_FLOAT_EQ(actual.mLogoPositionY, expected.mLogoPositionY);
    EXPECT_FLOAT_EQ(actual.mLogoRatio, expected.mLogoRatio);
    EXPECT_FLOAT_EQ(actual.mLogoAlpha, expected.mLogoAlpha);
    EXPECT_EQ(actual.mUseVertexBuffer, expected.mUseVertexBuffer);
    EXPECT_EQ(actual.mUseIndexBuffer, expected.mUseIndexBuffer);
    EXPECT_EQ(actual.mDisplayWhileLoading, expected.mDisplayWhileLoading);
    EXPECT_EQ(actual.mMaxRealizeOperationsPerFrame, expected.mMaxRealizeOperationsPerFrame);
    EXPECT_EQ(actual.mMaxUnloadOperationsPerFrame, expected.mMaxUnloadOperationsPerFrame);
}

// Puts both texts into the XML as they are, so they must not contain quotes or markup characters.
std::string flag(const std::string& name, const std::string& value)
{
    return "<flag name=\"" + name + "\" value=\"" + value + "\"/>";
}

} // namespace

// Each case starts from the defaults and changes just the fields its XML should set. The full
// comparison then also shows that the other flags kept their defaults.
TEST(Config, SettingsTakeDefaultsAndTheFlagsOwnConversions)
{
    struct Case
    {
        const char* what;
        std::string body;
        // Turns the defaults into the expected flags. The lambdas capture nothing, so a plain
        // function pointer holds them.
        void (*expect)(QxConfigFlags&);
    };
    const Case cases[] = {
        {"no init element", "", [](QxConfigFlags&) {}},
        {"initial mode", "<init mode=\"mapMode\"/>", [](QxConfigFlags& f) { f.mInitialMode = "mapMode"; }},
        {"empty logo: enabled with the defaults", "<logo/>", [](QxConfigFlags& f) { f.mLogoEnabled = true; }},
        {"logo",
         "<logo resource=\"logo.qxe\" size=\"2\" positionX=\"0.1\" positionY=\"0.2\" ratio=\"0.5\" alpha=\"1\"/>",
         [](QxConfigFlags& f) {
             f.mLogoEnabled = true;
             f.mLogoResource = "logo.qxe";
             f.mLogoSize = 2.0f;
             f.mLogoPositionX = 0.1f;
             f.mLogoPositionY = 0.2f;
             f.mLogoRatio = 0.5f;
             f.mLogoAlpha = 1.0f;
         }},
        {"only on, 1 and true are true",
         "<flags>" + flag("tesmar", "on") + flag("largeMemoryFootPrint", "1") + flag("logDefaultMode", "true") +
             flag("useVertexBuffer", "TRUE") + flag("useIndexBuffer", "yes") + "</flags>",
         [](QxConfigFlags& f) {
             // "on", "1" and "true" switch a flag on. "TRUE" and "yes" do not: the match is by
             // exact case, and another text switches the flag off even where its default is on.
             f.mTesmar = f.mLargeMemoryFootPrint = f.mLogDefaultMode = true;
             f.mUseVertexBuffer = f.mUseIndexBuffer = false;
         }},
        {"an empty value keeps displayWhileLoading", "<flags>" + flag("displayWhileLoading", "") + "</flags>",
         [](QxConfigFlags&) {}},
        {"displayWhileLoading 0", "<flags>" + flag("displayWhileLoading", "0") + "</flags>",
         [](QxConfigFlags& f) { f.mDisplayWhileLoading = false; }},
        {"displayWhileLoading yes", "<flags>" + flag("displayWhileLoading", "yes") + "</flags>",
         [](QxConfigFlags& f) { f.mDisplayWhileLoading = false; }},
        {"operation counts: empty, not a number, leading digits",
         "<flags>" + flag("maxUnloadOperationsPerFrame", "") + flag("maxRealizeOperationsPerFrame", "x3") +
             "</flags><flags>" + flag("maxUnloadOperationsPerFrame", "12x") + "</flags>",
         [](QxConfigFlags& f) {
             // "x3" has no leading digits and reads as 0, while "12x" reads as 12. The count of 12
             // stands in a second "flags" element, so the flags of all such elements are read.
             f.mMaxRealizeOperationsPerFrame = 0;
             f.mMaxUnloadOperationsPerFrame = 12;
         }},
        {"the last of two flags of a name wins; names are exact",
         "<flags>" + flag("useIndexBuffer", "false") + flag("useIndexBuffer", "true") +
             flag("UseVertexBuffer", "false") + "<flag name=\"useVertexBuffer\"/></flags>",
         [](QxConfigFlags& f) { f.mUseVertexBuffer = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigFixture fixture(c.body);
        ASSERT_EQ(fixture.mResult, QxConfig::eNoError);
        QxConfigFlags expected;
        // A document without an "init" mode gives "mode3D", unlike flags that were never filled
        // from a document, which say "default".
        expected.mInitialMode = "mode3D";
        c.expect(expected);
        expectFlags(fixture.mConfig.getFlags(), expected);
    }

    // Before a document is read the initial mode is "default".
    EXPECT_EQ(QxConfig().getFlags().mInitialMode, "default");
    QxConfigFlags flags;
    // The mode functions pass the given mode through while their flag is on and give 0 when it is
    // off: 2 stays 2 for vertex buffers and becomes 0 for index buffers.
    flags.mUseIndexBuffer = false;
    EXPECT_EQ(flags.vertexBufferMode(2), 2u);
    EXPECT_EQ(flags.indexBufferMode(2), 0u);
}

// Three datasets show a record with everything, one with half its limits and an empty colour, and
// one with the other half and no colour. At the end the selection of a dataset is tried.
TEST(Config, DatasetsReadTheirRecords)
{
    ConfigFixture fixture(R"(<datasets>
        <dataset name="full" extra="x" latitude="46.5" longitude="6.5" copyright="(c) venue" minNearDist="2"
                 maxFarDist="900" farToNearRatio="300" dynamicClipping="on">
            <limits><min lat="46" lon="6" height="-5"/><max lat="47" lon="7" height="50"/></limits>
            <background/><sky/>
            <backgroundClearColor color="0xff000080"/>
            <stateset><state name="fog" enabled="true"/></stateset>
            <layer name="floors" type="QxEmptyLayer"/>
            <layer name="untyped"/>
            <layer name="empty type" type=""/>
            <layer type="QxEmptyLayer"/>
            <layer name="roofs" type="QxEmptyLayer"/>
        </dataset>
        <dataset name="min only"><limits><min lat="1" lon="2" height="3"/></limits>
            <backgroundClearColor/><stateset/></dataset>
        <dataset name="max only"><limits><max lat="1" lon="2" height="3"/></limits><foreground/></dataset>
    </datasets>)");
    ASSERT_EQ(fixture.mResult, QxConfig::eNoError);
    const QxConfig& config = fixture.mConfig;
    ASSERT_EQ(config.getNumberOfDatasets(), 3);

    const QxConfigDataset& full = config.getDataset(0);
    EXPECT_EQ(full.mName, "full");
    EXPECT_EQ(full.mExtra, "x");
    EXPECT_FLOAT_EQ(full.mLatitude, 46.5f);
    EXPECT_FLOAT_EQ(full.mLongitude, 6.5f);
    EXPECT_EQ(full.mCopyright, "(c) venue");
    EXPECT_FLOAT_EQ(full.mMinNearDistance, 2.0f);
    EXPECT_FLOAT_EQ(full.mMaxFarDistance, 900.0f);
    EXPECT_FLOAT_EQ(full.mFarToNearRatio, 300.0f);
    EXPECT_TRUE(full.mDynamicClipping);
    // Set because both "min" and "max" are present; the two datasets after this one have one of
    // them each and do not count as limited.
    EXPECT_TRUE(full.mHasLimits);
    EXPECT_DOUBLE_EQ(full.mMinLatitude, 46.0);
    EXPECT_FLOAT_EQ(full.mMinHeight, -5.0f);
    EXPECT_DOUBLE_EQ(full.mMaxLongitude, 7.0);
    EXPECT_FLOAT_EQ(full.mMaxHeight, 50.0f);
    EXPECT_TRUE(full.mHasBackground);
    // The element's presence alone sets these: "background" and "sky" are in the XML, "foreground"
    // is not.
    EXPECT_FALSE(full.mHasForeground);
    EXPECT_TRUE(full.mHasSky);
    // "0xff000080" is read as red, green, blue, alpha: ff gives 1, the two 00 give 0, and 80 is
    // 128, so alpha is 128/255.
    const float red[4] = {1.0f, 0.0f, 0.0f, 128.0f / 255.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(full.mClearColor[i], red[i]) << i;
    // The render states stay in the dataset element for the viewer to read when it loads the dataset.
    EXPECT_TRUE(full.mNode.select("./stateset/state").hasNext());
    // Layers without a name or a type are left out; the others keep their order.
    ASSERT_EQ(full.mLayers.size(), 2u);
    // Five layer elements leave two. An empty type counts as none, so "empty type" is dropped
    // along with "untyped" and the layer without a name.
    EXPECT_EQ(full.mLayers[0].mName, "floors");
    EXPECT_EQ(full.mLayers[1].mName, "roofs");
    std::string type;
    // The layer keeps a handle to its element, through which attributes not copied into the record
    // can still be read.
    EXPECT_TRUE(full.mLayers[1].mNode.getString("@type", type, ""));
    EXPECT_EQ(type, "QxEmptyLayer");

    const QxConfigDataset& minOnly = config.getDataset(1);
    EXPECT_FALSE(minOnly.mHasLimits);
    // The lower corner is stored although the limits do not count, so the numbers mean nothing
    // until mHasLimits has been checked.
    EXPECT_DOUBLE_EQ(minOnly.mMinLatitude, 1.0);
    EXPECT_FLOAT_EQ(minOnly.mMinHeight, 3.0f);
    EXPECT_DOUBLE_EQ(minOnly.mMaxLatitude, 0.0);
    // A "backgroundClearColor" element without a colour gives opaque black, not the default that
    // applies when the element is absent.
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(minOnly.mClearColor[i], black[i]) << i;
    // The "stateset" element is there but has no children, so the selection is empty and not an
    // error.
    EXPECT_FALSE(minOnly.mNode.select("./stateset/state").hasNext());

    const QxConfigDataset& maxOnly = config.getDataset(2);
    EXPECT_FALSE(maxOnly.mHasLimits);
    // The XML has lat="1" here, yet the value stays 0: an upper corner without a lower one is not
    // stored, whereas the lower corner alone was stored above.
    EXPECT_DOUBLE_EQ(maxOnly.mMaxLatitude, 0.0);
    EXPECT_TRUE(maxOnly.mHasForeground);
    // This dataset has no "backgroundClearColor" element, so the built-in colour remains.
    EXPECT_FLOAT_EQ(maxOnly.mClearColor[0], 0.53f);

    // Selection: past the end keeps the index, negative clears it and the defaults answer.
    QxConfig& editable = fixture.mConfig;
    editable.setSelectedDataset(1);
    // Index 5 is past the three datasets and is ignored, so 1 stays selected. The -3 that follows
    // is stored as -1, which stands for no selection.
    editable.setSelectedDataset(5);
    EXPECT_EQ(editable.getSelectedDatasetIndex(), 1);
    editable.setSelectedDataset(-3);
    EXPECT_EQ(editable.getSelectedDatasetIndex(), -1);
    EXPECT_FALSE(editable.hasSelectedDataset());
    // Without a selection the answer is a record of defaults, so callers get usable clipping
    // distances without a test for null.
    const QxConfigDataset& defaults = editable.getSelectedDataset();
    EXPECT_FLOAT_EQ(defaults.mMinNearDistance, 0.5f);
    EXPECT_FLOAT_EQ(defaults.mMaxFarDistance, 100000.0f);
    EXPECT_FLOAT_EQ(defaults.mFarToNearRatio, 10000.0f);
    EXPECT_FLOAT_EQ(defaults.mClearColor[3], 1.0f);
}

// The texts of the error codes, and the folders and URLs made from a configuration's path. No file
// is opened.
TEST(Config, ErrorTextsAndResourceUrls)
{
    struct Case
    {
        int code;
        const char* text;
    };
    // 8, 9 and 10 are the codes with a message of their own here; the neighbour 11 and a negative
    // number get the common text instead of reading past a table.
    const Case cases[] = {
        {0, "No Error"},
        {8, "Could not find configuration file or it is empty"},
        {9, "Invalid Configuration File: Bad XML parse (modified by hand? corrupted?)"},
        {10, "Could not load config file (loadFromContent failed)"},
        {11, "Unknown error code"},
        {-1, "Unknown error code"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qxErrorCodeToString(c.code), c.text) << c.code;

    QxConfig local;
    qxResolveResourcePath(local, "/sites/a/qx_config.xml");
    // The file's folder is "/sites/a/"; its parent with "config/" added gives folder 0.
    EXPECT_EQ(local.getResourcePath(0), "/sites/config/");
    EXPECT_EQ(local.getResourcePath(5), "/sites/a/");
    // A local path becomes a file URL with localhost as its host, followed by the absolute path.
    EXPECT_EQ(local.getResourceURL(5), "file://localhost/sites/a/");
    for (const char* base : {"http://h/sites/a/qx_config.xml", "https://h/sites/a/qx_config.xml"}) {
        QxConfig remote;
        qxResolveResourcePath(remote, base);
        // A remote configuration's folders are URLs already, so nothing is put in front of them.
        EXPECT_EQ(remote.getResourceURL(1), remote.getResourcePath(1)) << base;
        EXPECT_TRUE(remote.getResourcePath(1).ends_with("h/sites/a/data/")) << base;
    }
    // Relative to the working folder, the configuration's own folder "./" normalises away.
    QxConfig relative;
    qxResolveResourcePath(relative, "qx_config.xml");
    EXPECT_EQ(relative.getResourcePath(1), "data/");
}

// A name taken from the configuration must stay below the resource folder. ".." is judged by where
// the whole name ends up: "sub/../a.png" goes one down and one up and is accepted,
// "sub/../../a.png" goes up once more and is refused. Backslashes separate folders as slashes do.
// Absolute paths, drive letters, URLs and the empty name are refused.
TEST(Config, ResourcesNamedByTheConfigurationStayInsideTheBundle)
{
    QxConfig config;
    qxResolveResourcePath(config, "/bundle/site/qx_config.xml");
    struct Case
    {
        std::string name;
        bool accepted;
        std::string path;
    };
    const Case cases[] = {
        {"logo.qxe", true, "/bundle/site/images/logo.qxe"},
        {"sub/./a.png", true, "/bundle/site/images/sub/a.png"},
        {"sub/../a.png", true, "/bundle/site/images/a.png"},
        {"sub\\..\\a.png", true, "/bundle/site/images/a.png"},
        {"../a.png", false, ""},
        {"sub/../../a.png", false, ""},
        {"/etc/passwd", false, ""},
        {"C:\\a.png", false, ""},
        {"http://h/a.png", false, ""},
        {"file:///a.png", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        // Filled beforehand to show that a refused name leaves the caller's string as it was.
        std::string path = "unchanged";
        EXPECT_EQ(config.resolveResource(2, c.name, path), c.accepted) << c.name;
        EXPECT_EQ(path, c.accepted ? c.path : "unchanged") << c.name;
    }
}

// Resource path 0, where the database and the fonts are read: "../config/" unless the configuration names a
// folder below its own ("." for its own, which any bundle folder's name then works with); one that would
// leave the configuration's folder is refused and the default stays.
TEST(Config, TheConfigurationFolderIsBesideTheFileOrTheOneTheConfigurationNames)
{
    struct Case
    {
        // Null leaves the attribute out, which is a different document from one where it is
        // present but empty; both keep the default.
        const char* attribute;
        // Below the test's folder, "" for the folder itself.
        std::string folder;
    };
    // "a/./b/.." comes down to "a/" and is taken. "a/../.." ends one level above the
    // configuration's folder, so it falls back to the default like "..", an absolute path or a
    // URL.
    const Case cases[] = {
        {nullptr, "../config/"}, {".", ""},
        {"fonts", "fonts/"},     {"a/./b/..", "a/"},
        {"..", "../config/"},    {"a/../..", "../config/"},
        {"/etc", "../config/"},  {"http://h/x", "../config/"},
        {"", "../config/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute ? c.attribute : "(none)");
        const ConfigFixture fixture(c.attribute ? "<resources configurationFolder=\"" + std::string(c.attribute) +
                                                      "\"><databases/></resources>"
                                                : std::string("<resources/>"));
        ASSERT_EQ(fixture.mResult, QxConfig::eNoError);
        const std::string folder = fixture.mConfig.getConfigFolder();
        // The expected path is normalised as well, since for the default the sum contains "..":
        // "x/../config/" has to compare as "config/".
        EXPECT_EQ(fixture.mConfig.getResourcePath(0), QxEngine::normalizePath(folder + c.folder));
        std::string database;
        // A plain file name resolves against folder 0 even when that is the sibling "config/"
        // folder: the name is held to the resource folder, not to the configuration's own.
        ASSERT_TRUE(fixture.mConfig.resolveResource(0, "map.db", database));
        EXPECT_EQ(database, QxEngine::normalizePath(folder + c.folder + "map.db"));
        // The other folders stay where they were.
        EXPECT_EQ(fixture.mConfig.getResourcePath(2), folder + "images/");
    }
}

// A relative path is tried below several fixed folders, and the first that has the file wins. The
// test works inside the temporary folder so that these relative candidates can be created there.
TEST(Config, FindsTheFileInTheCandidateFolders)
{
    TempDir dir;
    // The working folder belongs to the whole process, so it is remembered here and set back at
    // the end.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.file(""));
    QxResourceAccessRegistry registry;
    QxResourceAccessHolder holder;
    holder.setRegistry(&registry);
    const std::string xml = "<qxconfig/>";
    for (const char* folder :
         {"Library/Caches/Data/PVRTC/site", "Documents/Data/PVRTC/site", "Documents/Data/PVRTC/other"})
        std::filesystem::create_directories(dir.file(folder));
    // "site" exists in both trees, which shows that the caches folder is tried before the
    // documents folder; "other" exists in the second tree alone.
    dir.write("Library/Caches/Data/PVRTC/site/qx_config.xml", xml);
    dir.write("Documents/Data/PVRTC/site/qx_config.xml", xml);
    dir.write("Documents/Data/PVRTC/other/qx_config.xml", xml);
    // A drive-letter path is tried with the letters a to y in turn.
    dir.write("d:data\\qx_config.xml", xml);

    struct Case
    {
        std::string path;
        bool found;
        // Relative to the working folder, and empty when nothing is found.
        std::string foundPath;
    };
    // On a POSIX file system the colon and the backslash are ordinary characters, so the
    // drive-letter case is a single oddly named file in the working folder. Asking for "C:" finds
    // it when the letter d is tried; for "z:nothing" no letter leads to a file.
    const Case cases[] = {
        {"site/qx_config.xml", true, "Library/Caches/Data/PVRTC/site/qx_config.xml"},
        {"other/qx_config.xml", true, "Documents/Data/PVRTC/other/qx_config.xml"},
        {"C:data\\qx_config.xml", true, "d:data\\qx_config.xml"},
        {"z:nothing\\qx_config.xml", false, ""},
        {"nowhere/qx_config.xml", false, ""},
    };
    for (const Case& c : cases) {
        QxConfig config;
        std::string found;
        QxRefPtr<QxDataBuffer> buffer(new QxDataBuffer());
        EXPECT_EQ(config.load(c.path, &holder), c.found ? QxConfig::eNoError : QxConfig::eFileNotFound) << c.path;
        // load() does not tell which candidate it took, so the search is called once more by
        // itself to see the path.
        EXPECT_EQ(config.findConfigFile(c.path, found, *buffer), c.found) << c.path;
        EXPECT_EQ(found, c.foundPath) << c.path;
    }
    // Set back while the temporary folder still exists, so that the process does not stay in a
    // removed folder.
    std::filesystem::current_path(previous);
}

// A configuration keeps a handle per dataset and per layer; each must weigh what its values need, not an XPath
// context of its own (kilobytes each: a configuration of 20,000 datasets took hundreds of megabytes).
TEST(Config, DatasetsAndLayersKeepTheirValuesWithoutAnEvaluationContextEach)
{
#ifndef QX_TEST_HEAP_BYTES
    GTEST_SKIP() << "the live heap is counted in sanitizer builds only";
#else
    TempDir dir;
    // Enough datasets for the fixed cost of a configuration to vanish in the average.
    constexpr int mscDatasets = 2000;
    std::string xml = "<qxconfig><datasets>";
    for (int i = 0; i < mscDatasets; ++i)
        xml += "<dataset name=\"d" + std::to_string(i) +
               "\"><layer name=\"floors\" type=\"QxSimpleLayer\"/><layer name=\"roofs\" type=\"QxSimpleLayer\"/>"
               "</dataset>";
    xml += "</datasets></qxconfig>";
    const std::string path = dir.write("qx_config.xml", xml);
    QxResourceAccessRegistry registry;
    QxResourceAccessHolder holder;
    holder.setRegistry(&registry);

    // Taken after the XML text, the registry and the holder were made. They are alive at both
    // readings and cancel out, which leaves the configuration.
    const size_t before = QX_TEST_HEAP_BYTES();
    QxConfig config;
    ASSERT_EQ(config.load(path, &holder), QxConfig::eNoError);
    ASSERT_EQ(config.getNumberOfDatasets(), mscDatasets);
    // Counts what is still allocated after the load; blocks that were freed while parsing do not
    // show. The limit below lies between the two sizes given there, with room on both sides.
    const size_t perDataset = (QX_TEST_HEAP_BYTES() - before) / mscDatasets;
    // The parsed document and three node sets of one node each take about 2.6 KB per dataset of this file;
    // a context per handle took 42 KB.
    EXPECT_LT(perDataset, 8u * 1024u);
    // The handles still answer.
    std::string type;
    // Asks the second layer of the last dataset, so the small size was not reached by dropping the
    // handles.
    EXPECT_TRUE(config.getDataset(mscDatasets - 1).mLayers[1].mNode.getString("@type", type, ""));
    EXPECT_EQ(type, "QxSimpleLayer");
#endif
}

// Looks at the work done during the load, where the test before looks at the memory kept after it.
// A context made and freed again for each dataset would pass that one and fail here.
TEST(Config, EachDatasetCostsTheSameFewAllocationsHoweverManyThereAre)
{
    TempDir dir;
    // Ten times as many as above, so a cost per dataset that grows with their number would show in
    // the time.
    constexpr int mscDatasets = 20000;
    std::string xml = "<qxconfig><datasets>";
    // The layer has no type and is therefore left out of the record, so what is measured is mainly
    // the reading of the dataset elements themselves.
    for (int i = 0; i < mscDatasets; ++i)
        xml += "<dataset name=\"d" + std::to_string(i) + "\" latitude=\"1\"><layer name=\"floors\"/></dataset>";
    xml += "</datasets></qxconfig>";
    const std::string path = dir.write("qx_config.xml", xml);
    QxResourceAccessRegistry registry;
    QxResourceAccessHolder holder;
    holder.setRegistry(&registry);

    const auto start = std::chrono::steady_clock::now();
    size_t allocations = 0;
    // Declared outside the block, so it outlives the watch and its datasets can be checked
    // afterwards.
    QxConfig config;
    {
        // The block keeps the watch to load() alone; the count is copied out before the watch
        // ends.
        LargestAllocation watch;
        ASSERT_EQ(config.load(path, &holder), QxConfig::eNoError);
        allocations = watch.count();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(config.getNumberOfDatasets(), mscDatasets);
    // The last record is "d19999", which shows that the whole list was read and not just counted.
    EXPECT_EQ(config.getDataset(mscDatasets - 1).mName, "d" + std::to_string(mscDatasets - 1));
    // An evaluation context and a compilation for each expression a dataset reads made about 900 blocks a
    // dataset (12 to 17 s here in a sanitizer build); one context and one compilation of each expression per
    // document leave about 160.
    if (LargestAllocation::isWatching()) {
        // An average over the whole load: with 20000 datasets the limit allows just under 6
        // million allocations. Builds that do not watch the allocations skip this check.
        EXPECT_LT(allocations / mscDatasets, 300u) << allocations;
    }
    // A wide limit that holds in every build. It catches a load whose time runs away with the
    // number of datasets, not a moderate slowdown.
    EXPECT_LT(seconds, 60.0);
}
