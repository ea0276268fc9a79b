#include "application/QxViewerOverlays.h"

#include "application/QxViewer.h"
#include "application/loading/QxConfig.h"
#include "labels/QxTextLabelManager.h"
#include "objects/QxVisual.h"
#include "overlays/QxLogoOverlay.h"
#include "overlays/QxTextOverlay.h"
#include "scene/QxNode.h"
#include "text/QxOverlayFont.h"
#include "text/QxTextStyleCommand.h"

#include <algorithm>
#include <vector>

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
        // What the font's Latin-1 cells lack is drawn from the label font.
        font->setGlyphSource(mViewer.getTextLabelManager());
        const QxScreenTransform screen = mViewer.getScreen();
        updateScales(screen.mWidth, screen.mHeight);
        root->addChild(mTextOverlay.get());
    }
    if (QxRefPtr<QxVisual> logo = mLogo ? mLogo->getNode() : nullptr; logo && !logo->getParent()) {
        const QxScreenTransform screen = mViewer.getScreen();
        mLogo->setViewport(screen.mWidth, screen.mHeight);
        root->addChild(logo.get());
    }
}

void QxViewerOverlays::release()
{
    if (mTextOverlay) {
        if (QxOverlayFont* font = mTextOverlay->getFont())
            font->setGlyphSource(nullptr);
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
        mTextOverlay->getFont()->buildText(mTextOverlay->getModel(), mTextOverlay->getEntries(),
                                           &mTextOverlay->getSpentEntries());
}

void QxViewerOverlays::updateScales(unsigned width, unsigned height)
{
    if (width == 0 || height == 0)
        return;
    mWidth = width;
    mHeight = height;
    if (mLogo)
        mLogo->setViewport(width, height);
    QxOverlayFont* font = mTextOverlay ? mTextOverlay->getFont() : nullptr;
    if (!font)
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
    QxOverlayFont* font = mTextOverlay->getFont();
    if (notice.empty() || !font)
        return;
    // Normalised device units of the safe margin (none before the viewport's size is known) and of one line.
    const float marginX = mWidth ? 2.0f * mscNoticeMargin / static_cast<float>(mWidth) : 0.0f;
    const float marginY = mHeight ? 2.0f * mscNoticeMargin / static_cast<float>(mHeight) : 0.0f;
    const float lineHeight = font->getLineHeight() * 0.0625f;
    std::vector<std::string>& lines = mNoticeLines;
    font->wrapLine(notice, 2.0f - 2.0f * marginX, lines);
    if (lines.empty())
        return;
    // The last line's top at -0.9, or higher where the line would cross the bottom margin; the lines above it.
    float top = std::max(-0.9f, -1.0f + marginY + lineHeight) + lineHeight * static_cast<float>(lines.size() - 1);
    for (std::string& line : lines) {
        // Centred; a line wider than the safe width (one character too wide for it) starts at its margin.
        // The newline ends the entry; the width ignores it.
        line += '\n';
        const float left = std::max(-1.0f + marginX, -0.5f * font->measureLine(line));
        mTextOverlay->addStyledText(line).setLeftAligned(true).setPosition(left, top).setColor(0.0f, 0.0f, 0.0f,
                                                                                               0.5f);
        top -= lineHeight;
    }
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
