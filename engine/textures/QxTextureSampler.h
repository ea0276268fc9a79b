#pragma once

#include "foundation/QxRefPtr.h"

#include <string>

class QxGraphicsTexture;

// Binds one texture to one sampler input of a program and says how it is sampled. Values are stored as
// given (no range check); the back ends read them when they bind the texture.
class QxTextureSampler : public QxRefCounted
{
public:
    enum Type
    {
        eST_None = 0,
        eST_2D = 1,
        eST_Cube = 2
    };
    // Within a level, then between mip levels.
    enum Filter
    {
        eSF_None = 0,
        eSF_Nearest = 1,
        eSF_Linear = 2,
        eSF_Nearest_Nearest = 3,
        eSF_Nearest_Linear = 4,
        eSF_Linear_Nearest = 5,
        eSF_Linear_Linear = 6
    };
    enum Clamp
    {
        eSC_None = 0,
        eSC_ClampEdge = 1,
        eSC_Repeat = 2
    };
    enum Mode
    {
        eSM_None = 0,
        eSM_Add = 1,
        eSM_Modulate = 2,
        eSM_Decal = 3,
        eSM_Blend = 4,
        eSM_Replace = 5,
        eSM_Combine = 6
    };

    // The value whose name ("eST_2D", "eSF_Linear", ...) equals the text exactly; 0 for any other text.
    static int parseType(const std::string& text);
    static int parseFilter(const std::string& text);
    static int parseClamp(const std::string& text);
    static int parseMode(const std::string& text);

    QxTextureSampler();
    // Same settings and the same texture (referenced again); a count of its own.
    QxTextureSampler(const QxTextureSampler& other);
    QxTextureSampler& operator=(const QxTextureSampler&) = delete;
    ~QxTextureSampler() override;

    QxGraphicsTexture* getTexture() const { return mTexture.get(); }
    // Null unbinds.
    void setTexture(QxGraphicsTexture* texture);
    int getType() const { return mType; }
    void setType(int type) { mType = type; }
    int getFilter() const { return mFilter; }
    void setFilter(int filter) { mFilter = filter; }
    // `axis` 0 (S), 1 (T) or 2 (R); other axes are ignored.
    int getClamp(int axis) const { return axis >= 0 && axis < 3 ? mClamp[axis] : eSC_None; }
    void setClamp(int axis, int clamp);
    int getMode() const { return mMode; }
    void setMode(int mode) { mMode = mode; }

private:
    QxRefPtr<QxGraphicsTexture> mTexture;
    int mType = eST_None;
    int mFilter = eSF_None;
    int mClamp[3] = {eSC_None, eSC_None, eSC_None};
    int mMode = eSM_Modulate;
};
