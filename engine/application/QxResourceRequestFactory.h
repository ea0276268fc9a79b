#pragma once

#include "foundation/QxRefPtr.h"

#include <string>

class QxLoadRequest;
class QxResourceAccessHolder;

namespace QxEngine {
class QxViewer;
}

// Turns the file name of a texture that waits for its image into a load request. Names of the forms
// "textureArchive://", "terrainTextureArchive://" and "text://" belong to the layers and labels that make
// such textures, which load them themselves: they give no request here. Any other name is a resource path
// or URL and gives a QxUriTextureRequest. Main thread only.
class QxResourceRequestFactory
{
public:
    // Neither is owned; both must outlive the factory and its requests.
    QxResourceRequestFactory(QxResourceAccessHolder* holder, QxEngine::QxViewer* viewer);

    // Null when no request can be made.
    QxRefPtr<QxLoadRequest> createRequest(const std::string& uri) const;

private:
    QxResourceAccessHolder* mHolder;
    QxEngine::QxViewer* mViewer;
};
