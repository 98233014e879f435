/*
 * Packs the identity of a dragged tab or container into MIME bytes and unpacks it at the drop.
 * Each writer and its reader must agree on MIME type, field order and field types, so a change to
 * one needs the same change in the other. The readers turn bad input into an invalid payload or a
 * null id.
 */
#include "shell/docking/DockingDrag.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

#include <stdexcept>

namespace kesp::ui::DockingDrag {

QString TabMimeType() { return QStringLiteral("application/kesp-tab-") + QCoreApplication::applicationVersion(); }

QString ContainerMimeType()
{
    return QStringLiteral("application/kesp-container-") + QCoreApplication::applicationVersion();
}

QString MediaMimeType()
{
    return QStringLiteral("application/kesp-media-tree-") + QCoreApplication::applicationVersion();
}

QByteArray WriteTabPayload(const qvtl::QvID& containerId, int tabWidth, int panelType)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << QString::fromStdString(containerId.ToStdString()) << qint32(tabWidth) << qint32(panelType);
    return bytes;
}

TabPayload ReadTabPayload(const QMimeData* data)
{
    TabPayload payload;
    if (!data || !data->hasFormat(TabMimeType()))
        return payload;
    const QByteArray bytes = data->data(TabMimeType());
    QDataStream stream(bytes);
    QString id;
    qint32 width = 0;
    qint32 type = 0;
    stream >> id >> width >> type;
    // Reading past the end sets the stream status and throws nothing, so one check after the three
    // reads covers a payload cut off anywhere. Bytes left over after them go unnoticed.
    if (stream.status() != QDataStream::Ok)
        return payload;
    try {
        payload.containerId = qvtl::QvID(id.toLatin1().constData());
    } catch (const std::exception&) {
        return payload;
    }
    payload.tabWidth = width;
    payload.panelType = type;
    // Set last, so each earlier return hands back a payload that is still marked not valid.
    payload.valid = true;
    return payload;
}

QByteArray WriteContainerPayload(const qvtl::QvID& containerId)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << QString::fromStdString(containerId.ToStdString());
    return bytes;
}

qvtl::QvID ReadContainerPayload(const QMimeData* data)
{
    // Every failure here ends in the same null id, so a caller needs only one IsNull() test.
    if (!data || !data->hasFormat(ContainerMimeType()))
        return qvtl::QvID::Null();
    const QByteArray bytes = data->data(ContainerMimeType());
    QDataStream stream(bytes);
    QString id;
    stream >> id;
    if (stream.status() != QDataStream::Ok)
        return qvtl::QvID::Null();
    try {
        return qvtl::QvID(id.toLatin1().constData());
    } catch (const std::exception&) {
        return qvtl::QvID::Null();
    }
}

} // namespace kesp::ui::DockingDrag
