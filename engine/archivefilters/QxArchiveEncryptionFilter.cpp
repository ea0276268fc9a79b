/*
 * Runs the archive body through an RC4 keystream. RC4 is symmetric, so encode and decode share
 * crypt, while the null filter moves the bytes to the writer or from the reader.
 */
#include "archivefilters/QxArchiveEncryptionFilter.h"

#include "buffers/QxDataBuffer.h"
#include "ciphers/QxCipherSettings.h"
#include "ciphers/QxRC4Context.h"

namespace {

void crypt(unsigned char* data, unsigned size)
{
    const QxCipherSettings settings = QxCipherSettings::getCurrent();
    // A new context for each call starts the keystream at its beginning, so encoding and decoding
    // line up byte for byte.
    QxRC4Context context;
    context.setKey(settings.mKey.data(), QxCipherSettings::mscKeyLength, settings.mArchiveFilterTweak);
    context.crypt(data, size);
    context.clear();
}

} // namespace

bool QxArchiveEncryptionFilter::encode(const std::string& input, QxArchiveWriter& writer, const std::string&)
{
    // crypt works in place and the input is const.
    std::string copy = input;
    crypt(reinterpret_cast<unsigned char*>(copy.data()), static_cast<unsigned>(copy.size()));
    return mTransfer.encode(copy, writer, std::string());
}

bool QxArchiveEncryptionFilter::decode(QxArchiveReader& reader, QxDataBuffer& output, const std::string&)
{
    if (!QxArchiveNullFilter::readRemaining(reader, output))
        return false;
    crypt(output.getData(), output.getSize());
    return true;
}
