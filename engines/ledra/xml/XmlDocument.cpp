#include "engines/ledra/xml/XmlDocument.h"

#include "engines/ledra/xml/XmlWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <vector>

namespace kesp::ledra {

XmlDocument::XmlDocument() = default;

int XmlDocument::ReadFile(const QString& path)
{
    m_document = QDomDocument();
    m_hasDeclaration = false;
    m_errorText.clear();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        m_errorText = QStringLiteral("The file does not exist.");
        return FileMissing;
    }
    if (info.isDir()) {
        m_errorText = QStringLiteral("The path names a folder.");
        return FileNotOpened;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_errorText = file.errorString();
        return FileNotOpened;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_errorText = file.errorString();
        return ContentUnreadable;
    }
    return Parse(bytes) ? ReadOk : ContentUnreadable;
}

bool XmlDocument::Read(const QString& text) { return Read(text.toUtf8()); }

bool XmlDocument::Read(const QByteArray& bytes)
{
    m_errorText.clear();
    return Parse(bytes);
}

namespace {

bool IsWhitespace(const QString& text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

/// Builds the tree from a stream reader. Text made only of blanks is kept in an element
/// that holds no child elements (a name of three spaces stays three spaces) and dropped
/// between elements, where it is only indentation. Entities other than the five
/// predefined ones and character references are refused, external ones are never fetched.
bool BuildTree(QXmlStreamReader& reader, QDomDocument& document)
{
    QDomNode current;
    std::vector<bool> hasElementChild;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            QDomElement element = document.createElement(reader.qualifiedName().toString());
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                element.setAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            if (hasElementChild.empty()) {
                document.appendChild(element);
            } else {
                hasElementChild.back() = true;
                current.appendChild(element);
            }
            current = element;
            hasElementChild.push_back(false);
            break;
        }
        case QXmlStreamReader::EndElement: {
            if (hasElementChild.back()) {
                QDomNode child = current.firstChild();
                while (!child.isNull()) {
                    QDomNode next = child.nextSibling();
                    if (child.isText() && !child.isCDATASection() && IsWhitespace(child.toText().data()))
                        current.removeChild(child);
                    child = next;
                }
            }
            hasElementChild.pop_back();
            current = hasElementChild.empty() ? QDomNode() : current.parentNode();
            break;
        }
        case QXmlStreamReader::Characters:
            if (hasElementChild.empty())
                break; // blanks around the root element
            if (reader.isCDATA())
                current.appendChild(document.createCDATASection(reader.text().toString()));
            else
                current.appendChild(document.createTextNode(reader.text().toString()));
            break;
        case QXmlStreamReader::Comment:
            if (!hasElementChild.empty())
                current.appendChild(document.createComment(reader.text().toString()));
            break;
        case QXmlStreamReader::EntityReference:
            reader.raiseError(QStringLiteral("Undeclared entity: %1").arg(reader.name().toString()));
            break;
        default: break;
        }
    }
    return !reader.hasError();
}

} // namespace

bool XmlDocument::Parse(const QByteArray& bytes)
{
    m_document = QDomDocument();
    m_hasDeclaration = false;
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    QDomDocument parsed;
    if (!BuildTree(reader, parsed)) {
        m_errorText = QStringLiteral("%1 (line %2, column %3)")
                          .arg(reader.errorString())
                          .arg(reader.lineNumber())
                          .arg(reader.columnNumber());
        return false;
    }
    if (parsed.documentElement().isNull()) {
        m_errorText = QStringLiteral("The document has no root element.");
        return false;
    }
    m_document = parsed;
    m_hasDeclaration = bytes.trimmed().startsWith("<?xml");
    return true;
}

int XmlDocument::WriteFile(const QString& path, int purpose) const
{
    m_errorText.clear();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_errorText = file.errorString();
        return WriteNotOpened;
    }
    const QByteArray bytes = ToByteArray(purpose);
    if (file.write(bytes) != bytes.size()) {
        m_errorText = file.errorString();
        file.cancelWriting();
        return WriteFailed;
    }
    if (!file.commit()) {
        m_errorText = file.errorString();
        return WriteNotCommitted;
    }
    return WriteOk;
}

void XmlDocument::AppendXmlDeclaration() { m_hasDeclaration = true; }

XmlNode XmlDocument::AppendRootElementNode(const QString& name)
{
    QDomElement root = m_document.createElement(name);
    const QDomElement old = m_document.documentElement();
    if (old.isNull())
        m_document.appendChild(root);
    else
        m_document.replaceChild(root, old);
    return XmlNode(root);
}

XmlNode XmlDocument::RootElementNode() const { return XmlNode(m_document.documentElement()); }

QByteArray XmlDocument::ToByteArray(int purpose) const
{
    return XmlWriter::Write(m_document.documentElement(), m_hasDeclaration, purpose != ScratchFile);
}

QString XmlDocument::ToXmlString(int purpose) const { return QString::fromUtf8(ToByteArray(purpose)); }

} // namespace kesp::ledra
