/*
 * Builds walking instructions in two passes. splitRoute first turns the route's segments into
 * sections whose points carry running time and length; buildSection then walks each section with a
 * window of three points, closing the current instruction at a turn and opening the next at the
 * same point, and closeSection adds the end of the section. Sections must be built in route order,
 * because open() completes the last instruction in the navigation's list when a new section
 * starts. Once the list is complete, build() fills in the indices, the total time and the
 * attribute names.
 */
#include "routing/QxInstructionBuilder.h"

#include "foundation/QxPositionToolbox.h"
#include "map/QxIMapModule.h"
#include "routing/QxNavigation.h"
#include "routing/QxNavigationInstruction.h"
#include "routing/QxRoute.h"

#include <cassert>
#include <cmath>

namespace QxNavigationModule {

namespace {

// Every point of a section gets the same height, so differences between them are horizontal, and
// lengths and angles ignore slopes.
QxVec3f planar(const QxNavigationSectionPoint& point, float middleHeight)
{
    return QxVec3f(float(point.mPosition.mXOrLongitude), float(point.mPosition.mYOrLatitude), middleHeight);
}

// Length and duration from the instruction's start up to the point.
void measureUpTo(QxNavigationInstruction& instruction, const QxNavigationSectionPoint& point, double& length,
                 float& duration)
{
    length = point.mLengthFromStart - instruction.getLengthFromStart();
    duration = point.mTimeFromStart - instruction.getTimeFromStart();
}

} // namespace

QxInstructionBuilder::QxInstructionBuilder(QxNavigation& navigation) : mNavigation(navigation) {}

// The running time and length go on across legs. A point records them before its own segment is
// added: segments of length 5, 7 and 0 give points at 0, 5 and 12.
std::vector<QxNavigationSection> QxInstructionBuilder::splitRoute(const QxRoutingModule::QxRoute& route)
{
    std::vector<QxNavigationSection> sections;
    float time = 0.0f;
    float length = 0.0f;
    for (const QxRoutingModule::QxRouteLeg& leg : route.getLegs()) {
        for (size_t s = 0; s < leg.mSegments.size(); ++s) {
            const QxRoutingModule::QxRouteSegment& segment = leg.mSegments[s];
            QxNavigationSectionPoint point;
            point.mPosition = segment.mPosition;
            point.mPosition.mZOrAltitude = 0.0;
            point.mTimeFromStart = time;
            point.mLengthFromStart = length;
            point.mAttributeIDs = segment.mAttributeIDs;
            point.mIntersection = segment.mIntersection;
            time += segment.mTime;
            length += segment.mLength;

            // A new floor opens a section without sharing a point, unlike a new modality. The
            // distance between the two floors' points therefore lies in neither section; open()
            // adds it to the instruction before.
            bool opens = sections.empty() || segment.mFloorID != sections.back().mFloorID;
            if (!opens && segment.mModalityID != sections.back().mModalityID) {
                // The point where the modality changes ends one section and starts the next.
                sections.back().mPoints.push_back(point);
                opens = true;
            }
            // A leg's first segment opens a section even on the same floor with the same modality,
            // so that reaching a destination ends a section.
            opens = opens || s == 0;
            if (opens) {
                QxNavigationSection section;
                section.mFloorID = segment.mFloorID;
                section.mModalityID = segment.mModalityID;
                section.mLegIndex = leg.mIndex;
                sections.push_back(std::move(section));
            }
            // A section gets its first point as soon as it is made, so none is empty; build() and
            // closeSection rely on this when they read the last point.
            sections.back().mPoints.push_back(std::move(point));
        }
    }
    return sections;
}

void QxInstructionBuilder::buildInstructions()
{
    build(false, false);
}

void QxInstructionBuilder::buildInstructionsMerged(bool turnsAtLegStarts)
{
    build(true, turnsAtLegStarts);
}

void QxInstructionBuilder::build(bool merged, bool turnsAtLegStarts)
{
    const QxRoutingModule::QxRoute* route = mNavigation.getRoute();
    // Without a routing module or a route the instruction list is left as it was.
    if (!mNavigation.getRoutingModule() || !route)
        return;
    const std::vector<QxNavigationSection> sections = splitRoute(*route);
    if (sections.empty())
        return;
    // The time at which the route's last point is reached, given to every instruction below.
    const float total = sections.back().mPoints.back().mTimeFromStart;
    for (size_t index = 0; index < sections.size(); ++index)
        buildSection(sections, index, merged, turnsAtLegStarts);

    std::vector<QxEngine::QxRefPtr<QxNavigationInstruction>>& instructions = mNavigation.editInstructions();
    // This waits until all sections are built, since instructions are numbered by their final
    // place and their attribute IDs are gathered during the walk.
    for (size_t index = 0; index < instructions.size(); ++index) {
        QxNavigationInstruction& instruction = *instructions[index];
        instruction.mIndex = uint32_t(index);
        instruction.mTotalTime = total;
        route->getAttributeNames(instruction.mAttributeIDs, instruction.mAttributeNames);
    }
}

// Within the loop a and b are the two points before c, and a turn is judged at b, which is
// points[k - 1]. planarLength is the length walked from the current instruction's start to b, so
// it starts again at each turn.
void QxInstructionBuilder::buildSection(const std::vector<QxNavigationSection>& sections, size_t index,
                                        bool merged, bool turnsAtLegStarts)
{
    const QxNavigationSection& section = sections[index];
    const int32_t modality = section.mModalityID;
    const double straightAngle = mNavigation.getModalityParameter(modality, eStraightAngle);
    const double maxDeviation = mNavigation.getModalityParameter(modality, eMaxDeviation);
    const double minLength = mNavigation.getModalityParameter(modality, eMinInstructionLength);
    float zmin = 0.0f, zmax = 0.0f;
    heightRange(section.mFloorID, zmin, zmax);
    const float middle = (zmin + zmax) * 0.5f;

    std::vector<QxNavigationSectionPoint> points = section.mPoints;
    assert(!points.empty());
    const bool twoPoints = points.size() >= 2;
    // Doubling a lone point lets the code below read points[1]. The planar length is then 0 and
    // the loop does not run, so closeSection treats the section as negligible.
    if (!twoPoints)
        points.push_back(points.front());

    QxEngine::QxRefPtr<QxNavigationInstruction> current = open(section, points[0], eSectionStart, middle);
    if (twoPoints) {
        current->mPositions.push_back(points[1].mPosition);
        current->mAttributeIDs.insert(points[1].mAttributeIDs.begin(), points[1].mAttributeIDs.end());
    }
    QxVec3f a = planar(points[0], middle);
    QxVec3f b = planar(points[1], middle);
    current->mPlanarPoints.push_back(b);
    float planarLength = (a - b).length();

    const bool legStart = index == 0 || section.mLegIndex != sections[index - 1].mLegIndex;
    for (size_t k = 2; k < points.size(); ++k) {
        const QxVec3f c = planar(points[k], middle);
        // Both directions handed to turnAngle point backwards, against the walk; on a straight
        // path they are equal.
        const QxVec3f back = (a - b).normalized();
        const double angle = QxNavigation::turnAngle(back, (b - c).normalized());
        bool turn;
        if (merged) {
            // Between intersections a path still turns where it is drawn to: a corridor's corner is as much
            // a turn for the walker as a crossing is, and one footpath line may have several. A leg's first
            // corner is left to the request, like its first intersection: the walker's heading there is not
            // known.
            const bool legStartPoint = k == 2 && legStart;
            // With a straight angle of 30, a bend of exactly 30 is no turn at a decision point but
            // is one at a plain corner. A point marked as an intersection is a decision point even
            // at k == 2, whatever turnsAtLegStarts says.
            const bool decision = points[k - 1].mIntersection || (legStartPoint && turnsAtLegStarts);
            const bool corner = !legStartPoint || turnsAtLegStarts;
            turn = decision ? std::fabs(angle) > straightAngle : corner && std::fabs(angle) >= straightAngle;
        } else {
            // Two equal points give NaN, which is no deviation: a straight stretch.
            const float deviation = (a - c).length() * back.cross((a - c).normalized()).length();
            // The deviation is the distance of c from the line through a and b: for a (0,0), b
            // (10,0) and c (10,3) it is 3. All three tests must hold, so a sharp bend soon after
            // the last turn is passed over and its length goes on counting.
            turn = deviation > maxDeviation && std::fabs(angle) >= straightAngle && planarLength >= minLength;
        }
        if (turn) {
            // The instruction ends at b and carries the manoeuvre to make there. It has to be
            // finished and appended before current is replaced by the instruction that starts at
            // b.
            measureUpTo(*current, points[k - 1], current->mLength, current->mDuration);
            current->mManeuverType = mNavigation.classifyTurn(modality, angle);
            current->mNearPlacesDirection = back;
            current->mNearPlacesTurnAngle = angle;
            append(current);
            current = open(section, points[k - 1], eTurn, middle);
            // The new instruction already covers the way from b to c.
            planarLength = (c - b).length();
        } else {
            planarLength += (c - b).length();
        }
        current->mPositions.push_back(points[k].mPosition);
        current->mAttributeIDs.insert(points[k].mAttributeIDs.begin(), points[k].mAttributeIDs.end());
        current->mPlanarPoints.push_back(c);
        a = b;
        b = c;
    }
    closeSection(sections, index, current, planarLength, middle, merged);
}

// planarLength covers the stretch since the last turn, not the whole section. Above the negligible
// length, current becomes a "go straight" and a separate transition is opened at the last point;
// otherwise current itself becomes the transition.
void QxInstructionBuilder::closeSection(const std::vector<QxNavigationSection>& sections, size_t index,
                                        QxEngine::QxRefPtr<QxNavigationInstruction> current, float planarLength,
                                        float middleHeight, bool merged)
{
    const QxNavigationSection& section = sections[index];
    const QxNavigationSectionPoint& last = section.mPoints.back();
    current->mManeuverType = eGoStraight;
    QxEngine::QxRefPtr<QxNavigationInstruction> transition = current;
    // A stretch too short to walk (between a landing and the footpath a few millimetres away, say) is no
    // step of its own: the transition takes it, rather than a "go straight" over nothing.
    if (planarLength > mscNegligibleLength) {
        const std::vector<QxVec3f>& p = current->mPlanarPoints;
        // Points backwards along the final stretch, like the direction stored at a turn.
        current->mNearPlacesDirection = p.size() >= 2 ? (p[p.size() - 2] - p.back()).normalized() : QxVec3f();
        current->mNearPlacesTurnAngle = 0.0;
        measureUpTo(*current, last, current->mLength, current->mDuration);
        append(current);
        // Opened as eTurn, the transition does not touch the measures of the instruction just
        // appended. open() leaves its boundary mark unset in that case, so it is set below.
        transition = open(section, last, eTurn, middleHeight);
    }
    transition->mSectionBoundary = true;
    // With transitions skipped, the plain build drops even a negligible rest of a section. The
    // merged build keeps the transition then: a rest of 0.02 m still yields one, while after 3 m
    // the "go straight" stands alone.
    if (mNavigation.getRequestParameters().mSkipTransitionInstructions &&
        (!merged || planarLength > mscNegligibleLength))
        return;

    if (index + 1 == sections.size()) {
        transition->mManeuverType = eEnd;
        // The transition may be current itself, which started up to the negligible length earlier.
        // Moving its start to the last point makes the length and duration measured below 0.
        transition->mTimeFromStart = last.mTimeFromStart;
        transition->mLengthFromStart = last.mLengthFromStart;
    } else {
        const QxNavigationSection& next = sections[index + 1];
        float zmin = 0.0f, zmax = 0.0f, nextMin = 0.0f, nextMax = 0.0f;
        heightRange(section.mFloorID, zmin, zmax);
        heightRange(next.mFloorID, nextMin, nextMax);
        // The sums are twice the middle heights, so this compares the floors' middles: from 0 to 3
        // and then 3 to 6 gives 3 against 9, which is up. The order of the cases sets what is
        // announced when several things change at once: height comes first, then floor, modality
        // and leg. Without height ranges both sums are 0 and the IDs decide.
        if (zmin + zmax > nextMin + nextMax)
            transition->mManeuverType = eGoDown;
        else if (zmin + zmax < nextMin + nextMax)
            transition->mManeuverType = eGoUp;
        else if (section.mFloorID != next.mFloorID)
            transition->mManeuverType = eChangeLayer;
        else if (section.mModalityID != next.mModalityID)
            transition->mManeuverType = eChangeModality;
        else if (section.mLegIndex != next.mLegIndex)
            transition->mManeuverType = eWaypoint;
    }
    // These values are provisional unless this is the route's end: opening the next section
    // measures this instruction again, up to that section's first point.
    measureUpTo(*transition, last, transition->mLength, transition->mDuration);
    transition->mNearPlacesDirection = QxVec3f();
    transition->mNearPlacesTurnAngle = 0.0;
    append(transition);
}

// Creates an instruction that starts at the point but does not add it to the navigation; the
// caller appends it when its end is known. Until then the list's last entry is the instruction
// before it, which the section-start step below depends on.
QxEngine::QxRefPtr<QxNavigationInstruction> QxInstructionBuilder::open(const QxNavigationSection& section,
                                                                       const QxNavigationSectionPoint& point,
                                                                       OpeningKind kind, float middleHeight)
{
    QxEngine::QxRefPtr<QxNavigationInstruction> instruction(new QxNavigationInstruction);
    instruction->mSectionBoundary = kind == eSectionStart;
    instruction->mStartPosition = point.mPosition;
    if (kind == eSectionStart) {
        // The scene system is put on the start position alone; the copy added to mPositions below
        // keeps the point's own.
        if (QxEngine::QxPositionToolbox* toolbox = mNavigation.getPositionToolbox())
            instruction->mStartPosition.mSRS = toolbox->getSceneSRS();
    }
    instruction->mStartPoint = planar(point, middleHeight);
    instruction->mFloorID = section.mFloorID;
    instruction->mModalityID = section.mModalityID;
    instruction->mDestinationIndex = section.mLegIndex;
    if (QxIMapModule* map = mNavigation.getMapModule())
        map->getFloorName(section.mFloorID, instruction->mLayerName);
    if (const QxRoutingModule::QxRoute* route = mNavigation.getRoute())
        instruction->mModalityName = route->getModalityName(section.mModalityID);
    heightRange(section.mFloorID, instruction->mFloorMin, instruction->mFloorMax);
    instruction->mTimeFromStart = point.mTimeFromStart;
    instruction->mLengthFromStart = point.mLengthFromStart;

    std::vector<QxEngine::QxRefPtr<QxNavigationInstruction>>& instructions = mNavigation.editInstructions();
    // If the last instruction starts at 40 m and the new section's first point lies at 52 m, its
    // length becomes 12 m. At a shared modality point nothing is added. With transitions skipped,
    // the section's last walking instruction takes the gap instead.
    if (kind == eSectionStart && !instructions.empty()) {
        // A transition takes the time and length of the floor change that follows it.
        measureUpTo(*instructions.back(), point, instructions.back()->mLength, instructions.back()->mDuration);
    }
    instruction->mPositions.push_back(point.mPosition);
    instruction->mAttributeIDs.insert(point.mAttributeIDs.begin(), point.mAttributeIDs.end());
    instruction->mPlanarPoints.push_back(instruction->mStartPoint);
    return instruction;
}

void QxInstructionBuilder::heightRange(int32_t floorID, float& zmin, float& zmax) const
{
    // The outputs are set first and the map writes to locals, so a failed lookup leaves exactly 0
    // and 0.
    zmin = zmax = 0.0f;
    if (QxIMapModule* map = mNavigation.getMapModule()) {
        float low = 0.0f, high = 0.0f;
        if (map->getHeightRange(floorID, low, high)) {
            zmin = low;
            zmax = high;
        }
    }
}

void QxInstructionBuilder::append(const QxEngine::QxRefPtr<QxNavigationInstruction>& instruction)
{
    // The link back to the navigation is set here, so an instruction dropped before this point
    // does not get one from the builder.
    instruction->mNavigation = &mNavigation;
    mNavigation.editInstructions().push_back(instruction);
}

} // namespace QxNavigationModule
