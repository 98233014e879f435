#include "exporter/protocol/MsgReader.h"

#include <QBuffer>
#include <QDataStream>
#include <QIODevice>

namespace kesp::ui::exporter {

QByteArray MsgReader::BuildFrame(const Msg& msg)
{
    QByteArray frame;
    {
        QDataStream stream(&frame, QIODevice::WriteOnly);
        stream << quint16(0) << msg.Type();
        msg.Write(stream);
    }
    const int length = frame.size() - 2;
    if (length > 0xFFFF)
        return {};
    frame[0] = char((length >> 8) & 0xFF);
    frame[1] = char(length & 0xFF);
    return frame;
}

MsgPtr MsgReader::ParseBody(const QByteArray& body, bool& broken)
{
    broken = false;
    QDataStream stream(body);
    quint16 type = 0;
    stream >> type;
    MsgPtr msg = Msg::Create(type);
    if (!msg)
        return nullptr;
    msg->Read(stream);
    if (stream.status() != QDataStream::Ok || !stream.atEnd()) {
        broken = true;
        return nullptr;
    }
    return msg;
}

bool MsgReader::HasWholeFrame(QIODevice& device) const
{
    if (m_broken)
        return false;
    const qint64 held = device.bytesAvailable();
    if (m_pendingLength > 0)
        return held >= m_pendingLength;
    if (held < 2)
        return false;
    uchar bytes[2];
    if (device.peek(reinterpret_cast<char*>(bytes), 2) != 2)
        return false;
    return held - 2 >= quint16((bytes[0] << 8) | bytes[1]);
}

bool MsgReader::ReadAvailable(QIODevice& device, std::vector<MsgPtr>& out)
{
    if (m_broken)
        return false;
    for (;;) {
        if (m_pendingLength == 0) {
            if (device.bytesAvailable() < 2)
                return true;
            uchar bytes[2];
            if (device.read(reinterpret_cast<char*>(bytes), 2) != 2) {
                m_broken = true;
                return false;
            }
            m_pendingLength = quint16((bytes[0] << 8) | bytes[1]);
            if (m_pendingLength < 2) {
                m_broken = true;
                return false;
            }
        }
        if (device.bytesAvailable() < m_pendingLength)
            return true;
        const QByteArray body = device.read(m_pendingLength);
        if (body.size() != m_pendingLength) {
            m_broken = true;
            return false;
        }
        m_pendingLength = 0;
        bool broken = false;
        MsgPtr msg = ParseBody(body, broken);
        if (broken) {
            m_broken = true;
            return false;
        }
        if (msg)
            out.push_back(std::move(msg));
    }
}

} // namespace kesp::ui::exporter
