#pragma once

#include "archive/QxArchiveInputStream.h"
#include "foundation/QxRefPtr.h"

#include <string>
#include <vector>

class QxXmlDomElement;

// Reads the XML archive form (see QxArchiveXmlOutputStream). The whole input is parsed when the stream is
// made; an input that does not parse, or whose document element is not "root", leaves the stream with an
// error. Values are whitespace-separated tokens of the current attribute or text block, except a string
// read from an attribute, which is the attribute's whole text. A missing attribute, a missing token or a
// token that does not convert to the type read is an error (QxArchiveError::eMalformed).
class QxArchiveXmlInputStream : public QxArchiveInputStream
{
public:
    explicit QxArchiveXmlInputStream(std::istream* stream);
    ~QxArchiveXmlInputStream() override;

    bool isBinary() const override { return false; }
    void readBool(bool& value) override;
    void readChar(char& value) override;
    void readUChar(unsigned char& value) override;
    void readShort(short& value) override;
    void readUShort(unsigned short& value) override;
    void readInt(int32_t& value) override;
    void readUInt(uint32_t& value) override;
    void readFloat(float& value) override;
    void readDouble(double& value) override;
    void readString(std::string& value) override;
    void readAttributeName(const std::string& name) override;
    // A begin enters the next child element of the current one (text between elements is skipped); none
    // left is an error. An end returns to the parent.
    bool readElement(QxArchiveElement& element) override;
    void readVarUInt(uint32_t& value) override;
    void beginTextBlock() override;
    void endTextBlock() override;
    // XML holds no raw bytes: the destination is zeroed.
    void readRaw(void* data, size_t size) override;
    void readName(std::string& name) override { name.clear(); }
    // Leaves the element just entered, whatever it still holds.
    void skip(uint32_t count) override;
    // Every value takes at least one character and a separator and holds at most four bytes, so the
    // document cannot encode more than twice its length in bytes.
    bool canRead(uint64_t size) override;

    std::istream* getStream() const override { return mStream; }
    // The document was read when the stream was made; a new input is not parsed.
    void setStream(std::istream* stream) override { mStream = stream; }

private:
    struct Frame
    {
        QxXmlDomElement* mElement;
        size_t mNext;
    };

    // Makes sure the text of the current attribute or text block is loaded; false (with an error) when
    // there is none.
    bool load();
    bool nextToken(std::string& token);
    template <class T> void readInteger(T& value);
    template <class T> void readReal(T& value);
    void resetText();

    std::istream* mStream;
    QxRefPtr<QxXmlDomElement> mRoot;
    std::vector<Frame> mFrames;
    std::string mAttribute;
    bool mInTextBlock = false;
    bool mLoaded = false;
    std::string mText;
    size_t mTextPosition = 0;
    uint64_t mInputSize = 0;
};
