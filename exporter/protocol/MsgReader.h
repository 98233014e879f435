#pragma once

#include "exporter/protocol/Msg.h"

#include <QByteArray>

#include <vector>

class QIODevice;

namespace kesp::ui::exporter {

/// Builds and takes apart the frames of the link (see `Msg`). The reader keeps the length of a
/// frame whose length field it has read and whose body has not fully arrived, so a frame may
/// arrive in any number of pieces. Both the editor's socket and the client's connection use it.
class MsgReader {
public:
    /// The frame of a message; empty when type and payload would pass 65,535 bytes.
    static QByteArray BuildFrame(const Msg& msg);

    /// Reads every complete frame available on the device, appending the messages of known
    /// types to `out` in arrival order; frames of unknown types are skipped whole. False when
    /// the stream is broken: a length below 2, or a payload that its kind's `Read` does not
    /// consume exactly. Nothing of that frame is appended, and the reader stays broken (the
    /// bytes after it cannot be trusted to start a frame).
    bool ReadAvailable(QIODevice& device, std::vector<MsgPtr>& out);

    /// Whether the bytes the device holds already make up a whole frame, so that a reader need
    /// not wait for more before `ReadAvailable` takes one. False for a broken stream.
    bool HasWholeFrame(QIODevice& device) const;

    /// The length of the frame waiting for its body; 0 when none.
    quint16 PendingLength() const { return m_pendingLength; }
    bool IsBroken() const { return m_broken; }

    /// One frame body (type and payload): the message, or null with `broken` set when the
    /// payload does not fit its kind, or null without it for an unknown type.
    static MsgPtr ParseBody(const QByteArray& body, bool& broken);

private:
    quint16 m_pendingLength = 0;
    bool m_broken = false;
};

} // namespace kesp::ui::exporter
