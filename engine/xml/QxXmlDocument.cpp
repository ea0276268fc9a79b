#include "xml/QxXmlDocument.h"

#include "buffers/QxDataBuffer.h"
#include "xml/QxXPathQuery.h"

#include <libxml/parser.h>

#include <climits>
#include <mutex>

QxXmlDocument::QxXmlDocument(const QxDataBuffer& buffer)
{
    parse(reinterpret_cast<const char*>(buffer.getData()), buffer.getSize());
}

QxXmlDocument::QxXmlDocument(const std::string& text)
{
    if (text.size() <= UINT_MAX)
        parse(text.data(), unsigned(text.size()));
}

QxXmlDocument::~QxXmlDocument()
{
    // The query goes first; the document itself goes with the last handle that still uses it.
    setQuery(nullptr);
    mDocument = nullptr;
}

bool QxXmlDocument::isValid() const
{
    return mDocument.valid();
}

void QxXmlDocument::initParser()
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });
}

void QxXmlDocument::parse(const char* text, unsigned size)
{
    setQuery(nullptr);
    mDocument = nullptr;
    if (!text || size == 0 || size > unsigned(INT_MAX))
        return;

    // Documents stay usable without an engine.
    initParser();

    // Not in recovery mode; errors and warnings are dropped. No network access and no external entity
    // substitution: a document cannot make the engine fetch or read other resources.
    xmlDocPtr document = xmlReadMemory(text, int(size), nullptr, nullptr,
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!document)
        return;
    xmlNodePtr root = xmlDocGetRootElement(document);
    if (!root) {
        xmlFreeDoc(document);
        return;
    }
    mDocument = new QxXmlDocumentHolder(document);
    QxXPathQuery* query = new QxXPathQuery(mDocument, root, "/*", QxXPathNamespaces());
    setQuery(query);
    if (query->getNodeCount() > 0)
        next();
}
