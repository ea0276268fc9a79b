/*
 * Turns a polyline of samples into oriented frames and interpolates between them. Building lays
 * out positions, attributes and distances in one pass and notes each frame's segment direction;
 * orienting comes last, because it blends by distance and looks at neighbouring frames on both
 * sides. Queries then find the two frames around a distance by binary search, which relies on
 * distances that never decrease.
 */
#include "lines/QxLinePath.h"

#include "lines/QxLineSample.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int scAttributes = QxLinePathFrame::mscAttributeCount;

// Within about 5.7 degrees of the vertical, +z cannot serve as the up of a frame.
constexpr float scNearVertical = 0.01f;

const QxVec3f scUnitY(0.0f, 1.0f, 0.0f);
const QxVec3f scUnitZ(0.0f, 0.0f, 1.0f);

// Gives the zero vector for two equal points instead of dividing by zero; orient() then treats
// that segment as near-vertical.
QxVec3f direction(const QxVec3f& from, const QxVec3f& to)
{
    const QxVec3f d = to - from;
    const float length = d.length();
    return length > 0.0f ? d / length : QxVec3f();
}

void attributesOf(const QxLineSample& sample, float out[scAttributes])
{
    out[0] = sample.mWidth;
    for (int c = 0; c < 4; ++c)
        out[1 + c] = sample.mColor[c];
}

// For a unit direction the sum is the squared sine of its angle to the vertical: a sideways part
// of 0.1 gives 0.01, and asin(0.1) is about 5.7 degrees.
bool nearVertical(const QxVec3f& d)
{
    return d[0] * d[0] + d[1] * d[1] < scNearVertical;
}

} // namespace

QxLinePath* QxLinePath::create(std::span<const QxLineSample> samples, float cornerRadius)
{
    QxLinePath* path = new QxLinePath();
    if (samples.size() >= 2) {
        // NaN is caught before std::max, which would hand it back because every comparison with it
        // is false. Infinity works below, since the radius is used only inside std::min against
        // half a segment.
        const float radius =
            std::isnan(cornerRadius) ? std::numeric_limits<float>::infinity() : std::max(cornerRadius, 0.0f);
        path->build(samples, radius);
    }
    return path;
}

void QxLinePath::build(std::span<const QxLineSample> samples, float cornerRadius)
{
    const size_t count = samples.size();
    // Three samples give four frames: 0 is the start, 1 and 2 are the turn at sample 1, and 3 is
    // the end.
    mFrames.assign(2 * count - 2, QxLinePathFrame());
    // The direction of each frame's segment: from sample i / 2 to the next one.
    std::vector<QxVec3f> directions(mFrames.size());

    QxLinePathFrame& first = mFrames.front();
    first.mPosition = samples[0].mPosition;
    attributesOf(samples[0], first.mAttributes);
    directions.front() = direction(samples[0].mPosition, samples[1].mPosition);

    float travelled = 0.0f;
    for (size_t k = 1; k + 1 < count; ++k) {
        const QxVec3f& previous = samples[k - 1].mPosition;
        const QxVec3f& corner = samples[k].mPosition;
        const QxVec3f& next = samples[k + 1].mPosition;
        float before[scAttributes], here[scAttributes], after[scAttributes];
        attributesOf(samples[k - 1], before);
        attributesOf(samples[k], here);
        attributesOf(samples[k + 1], after);

        const float lengthIn = (corner - previous).length();
        travelled += lengthIn;
        const float lengthOut = (next - corner).length();
        const QxVec3f in = direction(previous, corner);
        const QxVec3f out = direction(corner, next);
        // Half a segment is the limit so that the turns at its two ends cannot overlap, which
        // keeps distances in order. With segments of 10 and 4 and a radius of 3, the turn begins 3
        // before the corner and ends 2 after it, at distances 7 and 12.
        const float shortenIn = std::min(lengthIn / 2.0f, cornerRadius);
        const float shortenOut = std::min(lengthOut / 2.0f, cornerRadius);
        // A segment of length zero would give 0 / 0 here; fraction 0 keeps the corner's own width
        // and colour.
        const float fractionIn = lengthIn > 0.0f ? shortenIn / lengthIn : 0.0f;
        const float fractionOut = lengthOut > 0.0f ? shortenOut / lengthOut : 0.0f;

        QxLinePathFrame& begin = mFrames[2 * k - 1];
        begin.mPosition = corner - in * shortenIn;
        // Linear along the incoming segment: width 2 before, 6 at the corner and a fraction of 0.3
        // give 6 - 4 * 0.3 = 4.8.
        for (int a = 0; a < scAttributes; ++a)
            begin.mAttributes[a] = here[a] - (here[a] - before[a]) * fractionIn;
        begin.mTangent = in;
        // Distances are measured along the polyline through the corner, not along the rounded
        // curve, so the path's length is the sum of its segments.
        begin.mDistance = travelled - shortenIn;
        directions[2 * k - 1] = in;

        QxLinePathFrame& end = mFrames[2 * k];
        end.mPosition = corner + out * shortenOut;
        for (int a = 0; a < scAttributes; ++a)
            end.mAttributes[a] = here[a] + (after[a] - here[a]) * fractionOut;
        end.mTangent = out;
        end.mDistance = travelled + shortenOut;
        directions[2 * k] = out;
    }

    QxLinePathFrame& last = mFrames.back();
    last.mPosition = samples[count - 1].mPosition;
    attributesOf(samples[count - 1], last.mAttributes);
    last.mDistance = travelled + (samples[count - 1].mPosition - samples[count - 2].mPosition).length();
    directions.back() = direction(samples[count - 2].mPosition, samples[count - 1].mPosition);

    orient(directions);
}

void QxLinePath::orient(const std::vector<QxVec3f>& directions)
{
    const int frames = static_cast<int>(mFrames.size());
    std::vector<bool> oriented(mFrames.size(), false);

    // Whatever does not climb or fall steeply faces along its segment with +z up.
    for (int i = 0; i < frames; ++i) {
        if (nearVertical(directions[i]))
            continue;
        mFrames[i].mOrientation = QxQuatf::lookRotation(directions[i], scUnitZ);
        oriented[i] = true;
    }

    // A steep side of a corner takes its up from the other side, so the ribbon's side carries over the bend.
    // Frames 2k - 1 and 2k are the turn's beginning and end at inner sample k.
    for (int i = 1; i + 1 < frames; ++i) {
        if (oriented[i])
            continue;
        const bool turnEnd = i % 2 == 0;
        const int partner = turnEnd ? i - 1 : i + 1;
        if (!oriented[partner])
            continue;
        const QxVec3f& own = directions[i];
        const QxVec3f& other = directions[partner];
        // The sign keeps the across axis from flipping. When a path along +x turns to climb along
        // +z, the climb gets -x as its up, and both sides of the bend have the same across axis;
        // +x would reverse it.
        mFrames[i].mOrientation = QxQuatf::lookRotation(own, own[2] > 0.0f ? -other : other);
        oriented[i] = true;
    }

    // Runs of frames still without orientation take the up of the oriented frames around them.
    int i = 0;
    while (i < frames) {
        if (oriented[i]) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < frames && !oriented[i])
            ++i;
        const int end = i;
        if (start == 0 || end == frames) {
            // A frame's up is its local y axis turned into the scene. A run touching one end of
            // the path has a single oriented neighbour to copy it from; a run covering the whole
            // path has none and keeps +y.
            QxVec3f up = scUnitY;
            if (start > 0)
                up = mFrames[start - 1].mOrientation.transformVector(scUnitY);
            else if (end < frames)
                up = mFrames[end].mOrientation.transformVector(scUnitY);
            for (int f = start; f < end; ++f)
                mFrames[f].mOrientation = QxQuatf::lookRotation(directions[f], up);
        } else {
            const QxLinePathFrame& a = mFrames[start - 1];
            const QxLinePathFrame& b = mFrames[end];
            const float span = b.mDistance - a.mDistance;
            for (int f = start; f < end; ++f) {
                // Between neighbours at distances 10 and 20, a frame at 15 takes the up halfway
                // through their rotation. A span of zero uses the earlier neighbour alone.
                const float t = span > 0.0f ? (mFrames[f].mDistance - a.mDistance) / span : 0.0f;
                const QxVec3f up = a.mOrientation.slerp(t, b.mOrientation).transformVector(scUnitY);
                mFrames[f].mOrientation = QxQuatf::lookRotation(directions[f], up);
            }
        }
        for (int f = start; f < end; ++f)
            oriented[f] = true;
    }
}

QxLinePathFrame QxLinePath::getFrameAt(float distance) const
{
    if (mFrames.empty())
        return QxLinePathFrame();
    // Written as a negation so that NaN lands here too. With the next check it ensures that the
    // search below finds a frame.
    if (!(distance >= mFrames.front().mDistance))
        return mFrames.front();
    if (distance > mFrames.back().mDistance)
        return mFrames.back();
    const auto found =
        std::lower_bound(mFrames.begin(), mFrames.end(), distance,
                         [](const QxLinePathFrame& frame, float value) { return frame.mDistance < value; });
    if (found->mDistance == distance)
        return *found;
    // The found frame cannot be the first, whose own distance has returned above, so a predecessor
    // exists. Its distance is smaller than the asked one and the found frame's is larger, so the
    // span is positive.
    const QxLinePathFrame& a = *(found - 1);
    const QxLinePathFrame& b = *found;

    const float span = b.mDistance - a.mDistance;
    const float u = (distance - a.mDistance) / span;
    const float u2 = u * u, u3 = u2 * u;
    const float h00 = 1.0f - 3.0f * u2 + 2.0f * u3;
    const float h10 = u - 2.0f * u2 + u3;
    // At a quarter of the way this weight is 0.1875 - 0.03125 = 0.15625, so a width going from 2
    // to 6 is 2.625 there.
    const float h01 = 3.0f * u2 - 2.0f * u3;
    const float h11 = u3 - u2;

    QxLinePathFrame result;
    // Tangents are unit vectors and are scaled by the span to fit the 0 to 1 parameter. Between
    // two turns both equal the segment's direction, and the curve becomes a straight line at even
    // speed.
    result.mPosition =
        a.mPosition * h00 + a.mTangent * (h10 * span) + b.mPosition * h01 + b.mTangent * (h11 * span);
    for (int c = 0; c < scAttributes; ++c)
        result.mAttributes[c] = h00 * a.mAttributes[c] + h01 * b.mAttributes[c];
    const QxQuatf q = a.mOrientation.slerp(std::clamp(h01, 0.0f, 1.0f), b.mOrientation);
    const float length = q.length();
    result.mOrientation = QxQuatf(q.x() / length, q.y() / length, q.z() / length, q.w() / length);
    result.mDistance = distance;
    return result;
}
