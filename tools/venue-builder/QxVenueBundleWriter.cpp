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

#include <zlib.h>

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

void appendBigEndian(std::vector<unsigned char>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

void appendChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data)
{
    appendBigEndian(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The checksum covers the type and the data.
    appendBigEndian(out,
                    static_cast<uint32_t>(crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// A PNG file of one pixel of the colour (8-bit RGBA). Empty when it cannot be compressed.
std::vector<unsigned char> encodeSwatch(const QxVenueDescription::Colour& colour)
{
    // One scanline: filter type 0, then the pixel.
    const unsigned char scanline[5] = {0, colour.mRed, colour.mGreen, colour.mBlue, colour.mAlpha};
    std::vector<unsigned char> compressed(compressBound(sizeof scanline));
    uLongf compressedSize = static_cast<uLongf>(compressed.size());
    if (compress2(compressed.data(), &compressedSize, scanline, sizeof scanline, Z_BEST_COMPRESSION) != Z_OK)
        return {};
    compressed.resize(compressedSize);

    std::vector<unsigned char> header;
    appendBigEndian(header, 1); // width
    appendBigEndian(header, 1); // height
    // Bit depth 8, colour type 6 (RGBA), deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, 6, 0, 0, 0});

    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", {});
    return png;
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
    const std::vector<QxVenueDescription::Colour> swatches = venue.getSwatchColours();
    QxRefPtr<QxLibraryLayout> layout(
        new QxLibraryLayout(static_cast<unsigned>(venue.mTextures.size() + swatches.size())));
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
    for (size_t i = 0; written && i < swatches.size(); ++i) {
        std::vector<unsigned char> png = encodeSwatch(swatches[i]);
        QxRefPtr<QxByteArray> array(new QxByteArray(static_cast<int32_t>(png.size()), 1, png.data(), false));
        written =
            !png.empty() && writer.writeObject(static_cast<unsigned>(venue.mTextures.size() + i), array.get());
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
        if (floor->usesTextures())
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
    const QxVenueTileBuilder tiles(venue);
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
