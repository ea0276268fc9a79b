/*
 * Wraps libxml2 nodes in reference-counted objects, so that a tree can be parsed, built, edited
 * and printed. parse lets libxml2 read the text, has convert copy the result into wrappers and
 * then frees the parsed document. Structure is held twice, in mChildren and in the libxml2 links:
 * getText and getChild read the wrappers, while dump and the attribute methods work on the libxml2
 * side.
 */
#include "xmlstreams/QxXmlDomNode.h"

#include "xml/QxXmlDocument.h"

#include <climits>
#include <istream>
#include <iterator>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <mutex>

namespace {

// The pointer is borrowed from `text` and ends with it, so it is for use within a single call.
const xmlChar* xml(const std::string& text)
{
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

} // namespace

QxXmlDomNode::~QxXmlDomNode()
{
    // A node with a parent belongs to that parent's tree. The element destructor runs before this
    // one and unlinks the children, because xmlFreeNode frees whatever is still linked below the
    // node.
    if (mNode && !mNode->parent)
        xmlFreeNode(mNode);
    mNode = nullptr;
}

QxXmlDomElement* QxXmlDomNode::asElement()
{
    // The cast rests on mKind alone, which the element and text constructors set to match their
    // class.
    return mKind == eElement ? static_cast<QxXmlDomElement*>(this) : nullptr;
}

QxXmlDomText* QxXmlDomNode::asText()
{
    return mKind == eText ? static_cast<QxXmlDomText*>(this) : nullptr;
}

QxXmlDomElement::QxXmlDomElement(const std::string& tag) : QxXmlDomNode(xmlNewNode(nullptr, xml(tag)), eElement) {}

QxXmlDomElement::QxXmlDomElement(_xmlNode* node) : QxXmlDomNode(node, eElement) {}

QxXmlDomElement::~QxXmlDomElement()
{
    // Children that are still referenced elsewhere take their libxml2 nodes with them; the rest are freed
    // with their wrappers, before this node.
    for (auto& child : mChildren)
        if (child->mNode)
            xmlUnlinkNode(child->mNode);
    mChildren.clear();
}

QxRefPtr<QxXmlDomElement> QxXmlDomElement::parse(std::istream& input)
{
    QxXmlDocument::initParser();
    const std::string text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    // xmlReadMemory takes its length as an int, so a larger size could not be passed on.
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX))
        return nullptr;
    xmlDocPtr document = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!document)
        return nullptr;
    QxRefPtr<QxXmlDomElement> root;
    if (xmlNodePtr element = xmlDocGetRootElement(document))
        root = convert(element);
    // The wrappers hold copies made without a document, so the tree outlives this one.
    xmlFreeDoc(document);
    return root;
}

QxXmlDomElement* QxXmlDomElement::convert(_xmlNode* source)
{
    // The element with its attributes only; its children are converted one by one.
    auto* element = new QxXmlDomElement(xmlDocCopyNode(source, nullptr, 2));
    // Order is kept: text "a", an element and text "c" become children 0, 1 and 2. Comments,
    // processing instructions and entity references are left out. The recursion goes one level
    // deeper per nested element, within the depth the parser accepts without XML_PARSE_HUGE.
    for (xmlNodePtr child = source->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) {
            element->addChild(convert(child));
        } else if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
            const char* content = reinterpret_cast<const char*>(child->content);
            element->addChild(new QxXmlDomText(content ? content : ""));
        }
    }
    return element;
}

std::string QxXmlDomElement::getTag() const
{
    return mNode && mNode->name ? reinterpret_cast<const char*>(mNode->name) : "";
}

void QxXmlDomElement::addChild(QxXmlDomNode* child)
{
    // A child that already has a parent is refused, so that its node does not get a second owner.
    if (!child || !child->mNode || child->mNode->parent)
        return;
    mChildren.emplace_back(child);
    xmlAddChild(mNode, child->mNode);
}

bool QxXmlDomElement::getAttribute(const std::string& name, std::string& value) const
{
    // Presence is tested apart from the value, so an attribute holding empty text still returns
    // true.
    if (!xmlHasProp(mNode, xml(name)))
        return false;
    // xmlGetProp returns a copy that the caller has to free, here after `value` has taken its
    // characters.
    xmlChar* text = xmlGetProp(mNode, xml(name));
    value = text ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return true;
}

void QxXmlDomElement::setAttribute(const std::string& name, const std::string& value)
{
    // An existing value is replaced. The text goes in unescaped; characters such as & are escaped
    // when the tree is printed.
    xmlSetProp(mNode, xml(name), xml(value));
}

void QxXmlDomElement::removeAttribute(const std::string& name)
{
    if (xmlAttrPtr attribute = xmlHasProp(mNode, xml(name)))
        xmlRemoveProp(attribute);
}

std::string QxXmlDomElement::getText() const
{
    std::string text;
    for (const auto& child : mChildren)
        if (child->getKind() == eText)
            text += static_cast<const QxXmlDomText*>(child.get())->getContent();
    return text;
}

void QxXmlDomElement::setText(const std::string& text)
{
    for (auto it = mChildren.begin(); it != mChildren.end();) {
        if ((*it)->getKind() == eText) {
            // Unlinking comes before the erase: the wrapper frees its node only when that has no
            // parent, so a linked one would stay in the element and still be printed.
            xmlUnlinkNode((*it)->mNode);
            it = mChildren.erase(it);
        } else {
            ++it;
        }
    }
    // The new text goes last: "a", an element and "c" become the element followed by `text`.
    addChild(new QxXmlDomText(text));
}

std::string QxXmlDomElement::dump() const
{
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer)
        return std::string();
    // Format 1 asks for indentation, but libxml2 adds none inside an element that holds text,
    // since it would become part of the content.
    xmlNodeDump(buffer, nullptr, mNode, 0, 1);
    std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return text;
}

QxXmlDomText::QxXmlDomText(const std::string& content)
    : QxXmlDomNode(xmlNewTextLen(xml(content), static_cast<int>(content.size())), eText), mContent(content)
{}

void QxXmlDomText::setContent(const std::string& content)
{
    // The text is held twice and both copies have to change together: getContent reads mContent,
    // dump prints the node.
    mContent = content;
    xmlNodeSetContentLen(mNode, xml(content), static_cast<int>(content.size()));
}
