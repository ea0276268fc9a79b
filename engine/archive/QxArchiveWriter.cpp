/*
 * Writes archive nodes and, for binary archives, sends the body through a filter chain. The calls
 * go in the order addFilter, writeHeader, writeNode, applyFilters, flush. The output stream object
 * stays the same throughout, while the std stream beneath it is switched from the target to a
 * memory buffer, then to the filter stages and back to the target.
 */
#include "archive/QxArchiveWriter.h"

#include "archive/QxArchiveElement.h"
#include "archive/QxArchiveFilter.h"
#include "archive/QxArchiveFilterRegistry.h"
#include "archive/QxArchiveNullFilter.h"
#include "archive/QxArchiveObjectNode.h"
#include "archive/QxArchiveOutputStream.h"
#include "archive/QxArchiveValue.h"

#include <sstream>

namespace {

// Without a registry only "null" is known.
QxArchiveFilter* findFilter(const QxArchiveFilterRegistry* filters, const std::string& name)
{
    if (filters)
        return filters->getFilter(name);
    static QxRefPtr<QxArchiveFilter> nullFilter(new QxArchiveNullFilter());
    return name == "null" ? nullFilter.get() : nullptr;
}

} // namespace

QxArchiveWriter::QxArchiveWriter(const QxArchiveFilterRegistry* filters) : mFilters(filters) {}

QxArchiveWriter::~QxArchiveWriter() = default;

void QxArchiveWriter::addFilter(const std::string& name, const std::string& options)
{
    mFilterNames.push_back(name);
    mFilterOptions.push_back(options);
}

bool QxArchiveWriter::writeHeader(QxArchiveOutputStream* stream)
{
    mStream = stream;
    if (!stream || !stream->isBinary())
        return stream != nullptr;
    if (mFilterNames.empty())
        addFilter("null", "");
    // The names are looked up before the first byte goes out, so an unknown filter leaves the
    // target untouched.
    for (const std::string& name : mFilterNames)
        if (!findFilter(mFilters, name))
            return false;
    mTarget = stream->getStream();

    QxArchiveValue<std::string> magic("header", "QSG4");
    writeNode(&magic);
    QxArchiveValue<int32_t> count("nbProcesses", static_cast<int32_t>(mFilterNames.size()));
    writeNode(&count);
    for (size_t i = 0; i < mFilterNames.size(); ++i) {
        QxArchiveValue<std::string> name("process", mFilterNames[i]);
        writeNode(&name);
        QxArchiveValue<std::string> options("options", mFilterOptions[i]);
        writeNode(&options);
    }
    // The header nodes above went straight to the target and stay unfiltered; what is written from
    // here on collects in memory until applyFilters.
    mBody = std::make_unique<std::ostringstream>();
    stream->setStream(mBody.get());
    return true;
}

void QxArchiveWriter::writeNode(const QxArchiveNode* node)
{
    if (!node || !mStream)
        return;
    QxArchiveOutputStream& stream = *mStream;
    stream.writeElement({node->getTypeName(), true});
    if (node->isObject()) {
        stream.writeAttributeName("version");
        stream.writeVarUInt(node->getVersion());
        // The size goes out ahead of the body, so getContentSize must agree with the bytes that
        // writeToStream then produces.
        if (stream.isBinary()) {
            stream.writeAttributeName("size");
            stream.writeVarUInt(node->getContentSize());
        }
    }
    node->writeToStream(*this);
    stream.writeElement({std::string(), false});
}

bool QxArchiveWriter::applyFilters()
{
    if (!mStream || !mStream->isBinary() || !mBody)
        return true;
    std::string input = mBody->str();
    bool ok = true;
    // With filters A and B, B encodes the body into a stage buffer, then A (index 0) encodes that
    // buffer into the target. A failure at B ends the loop before A has written anything.
    for (size_t i = mFilterNames.size(); i-- > 0 && ok;) {
        QxArchiveFilter* filter = findFilter(mFilters, mFilterNames[i]);
        std::ostringstream stage;
        mStream->setStream(i == 0 ? mTarget : &stage);
        ok = filter && filter->encode(input, *this, mFilterOptions[i]);
        if (i > 0)
            input = stage.str();
    }
    mStream->setStream(mTarget);
    // Without a body buffer, a second call returns early and does not write the body twice.
    mBody.reset();
    return ok;
}

bool QxArchiveWriter::flush()
{
    if (!mStream)
        return false;
    mStream->flush();
    // Between writeHeader and applyFilters the stream points at the memory buffer, whose state
    // says nothing about the real output, so the saved target is tested instead.
    std::ostream* target = mStream->isBinary() && mTarget ? mTarget : mStream->getStream();
    return target && target->good();
}
