/*
 * Holds an XML tree and moves it between memory, text and files. Each read puts a new tree in
 * place, while replacing the root changes the tree that copies of the document share; the
 * declaration flag belongs to each copy alone. `ReadFile` first parses in place and falls back to
 * `Parse`, which the `Read` overloads use directly. Writing turns the tree into bytes first and
 * then hands them to `WriteBytes`.
 */
#include "engines/ledra/xml/XmlDocument.h"

#include "engines/ledra/xml/XmlReader.h"
#include "engines/ledra/xml/XmlText.h"
#include "engines/ledra/xml/XmlTree.h"
#include "engines/ledra/xml/XmlWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>
#include <limits>

namespace kesp::ledra {

namespace {

/// True when the text, after leading blanks, opens with an XML declaration.
bool StartsWithDeclaration(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f'))
        ++p;
    // The length is tested first, so `memcmp` stays inside the bytes: the four bytes "<?xm" give
    // false without a comparison.
    return end - p >= 5 && std::memcmp(p, "<?xml", 5) == 0;
}

} // namespace

XmlDocument::XmlDocument()
    : m_tree(std::make_shared<XmlTree>())
{
}

int XmlDocument::ReadFile(const QString& path, int checks)
{
    // Reset before any check, so that each early return below leaves an empty document.
    m_tree = std::make_shared<XmlTree>();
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
    // A named pipe would block the open until some writer came, and a device never ends: only a
    // plain file is read, and only one whose text an array can hold.
    if (!info.isFile()) {
        m_errorText = QStringLiteral("The path does not name a plain file.");
        return FileNotOpened;
    }
    if (info.size() >= std::numeric_limits<int>::max()) {
        m_errorText = QStringLiteral("The file is too large to be read.");
        return ContentUnreadable;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_errorText = file.errorString();
        return FileNotOpened;
    }
    // Read straight into a buffer the tree keeps, parsed where it is; text that needs a
    // conversion, or is refused, is read again and parsed from a copy, which names the fault.
    const qint64 size = file.size();
    // The size is taken again from the open file, as it may have changed since the check above. An
    // empty file goes straight to the general path.
    if (size > 0 && size < std::numeric_limits<int>::max()) {
        // The memory must come from pugixml's own allocator, because the buffer is handed over to
        // the parser's side.
        auto* buffer = static_cast<char*>(pugi::get_memory_allocation_function()(static_cast<std::size_t>(size)));
        if (buffer && file.read(buffer, size) == size) {
            // Tested before the parse, which rewrites the buffer in place; `fromRawData` only
            // wraps the bytes without copying them.
            const bool declared = StartsWithDeclaration(QByteArray::fromRawData(buffer, static_cast<int>(size)));
            if (XmlReader::ParseInPlace(buffer, static_cast<std::size_t>(size), *m_tree, checks != CheckStructure)) {
                m_hasDeclaration = declared;
                return ReadOk;
            }
        } else if (buffer) {
            // After a short read the buffer was never handed over, so it is freed here; once
            // `ParseInPlace` has it, this method no longer touches it.
            pugi::get_memory_deallocation_function()(buffer);
        }
        // Without this `readAll` would start where the first read stopped and miss the text before
        // it.
        file.seek(0);
    }
    const QByteArray bytes = file.readAll();
    // `readAll` returns whatever it got, so only the file's error state tells a failed read from a
    // short file.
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

bool XmlDocument::Parse(const QByteArray& bytes)
{
    // A new tree: nodes of the old content keep what they name.
    m_tree = std::make_shared<XmlTree>();
    m_hasDeclaration = false;
    QString error;
    if (!XmlReader::Parse(bytes, *m_tree, error)) {
        m_errorText = error;
        return false;
    }
    m_hasDeclaration = StartsWithDeclaration(bytes);
    return true;
}

int XmlDocument::WriteFile(const QString& path, int purpose) const
{
    m_errorText.clear();
    return WriteBytes(path, ToByteArray(purpose), &m_errorText);
}

int XmlDocument::WriteBytes(const QString& path, const QByteArray& bytes, QString* errorText)
{
    QSaveFile file(path);
    const auto fail = [&](int result) {
        if (errorText)
            *errorText = file.errorString();
        return result;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(WriteNotOpened);
    // A failed write returns -1, which differs from the size even when `bytes` is empty.
    if (file.write(bytes) != bytes.size()) {
        // The error text is taken before `cancelWriting` can change the file's state.
        const int result = fail(WriteFailed);
        file.cancelWriting();
        return result;
    }
    // Only the commit puts the new file at `path`; returning earlier drops the temporary one.
    if (!file.commit())
        return fail(WriteNotCommitted);
    return WriteOk;
}

// Only sets a flag, so repeated calls still give one declaration.
void XmlDocument::AppendXmlDeclaration() { m_hasDeclaration = true; }

XmlNode XmlDocument::AppendRootElementNode(const QString& name)
{
    pugi::xml_document& document = m_tree->document;
    const pugi::xml_node old = document.document_element();
    if (old) {
        document.remove_child(old);
        // Counted in the shared tree, so every copy sees that a root was removed; adding a first
        // root leaves the count alone.
        ++m_tree->generation;
    }
    pugi::xml_node root = document.append_child(pugi::node_element);
    root.set_name(Utf8Name(name).Data());
    return XmlNode(m_tree, root);
}

// Without a root element this wraps pugixml's empty handle.
XmlNode XmlDocument::RootElementNode() const { return XmlNode(m_tree, m_tree->document.document_element()); }

QByteArray XmlDocument::ToByteArray(int purpose) const
{
    // Any purpose other than `ScratchFile` is written indented.
    return XmlWriter::Write(m_tree->document.document_element(), m_hasDeclaration, purpose != ScratchFile);
}

QString XmlDocument::ToXmlString(int purpose) const { return QString::fromUtf8(ToByteArray(purpose)); }

} // namespace kesp::ledra
