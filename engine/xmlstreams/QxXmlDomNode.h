#pragma once

#include "foundation/QxRefPtr.h"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

// libxml2's node type, named here only so that its headers stay out of this one.
struct _xmlNode;

class QxXmlDomElement;
class QxXmlDomText;

// A node of the small document tree the XML archive streams work on, wrapping a libxml2 node. A wrapper
// owns its libxml2 node while the node has no parent; an element owns the nodes of its children through
// their wrappers. Built and read by one thread.
class QxXmlDomNode : public QxRefCounted
{
public:
    enum Kind
    {
        eNode = 0,
        eElement = 1,
        eText = 2
    };

    ~QxXmlDomNode() override;

    Kind getKind() const { return mKind; }
    QxXmlDomElement* asElement();
    QxXmlDomText* asText();

protected:
    QxXmlDomNode(_xmlNode* node, Kind kind) : mNode(node), mKind(kind) {}

    friend class QxXmlDomElement;
    _xmlNode* mNode;
    Kind mKind;
};

class QxXmlDomElement : public QxXmlDomNode
{
public:
    explicit QxXmlDomElement(const std::string& tag);
    ~QxXmlDomElement() override;

    // The document element of the whole stream's XML, or null when it does not parse. Entities are not
    // fetched from the network and parser messages are not printed.
    static QxRefPtr<QxXmlDomElement> parse(std::istream& input);

    std::string getTag() const;
    void addChild(QxXmlDomNode* child);
    size_t getChildCount() const { return mChildren.size(); }
    QxXmlDomNode* getChild(size_t index) const
    {
        return index < mChildren.size() ? mChildren[index].get() : nullptr;
    }

    // False, and `value` untouched, when the attribute is absent.
    bool getAttribute(const std::string& name, std::string& value) const;
    void setAttribute(const std::string& name, const std::string& value);
    void removeAttribute(const std::string& name);
    // The text of the element's text children, joined.
    std::string getText() const;
    // Replaces the element's text children by one holding `text`.
    void setText(const std::string& text);

    // The element and its subtree as indented XML, without an XML declaration.
    std::string dump() const;

private:
    QxXmlDomElement(_xmlNode* node);
    static QxXmlDomElement* convert(_xmlNode* source);

    std::vector<QxRefPtr<QxXmlDomNode>> mChildren;
};

class QxXmlDomText : public QxXmlDomNode
{
public:
    explicit QxXmlDomText(const std::string& content);

    const std::string& getContent() const { return mContent; }
    void setContent(const std::string& content);

private:
    std::string mContent;
};
