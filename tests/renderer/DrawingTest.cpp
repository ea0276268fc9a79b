/*
 * Runs hand-built visuals, batches and passes through a renderer that logs its calls as text
 * lines, and compares the log, or lines picked from it by their first words, with the expected
 * drawing. The DrawTestSupport helpers build the objects, and name() gives them the names the log
 * lines show. An object logs a "create" line at its first use with a renderer, so the tests that
 * compare frames draw once beforehand and empty the log with clear(). Together the tests cover the
 * order of batches and passes, lists against single nodes, the use-shaders flag and the wait for
 * textures.
 */
#include "renderer/DrawTestSupport.h"

#include "textures/QxTexture2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace DrawTestSupport;
using Log = QxRecordingRenderer::Log;

// The two middle entries of the visual, a batch without technique and a null batch, must be passed
// over without any log line. The node refresh comes once for each batch that is drawn, while the
// geometry refresh comes once for each pass: C with its two passes gives one "updateForNode shelf"
// and two "update last".
TEST(Drawing, AVisualIsDrawnFromItsLastBatchToItsFirstEachPassAfterItsRefresh)
{
    QxRecordingRenderer renderer;
    // One value serves both techniques, so each pass has something to refresh and the log shows
    // where the refresh falls.
    QxRefPtr<LoggedValue> refreshed(new LoggedValue(renderer));
    QxRefPtr<QxRenderingTechnique> onePass = technique("one", {{}}, refreshed.get());
    QxRefPtr<QxRenderingTechnique> twoPasses = technique("two", {{}, {}}, refreshed.get());
    // Two separate triangles, each with its own format object, let the log tell the batches apart.
    // This is why P3f and P3f' are both created.
    QxRefPtr<QxGeometry> first = triangle();
    QxRefPtr<QxGeometry> last = triangle();
    QxRefPtr<QxRenderBatch> a = batch(first.get(), onePass.get());
    QxRefPtr<QxRenderBatch> untechniqued = batch(first.get(), nullptr);
    QxRefPtr<QxRenderBatch> c = batch(last.get(), twoPasses.get());
    QxRefPtr<QxVisual> shelf = visual("shelf", {a, untechniqued, nullptr, c});
    renderer.name(first.get(), "first");
    renderer.name(last.get(), "last");
    renderer.name(a.get(), "A");
    renderer.name(c.get(), "C");
    // The names go to the pass state sets of each batch's technique instance, because those are
    // the ones the renderer creates and enables, not those of the shared technique.
    renderer.name(a->getTechnique()->getPassStateSet(0), "A.0");
    renderer.name(c->getTechnique()->getPassStateSet(0), "C.0");
    renderer.name(c->getTechnique()->getPassStateSet(1), "C.1");
    renderer.name(first->getVertexBuffer(), "first vertices");
    renderer.name(first->getVertexBuffer()->getFormat(), "P3f");
    renderer.name(last->getVertexBuffer(), "last vertices");
    renderer.name(last->getVertexBuffer()->getFormat(), "P3f'");

    renderer.renderList(shelf.get());
    // Each pass refreshes its value before its state set is enabled, and each "create" stands
    // directly before the first "enable" of the same object. The second pass of C therefore
    // enables the batch, format and vertex buffer again but creates only its own state set.
    EXPECT_EQ(renderer.mLog, (Log{"renderList shelf",
                                  "updateForNode shelf",
                                  "renderItem C",
                                  "update last",
                                  "create StateSet C.0",
                                  "enable StateSet C.0",
                                  "create RenderBatch C",
                                  "enable RenderBatch C",
                                  "create VertexFormat P3f'",
                                  "enable VertexFormat P3f'",
                                  "create VertexBuffer last vertices",
                                  "enable VertexBuffer last vertices",
                                  "drawGeometry last",
                                  "update last",
                                  "create StateSet C.1",
                                  "enable StateSet C.1",
                                  "enable RenderBatch C",
                                  "enable VertexFormat P3f'",
                                  "enable VertexBuffer last vertices",
                                  "drawGeometry last",
                                  "updateForNode shelf",
                                  "renderItem A",
                                  "update first",
                                  "create StateSet A.0",
                                  "enable StateSet A.0",
                                  "create RenderBatch A",
                                  "enable RenderBatch A",
                                  "create VertexFormat P3f",
                                  "enable VertexFormat P3f",
                                  "create VertexBuffer first vertices",
                                  "enable VertexBuffer first vertices",
                                  "drawGeometry first"}));

    // Realised once: the next frame only enables and draws.
    renderer.clear();
    renderer.renderList(shelf.get());
    EXPECT_EQ(renderer.lines({"create"}), Log{});
    EXPECT_EQ(
        renderer.lines({"renderItem", "drawGeometry"}),
        (Log{"renderItem C", "drawGeometry last", "drawGeometry last", "renderItem A", "drawGeometry first"}));

    // Nothing to draw: no model, no visual, a technique without passes.
    renderer.clear();
    QxRefPtr<QxVisual> empty(new QxVisual());
    renderer.renderList(empty.get());
    renderer.renderList(nullptr);
    QxRefPtr<QxRenderingTechnique> noPass(new QxRenderingTechnique(0, "none"));
    QxRefPtr<QxRenderBatch> hollow = batch(first.get(), noPass.get());
    renderer.name(hollow.get(), "hollow");
    renderer.renderList(visual("hollow", {hollow}).get());
    // The one line is the batch's, not the visual's of the same name: a batch whose technique has
    // no passes is still entered, but nothing is enabled for it.
    EXPECT_EQ(renderer.lines({"renderItem", "drawGeometry", "enable"}), Log{"renderItem hollow"});
}

// The renderer fetches the objects of the nodes ahead while it draws: whatever those nodes hold, and however
// long the list (shorter than the look-ahead, or many times it), the list draws as its nodes drawn one by one.
TEST(Drawing, AListIsDrawnAsItsNodesOneByOneWhateverTheyHold)
{
    QxRecordingRenderer renderer;
    QxRefPtr<LoggedValue> refreshed(new LoggedValue(renderer));
    QxRefPtr<QxRenderingTechnique> sampling = technique("sampling", {{1}}, refreshed.get());
    QxRefPtr<QxRenderingTechnique> twoPasses = technique("two", {{}, {}}, refreshed.get());
    QxRefPtr<QxRenderingTechnique> plain = technique("plain", {{2}});
    QxRefPtr<QxRenderingTechnique> noPass(new QxRenderingTechnique(0, "none"));
    QxRefPtr<QxRenderingTechnique> bare(new QxRenderingTechnique(1, "bare"));
    bare->setPassStateSet(0, QxRefPtr<QxStateSet>(new QxStateSet()).get());
    QxRefPtr<QxGeometry> geometry = triangle();
    QxRefPtr<QxTexture2D> texture = QxTexture2D::createColorTexture(1, 0, 0, 1);

    // One node of each kind, in turn: a full chain (a sampled texture, two passes), batches ending with none
    // or with one without technique, a technique without passes or whose pass has no parameters, a model
    // without batches, a visual without model, no node at all.
    auto make = [&](int kind) -> QxRefPtr<QxVisual> {
        const std::string name = "n" + std::to_string(kind);
        switch (kind) {
        case 0: {
            QxRefPtr<QxRenderBatch> sampled = batch(geometry.get(), sampling.get());
            // The texture is set through this batch's own instance, not on the shared technique
            // that kind 2 also uses.
            sampled->getTechnique()->getPassStateSet(0)->getShaderParameters()->editSampler(0)->setTexture(
                texture.get());
            // The sampled batch stands last, so it is the first one drawn.
            return visual(name, {batch(geometry.get(), twoPasses.get()), sampled});
        }
        case 1:
            // Both units of this technique have samplers without a texture, so the pass is enabled
            // but draws no geometry.
            return visual(name, {batch(geometry.get(), plain.get()), nullptr});
        case 2:
            return visual(name, {batch(geometry.get(), sampling.get()), batch(geometry.get(), nullptr)});
        case 3:
            return visual(name, {batch(geometry.get(), noPass.get())});
        case 4:
            return visual(name, {batch(geometry.get(), bare.get())});
        case 5:
            return visual(name, {});
        case 6:
            return QxRefPtr<QxVisual>(new QxVisual());
        default:
            return nullptr;
        }
    };
    // Kinds 0 to 6 have a case of their own and 7 falls to the default, the null node. Length 5
    // stops at kind 4, 21 is two full rounds plus kinds 0 to 4, and 100 is twelve rounds plus
    // kinds 0 to 3. Only the lengths from 21 up contain null nodes.
    constexpr int kinds = 8;
    for (const size_t length : {size_t(0), size_t(1), size_t(5), size_t(21), size_t(23), size_t(100)}) {
        SCOPED_TRACE(length);
        std::vector<QxRefPtr<QxRenderNode>> nodes;
        for (size_t i = 0; i < length; ++i)
            nodes.emplace_back(make(int(i % kinds)).get());
        // Realised once first, so that both records hold the same draws.
        for (const QxRefPtr<QxRenderNode>& node : nodes)
            renderer.renderList(node.get());
        renderer.clear();
        for (const QxRefPtr<QxRenderNode>& node : nodes)
            renderer.renderList(node.get());
        // This has to be a copy, as the clear() that follows empties the renderer's log.
        const Log oneByOne = renderer.mLog;
        renderer.clear();
        renderer.renderLists(nodes);
        EXPECT_EQ(renderer.mLog, oneByOne);
        // Null nodes count too: each entry of the list logs its own "renderList" line.
        EXPECT_EQ(renderer.lines({"renderList"}).size(), length);
        // Kind 0 comes first and draws, so any list that is not empty has at least one draw.
        EXPECT_EQ(renderer.lines({"drawGeometry"}).empty(), length == 0);
        renderer.clear();
    }
}

// A program-less single pass draws without shaders; whatever the flag was before, it is again afterwards.
TEST(Drawing, UseShadersIsSwitchedOffOnlyForProgramLessSinglePassesAndRestoredAfterwards)
{
    // Observes the flag while drawing.
    class Watcher : public QxRecordingRenderer
    {
    public:
        void drawGeometry(const QxGeometry* geometry) override
        {
            // The flag has to be read inside the draw call, since it is already restored when
            // renderItem() returns.
            mDuringDraw.push_back(getUseShaders());
            QxRecordingRenderer::drawGeometry(geometry);
        }
        std::vector<bool> mDuringDraw;
    };
    struct Case
    {
        const char* what;
        std::vector<PassSpec> passes;
        // The program is put on the technique's pass instead of the instance's, so the renderer
        // has to look beyond the batch's own state set to find it.
        bool inheritedProgram;
        std::vector<bool> duringDraw; // for a flag set to true before
    };
    // In the pass lists, {{}} is one default pass, without samplers or program, and {} is no pass
    // at all. Two passes without program keep the flag as it was, because only a single pass
    // switches it off.
    const Case cases[] = {
        {"one pass without program", {{}}, false, {false}},
        {"one pass with a program", {{0, true}}, false, {true}},
        {"one pass whose technique has the program", {{}}, true, {true}},
        {"two passes without program", {{}, {}}, false, {true, true}},
        {"no pass", {}, false, {}},
    };
    for (const Case& c : cases) {
        // The expected values do not depend on shader support: the flag must behave the same with
        // and without it.
        for (bool supports : {false, true}) {
            for (bool before : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + (supports ? ", shaders supported" : ", no shaders") +
                             (before ? ", flag on" : ", flag off"));
                Watcher renderer;
                renderer.setSupportsShaders(supports);
                renderer.setUseShaders(before);
                // Made anew for each combination, because the inherited-program case changes the
                // technique.
                QxRefPtr<QxRenderingTechnique> made = technique("t", c.passes);
                QxRefPtr<QxRenderBatch> drawn = batch(triangle().get(), made.get());
                if (c.inheritedProgram)
                    made->getPassStateSet(0)->setProgram(new QxGraphicsProgram());
                renderer.renderItem(drawn.get());
                EXPECT_EQ(renderer.getUseShaders(), before);
                std::vector<bool> expected = c.duringDraw;
                // A flag that was off stays off, even for a pass with a program. The number of
                // draws is unchanged: {true, true} becomes {false, false}.
                if (!before)
                    expected.assign(expected.size(), false);
                EXPECT_EQ(renderer.mDuringDraw, expected);
            }
        }
    }
}

// A pass draws only when every unit it samples has a sampler with a realised texture on a bound unit; the
// states and the batch are enabled either way. Units beyond the four a back end binds are not waited for.
TEST(Drawing, APassWaitsForTheTexturesItSamples)
{
    struct Case
    {
        const char* what;
        int samplers;
        // Per unit: 'r' a texture with pixels (realised when the pass binds it), 'f' a file texture not
        // loaded yet, '-' no texture, 'x' no sampler at all.
        std::string units;
        // When true, the texture goes to the technique's sampler and the batch's own pass is left
        // untouched.
        bool samplerInTechniqueOnly;
        bool draws;
    };
    // In "rrrr-" units 0 to 3 are ready and only unit 4 lacks a texture, so the pass still draws.
    // In "fr" one unfinished unit among the first four is enough to hold it back.
    const Case cases[] = {
        {"no sampler", 0, "", false, true},
        {"a texture with pixels", 1, "r", false, true},
        {"a file not loaded yet", 1, "f", false, false},
        {"a sampler without texture", 1, "-", false, false},
        {"a unit without sampler", 1, "x", false, false},
        {"one of two units not ready", 2, "fr", false, false},
        {"the technique's sampler when the pass has none", 1, "r", true, true},
        {"five units", 5, "rrrrr", false, true},
        {"five units, the fifth without texture", 5, "rrrr-", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QxRecordingRenderer renderer;
        // The unit count becomes part of the technique's name, which the warning text checked
        // below contains.
        QxRefPtr<QxRenderingTechnique> made = technique("sampling" + std::to_string(c.samplers), {{c.samplers}});
        QxRefPtr<QxGeometry> geometry = triangle();
        QxRefPtr<QxRenderBatch> drawn = batch(geometry.get(), made.get());
        renderer.name(geometry.get(), "g");
        // Keeps a reference to each texture until both draws are done.
        std::vector<QxRefPtr<QxTexture2D>> textures;
        for (int unit = 0; unit < c.samplers; ++unit) {
            QxShaderParameters* own = drawn->getTechnique()->getPassStateSet(0)->getShaderParameters();
            QxShaderParameters* shared = made->getPassStateSet(0)->getShaderParameters();
            if (c.units[unit] == 'x') {
                // The sampler has to be removed from the technique itself, since a pass without
                // its own sampler uses the technique's.
                shared->setSampler(unit, "s0", nullptr);
                continue;
            }
            QxTextureSampler* sampler =
                c.samplerInTechniqueOnly ? shared->getSampler(unit) : own->editSampler(unit);
            if (c.units[unit] == 'r')
                textures.push_back(QxTexture2D::createColorTexture(1, 0, 0, 1));
            else if (c.units[unit] == 'f')
                textures.push_back(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, "later.png"));
            else
                continue;
            sampler->setTexture(textures.back().get());
        }
        // The capture spans both draws, so a warning repeated at the second one would show up.
        testing::internal::CaptureStdout();
        renderer.renderItem(drawn.get());
        renderer.renderItem(drawn.get());
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(renderer.lines({"drawGeometry"}), c.draws ? (Log{"drawGeometry g", "drawGeometry g"}) : Log{});
        // The batch was given no name, so the renderer is asked which one it uses in the log.
        const std::string batchName = renderer.nameOf(drawn.get());
        EXPECT_EQ(std::count(renderer.mLog.begin(), renderer.mLog.end(), "enable RenderBatch " + batchName), 2);
        // Said once, not at every draw.
        const std::string warning = "Technique 'sampling5' samples 5 textures";
        EXPECT_EQ(output.find(warning) != std::string::npos, c.samplers > 4) << output;
        // The first and last occurrence coincide when the text appears once, and also when it is
        // absent, as both searches then return npos. The two five-unit cases share a technique
        // name and must each warn, so "once" holds within a case, not for the whole run.
        EXPECT_EQ(output.find(warning), output.rfind(warning));
    }

    // Without a current-binding record, as in the null renderer, a sampling pass never draws.
    class Unbound : public QxRecordingRenderer
    {
    public:
        Unbound() { mRenderState = nullptr; }
    } unbound;
    // The first pass samples a unit and the second samples none, so the single draw expected below
    // can only come from the second.
    QxRefPtr<QxRenderingTechnique> made = technique("sampling", {{1}, {}});
    QxRefPtr<QxRenderBatch> drawn = batch(triangle().get(), made.get());
    QxRefPtr<QxTexture2D> texture = QxTexture2D::createColorTexture(0, 1, 0, 1);
    made->getPassStateSet(0)->getShaderParameters()->getSampler(0)->setTexture(texture.get());
    unbound.renderItem(drawn.get());
    EXPECT_EQ(unbound.lines({"drawGeometry"}).size(), 1u);
    // The texture is realised even though the pass that samples it did not draw.
    EXPECT_NE(texture->getRealisation(), nullptr);
}
