#include "foundation/QxXPathQuery.h"

#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

namespace {
// XPath errors (bad syntax, an unbound prefix) show as a query without result; they are not printed.
void dropXPathError(void*, xmlError*) {}

const xmlChar* toXml(const std::string& text)
{
    return reinterpret_cast<const xmlChar*>(text.c_str());
}
} // namespace

QxXmlDocumentHolder::~QxXmlDocumentHolder()
{
    if (mDocument)
        xmlFreeDoc(mDocument);
}

QxXPathQuery::QxXPathQuery(const QxRefPtr<QxXmlDocumentHolder>& document, _xmlNode* contextNode,
                           const std::string& xpath, const QxXPathNamespaces& namespaces)
    : mDocument(document), mNamespaces(namespaces)
{
    if (!mDocument || !contextNode)
        return;
    // A context weighs kilobytes (its function table): it lives only for the evaluation. A configuration
    // keeps a handle per dataset and layer, and thousands of live contexts would outweigh the document.
    xmlXPathContextPtr context = makeContext(contextNode);
    if (!context)
        return;
    mValid = true;
    mResult = xmlXPathEvalExpression(toXml(xpath), context);
    xmlXPathFreeContext(context);
}

QxXPathQuery::~QxXPathQuery()
{
    if (mResult)
        xmlXPathFreeObject(mResult);
}

int QxXPathQuery::getNodeCount() const
{
    if (!mResult || mResult->type != XPATH_NODESET || !mResult->nodesetval)
        return 0;
    return mResult->nodesetval->nodeNr;
}

_xmlNode* QxXPathQuery::getCurrentNode() const
{
    if (mCursor < 0 || mCursor >= getNodeCount())
        return nullptr;
    return mResult->nodesetval->nodeTab[mCursor];
}

_xmlXPathContext* QxXPathQuery::makeContext(_xmlNode* node) const
{
    xmlXPathContextPtr context = xmlXPathNewContext(mDocument->mDocument);
    if (!context)
        return nullptr;
    context->error = dropXPathError;
    for (const auto& [prefix, uri] : mNamespaces)
        xmlXPathRegisterNs(context, toXml(prefix), toXml(uri));
    context->node = node;
    return context;
}

_xmlXPathObject* QxXPathQuery::evaluate(const std::string& xpath) const
{
    xmlNodePtr node = getCurrentNode();
    if (!node)
        return nullptr;
    xmlXPathContextPtr context = makeContext(node);
    if (!context)
        return nullptr;
    xmlXPathObjectPtr result = xmlXPathEvalExpression(toXml(xpath), context);
    xmlXPathFreeContext(context);
    return result;
}

bool QxXPathQuery::registerNamespace(const std::string& prefix, const std::string& uri)
{
    // Checked on a scratch context, as the queries selected from this one will use it.
    if (!mValid)
        return false;
    xmlXPathContextPtr context = makeContext(nullptr);
    const bool bound = context && xmlXPathRegisterNs(context, toXml(prefix), toXml(uri)) == 0;
    if (context)
        xmlXPathFreeContext(context);
    if (!bound)
        return false;
    mNamespaces.emplace_back(prefix, uri);
    return true;
}
