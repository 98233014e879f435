#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class QDataStream;

namespace kesp::ui::exporter {

class Msg;
using MsgPtr = std::shared_ptr<Msg>;

/// A message of the link between the editor and a render client. On the socket each message is
/// one frame, every value in QDataStream's default (big-endian) encoding:
///
///     offset  size          field
///     0       2             length: quint16, the bytes after this field (2 + payload)
///     2       2             type:   quint16, Type()
///     4       length - 2    payload, as Write produced it
///
/// so a Suspend is the four bytes 00 02 03 ED. Type and payload together hold at most 65,535
/// bytes. A message is a plain value holder and is not changed once sent or received.
class Msg {
public:
    virtual ~Msg() = default;
    /// The type id of the frame; the base answers 1000, which no frame carries.
    virtual quint16 Type() const { return 1000; }
    virtual QString Name() const { return QStringLiteral("Invalid"); }
    virtual void Read(QDataStream&) { }
    virtual void Write(QDataStream&) const { }

    /// A newly made message of the kind with this id (1001 to 1012); null for every other id.
    static MsgPtr Create(quint16 type);
};

} // namespace kesp::ui::exporter
