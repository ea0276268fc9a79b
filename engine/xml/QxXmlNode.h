#pragma once

#include "foundation/QxRefPtr.h"
#include "foundation/QxVector.h"

#include <string>

class QxXPathQuery;

// A handle on "the current node" of an XPath query. Every expression is XPath 1.0, evaluated relative to
// the current node. Copies share the query and with it the cursor: next() on one copy moves them all.
//
// Walking a node set:   QxXmlNode items = node.select("item");
//                       while (items.hasNext()) { items.next(); items.getString("@name", name, ""); }
//
// A handle without a current node (empty, before the first next(), past the end, a failed expression)
// answers as an empty one: exists() false, select() an empty handle, getters the default and false.
// A missing key is never an error; nothing is logged. One thread at a time per document.
class QxXmlNode
{
public:
    QxXmlNode();
    explicit QxXmlNode(QxXPathQuery* query);
    QxXmlNode(const QxXmlNode& other);
    QxXmlNode& operator=(const QxXmlNode& other);
    virtual ~QxXmlNode();

    bool hasNext() const;
    // No bound check: ask hasNext() first.
    void next();

    // The expression's boolean value: a non-empty node set, a true boolean, a non-zero number or a
    // non-empty string.
    bool exists(const std::string& xpath) const;
    // A handle on the nodes the expression selects, before its first node; it inherits the namespaces.
    QxXmlNode select(const std::string& xpath) const;

    // The XPath string value of the result (first node of a node set). An empty string counts as
    // missing: out = defaultValue and false.
    bool getString(const std::string& xpath, std::string& out, const std::string& defaultValue) const;
    // The XPath number value (blanks around the number allowed); anything that is not a number gives
    // out = defaultValue and false.
    bool getDouble(const std::string& xpath, double& out, double defaultValue) const;
    bool getFloat(const std::string& xpath, float& out, float defaultValue) const;
    // Truncated toward zero; numbers beyond the int range are clamped to it.
    bool getInt(const std::string& xpath, int& out, int defaultValue) const;
    // Three comma-separated numbers between the first "(" and the first ")" of the string value.
    bool getBracketedList(const std::string& xpath, QxVector<3, float>& out,
                          const QxVector<3, float>& defaultValue) const;

    // Binds a prefix for this query and every query selected from it afterwards.
    bool registerNamespace(const std::string& prefix, const std::string& uri);

protected:
    void setQuery(QxXPathQuery* query);
    QxXPathQuery* getQuery() const { return mQuery; }

private:
    QxXPathQuery* mQuery = nullptr;
    QxRefPtr<QxXPathQuery> mQueryReference;
};
