#pragma once

#include "foundation/QxRefPtr.h"
#include "xml/QxXmlNode.h"

#include <string>

class QxDataBuffer;
class QxXmlDocumentHolder;

// An XML document parsed from memory. A valid document is a handle on its root element: relative paths
// start there and absolute paths work too. Parse errors are silent (isValid() is false and the handle is
// empty); the parser reads no network resource and substitutes no external entity.
class QxXmlDocument : public QxXmlNode
{
public:
    // The buffer holds the whole text; it is not kept.
    explicit QxXmlDocument(const QxDataBuffer& buffer);
    explicit QxXmlDocument(const std::string& text);
    QxXmlDocument(const QxXmlDocument&) = delete;
    QxXmlDocument& operator=(const QxXmlDocument&) = delete;
    ~QxXmlDocument() override;

    bool isValid() const;

    // Initialises the XML library once for the process, whichever thread parses first; every user of the
    // library calls this before it (the library's own initialisation is not safe to run twice at once).
    static void initParser();

private:
    void parse(const char* text, unsigned size);

    QxRefPtr<QxXmlDocumentHolder> mDocument;
};
