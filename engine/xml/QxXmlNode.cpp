/*
 * Answers XPath questions about the node under a shared query's cursor and turns the results into
 * C++ values. Each getter has the query evaluate the expression, and QxXPathResult converts the
 * result and frees it. Failures travel as ordinary values, NaN for numbers and an empty string for
 * text, and the getters turn those into the default. getFloat and getInt build on getDouble, and
 * getBracketedList builds on getString, so they share its idea of what is missing.
 */
#include "xml/QxXmlNode.h"

#include "foundation/QxStringToolbox.h"
#include "xml/QxXPathQuery.h"

#include <libxml/xpath.h>

#include <cmath>
#include <limits>

namespace {
// Frees an XPath result when it goes out of scope.
class QxXPathResult
{
public:
    explicit QxXPathResult(xmlXPathObjectPtr result) : mResult(result) {}
    // A copy would free the same result twice.
    QxXPathResult(const QxXPathResult&) = delete;
    QxXPathResult& operator=(const QxXPathResult&) = delete;
    ~QxXPathResult()
    {
        if (mResult)
            xmlXPathFreeObject(mResult);
    }

    // XPath string rules; a failed evaluation reads as the empty string.
    std::string toString() const
    {
        if (!mResult)
            return std::string();
        // libxml2 allocates this string for the caller, so it is copied and then released with
        // xmlFree.
        xmlChar* text = xmlXPathCastToString(mResult);
        std::string result = text ? reinterpret_cast<const char*>(text) : "";
        xmlFree(text);
        return result;
    }
    // XPath number rules; a failed evaluation reads as NaN.
    double toNumber() const { return mResult ? xmlXPathCastToNumber(mResult) : std::nan(""); }
    bool toBoolean() const { return mResult && xmlXPathCastToBoolean(mResult) != 0; }

private:
    xmlXPathObjectPtr mResult;
};
} // namespace

QxXmlNode::QxXmlNode() = default;

// The plain pointer is for access; the reference beside it keeps the query alive, so the two must
// be set together.
QxXmlNode::QxXmlNode(QxXPathQuery* query) : mQuery(query), mQueryReference(query) {}

QxXmlNode::QxXmlNode(const QxXmlNode& other) : mQuery(other.mQuery), mQueryReference(other.mQueryReference) {}

QxXmlNode& QxXmlNode::operator=(const QxXmlNode& other)
{
    mQuery = other.mQuery;
    mQueryReference = other.mQueryReference;
    return *this;
}

QxXmlNode::~QxXmlNode() = default;

void QxXmlNode::setQuery(QxXPathQuery* query)
{
    mQuery = query;
    mQueryReference = query;
}

bool QxXmlNode::hasNext() const
{
    // With two nodes the cursor passes at -1 and 0 and stops at 1. An empty set compares -1 with
    // -1 and stops at once.
    return mQuery && mQuery->mCursor < mQuery->getNodeCount() - 1;
}

void QxXmlNode::next()
{
    if (mQuery)
        ++mQuery->mCursor;
}

bool QxXmlNode::exists(const std::string& xpath) const
{
    return mQuery && QxXPathResult(mQuery->evaluate(xpath)).toBoolean();
}

QxXmlNode QxXmlNode::select(const std::string& xpath) const
{
    // Without a current node the new handle has no query at all; a failed expression instead gives
    // a handle whose query has no nodes.
    if (!mQuery || !mQuery->getCurrentNode())
        return QxXmlNode();
    return QxXmlNode(
        new QxXPathQuery(mQuery->getDocument(), mQuery->getCurrentNode(), xpath, mQuery->getNamespaces()));
}

bool QxXmlNode::getString(const std::string& xpath, std::string& out, const std::string& defaultValue) const
{
    std::string text;
    if (mQuery)
        text = QxXPathResult(mQuery->evaluate(xpath)).toString();
    if (text.empty()) {
        out = defaultValue;
        return false;
    }
    out = std::move(text);
    return true;
}

bool QxXmlNode::getDouble(const std::string& xpath, double& out, double defaultValue) const
{
    // An expression that selects nothing also ends here as NaN, since XPath converts an empty node
    // set through the empty string.
    const double number = mQuery ? QxXPathResult(mQuery->evaluate(xpath)).toNumber() : std::nan("");
    if (std::isnan(number)) {
        out = defaultValue;
        return false;
    }
    out = number;
    return true;
}

bool QxXmlNode::getFloat(const std::string& xpath, float& out, float defaultValue) const
{
    double number = 0.0;
    if (!getDouble(xpath, number, 0.0)) {
        out = defaultValue;
        return false;
    }
    out = float(number);
    return true;
}

bool QxXmlNode::getInt(const std::string& xpath, int& out, int defaultValue) const
{
    double number = 0.0;
    if (!getDouble(xpath, number, 0.0)) {
        out = defaultValue;
        return false;
    }
    // Converting a double outside the int range is undefined; clamp first (infinities included).
    constexpr double lowest = std::numeric_limits<int>::min();
    // A double holds both int limits exactly, so the comparisons below are exact.
    constexpr double highest = std::numeric_limits<int>::max();
    // For example, -2.7 gives -2 and 1e12 gives 2147483647.
    out = number <= lowest    ? std::numeric_limits<int>::min()
          : number >= highest ? std::numeric_limits<int>::max()
                              : int(std::trunc(number));
    return true;
}

bool QxXmlNode::getBracketedList(const std::string& xpath, QxVector<3, float>& out,
                                 const QxVector<3, float>& defaultValue) const
{
    std::string text;
    // The return value can be ignored: a missing string leaves the text empty, and the bracket
    // search then fails.
    getString(xpath, text, std::string());
    const size_t open = text.find('(');
    const size_t close = text.find(')');
    if (open == std::string::npos || close == std::string::npos) {
        out = defaultValue;
        return false;
    }
    // A ")" before the "(" leaves the whole rest of the text after the "(".
    const std::string inner = close > open ? text.substr(open + 1, close - open - 1) : text.substr(open + 1);
    // For "a(1,2,3)b" the brackets are at 1 and 7, so the five characters "1,2,3" are converted.
    out = QxStringToolbox::toVec3(inner);
    return true;
}

bool QxXmlNode::registerNamespace(const std::string& prefix, const std::string& uri)
{
    // The binding is stored in the query, so copies of this handle see it too.
    return mQuery && mQuery->registerNamespace(prefix, uri);
}
