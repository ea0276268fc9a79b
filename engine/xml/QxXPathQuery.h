#pragma once

#include "foundation/QxRefCounted.h"
#include "foundation/QxRefPtr.h"

#include <mutex>
#include <unordered_map>

#include <string>
#include <utility>
#include <vector>

// Internal to the XML reader: only its sources include this header. The libxml2 types are named, never
// defined, here.
struct _xmlDoc;
struct _xmlNode;
struct _xmlXPathObject;
struct _xmlXPathContext;
struct _xmlXPathCompExpr;

using QxXPathNamespaces = std::vector<std::pair<std::string, std::string>>;

// A parsed libxml2 document, freed when the last document or query that uses it lets go: handles taken
// from a document stay usable after the document object itself is gone.
class QxXmlDocumentHolder : public QxRefCounted
{
public:
    explicit QxXmlDocumentHolder(_xmlDoc* document) : mDocument(document) {}
    QxXmlDocumentHolder(const QxXmlDocumentHolder&) = delete;
    QxXmlDocumentHolder& operator=(const QxXmlDocumentHolder&) = delete;
    ~QxXmlDocumentHolder() override;

    // Evaluates an expression at `node` with the namespaces bound, in the document's one evaluation context
    // and with the expression compiled once. A context (kilobytes: its function table) and a compilation
    // per evaluation cost more than the evaluation itself, and a configuration of thousands of datasets
    // makes hundreds of thousands. Null when the evaluation fails; the caller frees the result
    // (xmlXPathFreeObject). Any thread: evaluations take turns.
    _xmlXPathObject* evaluate(_xmlNode* node, const std::string& xpath, const QxXPathNamespaces& namespaces);

    _xmlDoc* mDocument;

private:
    std::mutex mContextMutex;
    // Made at the first evaluation; its bound namespaces are mContextNamespaces.
    _xmlXPathContext* mContext = nullptr;
    QxXPathNamespaces mContextNamespaces;
    // The expressions compiled so far, up to mscCompiledLimit (the program's own few; expressions made
    // from data past the limit are compiled at each evaluation instead).
    std::unordered_map<std::string, _xmlXPathCompExpr*> mCompiled;
    static constexpr size_t mscCompiledLimit = 256;
};

// The result of one XPath expression evaluated at one context node, with a cursor over its node set
// (-1 before the first node). A failed evaluation leaves no result: no node set, no current node.
class QxXPathQuery : public QxRefCounted
{
public:
    // A null context node gives a failed query.
    QxXPathQuery(const QxRefPtr<QxXmlDocumentHolder>& document, _xmlNode* contextNode, const std::string& xpath,
                 const QxXPathNamespaces& namespaces);
    QxXPathQuery(const QxXPathQuery&) = delete;
    QxXPathQuery& operator=(const QxXPathQuery&) = delete;
    ~QxXPathQuery() override;

    // Number of nodes of the result; 0 when the result is not a node set.
    int getNodeCount() const;
    // The node under the cursor, or null when the cursor is outside the node set.
    _xmlNode* getCurrentNode() const;

    // Evaluates an expression at the current node in a context of its own, freed at once. Null when
    // there is no current node or the evaluation fails; the caller frees the result (xmlXPathFreeObject).
    _xmlXPathObject* evaluate(const std::string& xpath) const;

    bool registerNamespace(const std::string& prefix, const std::string& uri);

    const QxRefPtr<QxXmlDocumentHolder>& getDocument() const { return mDocument; }
    const QxXPathNamespaces& getNamespaces() const { return mNamespaces; }

    int mCursor = -1;

private:
    QxRefPtr<QxXmlDocumentHolder> mDocument;
    _xmlXPathObject* mResult = nullptr;
    // The document and context node were there: the expression was evaluated (with or without a result).
    bool mValid = false;
    QxXPathNamespaces mNamespaces;
};
