#include "xml/QxXPathQuery.h"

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
    for (const auto& [xpath, compiled] : mCompiled)
        xmlXPathFreeCompExpr(compiled);
    if (mContext)
        xmlXPathFreeContext(mContext);
    if (mDocument)
        xmlFreeDoc(mDocument);
}

_xmlXPathObject* QxXmlDocumentHolder::evaluate(_xmlNode* node, const std::string& xpath,
                                               const QxXPathNamespaces& namespaces)
{
    if (!mDocument || !node)
        return nullptr;
    std::lock_guard<std::mutex> lock(mContextMutex);
    if (!mContext) {
        mContext = xmlXPathNewContext(mDocument);
        if (!mContext)
            return nullptr;
        mContext->error = dropXPathError;
    }
    if (namespaces != mContextNamespaces) {
        xmlXPathRegisteredNsCleanup(mContext);
        mContextNamespaces.clear();
        for (const auto& [prefix, uri] : namespaces)
            if (xmlXPathRegisterNs(mContext, toXml(prefix), toXml(uri)) == 0)
                mContextNamespaces.emplace_back(prefix, uri);
        // A prefix refused leaves the bindings unlike the query's: the next evaluation binds them again.
        if (mContextNamespaces != namespaces)
            mContextNamespaces.clear();
    }
    xmlXPathCompExprPtr compiled = nullptr;
    const auto found = mCompiled.find(xpath);
    bool kept = found != mCompiled.end();
    if (kept) {
        compiled = found->second;
    } else {
        compiled = xmlXPathCtxtCompile(mContext, toXml(xpath));
        if (!compiled)
            return nullptr;
        if (mCompiled.size() < mscCompiledLimit)
            kept = mCompiled.emplace(xpath, compiled).second;
    }
    mContext->node = node;
    xmlXPathObjectPtr result = xmlXPathCompiledEval(compiled, mContext);
    mContext->node = nullptr;
    if (!kept)
        xmlXPathFreeCompExpr(compiled);
    return result;
}

QxXPathQuery::QxXPathQuery(const QxRefPtr<QxXmlDocumentHolder>& document, _xmlNode* contextNode,
                           const std::string& xpath, const QxXPathNamespaces& namespaces)
    : mDocument(document), mNamespaces(namespaces)
{
    if (!mDocument || !contextNode)
        return;
    // A query keeps no context of its own: a configuration keeps a handle per dataset and layer, and
    // thousands of live contexts (kilobytes each) would outweigh the document.
    mValid = true;
    mResult = mDocument->evaluate(contextNode, xpath, mNamespaces);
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

_xmlXPathObject* QxXPathQuery::evaluate(const std::string& xpath) const
{
    return mDocument ? mDocument->evaluate(getCurrentNode(), xpath, mNamespaces) : nullptr;
}

bool QxXPathQuery::registerNamespace(const std::string& prefix, const std::string& uri)
{
    // Checked on a scratch context, as the queries selected from this one will use it.
    if (!mValid)
        return false;
    xmlXPathContextPtr context = xmlXPathNewContext(mDocument->mDocument);
    const bool bound = context && xmlXPathRegisterNs(context, toXml(prefix), toXml(uri)) == 0;
    if (context)
        xmlXPathFreeContext(context);
    if (!bound)
        return false;
    mNamespaces.emplace_back(prefix, uri);
    return true;
}
