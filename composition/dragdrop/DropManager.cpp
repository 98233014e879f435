#include "composition/dragdrop/DropManager.h"

#include "app/KespDocument.h"
#include "common/CommonModel.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/project/Project.h"

#include <QCoreApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>
#include <QXmlStreamReader>

#include <stdexcept>

namespace kesp::ui::common {

namespace {

DropManager::DropData DataOf(QObject* watched, const QDropEvent& event)
{
    DropManager::DropData data;
    auto* widget = qobject_cast<QWidget*>(watched);
    data.globalPos = widget ? widget->mapToGlobal(event.pos()) : event.pos();
    data.mimeData = event.mimeData();
    data.action = event.proposedAction();
    return data;
}

} // namespace

DropManager::DropManager(const qvtl::QvID& timelineID, Validator* validator, Delegate* delegate, QObject* parent)
    : QObject(parent)
    , m_timelineID(timelineID)
    , m_validator(validator)
    , m_delegate(delegate)
{
    qRegisterMetaType<DropData>();
}

DropManager::~DropManager() = default;

QString DropManager::Format(const QString& kind)
{
    return QStringLiteral("application/kesp-") + kind + QLatin1Char('-') + QCoreApplication::applicationVersion();
}

std::vector<qvtl::QvID> DropManager::MediaTreeAssetIDs(const QMimeData* data)
{
    return AssetIDs(data, Format(QStringLiteral("media-tree")));
}

std::vector<qvtl::QvID> DropManager::AssetIDs(const QMimeData* data, const QString& format)
{
    std::vector<qvtl::QvID> ids;
    if (!data)
        return ids;
    // A streaming read: nesting costs nothing here.
    QXmlStreamReader reader(data->data(format));
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("Asset"))
            continue;
        const QByteArray text = reader.attributes().value(QLatin1String("ID")).toLatin1();
        try {
            const qvtl::QvID id(text.constData());
            if (!id.IsNull())
                ids.push_back(id);
        } catch (const std::runtime_error&) {
            // Not an identifier: the entry names nothing.
        }
    }
    if (reader.hasError())
        ids.clear();
    return ids;
}

DropManager::DropData DropManager::Fill(QObject* watched, const QDropEvent& event) const
{
    DropData data = DataOf(watched, event);
    const QStringList accepted = m_validator ? m_validator->AcceptedFormats() : QStringList();
    for (const QString& format : event.mimeData()->formats()) {
        if (accepted.isEmpty() || accepted.contains(format))
            data.formats.push_back(format);
    }
    if (data.formats.contains(Format(QStringLiteral("media-tree")))) {
        const auto model = m_model.lock();
        const auto document = model ? model->Document() : nullptr;
        const auto project = document ? document->Project() : nullptr;
        const std::vector<qvtl::QvID> ids = MediaTreeAssetIDs(event.mimeData());
        bool animations = !ids.empty() && project;
        for (const qvtl::QvID& id : ids) {
            const auto asset = project ? project->Assets().GetByID(id) : nullptr;
            animations = animations && asset && asset->Type() == ledra::AssetType_Model3DAnimation;
        }
        data.allModelAnimations3D = animations;
    }
    return data;
}

bool DropManager::Validate(DropData& data, const QDropEvent& event) const
{
    if (!m_validator || !(event.possibleActions() & m_validator->SupportedActions()) || !m_validator->CanDrop(data))
        return false;
    data.dropIndex = m_validator->DropIndex(data);
    data.dropFrame = m_validator->DropFrame(data);
    data.dropLength = m_validator->DropLength(data);
    return true;
}

bool DropManager::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        DropData data = Fill(watched, *enter);
        emit SignalDragEnter(data);
        if (Validate(data, *enter)) {
            enter->acceptProposedAction();
            emit SignalDragAccepted();
        } else {
            enter->ignore();
            emit SignalDragRejected();
        }
        return true;
    }
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        DropData data = Fill(watched, *move);
        if (Validate(data, *move)) {
            move->acceptProposedAction();
            emit SignalDragMoved(data);
        } else {
            move->ignore();
            emit SignalDragRejected();
        }
        return true;
    }
    case QEvent::DragLeave: emit SignalDragRejected(); return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        DropData data = Fill(watched, *drop);
        if (Validate(data, *drop) && m_delegate && m_delegate->Drop(data)) {
            drop->acceptProposedAction();
            emit SignalDrop();
        } else {
            drop->ignore();
            emit SignalDragRejected();
        }
        return true;
    }
    default: return QObject::eventFilter(watched, event);
    }
}

} // namespace kesp::ui::common
