/*
 * Turns a drag payload into project objects and later hands them to the task manager. Read empties
 * the previous result, picks one payload format and passes its bytes to the matching reader, which
 * resolves identifiers against the project and fills one of three containers. CreateTasks then
 * queues whatever those containers hold, so it depends on an earlier Read. The objects are held by
 * shared pointers, which keeps them alive between the two calls.
 */
#include "exportpanel/ExportQueueDrop.h"

#include "common/MimeFormat.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlWalk.h"
#include "exporter/ExportTaskManager.h"

#include <QDataStream>
#include <QMimeData>
#include <QUuid>

#include <unordered_map>
#include <utility>

namespace kesp::ui::exporter {

namespace {

/// The identifier of a braced (or bare) text; null when the text is no identifier.
qvtl::QvID ParseId(const QString& text)
{
    // QUuid accepts the text with or without braces and gives null for anything malformed; an
    // all-zero identifier counts as null too. Writing it back normalises the form:
    // "{ABCDEF01-2345-6789-ABCD-EF0123456789}" becomes "abcdef01-2345-6789-abcd-ef0123456789".
    const QUuid uuid(text.trimmed());
    if (uuid.isNull())
        return qvtl::QvID::Null();
    return qvtl::QvID(uuid.toString(QUuid::WithoutBraces).toLatin1().constData());
}

} // namespace

void ExportQueueDrop::Clear()
{
    m_shots.clear();
    m_layers.clear();
    m_clips.clear();
}

bool ExportQueueDrop::Read(const QMimeData* mime, const std::shared_ptr<ledra::Project>& project, bool* readable)
{
    // Clearing comes before the early return, so a refused drag cannot leave the previous one's
    // objects behind.
    Clear();
    // Only an unreadable media-bin payload turns this false. It stays true for a missing project,
    // an unknown format or a truncated layer or clip stream, where just the return value tells.
    if (readable)
        *readable = true;
    if (!mime || !project)
        return false;
    const QString mediaTree = common::MimeFormat::MediaTree();
    const QString layers = common::MimeFormat::CompositionLayer();
    const QString clips = common::MimeFormat::SequenceObject();
    // The first format present decides. If its payload yields nothing, the other formats are not
    // tried.
    if (mime->hasFormat(mediaTree)) {
        if (!ReadMediaTree(mime->data(mediaTree), *project) && readable)
            *readable = false;
    } else if (mime->hasFormat(layers)) {
        ReadLayers(mime->data(layers), *project);
    } else if (mime->hasFormat(clips)) {
        ReadSequenceObjects(mime->data(clips), *project);
    }
    return !IsEmpty();
}

bool ExportQueueDrop::ReadMediaTree(const QByteArray& payload, const ledra::Project& project)
{
    ledra::XmlDocument document;
    if (payload.isEmpty() || !document.Read(payload))
        return false;
    // Every element in document order: the payload's depth never becomes the depth of calls.
    ledra::WalkInDocumentOrder(document.RootElementNode(), [&](const ledra::XmlNode& node) {
        if (node.Name() == QLatin1String("Asset")) {
            const qvtl::QvID id = ParseId(node.Attribute(QStringLiteral("ID")));
            // Assets of other types fail the cast and are skipped. A shot named twice is stored
            // twice and gets two tasks.
            const auto shot = id.IsNull()
                ? nullptr
                : std::dynamic_pointer_cast<ledra::CompositionAsset>(project.Assets().GetByID(id));
            if (shot)
                m_shots.push_back(shot);
        }
        // Descending even below a matched element finds assets nested inside other assets.
        return ledra::XmlWalkStep::IntoChildren;
    });
    return true;
}

void ExportQueueDrop::ReadLayers(const QByteArray& payload, const ledra::Project& project)
{
    QDataStream stream(payload);
    qint32 kind = 0;
    qint32 count = 0;
    stream >> kind >> count;
    // The project's layers by identifier, read once for all the dragged ones.
    std::unordered_multimap<qvtl::QvID,
                            std::pair<std::shared_ptr<ledra::CompositionAsset>, std::shared_ptr<ledra::AbstractLayer>>,
                            qvtl::QvID::Hash>
        layers;
    bool read = false;
    // Item by item while the stream holds them: the count is only a claim.
    for (qint32 i = 0; i < count && stream.status() == QDataStream::Ok && !stream.atEnd(); ++i) {
        QString text;
        stream >> text;
        if (stream.status() != QDataStream::Ok)
            break;
        const qvtl::QvID id = ParseId(text);
        // A bad identifier costs only its own item, since the stream already stands at the next
        // string. A failed read ends the loop instead.
        if (id.IsNull())
            continue;
        // The project is scanned at the first valid identifier, so a payload without one never
        // pays for it.
        if (!read) {
            read = true;
            for (const auto& asset : project.Assets().GetByType(ledra::AssetType_Composition)) {
                const auto shot = std::dynamic_pointer_cast<ledra::CompositionAsset>(asset);
                if (!shot)
                    continue;
                for (const auto& layer : shot->Layers()) {
                    if (layer)
                        layers.emplace(layer->ID(), std::make_pair(shot, layer));
                }
            }
        }
        // An unknown identifier gives an empty range, so nothing is added.
        const auto [first, last] = layers.equal_range(id);
        for (auto it = first; it != last; ++it) {
            const auto& [shot, layer] = it->second;
            if (ExportTaskManager::IsExportableLayer(*layer, project.Assets()))
                m_layers[shot].insert(layer);
        }
    }
}

void ExportQueueDrop::ReadSequenceObjects(const QByteArray& payload, const ledra::Project& project)
{
    // Clips are looked up in this one sequence, so m_clips has at most one key.
    const auto sequence = project.Sequence();
    if (!sequence)
        return;
    QDataStream stream(payload);
    qint32 count = 0;
    qint32 offset = 0;
    stream >> count >> offset;
    // Item by item while the stream holds them: the count is only a claim.
    for (qint32 i = 0; i < count && stream.status() == QDataStream::Ok && !stream.atEnd(); ++i) {
        qint32 kind = 0;
        stream >> kind;
        // A drag names its clips (kind 11); the clipboard's whole-clip records are not read.
        if (stream.status() != QDataStream::Ok || kind != 11)
            break;
        QString text;
        stream >> text;
        if (stream.status() != QDataStream::Ok)
            break;
        const qvtl::QvID id = ParseId(text);
        if (id.IsNull())
            continue;
        if (const auto clip = sequence->FindObjectByID(id))
            m_clips[sequence].insert(clip);
    }
}

void ExportQueueDrop::CreateTasks(ExportTaskManager& manager) const
{
    // Read fills at most one of the containers, so at most one of these loops does any work. Shots
    // keep payload order, whereas the maps and sets iterate in pointer order. Nothing is cleared,
    // so a second call would queue the same objects again.
    for (const auto& shot : m_shots)
        manager.CreateCompositionTask(shot, 1, QString());
    for (const auto& [shot, layers] : m_layers)
        manager.CreateCompositionTasks(shot, layers);
    for (const auto& [sequence, clips] : m_clips)
        manager.CreateSequenceTasks(sequence, clips);
}

} // namespace kesp::ui::exporter
