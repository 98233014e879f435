#pragma once

#include <QString>

#include <map>
#include <memory>
#include <set>
#include <vector>

class QMimeData;

namespace kesp::ledra {
class AbstractLayer;
class CompositionAsset;
class Project;
} // namespace kesp::ledra

namespace kesp::ui::exporter {

class ExportTaskManager;

/// What a drag onto the export queue would queue, read from its payload when the drag enters
/// and used by the drop. Two payloads are understood, each under its format name followed by
/// the application version (a drag of another version is refused):
///
///   media bin ("application/kesp-media-tree-"): an XML document; every element
///     <Asset ID="{...}"/> at any depth names an asset, of which composite shots are queued.
///   layer rows ("application/kesp-composition-layer-"): a data stream of
///     qint32 row kind (ignored), qint32 count, then count QString layer identifiers.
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
    bool IsEmpty() const { return m_shots.empty() && m_layers.empty(); }

    /// Queues what the last drag held: one task per composite shot over its in/out area, in
    /// payload order, or one per exportable dropped layer over its own frames.
    void CreateTasks(ExportTaskManager& manager) const;

    const std::vector<std::shared_ptr<ledra::CompositionAsset>>& Shots() const { return m_shots; }

private:
    bool ReadMediaTree(const QByteArray& payload, const ledra::Project& project);
    void ReadLayers(const QByteArray& payload, const ledra::Project& project);

    std::vector<std::shared_ptr<ledra::CompositionAsset>> m_shots;
    std::map<std::shared_ptr<ledra::CompositionAsset>, std::set<std::shared_ptr<ledra::AbstractLayer>>> m_layers;
};

} // namespace kesp::ui::exporter
