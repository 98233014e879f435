#pragma once

#include "engines/ledra/xml/XmlNode.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace kesp::ledra {

/// An XML document in memory, read from and written to files and texts. Copies share
/// one tree.
///
/// Written form: an optional declaration `<?xml version="1.0" encoding="UTF-8"?>`,
/// then the root element, indented by two spaces per level. Attributes are written in
/// the order of their names so that the same tree always gives the same text.
/// What is refused on reading is listed at `XmlReader`.
class XmlDocument {
public:
    /// Results of `ReadFile`.
    enum ReadResult { ReadOk = 0, FileMissing = 1, FileNotOpened = 2, ContentUnreadable = 3 };
    /// Results of `WriteFile`.
    enum WriteResult { WriteOk = 0, WriteNotOpened = 1, WriteFailed = 2, WriteNotCommitted = 3 };
    /// What a written file is for: 0 a file of the user's (indented), 1 a scratch or
    /// transfer file (no indentation).
    enum WritePurpose { UserFile = 0, ScratchFile = 1 };

    XmlDocument();

    /// What `ReadFile` checks: everything `XmlReader` refuses, or, for a file only the program
    /// writes and reads back by the names it knows (a cache), its structure alone (nesting,
    /// document types, references, one root), not each character and not attributes given
    /// twice.
    enum ReadChecks { CheckExact = 0, CheckStructure = 1 };

    /// Replaces the content by the file's. On any result other than `ReadOk`
    /// the document is left empty and `ErrorText` tells why.
    int ReadFile(const QString& path, int checks = CheckExact);
    /// Replaces the content by the parsed text; false (and `ErrorText`) when it is not XML.
    bool Read(const QString& text);
    bool Read(const QByteArray& bytes);

    /// Writes the document to `path` through a temporary file that replaces the old
    /// file only once everything was written, so a failed write leaves it untouched.
    int WriteFile(const QString& path, int purpose = UserFile) const;
    /// Writes `bytes` to `path` as `WriteFile` writes a document's text; `errorText`, when
    /// given, gets what failed.
    static int WriteBytes(const QString& path, const QByteArray& bytes, QString* errorText = nullptr);

    void AppendXmlDeclaration();
    /// Creates the root element; an existing root is replaced.
    XmlNode AppendRootElementNode(const QString& name);
    XmlNode RootElementNode() const;

    QByteArray ToByteArray(int purpose = UserFile) const;
    QString ToXmlString(int purpose = UserFile) const;

    /// The reason of the last failed read or write, with line and column for parse errors.
    QString ErrorText() const { return m_errorText; }

private:
    bool Parse(const QByteArray& bytes);

    std::shared_ptr<XmlTree> m_tree;
    bool m_hasDeclaration = false;
    mutable QString m_errorText;
};

} // namespace kesp::ledra
