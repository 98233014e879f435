#pragma once

#include <QString>

#include <map>
#include <memory>
#include <set>
#include <vector>

class QMimeData;

namespace kesp::ledra {
class AbstractLayer;
class AbstractSequenceObject;
class CompositionAsset;
class EditorSequence;
class Project;
} // namespace kesp::ledra

namespace kesp::ui::exporter {

class ExportTaskManager;

/// What a drag onto the export queue would queue, read from its payload when the drag enters
/// and used by the drop. Three payloads are understood, each under its format name followed by
/// the application version (a drag of another version is refused):
///
///   media bin ("application/kesp-media-tree-"): an XML document; every element
///     <Asset ID="{...}"/> at any depth names an asset, of which composite shots are queued.
///   layer rows ("application/kesp-composition-layer-"): a data stream of
///     qint32 row kind (ignored), qint32 count, then count QString layer identifiers.
///   editing sequence clips ("application/kesp-sequence-object-"): a data stream of qint32
///     count, qint32 drag offset (ignored), then per clip qint32 kind 11 and a QString clip
///     identifier; reading stops at a record of another kind.
///
/// Identifiers that do not parse or name nothing are skipped; counts are trusted only as far
/// as the stream holds items.
class ExportQueueDrop {
public:
    /// Forgets what an earlier drag held, then reads the first understood payload of `mime`
    /// against the project. False when nothing of it can be queued; `readable` tells whether
    /// the payload could be read at all (a media-bin payload that is no XML cannot).
    bool Read(const QMimeData* mime, const std::shared_ptr<ledra::Project>& project, bool* readable = nullptr);
    void Clear();
    bool IsEmpty() const { return m_shots.empty() && m_layers.empty() && m_clips.empty(); }

    /// Queues what the last drag held: one task per composite shot over its in/out area, in
    /// payload order, one per exportable dropped layer over its own frames, or one per dropped
    /// clip over its own frames, a linked video and audio clip giving one.
    void CreateTasks(ExportTaskManager& manager) const;

    const std::vector<std::shared_ptr<ledra::CompositionAsset>>& Shots() const { return m_shots; }

private:
    bool ReadMediaTree(const QByteArray& payload, const ledra::Project& project);
    void ReadLayers(const QByteArray& payload, const ledra::Project& project);
    void ReadSequenceObjects(const QByteArray& payload, const ledra::Project& project);

    std::vector<std::shared_ptr<ledra::CompositionAsset>> m_shots;
    std::map<std::shared_ptr<ledra::CompositionAsset>, std::set<std::shared_ptr<ledra::AbstractLayer>>> m_layers;
    std::map<std::shared_ptr<ledra::EditorSequence>, std::set<std::shared_ptr<ledra::AbstractSequenceObject>>> m_clips;
};

} // namespace kesp::ui::exporter
