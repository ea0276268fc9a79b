#include "application/QxViewerOverlays.h"

#include "application/QxLogoOverlay.h"
#include "application/QxTextOverlay.h"
#include "application/QxViewer.h"
#include "application/loading/QxConfig.h"
#include "objects/QxVisual.h"
#include "renderer/QxOverlayFont.h"
#include "renderer/QxTextStyleCommand.h"
#include "scene/QxNode.h"

namespace QxEngine {

QxViewerOverlays::QxViewerOverlays(QxViewer& viewer) : mViewer(viewer) {}

QxViewerOverlays::~QxViewerOverlays()
{
    release();
}

void QxViewerOverlays::createLogo()
{
    mLogo.reset();
    const QxConfig* config = mViewer.getConfig();
    if (!config || !config->getFlags().mLogoEnabled)
        return;
    const QxConfigFlags& flags = config->getFlags();
    std::string path;
    if (!config->resolveResource(2, flags.mLogoResource.empty() ? "logo.qxe" : flags.mLogoResource, path))
        return;
    const float position[2] = {flags.mLogoPositionX, flags.mLogoPositionY};
    mLogo =
        std::make_unique<QxLogoOverlay>(path, position, mViewer.getTechniques(), mViewer.getRenderBins(),
                                        mViewer.getTagMap(), flags.mLogoSize, flags.mLogoRatio, flags.mLogoAlpha);
}

void QxViewerOverlays::attach()
{
    QxNode* root = mViewer.getSceneRoot();
    if (QxOverlayFont* font = mViewer.getOverlayFont(); font && !mTextOverlay) {
        mTextOverlay =
            new QxTextOverlay(font, mViewer.getTechniques(), mViewer.getRenderBins(), mViewer.getTagMap());
        mTextOverlay->setName("textOverlay");
        const QxScreenTransform screen = mViewer.getScreen();
        updateScales(screen.mWidth, screen.mHeight);
        root->addChild(mTextOverlay.get());
    }
    if (QxRefPtr<QxVisual> logo = mLogo ? mLogo->getNode() : nullptr; logo && !logo->getParent())
        root->addChild(logo.get());
}

void QxViewerOverlays::release()
{
    if (mTextOverlay) {
        mTextOverlay->detachFromParent();
        mTextOverlay = nullptr;
    }
    if (mLogo) {
        if (QxRefPtr<QxVisual> logo = mLogo->getNode())
            logo->detachFromParent();
        mLogo.reset();
    }
}

void QxViewerOverlays::buildText()
{
    if (mTextOverlay && mTextOverlay->getFont())
        mTextOverlay->getFont()->buildText(mTextOverlay->getModel(), mTextOverlay->getEntries());
}

void QxViewerOverlays::updateScales(unsigned width, unsigned height)
{
    QxOverlayFont* font = mTextOverlay ? mTextOverlay->getFont() : nullptr;
    if (!font || width == 0 || height == 0)
        return;
    // 512 / height and 512 / width: a line (line height / 16 in device units) is 16 pixels high, and a
    // glyph of width w (in units of the 256-pixel atlas) advances 256 x w pixels.
    font->setLineHeight(512.0f / static_cast<float>(height));
    font->setScaleX(512.0f / static_cast<float>(width));
}

void QxViewerOverlays::queueDatasetNotice()
{
    const QxConfig* config = mViewer.getConfig();
    if (!mTextOverlay || !config || !config->hasSelectedDataset())
        return;
    const std::string& notice = config->getSelectedDataset().mCopyright;
    if (notice.empty())
        return;
    auto style = std::make_unique<QxTextStyleCommand>();
    style->setLeftAligned(true).setPosition(-0.1f, -0.9f).setColor(0.0f, 0.0f, 0.0f, 0.5f);
    mTextOverlay->addText(notice + "\n", std::move(style));
}

void QxViewerOverlays::queuePerformanceText(const std::string& text)
{
    if (!mTextOverlay || text.empty())
        return;
    auto style = std::make_unique<QxTextStyleCommand>();
    style->setLeftAligned(true).setPosition(-0.98f, 0.98f).setColor(0.15f, 0.15f, 0.15f, 1.0f);
    mTextOverlay->addText(text, std::move(style));
}

} // namespace QxEngine
