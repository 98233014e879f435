#pragma once

#include <QByteArray>

#include <pugixml.hpp>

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

} // namespace kesp::ledra
