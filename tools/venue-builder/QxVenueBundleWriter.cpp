#include "QxVenueBundleWriter.h"

#include "QxVenueDescription.h"
#include "QxVenueTileBuilder.h"

#include "Renderer/QxByteArray.h"
#include "archive/QxArchiveManager.h"
#include "foundation/QxProjectionXform.h"
#include "scene/QxDataLayoutWriter.h"
#include "scene/QxLibraryLayout.h"
#include "scene/QxNode.h"
#include "scene/QxQuadtreeLayout.h"
#include "scene/QxSpatialTagMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string escapeXml(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Fixed notation, trailing zeros dropped: the same number always prints the same text.
std::string number(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string out(text);
    if (out.find('.') != std::string::npos) {
        out.erase(out.find_last_not_of('0') + 1);
        if (out.back() == '.')
            out.pop_back();
    }
    return out == "-0" ? "0" : out;
}

bool usesTextures(const QxVenueDescription::Floor& floor)
{
    return floor.mTexture >= 0 || std::any_of(floor.mRooms.begin(), floor.mRooms.end(),
                                              [](const auto& room) { return room.mTexture >= 0; });
}

bool writeLayer(QxArchiveManager& manager, const QxVenueDescription& venue, const QxVenueTileBuilder& tiles,
                const QxVenueDescription::Floor& floor, const std::string& projection,
                const std::filesystem::path& path, std::string& error)
{
    QxRefPtr<QxQuadtreeLayout> layout(QxQuadtreeLayout::create(0, venue.mTileDepth));
    layout->setProductID(floor.mId);
    layout->setRootSize(static_cast<float>(venue.computeRootSize()));
    layout->setCenteredTiles(true);
    layout->setProjectionDescriptor(projection);

    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    if (!stream) {
        error = path.string() + ": cannot be created";
        return false;
    }
    QxDataLayoutWriter writer(layout.get(), &manager);
    if (!writer.begin(stream)) {
        error = path.string() + ": the layout could not be written";
        return false;
    }
    for (unsigned tile = 0; tile < layout->getElementCount(); ++tile) {
        QxRefPtr<QxNode> content = tiles.build(floor, tile);
        if (content && !writer.writeObject(tile, content.get())) {
            error = path.string() + ": tile " + std::to_string(tile) + " could not be written";
            return false;
        }
    }
    if (!writer.finish() || !stream.flush()) {
        error = path.string() + ": the layout could not be completed";
        return false;
    }
    return true;
}

bool writeLibrary(QxArchiveManager& manager, const QxVenueDescription& venue, const std::filesystem::path& path,
                  std::string& error)
{
    QxRefPtr<QxLibraryLayout> layout(new QxLibraryLayout(static_cast<unsigned>(venue.mTextures.size())));
    layout->setProductID(venue.mName);
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    QxDataLayoutWriter writer(layout.get(), &manager);
    bool written = stream && writer.begin(stream);
    for (size_t i = 0; written && i < venue.mTextures.size(); ++i) {
        const auto& bytes = venue.mTextures[i].mBytes;
        // Borrowed: the bytes stay the description's.
        QxRefPtr<QxByteArray> array(new QxByteArray(static_cast<int32_t>(bytes.size()), 1,
                                                    const_cast<unsigned char*>(bytes.data()), false));
        written = writer.writeObject(static_cast<unsigned>(i), array.get());
    }
    written = written && writer.finish() && stream.flush();
    if (!written)
        error = path.string() + ": the texture library could not be written";
    return written;
}

std::string makeConfig(const QxVenueDescription& venue)
{
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml << "<qxconfig>\n  <datasets>\n";
    xml << "    <dataset name=\"" << escapeXml(venue.mName) << "\" latitude=\""
        << number(venue.mAnchor.mLatitude, 9) << "\" longitude=\"" << number(venue.mAnchor.mLongitude, 9)
        << "\">\n";
    for (const QxVenueDescription::Floor* floor : venue.getFloors()) {
        xml << "      <layer name=\"" << floor->mId << "\" type=\"QxSimpleLayer\" archive=\"" << floor->mId
            << ".bin\"";
        if (usesTextures(*floor))
            xml << " library=\"" << QxVenueBundleWriter::mscLibraryFile << "\"";
        xml << " translate=\"0,0," << number(floor->mElevation, 3) << "\"/>\n";
    }
    xml << "    </dataset>\n  </datasets>\n</qxconfig>\n";
    return xml.str();
}

} // namespace

std::string QxVenueBundleWriter::makeProjectionDescriptor(const QxVenueDescription& venue)
{
    const QxVenueDescription::Anchor& anchor = venue.mAnchor;
    const int zone = std::clamp(static_cast<int>(std::floor((anchor.mLongitude + 180.0) / 6.0)) + 1, 1, 60);
    const bool north = anchor.mLatitude >= 0.0;
    QxRefPtr<QxProjectionXform> projection(new QxProjectionXform());
    double x = 0.0, y = 0.0, z = 0.0;
    if (!projection->createProjection("utm", zone, north, 0.0, 0.0) ||
        !projection->toXYZ(&x, &y, &z, false, true, anchor.mLatitude, anchor.mLongitude, anchor.mAltitude))
        return std::string();
    return "name=utm&zone=" + std::to_string(zone) + "&north=" + (north ? "true" : "false") +
           "&xoffset=" + number(x, 3) + "&yoffset=" + number(y, 3);
}

bool QxVenueBundleWriter::write(const QxVenueDescription& venue, const std::string& folder, std::string& error)
{
    const std::filesystem::path base(folder);
    std::error_code failure;
    std::filesystem::create_directories(base, failure);
    if (failure) {
        error = folder + ": cannot be created: " + failure.message();
        return false;
    }
    const std::string projection = makeProjectionDescriptor(venue);
    if (projection.empty()) {
        error = "the anchor cannot be projected to UTM";
        return false;
    }

    QxSpatialTagMap tags;
    QxArchiveManager manager(&tags, nullptr, 2);
    const QxVenueTileBuilder tiles(venue.computeRootSize(), venue.mTileDepth);
    for (const QxVenueDescription::Floor* floor : venue.getFloors())
        if (!writeLayer(manager, venue, tiles, *floor, projection, base / (floor->mId + ".bin"), error))
            return false;
    if (!venue.mTextures.empty() && !writeLibrary(manager, venue, base / mscLibraryFile, error))
        return false;

    const std::filesystem::path config = base / mscConfigFile;
    std::ofstream stream(config, std::ios::binary | std::ios::trunc);
    stream << makeConfig(venue);
    if (!stream.flush()) {
        error = config.string() + ": cannot be written";
        return false;
    }
    return true;
}
