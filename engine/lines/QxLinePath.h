#pragma once

#include "foundation/QxRefPtr.h"
#include "lines/QxLinePathFrame.h"

#include <span>
#include <vector>

struct QxLineSample;

// A line's polyline as a smooth path of oriented frames that can be sampled at any distance along it: ribbon
// lines build their vertices from it and answer position queries with it. Every inner corner becomes a
// rounded turn that begins min(half the incoming segment, corner radius) before the corner and ends
// min(half the outgoing segment, corner radius) after it; width and colour run linearly along the polyline.
// For N samples the path holds 2N - 2 frames: the first sample, the turn's beginning and end for every inner
// sample, the last sample. Built once and never changed afterwards; no lock.
//
// Orientations: a frame whose direction leaves the vertical by more than about 5.7 degrees faces along it
// with +z up. At a corner between such a frame and a near-vertical one, the near-vertical frame takes the
// other segment's direction as its up (reversed when it climbs), so the ribbon keeps its side across the
// bend. The frames left over take the up of their oriented neighbours (blended along the distance between
// two of them), or +y when no frame of the path is oriented.
class QxLinePath : public QxRefCounted
{
public:
    // A new path (count 0, for a QxRefPtr to take). Fewer than two samples give a path without frames. The
    // corner radius is in scene units (+infinity rounds each corner over half of both segments); a negative
    // radius counts as 0 (sharp corners) and NaN as +infinity. Consecutive samples at one position make a
    // segment without direction, whose frames stay in place with the identity orientation.
    static QxLinePath* create(std::span<const QxLineSample> samples, float cornerRadius);

    QxLinePath(const QxLinePath&) = delete;
    QxLinePath& operator=(const QxLinePath&) = delete;

    // The frame at a distance along the path: frame 0 below its start (and for NaN), the last frame beyond
    // its end, a frame itself at its own distance. Between two frames a and b the position follows the cubic
    // Hermite curve of their positions and tangents, width and colour blend with the same curve's weights
    // (smoothstep of the fraction), and the orientation is slerped by the same weight; the result has the
    // asked distance and a zero tangent. A path without frames gives a default frame.
    QxLinePathFrame getFrameAt(float distance) const;

    const std::vector<QxLinePathFrame>& getFrames() const { return mFrames; }
    // The distance of the last frame; 0 without frames.
    float getLength() const { return mFrames.empty() ? 0.0f : mFrames.back().mDistance; }

private:
    QxLinePath() = default;

    void build(std::span<const QxLineSample> samples, float cornerRadius);
    void orient(const std::vector<QxVec3f>& directions);

    std::vector<QxLinePathFrame> mFrames;
};
