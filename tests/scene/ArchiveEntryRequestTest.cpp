#include "support/LayerTestHost.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include "application/QxResourceRequestFactory.h"
#include "application/loading/QxConfig.h"
#include "application/loading/QxLayerDescription.h"
#include "bytearrays/QxByteArray.h"
#include "layerdata/QxArchiveEntryRequest.h"
#include "layerdata/QxDataLayoutWriter.h"
#include "layerdata/QxRealArchive.h"
#include "layers/QxLayerRegistry.h"
#include "platform/drawing/Image.h"
#include "scene/QxNode.h"
#include "textures/QxGraphicsTexture.h"
#include "textures/QxTexture2D.h"
#include "tiles/QxQuadtreeLayout.h"
#include "xml/QxXmlDocument.h"

#include <cstring>
#include <fstream>
#include <thread>

namespace {

// Entries of the fixture's archive: an image, a part that is not one, and one never written.
constexpr uint32_t kImage = 4;
constexpr uint32_t kNotAnImage = 1;
constexpr uint32_t kMissing = 2;

// A 2 x 1 PNG: an opaque red pixel and a half-transparent blue one.
const std::vector<uint8_t> kPixels = {255, 0, 0, 255, 0, 0, 255, 128};

// "images.bin": a quadtree of 5 tiles, serving as every archive of the fixture's layers (a simple layer's
// tiles and texture library, a terrain's elevation and imagery), so that both archive schemes read the
// same entries.
void writeImages(const TempDir& dir, QxArchiveManager& manager)
{
    platform::Image image(2, 1);
    image.mPixels = kPixels;
    ASSERT_TRUE(platform::writePng(image, dir.file("image.png")));
    const std::string png = readFile(dir.file("image.png"));

    QxRefPtr<QxQuadtreeLayout> layout(QxQuadtreeLayout::create(0, 1));
    layout->setRootSize(100.0f);
    std::ofstream file(dir.file("images.bin"), std::ios::binary);
    QxDataLayoutWriter writer(layout.get(), &manager);
    ASSERT_TRUE(writer.begin(file));
    QxRefPtr<QxNode> node(new QxNode());
    ASSERT_TRUE(writer.writeObject(kNotAnImage, node.get()));
    auto* bytes = new unsigned char[png.size()];
    std::memcpy(bytes, png.data(), png.size());
    QxRefPtr<QxByteArray> entry(new QxByteArray(int32_t(png.size()), 1, bytes, true));
    ASSERT_TRUE(writer.writeObject(kImage, entry.get()));
    ASSERT_TRUE(writer.finish());
}

// A host with the images archive, a simple layer "ground" and a terrain layer "hills" over it.
struct Fixture
{
    Fixture()
    {
        writeImages(mDir, host.manager());
        qxResolveResourcePath(host.mConfig, mDir.file("qx_config.xml"));
        QxXmlDocument ground(R"(<layer name="ground" type="QxSimpleLayer" archive="images.bin"
                                       library="images.bin"/>)");
        QxXmlDocument hills(R"(<layer name="hills" type="QxTerrainLayer" demArchive="images.bin"
                                      cartoArchive="images.bin"/>)");
        QxLayerRegistry* registry = host.manager().getLayerRegistry();
        EXPECT_TRUE(registry->createLayer({"ground", "QxSimpleLayer", ground}, &host.manager()));
        EXPECT_TRUE(registry->createLayer({"hills", "QxTerrainLayer", hills}, &host.manager()));
    }

    TempDir mDir;
    LayerTestHost host;
};

// Runs a request's load-thread part on another thread, as a load thread would.
void runApart(QxLoadRequest& request)
{
    std::thread thread([&] { request.run(); });
    thread.join();
}

// Records what it is given; cancelled, as by another thread, when the base checks its flag for the
// `cancelAtCheck`-th time (0: never).
class RecordingRequest : public QxArchiveEntryRequest
{
public:
    RecordingRequest(QxRealArchive* archive, uint32_t entry, QxArchiveManager* manager, int cancelAtCheck)
        : QxArchiveEntryRequest(archive, entry), mManager(manager), mCancelAtCheck(cancelAtCheck)
    {}

    int getKind() const override { return eTextureArchive; }
    bool isCancelled() const override
    {
        if (++mChecks == mCancelAtCheck)
            const_cast<RecordingRequest*>(this)->cancel(false);
        return QxArchiveEntryRequest::isCancelled();
    }
    void complete() override { ++mCompleted; }

    int mDelivered = 0;
    int mCompleted = 0;
    QxRefPtr<QxGraphicsTexture> mImage;

private:
    std::string deliver(const QxObject& entry) override
    {
        ++mDelivered;
        return keepImage(entry, mImage);
    }
    QxArchiveManager* getArchiveManager() const override { return mManager; }

    QxArchiveManager* mManager;
    int mCancelAtCheck;
    mutable int mChecks = 0;
};

} // namespace

// The entry is read and delivered unless the request is cancelled before the read or while it reads; an
// entry that cannot be used is reported only when the request still wants it. Handed back either way.
TEST(ArchiveEntryRequest, DeliversOnlyWhatWasReadWhileWanted)
{
    TempDir dir;
    LayerTestHost host;
    writeImages(dir, host.manager());
    QxRefPtr<QxRealArchive> archive(new QxRealArchive(dir.file("images.bin"), &host.manager()));
    ASSERT_TRUE(archive->load());
    archive->setRole("the images");

    struct Case
    {
        const char* what;
        bool withArchive;
        uint32_t entry;
        int cancelAtCheck;
        int delivered;
        bool decoded;
        size_t failures;
    };
    const Case cases[] = {
        {"an image", true, kImage, 0, 1, true, 0},
        {"an entry never written", true, kMissing, 0, 0, false, 0},
        {"not an image", true, kNotAnImage, 0, 1, false, 1},
        {"outside the archive", true, 99, 0, 0, false, 1},
        {"no archive", false, kImage, 0, 0, false, 0},
        {"cancelled before the read", true, kImage, 1, 0, false, 0},
        {"cancelled during the read", true, kImage, 2, 0, false, 0},
        {"cancelled during the read of a bad entry", true, kNotAnImage, 2, 0, false, 0},
    };
    for (const Case& c : cases) {
        const size_t failures = host.failures().size();
        QxRefPtr<RecordingRequest> request(new RecordingRequest(c.withArchive ? archive.get() : nullptr, c.entry,
                                                                &host.manager(), c.cancelAtCheck));
        EXPECT_EQ(request->getEntry(), c.entry);
        runApart(*request);
        EXPECT_EQ(request->mDelivered, c.delivered) << c.what;
        EXPECT_EQ(bool(request->mImage), c.decoded) << c.what;
        if (request->mImage) {
            EXPECT_EQ(request->mImage->getLevelWidth(0), 2);
            EXPECT_EQ(request->mImage->getFormat(), QxGraphicsTexture::eRGBA8888);
        }
        EXPECT_EQ(host.failures().size() - failures, c.failures) << c.what;
        if (c.failures) {
            EXPECT_NE(host.failures().back().find("part " + std::to_string(c.entry) + " of the images"),
                      std::string::npos)
                << host.failures().back();
        }
        host.manager().processLoadedQueue();
        EXPECT_EQ(request->mCompleted, c.cancelAtCheck == 0 ? 1 : 0) << c.what;
    }
}

// Each archive scheme names a whole entry of a loaded layer of its own kind; the request made for it reads
// the entry into the texture, or leaves the texture without pixels and marked failed so that frames do not
// ask again. Names are outside input: anything but a whole entry number gives no request.
TEST(ArchiveEntryRequest, SchemesReadAWholeEntryOfTheirLayer)
{
    Fixture f;
    QxResourceRequestFactory factory(nullptr, f.host.manager().getLayerRegistry(), nullptr);
    enum Outcome
    {
        eNone,
        eImage,
        eFailed
    };
    const std::pair<const char*, Outcome> cases[] = {
        {"textureArchive://ground/4", eImage},
        {"terrainTextureArchive://hills/4", eImage},
        {"terrainTextureArchive://hills/0x4", eImage},
        {"textureArchive://ground/2", eFailed},
        {"terrainTextureArchive://hills/2", eFailed},
        {"terrainTextureArchive://hills/1", eFailed},
        {"terrainTextureArchive://hills/99", eFailed},
        {"terrainTextureArchive://hills/4/../../x.png", eNone},
        {"terrainTextureArchive://hills/../4", eNone},
        {"terrainTextureArchive://hills/4abc", eNone},
        {"terrainTextureArchive://hills/", eNone},
        {"terrainTextureArchive://hills", eNone},
        {"terrainTextureArchive://hills/-4", eNone},
        {"terrainTextureArchive://hills/2147483648", eNone},
        {"terrainTextureArchive://mountains/4", eNone},
        {"terrainTextureArchive://ground/4", eNone},
        {"textureArchive://hills/4", eNone},
    };
    for (const auto& [uri, outcome] : cases) {
        QxRefPtr<QxTexture2D> texture(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, uri));
        QxRefPtr<QxLoadRequest> request = factory.createRequest(uri, texture.get());
        ASSERT_EQ(bool(request), outcome != eNone) << uri;
        if (!request)
            continue;
        const bool terrain = std::string(uri).rfind("terrain", 0) == 0;
        EXPECT_EQ(request->getKind(), terrain ? QxLoadRequest::eTerrainTexture : QxLoadRequest::eTextureArchive);
        // As the viewer queues it.
        texture->setLoadJob(request.get());
        texture->setLoading(true);
        runApart(*request);
        f.host.manager().processLoadedQueue();
        EXPECT_EQ(texture->isLoadFailed(), outcome == eFailed) << uri;
        EXPECT_EQ(texture->getLoadJob(), nullptr) << uri;
        EXPECT_FALSE(texture->isLoading()) << uri;
        ASSERT_EQ(texture->hasPixels(), outcome == eImage) << uri;
        if (outcome == eImage) {
            EXPECT_EQ(texture->getFormat(), QxGraphicsTexture::eRGBA8888) << uri;
            EXPECT_EQ(std::vector<uint8_t>(texture->getLevelData(0), texture->getLevelData(0) + kPixels.size()),
                      kPixels)
                << uri;
        }
    }
}

// A request cancelled before it runs, or after it read its entry but before its completion, gives the
// texture nothing, lets go of it and leaves it free to be asked for again.
TEST(ArchiveEntryRequest, CancelledRequestsLeaveTheTextureAlone)
{
    Fixture f;
    QxResourceRequestFactory factory(nullptr, f.host.manager().getLayerRegistry(), nullptr);
    for (const char* uri : {"textureArchive://ground/4", "terrainTextureArchive://hills/4"}) {
        for (const bool beforeRun : {true, false}) {
            QxRefPtr<QxTexture2D> texture(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, uri));
            QxRefPtr<QxLoadRequest> request = factory.createRequest(uri, texture.get());
            ASSERT_TRUE(request) << uri;
            texture->setLoadJob(request.get());
            texture->setLoading(true);
            const int changes = f.host.mChanges;
            if (beforeRun)
                request->cancel(true);
            runApart(*request);
            if (!beforeRun)
                request->cancel(true);
            f.host.manager().processLoadedQueue();
            request->complete();
            EXPECT_FALSE(texture->hasPixels()) << uri << " " << beforeRun;
            EXPECT_FALSE(texture->isLoadFailed()) << uri << " " << beforeRun;
            EXPECT_EQ(texture->getLoadJob(), nullptr) << uri << " " << beforeRun;
            EXPECT_FALSE(texture->isLoading()) << uri << " " << beforeRun;
            EXPECT_EQ(f.host.mChanges, changes) << uri << " " << beforeRun;
        }
    }
}
