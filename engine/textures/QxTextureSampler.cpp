/*
 * Translates setting names into the integers a sampler stores, and holds the parts of the sampler
 * that need more than an inline accessor. The four parse functions share parseName, each with its
 * own name table. Their results are meant for the matching setters.
 */
#include "textures/QxTextureSampler.h"

#include "foundation/QxStringToolbox.h"
#include "textures/QxGraphicsTexture.h"

#include <iterator>

namespace {

// In these tables a name's position is its enum value, so the order must follow the header:
// "eSF_Linear" at index 2 yields eSF_Linear = 2.
const char* const scTypeNames[] = {"eST_None", "eST_2D", "eST_Cube"};
const char* const scFilterNames[] = {
    "eSF_None",           "eSF_Nearest",        "eSF_Linear",       "eSF_Nearest_Nearest",
    "eSF_Nearest_Linear", "eSF_Linear_Nearest", "eSF_Linear_Linear"};
const char* const scClampNames[] = {"eSC_None", "eSC_ClampEdge", "eSC_Repeat"};
const char* const scModeNames[] = {"eSM_None",  "eSM_Add",     "eSM_Modulate", "eSM_Decal",
                                   "eSM_Blend", "eSM_Replace", "eSM_Combine"};

// N comes from the array itself, so a longer table needs no separate count. A negative index means
// no match and becomes 0, the None value.
template <size_t N> int parseName(const std::string& text, const char* const (&names)[N])
{
    const int index = QxStringToolbox::indexOf(text, names, int(N));
    return index < 0 ? 0 : index;
}

} // namespace

int QxTextureSampler::parseType(const std::string& text)
{
    return parseName(text, scTypeNames);
}

int QxTextureSampler::parseFilter(const std::string& text)
{
    return parseName(text, scFilterNames);
}

int QxTextureSampler::parseClamp(const std::string& text)
{
    return parseName(text, scClampNames);
}

int QxTextureSampler::parseMode(const std::string& text)
{
    return parseName(text, scModeNames);
}

QxTextureSampler::QxTextureSampler() = default;

QxTextureSampler::QxTextureSampler(const QxTextureSampler& other)
    : QxRefCounted(other), mTexture(other.mTexture), mType(other.mType),
      mFilter(other.mFilter), mClamp{other.mClamp[0], other.mClamp[1], other.mClamp[2]}, mMode(other.mMode)
{}

QxTextureSampler::~QxTextureSampler() = default;

void QxTextureSampler::setTexture(QxGraphicsTexture* texture)
{
    mTexture = texture;
}

void QxTextureSampler::setClamp(int axis, int clamp)
{
    if (axis >= 0 && axis < 3)
        mClamp[axis] = clamp;
}
