// What the viewer draws over the scene from its configuration: the text overlay with the engine's font,
// the logo, and the dataset's notice line queued after each drawn frame.
#include "support/TestEngine.h"

#include "application/QxLogoOverlay.h"
#include "application/QxTextOverlay.h"
#include "application/QxViewer.h"
#include "application/QxViewerOverlays.h"
#include "application/loading/QxConfig.h"
#include "objects/QxVisual.h"
#include "renderer/QxGraphicsTexture.h"
#include "renderer/QxOverlayFont.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxShaderParameters.h"
#include "renderer/QxStateSet.h"
#include "renderer/QxTextureSampler.h"
#include "scene/QxNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> childNames(const QxNode& root)
{
    std::vector<std::string> names;
    for (unsigned i = 0; i < root.getNumChildren(); ++i)
        names.push_back(root.getChild(int(i))->getName());
    return names;
}

} // namespace

TEST(ViewerOverlays, TextOverlayLogoAndNoticeComeWithTheConfigurationAndGoWithIt)
{
    TestEngine engine("<dataset name='d' copyright='(c) Someone'><layer name='a' type='QxEmptyLayer'/></dataset>",
                      "<logo positionX='0.5'/>");
    QxEngine::QxViewer& viewer = engine.viewer();
    QxEngine::QxViewerOverlays& overlays = *viewer.getOverlays();
    ASSERT_EQ(viewer.loadDataset(0), 0);
    // The engine's own font, the logo made at set-up with the default image name in the images folder.
    ASSERT_TRUE(viewer.getOverlayFont());
    ASSERT_TRUE(overlays.getLogo());
    QxShaderParameters* logoPass =
        overlays.getLogo()->getBatch()->getTechnique()->getPassStateSet(0)->getShaderParameters();
    const QxTextureSampler* image = logoPass->getSampler(logoPass->getSamplerIndex("sDiffuse"));
    ASSERT_TRUE(image && image->getTexture());
    EXPECT_EQ(image->getTexture()->getFileName(), viewer.getConfig()->getResourcePath(2) + "logo.qxe");
    EXPECT_FALSE(overlays.getTextOverlay());

    // The overlay task attaches both; the font is scaled to the viewport and follows it.
    viewer.runPendingTasks();
    viewer.endFrame();
    const std::vector<std::string> names = childNames(*viewer.getSceneRoot());
    EXPECT_EQ(std::count(names.begin(), names.end(), "textOverlay"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Logo"), 1);
    ASSERT_TRUE(overlays.getTextOverlay());
    viewer.updateProjection(1024, 512);
    EXPECT_FLOAT_EQ(viewer.getOverlayFont()->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(viewer.getOverlayFont()->getLineHeight(), 1.0f);

    // A drawn frame queues the notice for the next one, which lays it out.
    viewer.requestRedraw(false);
    engine.context().render();
    ASSERT_EQ(overlays.getTextOverlay()->getEntries().size(), 1u);
    EXPECT_EQ(overlays.getTextOverlay()->getEntries().front().mText, "(c) Someone\n");
    viewer.draw();
    EXPECT_TRUE(overlays.getTextOverlay()->getEntries().empty());

    viewer.unloadConfiguration();
    EXPECT_FALSE(overlays.getTextOverlay());
    EXPECT_FALSE(overlays.getLogo());
    EXPECT_EQ(viewer.getSceneRoot()->getNumChildren(), 0u);
}

TEST(ViewerOverlays, ALogoOutsideTheBundleOrWithoutElementIsNotMade)
{
    for (const char* logo : {"<logo resource='../../elsewhere.png'/>", "<logo resource='/etc/logo.png'/>", ""}) {
        TestEngine engine("<dataset name='d'><layer name='a' type='QxEmptyLayer'/></dataset>", logo);
        EXPECT_FALSE(engine.viewer().getOverlays()->getLogo()) << logo;
    }
}
