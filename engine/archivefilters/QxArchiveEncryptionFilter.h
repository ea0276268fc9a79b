#pragma once

#include "archive/QxArchiveFilter.h"
#include "archive/QxArchiveNullFilter.h"

// "encryption": the body run through the engine's stream cipher, keyed afresh for every call with the key
// and archive tweak of the current QxCipherSettings. This is obfuscation, not protection: the key ships
// with the engine. Options are ignored.
class QxArchiveEncryptionFilter : public QxArchiveFilter
{
public:
    bool encode(const std::string& input, QxArchiveWriter& writer, const std::string& options) override;
    bool decode(QxArchiveReader& reader, QxDataBuffer& output, const std::string& options) override;

private:
    QxArchiveNullFilter mTransfer;
};
