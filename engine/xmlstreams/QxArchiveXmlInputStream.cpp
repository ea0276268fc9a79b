/*
 * Replays a parsed XML tree as a sequence of archive reads. A stack of frames marks the open
 * elements, and readElement pushes a child or pops back to its parent. Within an element,
 * readAttributeName or beginTextBlock chooses the source text, which load fetches at the first
 * read and nextToken then consumes piece by piece. After an error, load and readElement refuse to
 * go on, so later numeric reads give zero and strings come back empty.
 */
#include "xmlstreams/QxArchiveXmlInputStream.h"

#include "archive/QxArchiveElement.h"
#include "foundation/QxStringToolbox.h"
#include "xmlstreams/QxXmlDomNode.h"

#include <charconv>
#include <cstring>
#include <istream>
#include <limits>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

} // namespace

// The input's length is taken from the stream positions around the parse, because canRead needs it
// as its limit. Where the positions give no length, the size of the dumped tree is used instead; a
// length of zero would make canRead refuse every non-empty read.
QxArchiveXmlInputStream::QxArchiveXmlInputStream(std::istream* stream) : mStream(stream)
{
    if (stream) {
        const std::streampos start = stream->tellg();
        mRoot = QxXmlDomElement::parse(*stream);
        const std::streampos end = stream->tellg();
        // Parsing may leave end-of-file or failure flags set; they are cleared so that the caller
        // can go on using the stream.
        stream->clear();
        if (start != std::streampos(-1) && end != std::streampos(-1) && end > start)
            mInputSize = static_cast<uint64_t>(end - start);
    }
    if (!mRoot || mRoot->getTag() != "root") {
        mRoot = nullptr;
        setError(QxArchiveError::eMalformed);
        return;
    }
    if (mInputSize == 0)
        mInputSize = mRoot->dump().size();
    // The root's frame stays at the bottom of the stack; readElement does not pop it.
    mFrames.push_back({mRoot.get(), 0});
}

QxArchiveXmlInputStream::~QxArchiveXmlInputStream() = default;

void QxArchiveXmlInputStream::resetText()
{
    mLoaded = false;
    mText.clear();
    mTextPosition = 0;
}

bool QxArchiveXmlInputStream::load()
{
    if (hasError() || mFrames.empty())
        return false;
    if (mLoaded)
        return true;
    QxXmlDomElement* element = mFrames.back().mElement;
    // An open text block takes precedence over any attribute name that has been set.
    if (mInTextBlock) {
        mText = element->getText();
    } else if (mAttribute.empty() || !element->getAttribute(mAttribute, mText)) {
        setError(QxArchiveError::eMalformed);
        return false;
    }
    mTextPosition = 0;
    mLoaded = true;
    return true;
}

// With the text "3 7" the first call gives "3" and the second "7"; a third finds nothing left and
// sets the error.
bool QxArchiveXmlInputStream::nextToken(std::string& token)
{
    token.clear();
    if (!load())
        return false;
    while (mTextPosition < mText.size() && isSpace(mText[mTextPosition]))
        ++mTextPosition;
    const size_t start = mTextPosition;
    while (mTextPosition < mText.size() && !isSpace(mText[mTextPosition]))
        ++mTextPosition;
    if (start == mTextPosition) {
        setError(QxArchiveError::eMalformed);
        return false;
    }
    token.assign(mText, start, mTextPosition - start);
    return true;
}

template <class T> void QxArchiveXmlInputStream::readInteger(T& value)
{
    value = 0;
    std::string token;
    if (!nextToken(token))
        return;
    using Wide = std::conditional_t<std::is_signed_v<T>, long long, unsigned long long>;
    // Parsing into the widest type lets the range be checked before narrowing: "300" read as an
    // unsigned char is refused, not wrapped to 44. Trailing characters, as in "12x", are refused
    // too.
    Wide wide = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), wide);
    if (error != std::errc() || end != token.data() + token.size() || wide < std::numeric_limits<T>::min() ||
        wide > std::numeric_limits<T>::max()) {
        setError(QxArchiveError::eMalformed);
        return;
    }
    value = static_cast<T>(wide);
}

template <class T> void QxArchiveXmlInputStream::readReal(T& value)
{
    value = 0;
    std::string token;
    if (!nextToken(token))
        return;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || end != token.data() + token.size()) {
        // Text such as "1.5x" has already stored 1.5 by now, so the value is put back to zero.
        value = 0;
        setError(QxArchiveError::eMalformed);
    }
}

void QxArchiveXmlInputStream::readBool(bool& value)
{
    std::string token;
    value = nextToken(token) && QxStringToolbox::toBool(token);
}

void QxArchiveXmlInputStream::readChar(char& value)
{
    // Going through signed char fixes the range at -128 to 127, whether or not plain char is
    // signed on the platform.
    signed char number = 0;
    readInteger(number);
    value = static_cast<char>(number);
}

void QxArchiveXmlInputStream::readUChar(unsigned char& value)
{
    readInteger(value);
}

void QxArchiveXmlInputStream::readShort(short& value)
{
    readInteger(value);
}

void QxArchiveXmlInputStream::readUShort(unsigned short& value)
{
    readInteger(value);
}

void QxArchiveXmlInputStream::readInt(int32_t& value)
{
    readInteger(value);
}

void QxArchiveXmlInputStream::readUInt(uint32_t& value)
{
    readInteger(value);
}

void QxArchiveXmlInputStream::readFloat(float& value)
{
    readReal(value);
}

void QxArchiveXmlInputStream::readDouble(double& value)
{
    readReal(value);
}

void QxArchiveXmlInputStream::readString(std::string& value)
{
    value.clear();
    if (mInTextBlock) {
        nextToken(value);
        return;
    }
    // The attribute's text after what earlier reads consumed, so strings with spaces come back whole.
    if (!load())
        return;
    // One separator is dropped after an earlier token: in "5 two words", reading the integer first
    // leaves "two words". Further spaces belong to the string, as does a leading space when
    // nothing was read before it.
    if (mTextPosition > 0 && mTextPosition < mText.size() && mText[mTextPosition] == ' ')
        ++mTextPosition;
    value.assign(mText, mTextPosition, std::string::npos);
    mTextPosition = mText.size();
}

void QxArchiveXmlInputStream::readAttributeName(const std::string& name)
{
    // Inside a text block the name is only remembered, so the reading position in the block is
    // kept; it takes effect once the block ends.
    mAttribute = name;
    if (!mInTextBlock)
        resetText();
}

bool QxArchiveXmlInputStream::readElement(QxArchiveElement& element)
{
    if (hasError() || mFrames.empty())
        return false;
    // Both a begin and an end forget the attribute and text block, so the caller must choose a
    // source again before reading values.
    mAttribute.clear();
    mInTextBlock = false;
    resetText();
    if (!element.mBegin) {
        if (mFrames.size() > 1)
            mFrames.pop_back();
        return true;
    }
    element.mTypeName.clear();
    Frame& frame = mFrames.back();
    while (frame.mNext < frame.mElement->getChildCount()) {
        // The index moves on before the child is entered, so after the matching end the next begin
        // continues with the following sibling.
        QxXmlDomNode* child = frame.mElement->getChild(frame.mNext++);
        if (QxXmlDomElement* childElement = child->asElement()) {
            element.mTypeName = childElement->getTag();
            // The push may move the frames in memory, so the frame reference must not be used
            // after it.
            mFrames.push_back({childElement, 0});
            return true;
        }
    }
    setError(QxArchiveError::eMalformed);
    return false;
}

void QxArchiveXmlInputStream::readVarUInt(uint32_t& value)
{
    readInteger(value);
}

void QxArchiveXmlInputStream::beginTextBlock()
{
    mInTextBlock = true;
    resetText();
}

void QxArchiveXmlInputStream::endTextBlock()
{
    mInTextBlock = false;
    resetText();
}

void QxArchiveXmlInputStream::readRaw(void* data, size_t size)
{
    if (size > 0)
        std::memset(data, 0, size);
}

void QxArchiveXmlInputStream::skip(uint32_t)
{
    // The count is not needed: one end drops the frame with all its unread children, and the
    // parent's index is already past this element.
    QxArchiveElement end{std::string(), false};
    readElement(end);
}

bool QxArchiveXmlInputStream::canRead(uint64_t size)
{
    if (hasError())
        return false;
    // For an input of 100 bytes, a request for 200 passes and one for 201 sets the error.
    if (size > 2 * mInputSize) {
        setError(QxArchiveError::eMalformed);
        return false;
    }
    return true;
}
