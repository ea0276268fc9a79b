/*
 * Passes the public position calls on to a private object that holds the reference systems and
 * does the computing. The toolbox owns that object from construction to destruction and refuses to
 * swap it for null, so the forwarding methods use it without a test.
 */
#include "foundation/QxPositionToolbox.h"

#include "foundation/QxSRS.h"
#include "positions/QxPositionToolboxPrivate.h"

namespace QxEngine {

QxPositionToolbox::QxPositionToolbox() : mPrivate(new Private) {}

QxPositionToolbox::~QxPositionToolbox()
{
    delete mPrivate;
}

void QxPositionToolbox::setPrivate(Private* value)
{
    // The current object must be refused as well: deleting it first would leave the member
    // pointing at freed memory.
    if (!value || value == mPrivate)
        return;
    delete mPrivate;
    mPrivate = value;
}

QxConstRefPtr<QxSRS> QxPositionToolbox::getSceneSRS() const
{
    return mPrivate->getSceneSRS();
}

QxRefPtr<QxSRS> QxPositionToolbox::editSceneSRS() const
{
    return mPrivate->editSceneSRS();
}

QxConstRefPtr<QxSRS> QxPositionToolbox::getGeoReferencedSRS() const
{
    return mPrivate->getGeoReferencedSRS();
}

QxRefPtr<QxSRS> QxPositionToolbox::editGeoReferencedSRS() const
{
    return mPrivate->editGeoReferencedSRS();
}

// Changes p in place. A null target means the geo-referenced system; before a dataset is selected
// p stays as it is.
void QxPositionToolbox::convert(QxPosition& p, QxConstRefPtr<QxSRS> target) const
{
    mPrivate->convert(p, target);
}

void QxPositionToolbox::geoConvert(QxPosition& p, QxConstRefPtr<QxSRS> target) const
{
    mPrivate->geoConvert(p, target);
}

double QxPositionToolbox::computeDistance(const QxPosition& a, const QxPosition& b) const
{
    return mPrivate->computeDistance(a, b);
}

// Adds up straight distances between neighbours: (0, 0, 0), (3, 4, 0), (3, 4, 12) in the scene
// give 5 + 12 = 17.
double QxPositionToolbox::computeDistance(const std::vector<QxPosition>& line) const
{
    return mPrivate->computeDistance(line);
}

// Measured clockwise seen from above, from 0 to below 360 degrees: around (0, 0), from (0, 1) to
// (1, 0) is 90. NaN when either point coincides with the origin on the ground plane.
double QxPositionToolbox::computeHeadingAngle(const QxPosition& origin, const QxPosition& reference,
                                              const QxPosition& target) const
{
    return mPrivate->computeHeadingAngle(origin, reference, target);
}

double QxPositionToolbox::computePitchAngle(const QxPosition& origin, const QxPosition& a,
                                            const QxPosition& b) const
{
    return mPrivate->computePitchAngle(origin, a, b);
}

QxPosition QxPositionToolbox::computeMiddlePoint(const QxPosition& a, const QxPosition& b) const
{
    return mPrivate->computeMiddlePoint(a, b);
}

// Heading 0 moves along +y and 90 along +x, in degrees.
QxPosition QxPositionToolbox::offsetPosition(const QxPosition& p, double heading, double pitch,
                                             double distance) const
{
    return mPrivate->offsetPosition(p, heading, pitch, distance);
}

// Passes repeat until one changes nothing; the two end points stay.
std::vector<QxPosition> QxPositionToolbox::simplifyLineForWidth(const std::vector<QxPosition>& line,
                                                                double width) const
{
    return mPrivate->simplifyLineForWidth(line, width);
}

bool QxPositionToolbox::isInside2D(const QxPosition& p, const std::vector<QxPosition>& polygon) const
{
    return mPrivate->isInside2D(p, polygon);
}

} // namespace QxEngine
