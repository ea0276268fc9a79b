#pragma once

#include "foundation/QxPositionToolbox.h"

class QxIProjectionXform;

namespace QxEngine {

// The toolbox's state and arithmetic. It follows the selected dataset through its owner: the engine context
// calls onDatasetSelected with the viewer's projection once a dataset is selected and its projection set up,
// and onDatasetReleased once it is unloaded; without an owner, whoever selects a dataset calls them.
class QxPositionToolbox::Private
{
public:
    Private();
    Private(const Private&) = delete;
    Private& operator=(const Private&) = delete;
    ~Private();

    // A dataset has been selected and its projection set up. Builds a fresh geo-referenced SRS over the
    // projection (null when the dataset has none: conversions through it then give NaN). The projection
    // must outlive the SRS; positions still referring to an earlier SRS keep that one alive.
    void onDatasetSelected(const QxIProjectionXform* projection);
    // The selected dataset has been unloaded: the geo-referenced SRS goes.
    void onDatasetReleased();

    QxConstRefPtr<QxSRS> getSceneSRS() const { return mSceneSRS; }
    QxRefPtr<QxSRS> editSceneSRS() const { return mSceneSRS; }
    QxConstRefPtr<QxSRS> getGeoReferencedSRS() const { return mGeoReferencedSRS; }
    QxRefPtr<QxSRS> editGeoReferencedSRS() const { return mGeoReferencedSRS; }

    void convert(QxPosition& p, const QxConstRefPtr<QxSRS>& target) const;
    void geoConvert(QxPosition& p, const QxConstRefPtr<QxSRS>& target) const;
    double computeDistance(const QxPosition& a, const QxPosition& b) const;
    double computeDistance(const std::vector<QxPosition>& line) const;
    double computeHeadingAngle(const QxPosition& origin, const QxPosition& reference,
                               const QxPosition& target) const;
    double computePitchAngle(const QxPosition& origin, const QxPosition& a, const QxPosition& b) const;
    QxPosition computeMiddlePoint(const QxPosition& a, const QxPosition& b) const;
    QxPosition offsetPosition(const QxPosition& p, double heading, double pitch, double distance) const;
    std::vector<QxPosition> simplifyLineForWidth(const std::vector<QxPosition>& line, double width) const;
    bool isInside2D(const QxPosition& p, const std::vector<QxPosition>& polygon) const;

private:
    // One simplification step over the line; true when it removed or merged a point.
    bool simplifyOnce(std::vector<QxPosition>& line, double width) const;
    // Merges or removes one flagged point; true when it changed the line.
    bool mergeOrRemove(std::vector<QxPosition>& points, std::vector<bool>& flags) const;
    // p itself when it is in the scene SRS, else a geoConverted copy.
    QxPosition inScene(const QxPosition& p) const;

    QxRefPtr<QxSRS> mGeoReferencedSRS;
    QxRefPtr<QxSRS> mSceneSRS;
};

} // namespace QxEngine
