#include "routing/QxNearPlacesOrder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

namespace {

// Angles closer than this count as one direction.
constexpr double mscAngleQuantum = 0.01;

// Comparing angle differences with a tolerance is not transitive (a ~ b and b ~ c while a < c), which
// std::sort cannot be given. Sorting by a key made of the side, the difference rounded to the quantum and
// the distance gives the same order wherever the tolerance was consistent, and a well-defined one where
// it was not.
struct AngleKey
{
    int mSide;
    int64_t mSteps;
    double mDistance;

    bool operator<(const AngleKey& other) const
    {
        return std::tie(mSide, mSteps, mDistance) < std::tie(other.mSide, other.mSteps, other.mDistance);
    }
};

} // namespace

void sortNearPlacesByDistance(std::vector<QxNavigationModule::QxNearPlace>& places)
{
    std::stable_sort(places.begin(), places.end(),
                     [](const QxNavigationModule::QxNearPlace& a, const QxNavigationModule::QxNearPlace& b) {
                         return a.mDistance < b.mDistance;
                     });
}

void sortNearPlacesByAngle(std::vector<QxNavigationModule::QxNearPlace>& places, double reference,
                           bool rightSideFirst)
{
    std::vector<std::pair<AngleKey, QxNavigationModule::QxNearPlace>> keyed;
    keyed.reserve(places.size());
    for (QxNavigationModule::QxNearPlace& place : places) {
        const double difference = place.mAngle - reference;
        const bool right = difference >= 0.0;
        // NaN angles and distances would break the order: they go last.
        const bool valid = !std::isnan(difference) && !std::isnan(place.mDistance);
        AngleKey key;
        key.mSide = !valid ? 2 : (right == rightSideFirst ? 0 : 1);
        // Each side from the reference outwards: by the size of the difference.
        key.mSteps = valid ? std::llround(std::fabs(difference) / mscAngleQuantum) : 0;
        key.mDistance = valid ? place.mDistance : 0.0;
        keyed.emplace_back(key, std::move(place));
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    places.clear();
    for (auto& entry : keyed)
        places.push_back(std::move(entry.second));
}
