// Enciphered image containers (.qxe) as a bundle carries them: the signature, the enciphered header and
// body deciphered as the resource loader reads the file, then the image inside decoded into a texture.
#include "FuzzResourceAccess.h"
#include "FuzzTextureCheck.h"

#include "application/loading/QxFileAccess.h"
#include "buffers/QxDataBuffer.h"
#include "foundation/QxRefPtr.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzResourceAccess access(data, size);
    QxRefPtr<QxDataBuffer> buffer(new QxDataBuffer());
    std::string extension;
    if (QxEngine::loadResource("/bundle/images/logo.qxe", buffer.get(), &access, false, &extension))
        fuzzDecodeTexture(*buffer);
    return 0;
}
