#pragma once

#include "foundation/QxReferenced.h"
#include "routing/QxNavigationSection.h"

#include <vector>

namespace QxRoutingModule {
class QxRoute;
}

namespace QxNavigationModule {

class QxNavigation;
class QxNavigationInstruction;

// Turns a navigation's route into its instructions, appended to the navigation. The route is cut into
// sections (one floor, modality and leg each); each section's points are walked, an instruction ends where
// the path turns, and the section closes with a transition (floor, modality, waypoint, arrival) unless the
// request skips them. All geometry is planar: points carry the middle height of their floor.
//
// The plain builder finds turns by geometry: a point off the line through the two before it by more than
// the modality's maximum deviation, turning by at least the straight angle, after at least the minimum
// instruction length. The merged builder turns at decision points (routing nodes marked as
// intersections, and optionally the second point of the route and of each leg) by more than the straight
// angle, and at any other point of the path by the straight angle or more, without the plain builder's
// deviation and length tests (so a corner of one footpath line is announced; a leg's second point only
// when the request turns at leg starts). A section whose walk is negligible (mscNegligibleLength) ends with
// its transition alone.
class QxInstructionBuilder
{
public:
    // The navigation's route, modules and request are read; nothing is built without a routing module or
    // a route.
    explicit QxInstructionBuilder(QxNavigation& navigation);

    void buildInstructions();
    void buildInstructionsMerged(bool turnsAtLegStarts);

    static std::vector<QxNavigationSection> splitRoute(const QxRoutingModule::QxRoute& route);

private:
    // Metres: a section's stretch at most this long gets no instruction of its own.
    static constexpr float mscNegligibleLength = 0.05f;

    enum OpeningKind
    {
        eSectionStart,
        eTurn
    };

    void build(bool merged, bool turnsAtLegStarts);
    void buildSection(const std::vector<QxNavigationSection>& sections, size_t index, bool merged,
                      bool turnsAtLegStarts);
    QxEngine::QxRefPtr<QxNavigationInstruction> open(const QxNavigationSection& section,
                                                     const QxNavigationSectionPoint& point, OpeningKind kind,
                                                     float middleHeight);
    void closeSection(const std::vector<QxNavigationSection>& sections, size_t index,
                      QxEngine::QxRefPtr<QxNavigationInstruction> current, float planarLength, float middleHeight,
                      bool merged);
    // The floor's height range; 0 and 0 without a map module or a range.
    void heightRange(int32_t floorID, float& zmin, float& zmax) const;
    void append(const QxEngine::QxRefPtr<QxNavigationInstruction>& instruction);

    QxNavigation& mNavigation;
};

} // namespace QxNavigationModule
