#include "application/loading/QxConfig.h"
#include "bytearrays/QxByteArray.h"
#include "renderer/QxRendererSerializers.h"
#include "serializers/QxArchiveReadContext.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureDescriptor.h"
#include "textures/QxTextureLibrary.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

using QxPropertyReading::readObjectOf;

namespace {

// The bytes to inline for a descriptor of save mode 1: the file's, or, when the file cannot be read, the
// encoded file its texture still holds undecoded. A descriptor read from an archive has neither (its
// texture is decoded and it has no file name): it is written without the inline file.
bool inlineBytes(const QxTextureDescriptor& descriptor, std::string& bytes)
{
    if (!descriptor.getFileName().empty()) {
        std::ifstream file(descriptor.getFileName(), std::ios::binary);
        if (file) {
            bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            if (!file.bad())
                return true;
        }
    }
    const QxGraphicsTexture* texture = descriptor.getTexture();
    const QxDataBuffer* data = texture ? texture->getData() : nullptr;
    if (!data || texture->getFormat() != QxGraphicsTexture::eFormatEncoded || !data->getData())
        return false;
    bytes.assign(reinterpret_cast<const char*>(data->getData()), data->getSize());
    return true;
}

// The texture a descriptor of save mode 3 names. A name with a "/" lies under the configuration's folder,
// any other under its data folder; a name that would lead out of the bundle gives no texture. The texture
// library shares one texture per file.
QxGraphicsTexture* textureOfFile(QxArchiveReadContext& context, const std::string& name)
{
    const QxConfig* config = context.getConfig();
    std::string path = name;
    if (config)
        path = config->getResourcePath(name.find('/') != std::string::npos ? 5 : 1) + name;
    path = QxTextureLibrary::resolveBundlePath(config, path);
    if (name.empty() || path.empty())
        return nullptr;
    if (QxTextureLibrary* library = context.getTextureLibrary())
        return library->getOrLoadTexture(path, path, "");
    return new QxTexture2D(QxGraphicsTexture::eFormatEncoded, path);
}

void writeDescriptor(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    auto& descriptor = static_cast<QxTextureDescriptor&>(object);
    const int32_t saveMode = descriptor.getSaveMode();
    node.addValue("saveMode", saveMode);
    node.addValue("fileName",
                  saveMode == QxTextureDescriptor::eSaveFileName ? descriptor.getFileName() : std::string());
    node.addValue("libraryIndex", static_cast<int32_t>(descriptor.getLibraryIndex()));
    node.addValue("wrapS", static_cast<int32_t>(descriptor.getWrapS()));
    node.addValue("wrapT", static_cast<int32_t>(descriptor.getWrapT()));
    node.addValue("wrapR", static_cast<int32_t>(descriptor.getWrapR()));
    node.addValue("filter", static_cast<int32_t>(descriptor.getFilter()));
    if (saveMode == QxTextureDescriptor::eSaveEmbedded) {
        node.addObject("texture", descriptor.getTexture(), context);
    } else if (saveMode == QxTextureDescriptor::eSaveInlineFile) {
        std::string bytes;
        if (!inlineBytes(descriptor, bytes) || bytes.size() > size_t(std::numeric_limits<int32_t>::max()))
            return;
        auto* copy = new unsigned char[bytes.size()];
        std::memcpy(copy, bytes.data(), bytes.size());
        QxRefPtr<QxByteArray> array(new QxByteArray(static_cast<int32_t>(bytes.size()), 1, copy, true));
        node.addObject("inlineFile", array.get(), context);
    }
}

bool readDescriptor(QxObject& object, QxArchiveReadContext& context)
{
    auto& descriptor = static_cast<QxTextureDescriptor&>(object);
    int32_t saveMode = 0;
    std::string fileName;
    int32_t values[5] = {};
    if (!context.readValue(saveMode))
        return false;
    descriptor.setSaveMode(saveMode);
    if (!context.readValue(fileName))
        return false;
    descriptor.setFileName(fileName);
    for (int32_t& value : values)
        if (!context.readValue(value))
            return false;
    descriptor.setLibraryIndex(values[0]);
    descriptor.setWrapS(values[1]);
    descriptor.setWrapT(values[2]);
    descriptor.setWrapR(values[3]);
    descriptor.setFilter(values[4]);

    if (saveMode == QxTextureDescriptor::eSaveEmbedded) {
        QxRefPtr<QxObject> texture = readObjectOf(context, "texture", "QxGraphicsTexture");
        descriptor.setTexture(static_cast<QxGraphicsTexture*>(texture.get()));
    } else if (saveMode == QxTextureDescriptor::eSaveInlineFile) {
        QxRefPtr<QxObject> arrayObject = readObjectOf(context, "inlineFile", "QxByteArray");
        const auto* array = static_cast<const QxByteArray*>(arrayObject.get());
        if (array && array->getData() && array->getSize() > 0) {
            // Decoded here, on the thread that reads the archive; a file that does not decode leaves the
            // texture without pixels, which renderers draw with their null texture.
            QxRefPtr<QxDataBuffer> data(new QxDataBuffer());
            data->copyData(array->getData(), static_cast<unsigned>(array->getSize()));
            QxRefPtr<QxTexture2D> texture(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, 0, 0, 0));
            texture->loadImage(data.get());
            texture->setAutoMipmap(true);
            descriptor.setTexture(texture.get());
        } else {
            descriptor.setTexture(nullptr);
        }
    } else if (saveMode == QxTextureDescriptor::eSaveFileName) {
        descriptor.setTexture(textureOfFile(context, fileName));
    }
    return true;
}

} // namespace

namespace QxRendererSerializers {
const QxPropertySerializer::Layout mscTextureDescriptor{"QxTextureDescriptor", 1, &writeDescriptor,
                                                        &readDescriptor};
} // namespace QxRendererSerializers
