#include "engines/ledra/xml/XmlWriter.h"

#include <QBuffer>
#include <QDomNamedNodeMap>
#include <QXmlStreamWriter>

#include <algorithm>
#include <utility>
#include <vector>

namespace kesp::ledra {

namespace {

bool IsXmlChar(uint c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

/// Characters that XML 1.0 cannot hold at all (control characters, lone surrogates)
/// are left out: written as they are, they would make the whole file unreadable.
QString XmlSafe(const QString& text)
{
    bool clean = true;
    for (const QChar c : text) {
        if (c.isSurrogate() || !IsXmlChar(c.unicode())) {
            clean = false;
            break;
        }
    }
    if (clean)
        return text;
    QString safe;
    safe.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            safe.append(c);
            safe.append(text.at(++i));
        } else if (!c.isSurrogate() && IsXmlChar(c.unicode())) {
            safe.append(c);
        }
    }
    return safe;
}

void WriteElement(QXmlStreamWriter& writer, const QDomElement& element)
{
    writer.writeStartElement(element.tagName());
    const QDomNamedNodeMap attributes = element.attributes();
    if (!attributes.isEmpty()) {
        std::vector<std::pair<QString, QString>> sorted;
        sorted.reserve(attributes.count());
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr attribute = attributes.item(i).toAttr();
            sorted.emplace_back(attribute.name(), XmlSafe(attribute.value()));
        }
        std::sort(sorted.begin(), sorted.end());
        for (const auto& [name, value] : sorted)
            writer.writeAttribute(name, value);
    }
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement())
            WriteElement(writer, child.toElement());
        else if (child.isCDATASection())
            writer.writeCDATA(XmlSafe(child.toCDATASection().data()));
        else if (child.isText())
            writer.writeCharacters(XmlSafe(child.toText().data()));
        else if (child.isComment())
            writer.writeComment(XmlSafe(child.toComment().data()));
    }
    writer.writeEndElement();
}

} // namespace

QByteArray XmlWriter::Write(const QDomElement& root, bool declaration, bool indent)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    writer.setCodec("UTF-8");
    writer.setAutoFormatting(indent);
    writer.setAutoFormattingIndent(2);
    if (declaration)
        writer.writeStartDocument(QStringLiteral("1.0"));
    if (!root.isNull())
        WriteElement(writer, root);
    if (declaration)
        writer.writeEndDocument();
    else {
        // Without a declaration the writer still opens with a line break.
        if (bytes.startsWith('\n'))
            bytes.remove(0, 1);
        if (indent && !bytes.endsWith('\n'))
            bytes.append('\n');
    }
    return bytes;
}

} // namespace kesp::ledra
