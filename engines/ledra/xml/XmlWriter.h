#pragma once

#include <QByteArray>
#include <QDomElement>

namespace kesp::ledra {

/// Writes a DOM element as UTF-8 text. Attributes are written sorted by name (the DOM
/// keeps no order of its own), so one tree always gives one text.
class XmlWriter {
public:
    static QByteArray Write(const QDomElement& root, bool declaration, bool indent);
};

} // namespace kesp::ledra
