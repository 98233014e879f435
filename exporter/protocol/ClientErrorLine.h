#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kesp::ui::exporter {

/// The render client's fatal errors that cannot go over the socket are lines on its standard
/// error: the marker "356C94D6-D5EA-4BDF-85F6-0FAAFE0EE695", the text, a line end.
class ClientErrorLine {
public:
    static QString Marker();
    /// The line for a text, marker first, line end last.
    static QByteArray Make(const QString& text);
    /// The error texts in what a client wrote: pieces between carriage returns and line feeds
    /// holding the marker (in any case), every marker removed; empty remainders are dropped.
    static QStringList Parse(const QByteArray& output);
};

} // namespace kesp::ui::exporter
