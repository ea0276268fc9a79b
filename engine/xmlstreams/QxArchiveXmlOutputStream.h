#pragma once

#include "archive/QxArchiveOutputStream.h"
#include "foundation/QxRefPtr.h"

#include <sstream>
#include <string>
#include <vector>

class QxXmlDomElement;

// The XML archive form: under a document element "root", one element per node, tagged with its type name;
// values are written as text into the current attribute (several items joined by single spaces) or into
// an open text block. Numbers use the standard stream formatting (floats with six significant digits);
// bools are "true" and "false". Raw bytes and names write nothing. The document is written by flush().
class QxArchiveXmlOutputStream : public QxArchiveOutputStream
{
public:
    explicit QxArchiveXmlOutputStream(std::ostream* stream);
    ~QxArchiveXmlOutputStream() override;

    bool isBinary() const override { return false; }
    void writeBool(bool value) override;
    void writeChar(char value) override;
    void writeUChar(unsigned char value) override;
    void writeShort(short value) override;
    void writeUShort(unsigned short value) override;
    void writeInt(int32_t value) override;
    void writeUInt(uint32_t value) override;
    void writeFloat(float value) override;
    void writeDouble(double value) override;
    void writeString(const std::string& value) override;
    void writeLineEnd() override;
    void writeAttributeName(const std::string& name) override;
    void writeElement(const QxArchiveElement& element) override;
    void writeVarUInt(uint32_t value) override;
    void beginTextBlock() override;
    void endTextBlock() override;
    void writeRaw(const void*, size_t) override {}
    void writeName(const std::string&) override {}
    void flush() override;

    std::ostream* getStream() const override { return mStream; }
    void setStream(std::ostream* stream) override { mStream = stream; }

private:
    template <class T> void writeNumber(T value);
    void append(const std::string& item);
    // Stores the attribute text collected so far into its element.
    void storeAttribute();
    QxXmlDomElement* current() const;

    std::ostream* mStream;
    std::ostringstream mScratch;
    QxRefPtr<QxXmlDomElement> mRoot;
    std::vector<QxXmlDomElement*> mOpen;
    std::string mAttribute;
    std::string mAttributeText;
    bool mAttributePending = false;
    bool mInTextBlock = false;
    std::string mText;
};
