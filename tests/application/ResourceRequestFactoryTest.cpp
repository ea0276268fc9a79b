/*
 * Feeds a table of URIs to the request factory and checks which kind of load request comes back,
 * if any. The factory works on the resource access and layer registry of a viewer with a loaded
 * dataset. URI texture requests must also carry the given URI and texture, and let go of the
 * texture when cancelled.
 */
#include "support/TestEngine.h"

#include "application/QxResourceRequestFactory.h"
#include "application/QxUriTextureRequest.h"
#include "application/loading/QxLoadRequest.h"
#include "textures/QxGraphicsTexture.h"
#include "textures/QxTexture2D.h"

#include <gtest/gtest.h>

TEST(ResourceRequestFactory, UrisGiveTheRequestOfTheirScheme)
{
    // Dataset d has the single layer plain, so the rows naming roofs or hills refer to layers that
    // do not exist.
    TestEngine engine(datasetsXml({{"d", {"plain"}}}));
    ASSERT_EQ(engine.viewer().loadDataset(0), 0);
    QxResourceRequestFactory factory(engine.viewer().getArchiveManager()->getResourceAccess(),
                                     engine.viewer().getArchiveManager()->getLayerRegistry(), &engine.viewer());
    // Stands for a null request, so that one int column holds both outcomes.
    constexpr int none = -1;
    struct Case
    {
        std::string uri;
        int kind;
    };
    const Case cases[] = {
        {"internal://sky.vert", QxLoadRequest::eUriTexture},
        {"http://a/b.png", QxLoadRequest::eUriTexture},
        {"images/a.png", QxLoadRequest::eUriTexture},
        {"", none},
        // No terrain layer of that name.
        {"terrainTextureArchive://hills/3", none},
        {"text://?size=12&text=a", QxLoadRequest::eText},
        // No such layer, a layer without a texture library, no entry.
        {"textureArchive://roofs/7", none},
        {"textureArchive://plain/7", none},
        {"textureArchive://plain", none},
    };
    for (const Case& c : cases) {
        QxRefPtr<QxGraphicsTexture> texture(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, c.uri));
        QxRefPtr<QxLoadRequest> request = factory.createRequest(c.uri, texture.get());
        EXPECT_EQ(request ? request->getKind() : none, c.kind) << c.uri;
        // A failed EXPECT_EQ does not end the test, so null is ruled out again before the cast.
        if (request && c.kind == QxLoadRequest::eUriTexture) {
            auto* uriRequest = static_cast<QxUriTextureRequest*>(request.get());
            EXPECT_EQ(uriRequest->getUri(), c.uri);
            EXPECT_EQ(uriRequest->getTexture().get(), texture.get());
            // Dropped unrun: the texture is let go.
            request->cancel(true);
            EXPECT_EQ(uriRequest->getTexture().get(), nullptr);
        }
    }
}
