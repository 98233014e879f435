#pragma once

#include "engines/ledra/xml/XmlSink.h"

#include <QByteArray>

#include <pugixml.hpp>

#include <memory>

namespace kesp::ledra {

/// Writes an element and everything below it as UTF-8 text, two spaces per level when
/// indenting. Attributes are written sorted by name, so one tree always gives one text.
/// Characters XML 1.0 cannot hold (control characters, U+FFFE, U+FFFF) are left out:
/// written as they are, they would make the whole file unreadable.
class XmlWriter {
public:
    static QByteArray Write(const pugi::xml_node& root, bool declaration, bool indent);

    /// The same text written over `out`, which keeps the room it had: a caller writing many
    /// texts one after the other takes its room once.
    static void Write(const pugi::xml_node& root, bool declaration, bool indent, QByteArray& out);
};

/// Writes elements straight as text, without a tree: the same bytes `XmlWriter::Write` (no
/// declaration) writes of the tree the same calls of an `XmlTreeSink` build, for the first
/// element written. Texts written one after the other over one array take its room once.
class XmlTextWriter final : public XmlSink {
public:
    /// Writes over `out` from its start; the text is whole after `Finish`.
    XmlTextWriter(QByteArray& out, bool indent);
    ~XmlTextWriter() override;
    XmlTextWriter(const XmlTextWriter&) = delete;
    XmlTextWriter& operator=(const XmlTextWriter&) = delete;

    /// Begins the text with the XML declaration; only before the first element.
    void Declaration();
    void Start(const char* name) override;
    void Attribute(const char* name, const char* value) override;
    void Text(const char* text) override;
    void End() override;
    /// The elements `write` appends to a scratch element, written in place.
    void Tree(const std::function<void(XmlNode& parent)>& write) override;

    /// Ends the elements still open and cuts `out` to the text.
    void Finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
    bool m_indent;
};

} // namespace kesp::ledra
