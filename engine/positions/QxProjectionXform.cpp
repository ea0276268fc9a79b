/*
 * Converts between latitude/longitude and projected easting/northing by running one PROJ
 * transformation forwards or backwards. The constructor fills a table of named definitions from
 * embedded XML; a creation call turns a name or a raw string into a definition, and the shared
 * create step cleans it and builds the PROJ objects from it. Both conversions use that
 * transformation and the stored offsets, and give NaN until a creation has succeeded. Altitude
 * passes through unchanged in both directions.
 */
#include "positions/QxProjectionXform.h"

#include "buffers/QxDataBuffer.h"
#include "maths/QxAngles.h"
#include "xml/QxXmlDocument.h"

#include <proj.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <sstream>

namespace {

// Read by loadSystems, which needs both attributes on an element; another system is added as one
// more element here.
const char sBuiltInSystems[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<coordinatesystems>\n"
    "<coordinatesystem name=\"lambert2centre\" proj4string=\"+proj=lcc +lat_1=46.8 +lat_0=46.8 +lon_0=0 "
    "+k_0=0.99987742 +x_0=600000 +y_0=200000 +a=6378249.2 +b=6356515 +towgs84=-168,-60,320,0,0,0,0 +pm=paris "
    "+units=m +no_defs\"/>\n"
    "<coordinatesystem name=\"lambert3cartosud\" proj4string=\"+proj=lcc +lat_1=44.10000000000001 "
    "+lat_0=44.10000000000001 +lon_0=0 +k_0=0.999877499 +x_0=600000 +y_0=3200000 +a=6378249.2 +b=6356515 "
    "+towgs84=-168,-60,320,0,0,0,0 +pm=paris +units=m +no_defs\"/>\n"
    "<coordinatesystem name=\"lambert3sud\" proj4string=\"+proj=lcc +lat_1=44.10000000000001 "
    "+lat_0=44.10000000000001 +lon_0=0 +k_0=0.999877499 +x_0=600000 +y_0=200000 +a=6378249.2 +b=6356515 "
    "+towgs84=-168,-60,320,0,0,0,0 +pm=paris +units=m +no_defs\"/>\n"
    "<coordinatesystem name=\"spherical_mercator\" proj4string=\"+proj=merc +a=6378137 +b=6378137 +lat_ts=0.0 "
    "+lon_0=0.0 +x_0=0.0 +y_0=0 +k=1.0 +nadgrids=@null +units=m +no_defs\"/>\n"
    "<coordinatesystem name=\"swiss_grid\" proj4string=\"+proj=somerc +lat_0=46.95240555555555555555 "
    "+lon_0=7.43958333333333333333 +ellps=bessel +x_0=600000 +y_0=200000 +k_0=1.0 "
    "+towgs84=674.374,15.056,405.346,0,0,0,0 +towgs84=674.374,15.056,405.346,0,0,0,0 +no_defs\"/>\n"
    "<coordinatesystem name=\"qatar_1974\" proj4string=\"+proj=tmerc +lat_0=24.45 +lon_0=51.21666666666667 "
    "+k=0.99999 +x_0=200000 +y_0=300000 +ellps=intl +towgs84=-128.16,-282.42,21.93,0,0,0,0 +units=m "
    "+no_defs\"/>\n"
    "</coordinatesystems>\n";

const char sGeographic[] = "+proj=longlat +ellps=WGS84 +datum=WGS84 +no_defs";

// The definitions are written for the classic PROJ.4 reader, which takes the first occurrence of a
// parameter and ignores the rest (swiss_grid gives +towgs84 twice). Later occurrences are dropped here so
// that the first one counts whatever the installed PROJ does with repeats. "+type=crs" makes PROJ read the
// string as a coordinate reference system rather than as a bare operation.
std::string crsDefinition(const std::string& definition)
{
    // Example: "+k=1 +units=m +k=2" becomes "+k=1 +units=m +type=crs". A flag without '=', such as
    // +no_defs, is its own key, since find then gives npos and substr keeps the whole token.
    std::istringstream tokens(definition);
    std::set<std::string> seen;
    std::string result;
    std::string token;
    while (tokens >> token) {
        if (token[0] == '+' && !seen.insert(token.substr(0, token.find('='))).second)
            continue;
        result += token;
        result += ' ';
    }
    if (!seen.count("+type"))
        result += "+type=crs";
    return result;
}

// The value of a "+key=value" parameter, or an empty string.
std::string parameter(const std::string& definition, const std::string& key)
{
    std::istringstream tokens(definition);
    std::string token;
    // The '=' in the prefix keeps a longer key from matching: asking for "k" does not find
    // "+k_0=0.99987742".
    const std::string prefix = "+" + key + "=";
    while (tokens >> token) {
        if (token.compare(0, prefix.size(), prefix) == 0)
            return token.substr(prefix.size());
    }
    return std::string();
}

// Fills all three outputs on each failure path of the conversions, so a caller that ignores the
// returned false gets NaN rather than stale numbers.
void writeNaN(double* a, double* b, double* c)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    *a = nan;
    *b = nan;
    *c = nan;
}

} // namespace

// The PROJ objects of one projection. The transformation goes from geographic (longitude, latitude in
// degrees) to projected (easting, northing) and is run backwards for the inverse.
struct QxProjectionXform::Proj
{
    // Null when PROJ could not create it; create then refuses every definition.
    PJ_CONTEXT* mContext = nullptr;
    PJ* mGeographic = nullptr;
    PJ* mProjected = nullptr;
    PJ* mTransform = nullptr;
};

QxProjectionXform::QxProjectionXform() : mProj(new Proj)
{
    mProj->mContext = proj_context_create();
    // Failures are answered through return values; PROJ's own messages would only repeat them.
    if (mProj->mContext)
        proj_log_level(mProj->mContext, PJ_LOG_NONE);
    QxDataBuffer document;
    document.copyData(sBuiltInSystems, sizeof(sBuiltInSystems) - 1);
    loadSystems(document);
}

QxProjectionXform::~QxProjectionXform()
{
    // The PROJ objects have to go before the context they were created in.
    release();
    if (mProj->mContext)
        proj_context_destroy(mProj->mContext);
    delete mProj;
}

bool QxProjectionXform::loadSystems(const QxDataBuffer& buffer)
{
    const size_t before = mSystems.size();
    QxXmlDocument document(buffer);
    QxXmlNode systems = document.select("./coordinatesystem");
    while (systems.hasNext()) {
        systems.next();
        std::string name;
        std::string definition;
        systems.getString("@name", name, std::string());
        systems.getString("@proj4string", definition, std::string());
        // An element lacking either attribute is skipped. emplace keeps an entry already there, so
        // a repeated name neither replaces the definition nor counts as growth.
        if (!name.empty() && !definition.empty())
            mSystems.emplace(name, definition);
    }
    return mSystems.size() > before;
}

// Works on a half-built or already empty set: each pointer is tested and then nulled, so the
// destructor does not destroy again what a failed create dropped.
void QxProjectionXform::release()
{
    for (PJ** object : {&mProj->mTransform, &mProj->mProjected, &mProj->mGeographic}) {
        if (*object)
            proj_destroy(*object);
        *object = nullptr;
    }
    mValid = false;
}

bool QxProjectionXform::create(const std::string& definition, double xOffset, double yOffset)
{
    mXOffset = xOffset;
    mYOffset = yOffset;
    // Dropped before the checks below, so a refused definition leaves no projection rather than
    // the previous one.
    release();
    PJ_CONTEXT* context = mProj->mContext;
    if (!context || definition.empty())
        return false;

    const std::string projected = crsDefinition(definition);
    mProj->mGeographic = proj_create(context, crsDefinition(sGeographic).c_str());
    mProj->mProjected = proj_create(context, projected.c_str());
    // Read from the cleaned string, so it reflects the +proj that PROJ itself is given.
    // spherical_mercator sets it, a UTM definition does not; toXYZ uses it to refuse the poles.
    mPolesAtInfinity = parameter(projected, "proj") == "merc";
    if (mProj->mGeographic && mProj->mProjected && proj_is_crs(mProj->mProjected)) {
        PJ* transform =
            proj_create_crs_to_crs_from_pj(context, mProj->mGeographic, mProj->mProjected, nullptr, nullptr);
        if (transform) {
            // Longitude first and degrees on the geographic side, whatever the axis order of the systems.
            mProj->mTransform = proj_normalize_for_visualization(context, transform);
            // Normalising returns a new object, so the intermediate one is destroyed whether or
            // not that worked.
            proj_destroy(transform);
        }
    }
    mValid = mProj->mTransform != nullptr;
    if (!mValid)
        release();
    return mValid;
}

bool QxProjectionXform::createProjection(const std::string& name, int zone, bool north, double xOffset,
                                         double yOffset)
{
    // An unknown name leaves this empty, which create refuses after storing the offsets and
    // dropping the old projection.
    std::string definition;
    if (name == "utm") {
        char text[160];
        std::snprintf(text, sizeof(text), "+proj=utm +zone=%d +ellps=WGS84 +datum=WGS84 +units=m +no_defs %s",
                      zone, north ? "" : "+south");
        definition = text;
    } else if (auto found = mSystems.find(name); found != mSystems.end()) {
        definition = found->second;
    }
    return create(definition, xOffset, yOffset);
}

bool QxProjectionXform::createFromDefinition(const std::string& proj4, double xOffset, double yOffset)
{
    return create(proj4, xOffset, yOffset);
}

bool QxProjectionXform::isKnownSystem(const std::string& name) const
{
    return name == "utm" || mSystems.count(name) != 0;
}

// Takes effect from the next conversion without rebuilding the projection, as the offsets are
// applied outside PROJ; coordinates already converted still carry the old ones.
void QxProjectionXform::setOffsets(double xOffset, double yOffset)
{
    mXOffset = xOffset;
    mYOffset = yOffset;
}

bool QxProjectionXform::toXYZ(double* x, double* y, double* z, bool subtractOffset, bool fromDegrees,
                              double latitude, double longitude, double altitude) const
{
    if (!mValid || !std::isfinite(latitude) || !std::isfinite(longitude)) {
        writeNaN(x, y, z);
        return false;
    }
    // The normalised transformation takes degrees, so radians are scaled first; pi/2 becomes 90,
    // which the pole test below relies on.
    if (!fromDegrees) {
        latitude *= mscRadiansToDegrees;
        longitude *= mscRadiansToDegrees;
    }
    // PROJ 9 gives a pole of the Mercator a huge but finite northing; it has none (the classic PROJ.4
    // reported an error there, within 1e-10 radians of the pole).
    if (mPolesAtInfinity && std::fabs(latitude) >= 90.0 - 1e-10 * mscRadiansToDegrees) {
        writeNaN(x, y, z);
        return false;
    }
    // PROJ keeps an object's error number until it is reset; without this, an earlier failure
    // would make a good point look failed.
    proj_errno_reset(mProj->mTransform);
    const PJ_COORD projected =
        proj_trans(mProj->mTransform, PJ_FWD, proj_coord(longitude, latitude, altitude, HUGE_VAL));
    if (proj_errno(mProj->mTransform) != 0 || !std::isfinite(projected.xy.x) || !std::isfinite(projected.xy.y)) {
        writeNaN(x, y, z);
        return false;
    }
    *x = projected.xy.x;
    *y = projected.xy.y;
    // Offsets come off after projecting: an easting of 600250 with an x offset of 600000 gives x =
    // 250.
    if (subtractOffset) {
        *x -= mXOffset;
        *y -= mYOffset;
    }
    *z = altitude;
    return true;
}

bool QxProjectionXform::toLatLongHeight(double* latitude, double* longitude, double* altitude, bool addOffset,
                                        bool toDegrees, double x, double y, double z) const
{
    if (!mValid || !std::isfinite(x) || !std::isfinite(y)) {
        writeNaN(latitude, longitude, altitude);
        return false;
    }
    // Undoes the last step of toXYZ, so it has to come before PROJ runs: x = 250 with an offset of
    // 600000 is unprojected as 600250.
    if (addOffset) {
        x += mXOffset;
        y += mYOffset;
    }
    proj_errno_reset(mProj->mTransform);
    const PJ_COORD geographic = proj_trans(mProj->mTransform, PJ_INV, proj_coord(x, y, z, HUGE_VAL));
    if (proj_errno(mProj->mTransform) != 0 || !std::isfinite(geographic.lp.lam) ||
        !std::isfinite(geographic.lp.phi)) {
        writeNaN(latitude, longitude, altitude);
        return false;
    }
    *longitude = geographic.lp.lam;
    *latitude = geographic.lp.phi;
    // PROJ answers in degrees here, so only a request for radians needs scaling.
    if (!toDegrees) {
        *longitude *= mscDegreesToRadians;
        *latitude *= mscDegreesToRadians;
    }
    *altitude = z;
    return true;
}
