// fuzz_seeds BUNDLE-FOLDER OUTPUT-FOLDER
// Writes seed inputs for every fuzz target into OUTPUT-FOLDER/<target>/: the files of a map bundle (the
// sample venue's, made by the build; its SQLite databases among them) and the pieces inside them (each part of a
// layer archive as a scene archive of its own, also in the XML form, with each filter and with compressed meshes;
// the meshes; the images of a library), the engine's built-in technique files, and inputs made with the encoders
// of the libraries (PNG and JPEG variants) and of our own writers (mesh streams of each method, .qxe containers,
// a cache index). Exit status 0 when everything was written, 1 otherwise, 2 for wrong arguments.
#include "FuzzArchiveHost.h"
#include "FuzzResourceAccess.h"
#include "support/ImageFiles.h"
#include "support/QxeContainer.h"

#include "application/loading/QxDiskCache.h"
#include "application/loading/QxFileAccess.h"
#include "archive/QxArchiveFilterRegistry.h"
#include "archive/QxArchiveNode.h"
#include "archive/QxArchiveNullFilter.h"
#include "archive/QxArchiveWriter.h"
#include "archivefilters/QxArchiveEncryptionFilter.h"
#include "archivefilters/QxArchiveZlibFilter.h"
#include "archivemanager/QxArchiveManager.h"
#include "binarystreams/QxArchiveBinaryOutputStream.h"
#include "buffers/QxDataBuffer.h"
#include "bytearrays/QxByteArray.h"
#include "classes/QxClassType.h"
#include "layerdata/QxDataLayout.h"
#include "meshcodec/QxCTMCodec.h"
#include "objects/QxVisual.h"
#include "renderer/QxCTMBuffer.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxVertexBuffer.h"
#include "scene/QxCollectVisitor.h"
#include "scene/QxSpatial.h"
#include "serializers/QxArchiveWriteContext.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Shared by the seed functions below: it puts bytes into a target's folder, turns objects into
// archives and back through one host, and remembers whether a file failed to be written.
class SeedWriter
{
public:
    explicit SeedWriter(const fs::path& output) : mOutput(output)
    {
        // archive() hands filters to the writer by these names, so a name used there must be
        // registered here first.
        mFilters.registerFilter("null", new QxArchiveNullFilter());
        mFilters.registerFilter("zlib", new QxArchiveZlibFilter());
        mFilters.registerFilter("encryption", new QxArchiveEncryptionFilter());
    }

    // Once false it stays false: a later successful write does not clear an earlier failure.
    bool ok() const { return mOk; }

    void write(const std::string& target, const std::string& name, const std::string& bytes)
    {
        const fs::path folder = mOutput / target;
        // The error code only keeps create_directories from throwing. If the folder could not be
        // made, the file below does not open and the check after close() reports it.
        std::error_code error;
        fs::create_directories(folder, error);
        std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
        file << bytes;
        // Closed before the check, because buffered bytes may reach the disk only now, and a full
        // disk would otherwise go unnoticed.
        file.close();
        if (!file) {
            std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", (folder / name).c_str());
            mOk = false;
        }
    }

    // The object as a binary archive through the filters (none: the manager's own form), or as XML.
    std::string archive(QxObject* object, const std::vector<std::string>& filters, bool xml = false)
    {
        QxArchiveManager& manager = mHost.getArchiveManager();
        std::ostringstream out;
        // XML takes this path whatever filters are given. An empty string stands for a failed
        // serialisation, here and below.
        if (xml || filters.empty())
            return manager.serialize(object, out, xml ? "xml" : "bin") ? out.str() : std::string();
        // The filtered form is built by hand in a fixed order: object to node tree, filters added,
        // header written, node written, filters applied, then the flush that leaves the finished
        // bytes in out.
        QxArchiveWriteContext context(&manager.getClassRegistry(), &mHost.getTagMap());
        QxRefPtr<QxArchiveNode> root = context.createObjectNode("root", object);
        QxArchiveWriter writer(&mFilters);
        for (const std::string& filter : filters)
            writer.addFilter(filter, std::string());
        if (!root || !writer.writeHeader(new QxArchiveBinaryOutputStream(&out, manager.getValueTypeIds())))
            return std::string();
        writer.writeNode(root.get());
        return writer.applyFilters() && writer.flush() ? out.str() : std::string();
    }

    // Null when the bytes do not give an object, so callers test the result before using it.
    QxRefPtr<QxObject> read(const std::string& bytes)
    {
        std::istringstream in(bytes);
        return mHost.getArchiveManager().deserialize(in, "bin");
    }

    FuzzArchiveHost& host() { return mHost; }

private:
    fs::path mOutput;
    FuzzArchiveHost mHost;
    QxArchiveFilterRegistry mFilters;
    bool mOk = true;
};

// A file that is missing or cannot be opened gives an empty string, just as an empty file does;
// main() relies on this to recognise a folder without a bundle.
std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// One entry for each batch that has a geometry, so a geometry shared by two batches appears twice.
// The references keep the geometries alive after the visitor is gone.
std::vector<QxRefPtr<QxGeometry>> geometriesOf(QxSpatial& spatial)
{
    std::vector<QxRefPtr<QxGeometry>> geometries;
    QxRefPtr<QxCollectVisitor> collect(new QxCollectVisitor());
    spatial.accept(*collect);
    for (const QxRefPtr<QxVisual>& visual : collect->getVisuals())
        if (QxModel* model = visual->getModel())
            for (const QxRefPtr<QxRenderBatch>& batch : model->getRenderBatches())
                if (batch && batch->getGeometry())
                    geometries.push_back(batch->getGeometry());
    return geometries;
}

// Every batch of the scene drawn from a compressed copy of its geometry, so that the archive carries
// mesh streams.
void compressGeometries(QxSpatial& spatial)
{
    QxRefPtr<QxCollectVisitor> collect(new QxCollectVisitor());
    spatial.accept(*collect);
    for (const QxRefPtr<QxVisual>& visual : collect->getVisuals())
        if (QxModel* model = visual->getModel())
            for (const QxRefPtr<QxRenderBatch>& batch : model->getRenderBatches())
                if (QxGeometry* geometry = batch ? batch->getGeometry() : nullptr) {
                    // The last argument asks for the compressed form; primitive type, vertices and
                    // indices come from the old geometry. The batch is changed in place, so the
                    // scene no longer holds its plain geometry afterwards.
                    QxRefPtr<QxGeometry> compressed(new QxGeometry(geometry->getPrimitiveType(),
                                                                   geometry->getVertexBuffer(),
                                                                   geometry->getIndexBuffer(), true));
                    batch->setGeometry(compressed.get());
                }
}

// The layer archives of the bundle: each file whole, then its root and parts as archives of their own.
void writeLayerSeeds(SeedWriter& seeds, const fs::path& bundle)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(bundle))
        if (entry.is_regular_file() && entry.path().extension() == ".bin")
            files.push_back(entry.path());
    // Directory order is unspecified. Sorting makes the mesh numbers below, and the choice of
    // which meshes fit under their limit, the same on each run over the same bundle.
    std::sort(files.begin(), files.end());
    // Counts across all the files, not per file: it numbers the mesh seeds and caps them.
    int meshes = 0;
    for (const fs::path& file : files) {
        const std::string stem = file.stem().string();
        const std::string bytes = readFile(file);
        // Written before the file is parsed, so a file that turns out not to be a layout still
        // gives a layer seed.
        seeds.write("layer", file.filename().string(), bytes);
        QxRefPtr<QxObject> root = seeds.host().getArchiveManager().loadFile(file.string(), "bin");
        // The type is asked by name before the static_cast, which checks nothing itself.
        const QxDataLayout* layout = root && root->getType()->isKindOf("QxDataLayout")
                                         ? static_cast<const QxDataLayout*>(root.get())
                                         : nullptr;
        if (!layout)
            continue;
        std::vector<uint32_t> offsets;
        // Keeps offsets that lie inside the file and rise strictly, so that each piece cut below
        // has at least one byte. In a file of 1000 bytes, the offsets 0, 400, 400, 300, 900 leave
        // 400 and 900.
        for (uint32_t offset : layout->getElementOffsets())
            if (offset > 0 && offset < bytes.size() && (offsets.empty() || offset > offsets.back()))
                offsets.push_back(offset);
        if (offsets.empty())
            continue;
        // The root archive is what precedes the first part: bytes 0 to 399 in the example above.
        seeds.write("archive_bin", stem + "-root.bin", bytes.substr(0, offsets.front()));
        seeds.write("archive_xml", stem + "-root.xml", seeds.archive(root.get(), {}, true));
        // The file's end closes the last part, so the loop can take each part as the span between
        // two neighbours: 400, 900, 1000 give the parts 400 to 899 and 900 to 999.
        offsets.push_back(uint32_t(bytes.size()));
        for (size_t n = 0; n + 1 < offsets.size(); ++n) {
            const std::string name = stem + "-entry" + std::to_string(n);
            const std::string part = bytes.substr(offsets[n], offsets[n + 1] - offsets[n]);
            seeds.write("archive_bin", name + ".bin", part);
            QxRefPtr<QxObject> object = seeds.read(part);
            // The raw piece has been written already; the variants below need an object to
            // serialise.
            if (!object)
                continue;
            if (object->getType()->isKindOf("QxByteArray")) {
                const auto& array = static_cast<const QxByteArray&>(*object);
                const std::string image(reinterpret_cast<const char*>(array.getData()), size_t(array.getSize()));
                // FF D8 is the marker a JPEG stream starts with. Any other byte array goes to the
                // PNG target, without a look at its signature.
                const bool jpeg = image.size() > 2 && image[0] == '\xFF' && image[1] == '\xD8';
                seeds.write(jpeg ? "jpeg" : "png", name + (jpeg ? ".jpg" : ".png"), image);
                continue;
            }
            seeds.write("archive_xml", name + ".xml", seeds.archive(object.get(), {}, true));
            seeds.write("archive_bin", name + "-zlib.bin", seeds.archive(object.get(), {"zlib"}));
            seeds.write("archive_bin", name + "-encryption.bin", seeds.archive(object.get(), {"encryption"}));
            // Both filters are added in the order listed, which gives a chained filter list beside
            // the two single ones.
            seeds.write("archive_bin", name + "-zlib-encryption.bin",
                        seeds.archive(object.get(), {"zlib", "encryption"}));
            if (!object->getType()->isKindOf("QxSpatial"))
                continue;
            auto& spatial = static_cast<QxSpatial&>(*object);
            // Must run before compressGeometries(), which replaces the geometries this loop reads.
            for (const QxRefPtr<QxGeometry>& geometry : geometriesOf(spatial)) {
                QxRefPtr<QxCTMBuffer> mesh(
                    new QxCTMBuffer(geometry->getVertexBuffer(), geometry->getIndexBuffer()));
                // At most 16 mesh seeds come from the whole bundle. A geometry that gives no
                // stream is skipped and uses up no number.
                if (mesh->getData() && meshes < 16)
                    seeds.write("mesh", "layer-mesh" + std::to_string(meshes++) + ".ctm",
                                std::string(reinterpret_cast<const char*>(mesh->getData()->getData()),
                                            size_t(mesh->getData()->getSize())));
            }
            // Left to the end because it alters the object: the XML and filtered archives above
            // have to carry the plain geometry.
            compressGeometries(spatial);
            seeds.write("archive_bin", name + "-ctm.bin", seeds.archive(object.get(), {}));
        }
    }
}

// Write callback for ctmSaveCustom, with the target string as user data. It appends, since a
// stream may arrive in several blocks, and returns the full count to say that the whole block was
// taken.
QxCTM::CTMuint appendTo(const void* buffer, QxCTM::CTMuint count, void* userData)
{
    static_cast<std::string*>(userData)->append(static_cast<const char*>(buffer), count);
    return count;
}

// A tetrahedron with normals, a UV map and an attribute map, in each method; MG2 also with 16-bit indices.
void writeMeshSeeds(SeedWriter& seeds)
{
    using namespace QxCTM;
    // The arrays carry no length of their own, so they must agree with the counts given to
    // ctmDefineMesh: 4 vertices need 12 vertex and 12 normal floats, 8 for the UV map and 16 for
    // the attribute map; 4 triangles need 12 indices.
    const CTMfloat vertices[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    const CTMfloat normals[] = {-1, -1, -1, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    const CTMfloat uv[] = {0, 0, 1, 0, 0, 1, 1, 1};
    const CTMfloat colours[] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0.5f};
    const CTMuint indices[] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    const struct
    {
        const char* name;
        CTMenum method;
        bool shortIndices;
    } kinds[] = {{"raw", CTM_METHOD_RAW, false},
                 {"mg1", CTM_METHOD_MG1, false},
                 {"mg2", CTM_METHOD_MG2, false},
                 {"mg2-short", CTM_METHOD_MG2, true}};
    // Each method gets a fresh context, so no setting or error carries over from the one before.
    for (const auto& kind : kinds) {
        CTMcontext context = ctmNewContext(CTM_EXPORT);
        ctmDefineMesh(context, vertices, 4, indices, 4, normals);
        ctmAddUVMap(context, uv, "diffuse", "tiles.png");
        ctmAddAttribMap(context, colours, "colour");
        ctmCompressionMethod(context, kind.method);
        if (kind.shortIndices)
            ctmIndicesTypeForInterleaved(context, CTM_INDICES_16);
        ctmFileComment(context, "seed");
        std::string stream;
        ctmSaveCustom(context, &appendTo, &stream);
        // One check after saving covers the calls above too, as the context keeps an error until
        // it is asked for. A failed method gives no seed, but its context is still freed.
        if (ctmGetError(context) == CTM_NONE)
            seeds.write("mesh", std::string("tetrahedron-") + kind.name + ".ctm", stream);
        ctmFreeContext(context);
    }
}

// Tightly packed rows without padding. The values are a fixed pattern, so the seeds repeat from
// run to run: bytes 0, 1 and 6 are 0, 37 and 222, and byte 7 wraps to 259 - 251 = 8.
std::vector<uint8_t> gradient(int width, int height, int components)
{
    std::vector<uint8_t> pixels(size_t(width) * height * components);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 37 % 251);
    return pixels;
}

// Rows of raw PNG bytes, rowBytes being the packed size of one row at the image's depth and
// channel count. Neighbouring rows differ by 31 modulo 256: row 8, byte 2 is 248 + 14 = 262,
// stored as 6.
std::vector<std::vector<uint8_t>> rowsOf(int height, size_t rowBytes)
{
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(height), std::vector<uint8_t>(rowBytes));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t i = 0; i < rowBytes; ++i)
            rows[r][i] = uint8_t((r * 31 + i * 7) & 0xFF);
    return rows;
}

void writeImageSeeds(SeedWriter& seeds)
{
    using namespace ImageFiles;
    PngLayout rgba;
    rgba.width = 5;
    rgba.height = 3;
    rgba.colorType = PNG_COLOR_TYPE_RGBA;
    // Four bytes a pixel make 20 bytes a row; the rows have to be resized along with width and
    // height.
    rgba.rows = rowsOf(3, 5 * 4);
    // Starts as a copy to keep the colour type. At 9 by 9 each of the seven interlace passes holds
    // pixels, while at a height of 3 the pass that starts at row 4 would be empty.
    PngLayout interlaced = rgba;
    interlaced.width = 9;
    interlaced.height = 9;
    interlaced.rows = rowsOf(9, 9 * 4);
    interlaced.interlaced = true;
    PngLayout palette;
    palette.width = 4;
    palette.height = 2;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.bitDepth = 2;
    palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
    // Alpha for the first two palette entries; PNG treats the entries beyond the list as opaque.
    palette.paletteAlpha = {255, 128};
    // At 2 bits a pixel, four pixels fill one byte, leftmost in the high bits: 0x1B is 00 01 10
    // 11, the indices 0, 1, 2, 3, and 0xE4 is the same run backwards. All stay within the four
    // palette entries.
    palette.rows = {{0x1B}, {0xE4}};
    PngLayout grey16;
    grey16.width = 3;
    grey16.height = 2;
    grey16.colorType = PNG_COLOR_TYPE_GRAY;
    grey16.bitDepth = 16;
    // Two bytes a sample, so three pixels make 6 bytes a row.
    grey16.rows = rowsOf(2, 3 * 2);
    const std::pair<const char*, PngLayout> pngs[] = {
        {"rgba", rgba}, {"interlaced", interlaced}, {"palette-alpha", palette}, {"grey16", grey16}};
    for (const auto& [name, layout] : pngs) {
        const std::string png = makePng(layout);
        seeds.write("png", std::string(name) + ".png", png);
        // The same image again inside a container, so that the container's reader gets content
        // that decodes.
        seeds.write("qxe", std::string(name) + "-png.qxe", qxeContainer(png, "png"));
    }
    const struct
    {
        const char* name;
        int width, height, components;
        bool progressive;
    } jpegs[] = {{"rgb", 8, 8, 3, false}, {"grey", 17, 9, 1, false}, {"progressive", 16, 16, 3, true}};
    for (const auto& jpeg : jpegs) {
        const std::string bytes = makeJpeg(jpeg.width, jpeg.height, jpeg.components,
                                           gradient(jpeg.width, jpeg.height, jpeg.components), jpeg.progressive);
        seeds.write("jpeg", std::string(jpeg.name) + ".jpg", bytes);
        seeds.write("qxe", std::string(jpeg.name) + "-jpg.qxe", qxeContainer(bytes, "jpg"));
    }
}

void writeTechniqueSeeds(SeedWriter& seeds)
{
    // Given no bytes of its own, since the names asked for below are the engine's built-in
    // resources. One that does not load is left out.
    FuzzResourceAccess builtIn(nullptr, 0);
    for (const char* name : {"techniques.null.xml", "techniques.ogles2.xml", "techniques.vk.xml"}) {
        QxRefPtr<QxDataBuffer> buffer(new QxDataBuffer());
        if (QxEngine::loadResource(std::string("internal://") + name, buffer.get(), &builtIn, false))
            seeds.write("technique", name,
                        std::string(reinterpret_cast<const char*>(buffer->getData()), buffer->getSize()));
    }
}

// An index as the cache writes it, over the entry files the target makes (disk_cache_fuzz.cpp).
void writeCacheSeeds(SeedWriter& seeds, const fs::path& scratch)
{
    const fs::path folder = scratch / "cache";
    fs::create_directories(folder);
    // The cache checks its entries against the files present, so each name added below needs its
    // file first.
    for (const char* name : {"a", "b", "tile_12_7"})
        std::ofstream(folder / (std::string(name) + ".cache")) << name;
    {
        // The inner block ends the cache's life before its index is read back below.
        QxEngine::QxDiskCache cache(folder.string() + "/");
        // The three sizes add up to 3500, under this limit, so none of the entries has to be
        // evicted to fit.
        cache.setMaximumSize(5000);
        cache.add("a", -1, 1200);
        cache.add("b", 0, 300);
        cache.add("tile_12_7", 4096, 2000);
    }
    seeds.write("disk_cache", "cache.desc", readFile(folder / "cache.desc"));
    // Written by hand for values the index above lacks: a name with an ampersand, a less-than sign
    // and a line break, all escaped, a negative limit, which the target takes as none, and the
    // largest 32-bit size. With the other entry's 7 the sizes add up to more than 32 signed bits
    // hold.
    seeds.write("disk_cache", "escaped.desc",
                "<?xml version=\"1.0\"?>\n<qxcache version=\"1\">\n\t<parameters maxCacheSize=\"-1\"/>\n"
                "\t<entry name=\"a&amp;&lt;&#10;\" start=\"-1\" size=\"7\"/>\n"
                "\t<entry name=\"0123456789abcdef\" start=\"12\" size=\"2147483647\"/>\n</qxcache>\n");
}

// Beside the bundle's own: every part of a configuration the readers take, each layer kind among them.
void writeConfigSeeds(SeedWriter& seeds)
{
    // Uneven on purpose: flags spelled true, false, yes and on, an empty piece between two commas
    // in pickTags, and a second dataset with a lower limit but no upper one and an empty state
    // set.
    seeds.write("config", "everything.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<qxconfig>
  <init mode="mode3D"/>
  <logo enabled="true" resource="logo.qxe" size="2" positionX="0.1" positionY="0.2" ratio="0.5" alpha="1"/>
  <flags>
    <flag name="useIndexBuffer" value="false"/><flag name="maxRealizeOperationsPerFrame" value="3"/>
    <flag name="displayWhileLoading" value="yes"/><flag name="tesmar" value="on"/>
  </flags>
  <resources>
    <textures>
      <texture id="wall" resource="wall.png"/><texture id="sky" resource="sky.jpg" type="eTextureCube"/>
      <texture id="fancy" resource="fancy.png" class="eEnhancedShaders"/>
    </textures>
    <models><model id="kiosk" resource="kiosk.bin"/><model id="tree" resource="models/tree.bin"/></models>
  </resources>
  <datasets>
    <dataset name="full" extra="x" latitude="46.5" longitude="6.5" copyright="(c) venue" minNearDist="2"
             maxFarDist="900" farToNearRatio="300" dynamicClipping="on" pickTags="rooms,,doors">
      <limits><min lat="46" lon="6" height="-5"/><max lat="47" lon="7" height="50"/></limits>
      <background/><sky/>
      <backgroundClearColor color="0xff000080"/>
      <stateset><state name="fog" enabled="true"/><state name="light" index="2" enabled="true"/></stateset>
      <layer name="floor" type="QxSimpleLayer" archive="floor.bin" library="textures.bin" translate="0,0,3"
             distancePolicy="eCamView" LODFactor="2" loadFactor="0.5" noUnload="true"/>
      <layer name="heat" type="QxGradientLayer" archive="heat.bin" library="heat-lib.bin" spotPrefix="spot"
             gradientTexture="wall"/>
      <layer name="ground" type="QxTerrainLayer" demArchive="dem.bin" cartoArchive="carto.bin" extraPixel="1"/>
      <layer name="nothing" type="QxEmptyLayer"/>
    </dataset>
    <dataset name="second"><limits><min lat="1" lon="2" height="3"/></limits><stateset/></dataset>
  </datasets>
</qxconfig>
)");
}

void writeUrlSeeds(SeedWriter& seeds)
{
    // Well-formed escapes, such as %C3%A9 for one two-byte UTF-8 letter, stand beside broken ones.
    // The last string splits at its ampersands into a=1, b=%, an empty piece, =c and d=%4, so it
    // has a lone percent sign, a missing key and an escape cut short.
    const char* const urls[] = {
        "text://label?text=Caf%C3%A9%20%26%20Shop&size=14&color=0xff8000ff#title",
        "http://tiles.example.org:8080/maps/venue/main-0.bin?token=abc%2Fdef&x",
        "internal://techniques.ogles2.xml",
        "/bundle/images/logo%2Eqxe",
        "a=1&b=%&&=c&d=%4",
    };
    int n = 0;
    for (const char* url : urls)
        seeds.write("url", "url" + std::to_string(n++) + ".txt", url);
}

} // namespace

// The bundle's SQLite databases (the map database), found by their header wherever they lie.
void writeDatabaseSeeds(SeedWriter& seeds, const fs::path& bundle)
{
    // The length is given because the header's 16th byte is a NUL, at which a plain C string would
    // end.
    static const std::string header("SQLite format 3\0", 16);
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(bundle))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    // Sorted for the same reason as the layer files: the walk's order is unspecified.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string bytes = readFile(file);
        // A file shorter than the header compares unequal, so short and empty files need no test
        // of their own.
        if (bytes.compare(0, header.size(), header) == 0)
            seeds.write("map_database", file.filename().string(), bytes);
    }
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds BUNDLE-FOLDER OUTPUT-FOLDER\n");
        return 2;
    }
    const fs::path bundle(argv[1]);
    const fs::path output(argv[2]);
    SeedWriter seeds(output);
    // Read before anything is written: a wrong bundle folder ends here, with the output folder
    // untouched and before the directory walks, which throw on a folder that does not exist.
    const std::string config = readFile(bundle / "qx_config.xml");
    if (config.empty()) {
        std::fprintf(stderr, "fuzz_seeds: %s holds no bundle\n", argv[1]);
        return 1;
    }
    seeds.write("config", "qx_config.xml", config);
    writeLayerSeeds(seeds, bundle);
    writeDatabaseSeeds(seeds, bundle);
    writeMeshSeeds(seeds);
    writeImageSeeds(seeds);
    writeTechniqueSeeds(seeds);
    // Lies inside the output folder but belongs to no target, so it is removed once the index has
    // been read from it. A failed removal does not change the exit status.
    const fs::path scratch = output / ".scratch";
    writeCacheSeeds(seeds, scratch);
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    writeConfigSeeds(seeds);
    writeUrlSeeds(seeds);
    return seeds.ok() ? 0 : 1;
}
