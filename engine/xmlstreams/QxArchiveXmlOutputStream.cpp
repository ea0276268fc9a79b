/*
 * Builds the XML document as a tree in memory and prints it whole in flush. Attribute items gather
 * in mAttributeText until storeAttribute moves them to the element, text items in mText until
 * endTextBlock does. writeElement keeps the path of open elements in mOpen; its last entry, or the
 * root when it is empty, receives what follows.
 */
#include "xmlstreams/QxArchiveXmlOutputStream.h"

#include "archive/QxArchiveElement.h"
#include "xmlstreams/QxXmlDomNode.h"

#include <locale>

QxArchiveXmlOutputStream::QxArchiveXmlOutputStream(std::ostream* stream)
    : mStream(stream), mRoot(new QxXmlDomElement("root"))
{
    // Without this, a global locale could print 1.5 as 1,5 or 12345 as 12,345.
    mScratch.imbue(std::locale::classic());
}

QxArchiveXmlOutputStream::~QxArchiveXmlOutputStream() = default;

QxXmlDomElement* QxArchiveXmlOutputStream::current() const
{
    return mOpen.empty() ? mRoot.get() : mOpen.back();
}

void QxArchiveXmlOutputStream::storeAttribute()
{
    // The flag is set once an item arrives, so a name without values makes no attribute.
    // mAttribute is kept, so items written after a flush still join the same attribute.
    if (mAttributePending)
        current()->setAttribute(mAttribute, mAttributeText);
    mAttributePending = false;
    mAttributeText.clear();
}

void QxArchiveXmlOutputStream::append(const std::string& item)
{
    if (mInTextBlock) {
        if (!mText.empty() && mText.back() != '\n')
            mText += ' ';
        mText += item;
        return;
    }
    if (mAttribute.empty())
        return;
    // getAttribute leaves the cleared text alone when the attribute is absent, so a new one starts
    // empty.
    if (!mAttributePending) {
        // Items written into an attribute after others (from an earlier run of names) are appended.
        current()->getAttribute(mAttribute, mAttributeText);
        mAttributePending = true;
    }
    if (!mAttributeText.empty())
        mAttributeText += ' ';
    mAttributeText += item;
}

template <class T> void QxArchiveXmlOutputStream::writeNumber(T value)
{
    mScratch.str(std::string());
    mScratch << value;
    append(mScratch.str());
}

void QxArchiveXmlOutputStream::writeBool(bool value)
{
    append(value ? "true" : "false");
}

void QxArchiveXmlOutputStream::writeChar(char value)
{
    // Widened because a stream prints a char as a character: 'A' has to come out as 65.
    writeNumber(static_cast<int>(value));
}

void QxArchiveXmlOutputStream::writeUChar(unsigned char value)
{
    writeNumber(static_cast<unsigned>(value));
}

void QxArchiveXmlOutputStream::writeShort(short value)
{
    writeNumber(value);
}

void QxArchiveXmlOutputStream::writeUShort(unsigned short value)
{
    writeNumber(value);
}

void QxArchiveXmlOutputStream::writeInt(int32_t value)
{
    writeNumber(value);
}

void QxArchiveXmlOutputStream::writeUInt(uint32_t value)
{
    writeNumber(value);
}

void QxArchiveXmlOutputStream::writeFloat(float value)
{
    writeNumber(value);
}

void QxArchiveXmlOutputStream::writeDouble(double value)
{
    writeNumber(value);
}

void QxArchiveXmlOutputStream::writeString(const std::string& value)
{
    append(value);
}

void QxArchiveXmlOutputStream::writeLineEnd()
{
    if (mInTextBlock)
        mText += '\n';
}

void QxArchiveXmlOutputStream::writeAttributeName(const std::string& name)
{
    storeAttribute();
    mAttribute = name;
}

void QxArchiveXmlOutputStream::writeElement(const QxArchiveElement& element)
{
    // This has to come before mOpen changes, or the attribute would land on the wrong element.
    // With the name cleared, append drops values until the next writeAttributeName.
    storeAttribute();
    mAttribute.clear();
    if (element.mBegin) {
        auto* child = new QxXmlDomElement(element.mTypeName);
        current()->addChild(child);
        mOpen.push_back(child);
    } else if (!mOpen.empty()) {
        mOpen.pop_back();
    }
}

void QxArchiveXmlOutputStream::writeVarUInt(uint32_t value)
{
    writeNumber(value);
}

void QxArchiveXmlOutputStream::beginTextBlock()
{
    storeAttribute();
    mInTextBlock = true;
    mText.clear();
}

void QxArchiveXmlOutputStream::endTextBlock()
{
    if (!mInTextBlock)
        return;
    mInTextBlock = false;
    // Indentation only, so the closing tag lines up; readers skip whitespace.
    mText += std::string(2 * mOpen.size(), ' ');
    // setText replaces, so a second block in the same element discards the text of the first.
    current()->setText(mText);
    mText.clear();
}

void QxArchiveXmlOutputStream::flush()
{
    // The tree is kept, so another flush prints the whole document again, elements still open
    // included.
    storeAttribute();
    if (!mStream)
        return;
    *mStream << mRoot->dump() << '\n';
    mStream->flush();
}
