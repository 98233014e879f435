#pragma once

#include "qvtl/QvID.h"

#include <QByteArray>
#include <QString>

class QMimeData;

namespace kesp::ui {

/// The drag formats of the docking widgets. Both carry the application version in their MIME
/// type, so a drag from another version of the program is not taken.
///
/// Tab ("application/kesp-tab-<version>"), a QDataStream of
///     QString  id of the container that holds the panel (36 characters, no braces)
///     qint32   the tab's width in pixels
///     qint32   the panel type
/// plus the drag image as the MIME image data.
///
/// Container ("application/kesp-container-<version>"), a QDataStream of one QString: the id
/// of the dragged container.
namespace DockingDrag {

QString TabMimeType();
QString ContainerMimeType();
/// Media dragged from the media tree.
QString MediaMimeType();

struct TabPayload {
    bool valid = false;
    qvtl::QvID containerId = qvtl::QvID::Null();
    int tabWidth = 0;
    int panelType = 0;
};

QByteArray WriteTabPayload(const qvtl::QvID& containerId, int tabWidth, int panelType);
/// The tab payload of the MIME data; not valid when the format is absent, the stream is short
/// or the container id is not an identifier text (a drag of another program).
TabPayload ReadTabPayload(const QMimeData* data);

QByteArray WriteContainerPayload(const qvtl::QvID& containerId);
/// The dragged container's id; null when the format is absent or the payload is not an id
/// text (a drag of another program).
qvtl::QvID ReadContainerPayload(const QMimeData* data);

} // namespace DockingDrag

} // namespace kesp::ui
