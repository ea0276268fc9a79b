#pragma once

#include "foundation/QxColor.h"
#include "foundation/QxReferenced.h"
#include "objects/QxNodeOwner.h"

namespace QxEngine {
class QxITexture;
}

// The implementation behind an icon marker: it keeps the icon's textured quad (its "iconNode"), the icon,
// the scale and the colour, and applies changes to the quad: a new texture to its "sDiffuse" samplers, the
// scale to its local transform (the longer side of the icon gets the scale, the shorter keeps the icon's
// proportions), the colour to its "color" animation target, which feeds the quad's colour uniform. Main
// thread only.
class QxIconMarkerVisual : public QxNodeOwner
{
public:
    // `iconNode` may be null (then nothing can change); `color` is the colour the quad was built with. The
    // scale is applied at once.
    QxIconMarkerVisual(QxEngine::QxSceneHost* viewer, QxSpatial* iconNode,
                       const QxEngine::QxRefPtr<QxEngine::QxITexture>& icon, float scale,
                       const QxEngine::QxColor& color);
    ~QxIconMarkerVisual() override;

    const QxEngine::QxRefPtr<QxEngine::QxITexture>& getIcon() const { return mIcon; }
    // Puts the icon's texture into the quad's samplers and applies the scale for its proportions; false,
    // nothing changed, for a null icon, an icon without texture, a visual without quad or a quad without
    // such sampler.
    bool setIcon(const QxEngine::QxRefPtr<QxEngine::QxITexture>& icon);
    float getScale() const { return mScale; }
    // Applied (with a redraw) only when it differs from the current scale.
    void setScale(float scale);
    // The colour the quad is drawn with.
    const QxEngine::QxColor& getColor() const { return mColor; }
    // Stored; written into the quad's "color" target, with a redraw, when the quad has one.
    void setColor(const QxEngine::QxColor& color);

    QxSpatial* getIconNode() const { return mIconNode.get(); }

private:
    // Nothing without icon or quad. An icon without a size (-1 or less) is scaled evenly.
    void applyScale();

    QxRefPtr<QxSpatial> mIconNode;
    QxEngine::QxRefPtr<QxEngine::QxITexture> mIcon;
    float mScale;
    QxEngine::QxColor mColor;
};
