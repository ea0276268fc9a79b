/*
 * Checks how a technique library turns XML documents into techniques, passes and programs, and how
 * instances made from it share, override and keep that data. Documents come from the fixture
 * folder or are written to a temporary folder just before they are loaded. A load fills the
 * library, and the tests then look at passes by technique name and pass index, or through
 * instances created from the library. The library carries its content from one call to the next: a
 * load adds or replaces, a reload edits in place and clearAndLoadFile drops what was there, so the
 * order of calls inside a test matters.
 */
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include "application/loading/QxConfig.h"
#include "application/loading/QxLocalFileAccessor.h"
#include "application/loading/QxResourceAccessHolder.h"
#include "application/loading/QxResourceAccessRegistry.h"
#include "renderer/QxGraphicsProgram.h"
#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderstates/QxAlphaState.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxClearState.h"
#include "renderstates/QxColorMaskState.h"
#include "renderstates/QxCullState.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxFogState.h"
#include "renderstates/QxLightState.h"
#include "renderstates/QxLightingState.h"
#include "renderstates/QxMaterialState.h"
#include "renderstates/QxStateSet.h"
#include "renderstates/QxStencilState.h"
#include "renderstates/QxWireState.h"
#include "shadervalues/QxShaderConstantTable.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "textures/QxTextureSampler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

// A technique library read the way the viewer reads it: local files, the engine's constants, and shader
// files and includes under the configuration's shader folder.
struct Reader
{
    // Members are destroyed in reverse order of declaration, so the library goes first and the
    // registry last. The access holder is given the registry's address and the library is handed
    // pointers to the other members, so keep this order.
    QxResourceAccessRegistry mRegistry;
    QxResourceAccessHolder mAccess;
    QxConfig mConfig;
    QxShaderConstantTable mConstants;
    QxRenderingTechniqueLibrary mLibrary;

    // The tests that use a temporary folder never write a qx_config.xml there, so what counts is
    // the folder in this path: shader files and includes are then looked up in its shaders
    // subfolder.
    explicit Reader(const std::string& configFolder)
    {
        mAccess.setRegistry(&mRegistry);
        qxResolveResourcePath(mConfig, configFolder + "/qx_config.xml");
        mConstants.registerEngineConstants();
    }

    // Adds to what the library already holds, and a false result does not mean that nothing was
    // read.
    bool load(const std::string& path) { return mLibrary.loadFile(path, &mAccess, &mConfig, &mConstants); }
    // Takes no path: the library goes back to the file it loaded before, so a load has to come
    // first.
    bool reload() { return mLibrary.reloadTechniques(&mAccess, &mConfig, &mConstants); }

    // Gives null for an unknown technique instead of failing. The set belongs to the technique, so
    // the pointer is good only while the library or an instance keeps that technique; a later load
    // can replace it.
    QxStateSet* pass(const std::string& technique, int p) const
    {
        const QxRenderingTechnique* found = mLibrary.find(technique);
        return found ? found->getPassStateSet(p) : nullptr;
    }
};

// Looks a value up by its constant name. The set must not be null, and since callers index the
// result at once, they should ask only for names whose slot holds a value; an empty slot gives
// null.
const float* floatsOf(const QxStateSet* set, const std::string& name)
{
    const QxShaderParameters* parameters = set->getShaderParameters();
    const QxShaderValue* value = parameters->getValue(parameters->getValueIndex(name));
    return value ? value->getFloats() : nullptr;
}

// Local files, each whole load counted.
class CountingRegistry : public QxResourceAccessRegistry
{
public:
    // Counts load calls over all the accessors this registry creates. A test sets it back to 0 to
    // measure one load on its own.
    int mLoads = 0;

protected:
    // Only the local file kind is replaced; other kinds go to the base class, so they work as
    // usual but are not counted.
    QxIResourceAccessor* createAccessor(int kind) override
    {
        if (kind != eLocalFile)
            return QxResourceAccessRegistry::createAccessor(kind);
        // A local class cannot reach the registry's this pointer, so the counter is passed in by
        // reference. The registry therefore has to outlive the accessors it made.
        class Counting : public QxLocalFileAccessor
        {
        public:
            explicit Counting(int& loads) : mLoads(loads) {}
            // Counts before delegating, so an attempt that fails is counted too. Declaring load
            // here hides the base class's other overloads of that name, and the using-declaration
            // below makes them visible again.
            int load(const std::string& path, QxDataBuffer& buffer) override
            {
                ++mLoads;
                return QxLocalFileAccessor::load(path, buffer);
            }
            using QxLocalFileAccessor::load;

        private:
            int& mLoads;
        };
        return new Counting(mLoads);
    }
};

// Binary mode keeps line ends as they are on disk, which an exact comparison with a program's
// source needs. A file that cannot be opened gives an empty string, not an error.
std::string readSource(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// One techniques document with its quirks: the reader's attribute defaults differ from the class defaults,
// constants without a value take "identity", names are exact, an include that fails makes the whole read
// report false without losing the other techniques, and the last definition of a name wins.
TEST(TechniqueXml, FixtureReadsAsTheFormatSays)
{
    const std::string folder = testDataPath("techniques");
    Reader reader(folder);
    EXPECT_FALSE(reader.load(folder + "/techniques.xml"));

    const QxRenderingTechniqueLibrary& library = reader.mLibrary;
    // Asserted rather than expected, because the rows below dereference these techniques and their
    // passes without a check.
    ASSERT_TRUE(library.find("quirks") && library.find("plain") && library.find("fromInclude"));
    const QxStateSet* plain = reader.pass("plain", 0);
    const QxStateSet* quirks = reader.pass("quirks", 0);
    const QxStateSet* second = reader.pass("quirks", 1);
    ASSERT_TRUE(plain && quirks && second);
    const QxLightingState* lighting = quirks->getLightingState();
    const QxShaderParameters* parameters = quirks->getShaderParameters();

    // One row per fact. Bools, enums, integers and floats are all widened to double, so a single
    // table can hold them.
    struct Case
    {
        const char* what;
        // Runs only when the loop reaches the row, and reads the test's local variables by
        // reference.
        std::function<double()> actual;
        // Compared exactly, without a tolerance. Values such as 0.5 or 45 are exact in binary, and
        // 0xffffffff fits a double; 0.2 is not exact, so the ambient row expects 0.2f, the same
        // rounded float that the state stores.
        double expected;
    };
    // The rows rely on the fixture's layout: slot numbers such as 3, 4 and 6 are positions in the
    // constant list of the first pass of "quirks", so inserting a constant there shifts them.
    const Case cases[] = {
        // Techniques: include, duplicates, empty.
        {"techniques read", [&] { return library.getNbTechniques(); }, 5},
        {"the include's later definition replaces the file's",
         [&] { return library.find("plain")->getNbPasses(); }, 3},
        {"the last of two definitions in one file wins", [&] { return library.find("twice")->getNbPasses(); }, 2},
        {"...without the first one's wire state",
         [&] { return reader.pass("twice", 0)->getWireState()->isEnabled(); }, false},
        {"a technique without passes", [&] { return library.find("passless")->getNbPasses(); }, 0},
        {"the include's own technique",
         [&] { return reader.pass("fromInclude", 0)->getBlendState()->isEnabled(); }, true},
        // A pass without state elements holds all eleven kinds with the class defaults.
        {"default depth test on", [&] { return plain->getDepthState()->isEnabled(); }, true},
        {"default depth function eLESS", [&] { return plain->getDepthState()->getFunction(); },
         QxAlphaState::eLESS},
        {"default depth writes on", [&] { return plain->getDepthState()->isWritable(); }, true},
        {"default cull on", [&] { return plain->getCullState()->isEnabled(); }, true},
        {"default cull ccw", [&] { return plain->getCullState()->isCounterClockwise(); }, true},
        {"default blend off", [&] { return plain->getBlendState()->isEnabled(); }, false},
        {"default stencil masks all set", [&] { return plain->getStencilState()->getMask(); }, 0xffffffffu},
        {"every kind is the pass's own",
         [&] {
             // The eleven answers are folded into one, so a failure says that some kind is missing
             // but not which one.
             return plain->hasOwnAlphaState() && plain->hasOwnBlendState() && plain->hasOwnCullState() &&
                    plain->hasOwnClearState() && plain->hasOwnColorMaskState() && plain->hasOwnDepthState() &&
                    plain->hasOwnFogState() && plain->hasOwnLightingState() && plain->hasOwnMaterialState() &&
                    plain->hasOwnStencilState() && plain->hasOwnWireState();
         },
         true},
        {"no program without a program element", [&] { return plain->getProgram() == nullptr; }, true},
        // The reader's defaults.
        {"depth without function: eNEVER", [&] { return quirks->getDepthState()->getFunction(); },
         QxAlphaState::eNEVER},
        {"depth without isWritable: no writes", [&] { return quirks->getDepthState()->isWritable(); }, false},
        {"stencil reference is hexadecimal", [&] { return quirks->getStencilState()->getReference(); }, 16},
        {"stencil without mask: 0", [&] { return quirks->getStencilState()->getMask(); }, 0},
        {"stencil without writeMask: 0", [&] { return quirks->getStencilState()->getWriteMask(); }, 0},
        {"stencil function", [&] { return quirks->getStencilState()->getFunction(); }, QxAlphaState::eALWAYS},
        {"stencil eDECREMENT", [&] { return quirks->getStencilState()->getOnFail(); }, QxStencilState::eDECREMENT},
        {"stencil eINCR is no name: eKEEP", [&] { return quirks->getStencilState()->getOnZPass(); },
         QxStencilState::eKEEP},
        {"blend enabled by \"on\"", [&] { return quirks->getBlendState()->isEnabled(); }, true},
        {"blend without src: ZERO", [&] { return quirks->getBlendState()->getSrcBlend(); },
         QxBlendState::eSRC_ZERO},
        {"blend without dst: ZERO", [&] { return quirks->getBlendState()->getDstBlend(); },
         QxBlendState::eDST_ZERO},
        {"fog enabled by \"1\"", [&] { return quirks->getFogState()->isEnabled(); }, true},
        {"fog mode", [&] { return quirks->getFogState()->getMode(); }, QxFogState::eFOG_EXP2},
        {"fog start defaults to 1", [&] { return quirks->getFogState()->getStart(); }, 1.0},
        {"fog colour defaults to white", [&] { return quirks->getFogState()->getColor()[2]; }, 1.0},
        {"material diffuse", [&] { return quirks->getMaterialState()->getDiffuse()[0]; }, 0.5},
        {"material ambient default", [&] { return quirks->getMaterialState()->getAmbient()[0]; }, 0.2f},
        {"material enabled is not read", [&] { return quirks->getMaterialState()->isEnabled(); }, false},
        {"alpha function", [&] { return quirks->getAlphaState()->getCompareFunc(); }, QxAlphaState::eGREATER},
        {"alpha reference", [&] { return quirks->getAlphaState()->getReference(); }, 0.5},
        {"cull without ccw: clockwise", [&] { return quirks->getCullState()->isCounterClockwise(); }, false},
        {"colour mask \"1\"", [&] { return quirks->getColorMaskState()->getAlphaMask(); }, true},
        {"colour mask absent", [&] { return quirks->getColorMaskState()->getGreenMask(); }, false},
        {"clear elements are skipped", [&] { return quirks->getClearState()->isEnabled(); }, false},
        {"\"maybe\" is false", [&] { return quirks->getWireState()->isEnabled(); }, false},
        // Lights: slots 0 to 5 only.
        {"lighting enabled", [&] { return lighting->isEnabled(); }, true},
        {"a light in slot 2 raises the count to 3", [&] { return lighting->getNumLights(); }, 3},
        {"slot 2 holds its light", [&] { return lighting->getLight(2)->getCutoff(); }, 45.0},
        {"its index", [&] { return lighting->getLight(2)->getIndex(); }, 2},
        {"its spot direction", [&] { return lighting->getLight(2)->getDirection()[1]; }, 1.0},
        {"slots below stay empty", [&] { return lighting->getLight(0) == nullptr; }, true},
        // Constants.
        {"constants take their slots", [&] { return parameters->getValueCount(); }, 8},
        {"Float1 without value: identity is 1", [&] { return floatsOf(quirks, "uFogDensity")[0]; }, 1.0},
        {"Float4 without value stays zero", [&] { return floatsOf(quirks, "uFogColor")[3]; }, 0.0},
        {"...and keeps version 0",
         [&] { return parameters->getValue(parameters->getValueIndex("uFogColor"))->getVersion(); }, 0},
        {"Int1 values are never parsed",
         [&] { return *reinterpret_cast<const int32_t*>(floatsOf(quirks, "uAlphaTest")); }, 0},
        {"an unknown type leaves its slot empty", [&] { return parameters->getValue(4) == nullptr; }, true},
        {"...and nameless", [&] { return parameters->getValueName(4).empty(); }, true},
        {"Float3 numbers", [&] { return floatsOf(quirks, "uTint")[1]; }, 0.5},
        {"Float4x4 zero is written", [&] { return parameters->getValue(6)->getVersion(); }, 1},
        {"Float1 number", [&] { return floatsOf(quirks, "uScale")[0]; }, 2.5},
        {"an engine constant is the table's object",
         [&] {
             // Compares addresses, not contents: slot 3 of the first pass and slot 0 of the second
             // must be the very object held by the reader's constant table, so one update of it
             // reaches both passes.
             return parameters->getValue(3) == reader.mConstants.getConstant("PVWMatrixConstant") &&
                    second->getShaderParameters()->getValue(0) == parameters->getValue(3);
         },
         true},
        {"...and is refreshed per draw",
         [&] {
             // The size is tested first, so that the element is read only when it exists. One
             // entry for eight slots shows that constants with fixed values are not refreshed.
             return parameters->getRefreshList().size() == 1 &&
                    parameters->getRefreshList()[0] == parameters->getValue(3);
         },
         true},
        // Samplers.
        {"sampler type defaults to 2D", [&] { return parameters->getOwnSampler(0)->getType(); }, 1},
        {"sampler filter", [&] { return parameters->getOwnSampler(0)->getFilter(); }, 6},
        {"coordinate0 sets axis 0", [&] { return parameters->getOwnSampler(0)->getClamp(0); }, 2},
        {"axis 1 keeps the default", [&] { return parameters->getOwnSampler(0)->getClamp(1); }, 0},
        {"sampler mode defaults to modulate", [&] { return parameters->getOwnSampler(0)->getMode(); }, 2},
        {"cube sampler", [&] { return parameters->getOwnSampler(1)->getType(); }, 2},
        {"cube sampler mode", [&] { return parameters->getOwnSampler(1)->getMode(); }, 6},
        {"cube coordinate1", [&] { return parameters->getOwnSampler(1)->getClamp(1); }, 1},
        {"sampler names", [&] { return parameters->getSamplerIndex("sDiffuseCube"); }, 1},
        // Programs.
        {"a missing fragment file leaves the pass without a program",
         [&] { return second->getProgram() == nullptr; }, true},
    };
    // A failing row does not stop the loop, and its text names the fact that broke.
    for (const Case& c : cases)
        EXPECT_EQ(c.actual(), c.expected) << c.what;

    // The first program element only, with the preamble's text as it stands, a line break, then the file.
    ASSERT_TRUE(quirks->getProgram());
    const std::string shaders = folder + "/shaders/";
    // The spaces around the define must survive, so the preamble is not trimmed. The fragment
    // shader has no preamble, and its source then equals the file with no line break put in front.
    EXPECT_EQ(quirks->getProgram()->getVertexSource(), "  #define LIT  \n" + readSource(shaders + "scene.vert"));
    EXPECT_EQ(quirks->getProgram()->getFragmentSource(), readSource(shaders + "scene.frag"));
}

// Files that cannot be read, are not XML, or include themselves fail without a hang; what was read stays.
TEST(TechniqueXml, UnreadableAndCyclicDocumentsFail)
{
    const std::string folder = testDataPath("techniques");
    Reader reader(folder);
    // One reader serves all rows, so the counts add up from row to row and the order of the rows
    // matters.
    struct Case
    {
        const char* file;
        bool result;
        // Number of techniques in the library after this row, not the number this file brought.
        int techniques;
    };
    // The first three files add nothing. The cycle reports false but leaves its two techniques,
    // and included.xml then adds two more: 0, 0, 0, 2, 4.
    const Case cases[] = {
        {"shaders/absent.xml", false, 0},  {"shaders/broken.xml", false, 0},  {"shaders/scene.vert", false, 0},
        {"shaders/cycle-a.xml", false, 2}, {"shaders/included.xml", true, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reader.load(folder + "/" + c.file), c.result) << c.file;
        EXPECT_EQ(reader.mLibrary.getNbTechniques(), c.techniques) << c.file;
    }
    // Both files of the cycle were read once before the include back to the start was refused.
    EXPECT_TRUE(reader.mLibrary.find("fromCycleA") && reader.mLibrary.find("fromCycleB"));
    // The old content is dropped even though the new file cannot be read, so the four techniques
    // are gone afterwards.
    EXPECT_FALSE(reader.mLibrary.clearAndLoadFile(folder + "/shaders/absent.xml", &reader.mAccess, &reader.mConfig,
                                                  &reader.mConstants));
    EXPECT_EQ(reader.mLibrary.getNbTechniques(), 0);
    // An unknown name normally falls back to technique 0. An empty library has none, so the result
    // is null.
    EXPECT_EQ(reader.mLibrary.createInstance("anything"), nullptr);
}

// Includes that name the same files again and again cannot keep a load reading: in a chain of ten files
// each including the next one twice, an unbounded load reads 1023 documents (a longer chain, or more
// includes per file, never ends). A load and its includes read at most mscMaxDocuments documents; it keeps
// what it read and reports the includes it gave up. The next load has its own allowance.
TEST(TechniqueXml, RepeatedIncludesReadABoundedNumberOfDocuments)
{
    TempDir dir;
    std::filesystem::create_directories(dir.file("shaders"));
    // Without a bound, level n is read 2^n times: 1 + 2 + 4 + ... + 512 = 1023 documents for ten
    // levels.
    const int levels = 10;
    for (int level = 0; level < levels; ++level) {
        const std::string next = "level" + std::to_string(level + 1) + ".xml";
        std::string body = "<technique name=\"level" + std::to_string(level) + "\"><pass/></technique>";
        // Both names lead to the same file but differ as strings, so comparing names as written
        // would not notice the repetition. The last level, 9, includes nothing, which ends the
        // chain.
        if (level + 1 < levels)
            body += "<technique filename=\"" + next + "\"/><technique filename=\"./" + next + "\"/>";
        dir.write("shaders/level" + std::to_string(level) + ".xml", "<techniques>" + body + "</techniques>");
    }
    // Set up by hand instead of with a Reader, whose registry does not count. The registry is
    // declared before the holder that is given its address, so it is destroyed after it.
    CountingRegistry registry;
    QxResourceAccessHolder access;
    access.setRegistry(&registry);
    QxConfig config;
    qxResolveResourcePath(config, dir.file("qx_config.xml"));
    QxRenderingTechniqueLibrary library;

    // No constant table is passed; the passes in these documents are empty and name no constants.
    // The result is false because includes had to be given up.
    EXPECT_FALSE(library.loadFile(dir.file("shaders/level0.xml"), &access, &config, nullptr));
    // The bound counts documents read, the first one included, and not distinct files.
    EXPECT_LE(registry.mLoads, QxRenderingTechniqueLibrary::mscMaxDocuments);
    // Reading a level again replaces the technique of the same name, so ten files give ten
    // techniques however often they were read. It also shows that the chain was followed down to
    // its last file before the allowance ran out.
    EXPECT_EQ(library.getNbTechniques(), levels);

    // Counts the second load alone. Level 9 has no includes, so it takes exactly one read, and it
    // succeeds only if the documents of the load before are not held against it.
    registry.mLoads = 0;
    EXPECT_TRUE(library.loadFile(dir.file("shaders/level9.xml"), &access, &config, nullptr));
    EXPECT_EQ(registry.mLoads, 1);
}

// Drawables change their instance's sets only; the technique and other instances keep theirs. Instances
// keep their technique alive when the library replaces it.
TEST(TechniqueInstances, OverridesStayInTheInstanceAndUnknownNamesFallBack)
{
    const std::string folder = testDataPath("techniques");
    Reader reader(folder);
    // The result is not checked here, because the fixture holds an include that fails and so
    // reports false although its techniques are read.
    reader.load(folder + "/techniques.xml");
    QxRenderingTechniqueLibrary& library = reader.mLibrary;

    QxRefPtr<QxRenderingTechniqueInstance> fallback(library.createInstance("noSuchTechnique"));
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->getTechnique(), library.getTechnique(0));

    QxRefPtr<QxRenderingTechniqueInstance> mine(library.createInstance("quirks"));
    QxRefPtr<QxRenderingTechniqueInstance> sibling(library.createInstance("quirks"));
    // Made before any edit to its source, unlike the later one below; the two together show what
    // is looked up on demand and what is fixed when an instance is made.
    QxRefPtr<QxRenderingTechniqueInstance> copy(new QxRenderingTechniqueInstance(*mine));
    ASSERT_EQ(mine->getNbPasses(), 2);
    // A plain pointer into the technique. It stays usable after the second load below only because
    // the instances keep that technique alive.
    QxStateSet* technique = reader.pass("quirks", 0);
    QxStateSet* pass = mine->getPassStateSet(0);
    // Before an edit the instance's set hands out the technique's own state and program, the same
    // objects and not copies.
    EXPECT_EQ(pass->getBlendState(), technique->getBlendState());
    EXPECT_EQ(pass->getProgram(), technique->getProgram());

    // The edit calls give this instance's set its own state, value and sampler to change. Writing
    // through a pointer from the technique's set instead would change the other instances as well.
    pass->editBlendState()->setSrcBlend(QxBlendState::eSRC_ONE);
    QxShaderParameters* parameters = pass->getShaderParameters();
    const float denser = 4.0f;
    parameters->editValue(parameters->getValueIndex("uFogDensity"))->setFloats(&denser, 1);
    parameters->editSampler(0)->setFilter(1);

    // The technique still has the values read from the file, and the sibling still resolves to the
    // technique's state object, so the three edits reached neither.
    EXPECT_EQ(technique->getBlendState()->getSrcBlend(), QxBlendState::eSRC_ZERO);
    EXPECT_EQ(sibling->getPassStateSet(0)->getBlendState(), technique->getBlendState());
    EXPECT_EQ(floatsOf(technique, "uFogDensity")[0], 1.0f);
    EXPECT_EQ(floatsOf(sibling->getPassStateSet(0), "uFogDensity")[0], 1.0f);
    EXPECT_EQ(technique->getShaderParameters()->getSampler(0)->getFilter(), 6);
    EXPECT_EQ(sibling->getPassStateSet(0)->getShaderParameters()->getSampler(0)->getFilter(), 6);
    // An instance made from an instance resolves the source's state and sampler overrides through the chain;
    // values are shared when a set is made, so one made before the source's edit keeps the value it shared.
    EXPECT_EQ(copy->getPassStateSet(0)->getBlendState()->getSrcBlend(), QxBlendState::eSRC_ONE);
    // The filter follows the edit made after the copy, while uFogDensity in the same copy stays at
    // 1: samplers are resolved through the chain, values are not.
    EXPECT_EQ(copy->getPassStateSet(0)->getShaderParameters()->getSampler(0)->getFilter(), 1);
    EXPECT_EQ(floatsOf(copy->getPassStateSet(0), "uFogDensity")[0], 1.0f);
    QxRefPtr<QxRenderingTechniqueInstance> later(new QxRenderingTechniqueInstance(*mine));
    // This instance was made after the edit, so the value it shares is already the 4 set above.
    EXPECT_EQ(floatsOf(later->getPassStateSet(0), "uFogDensity")[0], 4.0f);
    // There are two passes, 0 and 1, so the first index past the end gives null.
    EXPECT_EQ(mine->getPassStateSet(2), nullptr);

    // Reading the file again replaces every technique; the instances keep theirs.
    QxRenderingTechnique* old = mine->getTechnique();
    // The instances still hold the old technique here, so its memory cannot be used again for the
    // new one, and the address comparison that follows is meaningful.
    reader.load(folder + "/techniques.xml");
    EXPECT_NE(library.find("quirks"), old);
    EXPECT_EQ(mine->getTechnique()->getName(), "quirks");
    EXPECT_EQ(mine->getTechnique()->getPassStateSet(0), technique);
    // The depth state was never edited, so this read goes through to the technique that the
    // library has already replaced.
    EXPECT_EQ(pass->getDepthState()->getFunction(), QxAlphaState::eNEVER);
}

namespace {

// The starting point: one pass with blending off and a program that has a preamble for the
// fragment shader only.
const char* const mscVersion1 = R"(<techniques>
  <technique name="t">
    <pass>
      <state name="blend" enabled="false"/>
      <program vertex="a.vert" fragment="a.frag"><fragmentPreamble>P</fragmentPreamble></program>
    </pass>
  </technique>
</techniques>)";

// Holds what a reload passes over as well as what it takes. The technique "new" is not in the
// library, and the element with a filename points to a file the test never writes, although it
// carries the name "t". Only the last element changes anything.
const char* const mscVersion2 = R"(<techniques>
  <technique name="new"><pass/></technique>
  <technique filename="other.xml" name="t"/>
  <technique name="t">
    <pass>
      <state name="blend" enabled="true" src="eSRC_ONE" dst="eDST_ONE"/>
      <state name="depth" enabled="false"/>
      <program vertex="b.vert" fragment="missing.frag"><vertexPreamble>V</vertexPreamble></program>
    </pass>
  </technique>
</techniques>)";

// Has two passes for a technique that was loaded with one.
const char* const mscVersion3 = R"(<techniques>
  <technique name="t">
    <pass><state name="wire" enabled="true"/></pass>
    <pass><state name="wire" enabled="true"/></pass>
  </technique>
</techniques>)";

} // namespace

// A reload edits the techniques' pass sets in place, so existing instances see the new states and program at
// once, while their own overrides stay.
TEST(TechniqueInstances, ReloadedTechniquesReachExistingInstances)
{
    TempDir dir;
    const std::string file = dir.write("techniques.xml", mscVersion1);
    std::filesystem::create_directories(dir.file("shaders"));
    dir.write("shaders/a.vert", "A");
    dir.write("shaders/a.frag", "a");
    dir.write("shaders/b.vert", "B");
    Reader reader(dir.file(""));
    ASSERT_TRUE(reader.load(file));
    QxRefPtr<QxRenderingTechniqueInstance> instance(reader.mLibrary.createInstance("t"));
    // Fetched once and used across the reloads. That only works because a reload changes the
    // technique's sets in place instead of making new ones.
    QxStateSet* pass = instance->getPassStateSet(0);
    // Culling is on by default and none of the three documents sets it, so finding it off later
    // can only come from this override.
    pass->editCullState()->setEnabled(false);
    // Holds a reference to the old program. Otherwise the new program might be created at the same
    // address, and the inequality check below would prove nothing.
    QxRefPtr<QxGraphicsProgram> before = pass->getProgram();
    ASSERT_TRUE(before);
    EXPECT_EQ(before->getFragmentSource(), "P\na");

    dir.write("techniques.xml", mscVersion2);
    // True although other.xml does not exist, so a reload does not follow includes.
    EXPECT_TRUE(reader.reload());
    // Still one: a reload updates techniques the library knows and does not add "new".
    EXPECT_EQ(reader.mLibrary.getNbTechniques(), 1);
    EXPECT_TRUE(pass->getBlendState()->isEnabled());
    EXPECT_EQ(pass->getBlendState()->getSrcBlend(), QxBlendState::eSRC_ONE);
    EXPECT_FALSE(pass->getDepthState()->isEnabled());
    EXPECT_FALSE(pass->getCullState()->isEnabled());
    ASSERT_NE(pass->getProgram(), before.get());
    // The preamble moved from the fragment shader to the vertex shader, so "P" is gone and "V"
    // with its line break now stands before the vertex code.
    EXPECT_EQ(pass->getProgram()->getVertexSource(), "V\nB");
    // A missing fragment file behaves differently here than in a first load: the pass gets the new
    // program with an empty fragment source instead of no program.
    EXPECT_EQ(pass->getProgram()->getFragmentSource(), "");

    // More passes than the technique has: the first is still updated, the reload reports the mismatch.
    dir.write("techniques.xml", mscVersion3);
    EXPECT_FALSE(reader.reload());
    EXPECT_TRUE(pass->getWireState()->isEnabled());
    // The second pass of the document is ignored; a reload does not change the number of passes.
    EXPECT_EQ(instance->getNbPasses(), 1);

    dir.write("techniques.xml", "not xml");
    EXPECT_FALSE(reader.reload());
}

// Shader code comes from the engine's own resources or from files inside the shader folder, and in bounded
// sizes: a name that leaves the folder or a file over 256 KiB gives the pass no program.
TEST(TechniqueXml, ShaderFilesOutsideTheShaderFolderOrTooLargeGiveNoProgram)
{
    TempDir dir;
    std::filesystem::create_directories(dir.file("shaders/sub"));
    dir.write("shaders/in.vert", "V");
    dir.write("shaders/in.frag", "F");
    dir.write("shaders/sub/deep.vert", "D");
    // This file exists, so when a row naming it gets no program, the reason is where it lies and
    // not that it is missing.
    dir.write("outside.vert", "X");
    // Exactly 262144 bytes, the largest size accepted; the next file is one byte longer and is
    // refused. The content does not matter, as loading only reads the text.
    dir.write("shaders/limit.frag", std::string(256 * 1024, ' '));
    dir.write("shaders/huge.frag", std::string(256 * 1024 + 1, ' '));
    struct Case
    {
        std::string vertex;
        std::string fragment;
        // Whether the pass should end up with a program. Both files have to be accepted for that.
        bool program;
    };
    // "sub/../../outside.vert" starts inside the folder but climbs out: shaders/sub, shaders, then
    // the folder above. "sub/.." stays within but names the shader folder itself, which is not a
    // file. The internal name is served from the engine's resources, so the folder rule does not
    // touch it.
    const Case cases[] = {
        {"in.vert", "in.frag", true},
        {"sub/deep.vert", "in.frag", true},
        {"internal://sceneColored.vert", "in.frag", true},
        {"in.vert", "limit.frag", true},
        {"in.vert", "huge.frag", false},
        {"../outside.vert", "in.frag", false},
        {"sub/../../outside.vert", "in.frag", false},
        {"sub/..", "in.frag", false},
        {dir.file("outside.vert"), "in.frag", false},
        {"file://" + dir.file("outside.vert"), "in.frag", false},
        {"", "in.frag", false},
    };
    // Puts all rows into one document, where row i becomes technique "t" followed by i, from t0 to
    // t10.
    std::string xml = "<techniques>";
    for (size_t i = 0; i < std::size(cases); ++i)
        xml += "<technique name=\"t" + std::to_string(i) + "\"><pass><program vertex=\"" + cases[i].vertex +
               "\" fragment=\"" + cases[i].fragment + "\"/></pass></technique>";
    xml += "</techniques>";
    const std::string file = dir.write("techniques.xml", xml);
    Reader reader(dir.file(""));
    // Succeeds although seven of the eleven passes get no program: a refused shader file does not
    // make the load report false, while a failed include does.
    ASSERT_TRUE(reader.load(file));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QxStateSet* pass = reader.pass("t" + std::to_string(i), 0);
        // The pass itself must exist in each row, so that a null program below means only that the
        // files were refused.
        ASSERT_NE(pass, nullptr) << cases[i].vertex;
        EXPECT_EQ(pass->getProgram() != nullptr, cases[i].program) << cases[i].vertex << " " << cases[i].fragment;
    }
    // Row 1 names sub/deep.vert, so this ties the program to that file's content. Moving rows in
    // the table changes which technique is t1.
    EXPECT_EQ(reader.pass("t1", 0)->getProgram()->getVertexSource(), "D");
}

// Includes stay inside the shader folder as shader files do: a name that leaves it reads nothing, and the
// read reports the include that failed while keeping the document's own techniques.
TEST(TechniqueXml, IncludesOutsideTheShaderFolderAreNotRead)
{
    TempDir dir;
    std::filesystem::create_directories(dir.file("shaders/sub"));
    const auto document = [](const std::string& techniques) {
        return "<techniques>" + techniques + "</techniques>";
    };
    // Both files define the same technique with the same text, so the outcome of a row depends
    // only on the path used to reach them.
    dir.write("shaders/sub/inside.xml", document("<technique name=\"included\"><pass/></technique>"));
    dir.write("outside.xml", document("<technique name=\"included\"><pass/></technique>"));
    struct Case
    {
        std::string include;
        // Used for two checks: the result of the load, and whether the technique "included" turns
        // up.
        bool read;
    };
    const Case cases[] = {
        {"sub/inside.xml", true},
        {"../outside.xml", false},
        {"sub/../../outside.xml", false},
        {dir.file("outside.xml"), false},
        {"file://" + dir.file("outside.xml"), false},
    };
    for (const Case& c : cases) {
        // The same file is written anew for each row, with one technique of its own and one
        // include.
        const std::string file = dir.write(
            "techniques.xml",
            document("<technique name=\"own\"><pass/></technique><technique filename=\"" + c.include + "\"/>"));
        // A new reader for each row. With a shared one, "included" from the first row would still
        // be in the library and hide that the later includes read nothing.
        Reader reader(dir.file(""));
        EXPECT_EQ(reader.load(file), c.read) << c.include;
        EXPECT_NE(reader.mLibrary.find("own"), nullptr) << c.include;
        EXPECT_EQ(reader.mLibrary.find("included") != nullptr, c.read) << c.include;
    }
}
