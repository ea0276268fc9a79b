#pragma once

// A back end's record of what is currently bound. The back end creates it and owns it; the back-end
// objects consult it when they bind.
class QxRenderState
{
public:
    QxRenderState() = default;
    QxRenderState(const QxRenderState&) = delete;
    QxRenderState& operator=(const QxRenderState&) = delete;
    virtual ~QxRenderState() = default;

    // True when the unit has a texture (or the null texture) bound and can be sampled; false for a unit the
    // back end does not have (see QxRenderer::getTextureUnitCount).
    virtual bool isTextureUnitBound(int unit) const = 0;
};
