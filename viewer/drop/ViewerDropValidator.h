#pragma once

#include "composition/dragdrop/DropManager.h"
#include "qvtl/QvID.h"

#include <QPoint>
#include <QStringList>

#include <memory>

namespace kesp::ledra {
class AbstractLayer;
class AbstractSequenceObject;
} // namespace kesp::ledra

namespace kesp::ui::viewer {

class ControlManager;
class TimelineProxy;

/// Where a drag over a viewer's OpenGL view may land. Media and 3D effects go in at the
/// playhead (new layers on a composite shot, new clips on the editing sequence); 2D effects,
/// geometry effects and behaviours go onto the layer or clip drawn under the cursor, whose
/// on-canvas control is shown hovered while the drop is possible. A layer viewer takes nothing.
/// The timeline kind is asked of the proxy on every call. GUI thread.
class ViewerDropValidator : public common::DropManager::Validator {
public:
    explicit ViewerDropValidator(std::shared_ptr<TimelineProxy> proxy);
    ~ViewerDropValidator() override;
    ViewerDropValidator(const ViewerDropValidator&) = delete;
    ViewerDropValidator& operator=(const ViewerDropValidator&) = delete;

    /// The same 21 formats for every kind of viewer: media-tree, media-trimmer, then the effects
    /// browser's kinds.
    QStringList AcceptedFormats() const override;
    bool CanDrop(common::DropManager::DropData& data) override;
    /// Effects: how many of their kind the target already holds; sequence media: the last track
    /// of the kind the clips go to (-1 when there is none); otherwise 0.
    qint64 DropIndex(common::DropManager::DropData& data) override;
    /// The playhead: drops land there, not at the cursor.
    int DropFrame(common::DropManager::DropData& data) override;
    /// Sequence media: the summed length of the items that go in; otherwise 0.
    int DropLength(common::DropManager::DropData& data) override;

    /// Whether the last media test on an editing sequence sent the clips to audio tracks.
    bool ToAudioTracks() const { return m_toAudioTracks; }

    /// The object drawn under a global point (view device pixels are picked); null when none or
    /// when the view is gone.
    static qvtl::QvID PickAt(const std::shared_ptr<TimelineProxy>& proxy, const QPoint& globalPos);
    /// The layer of the composite shot with that identifier, or the first 3D model layer holding
    /// an instance of it.
    static std::shared_ptr<ledra::AbstractLayer> TargetLayer(const std::shared_ptr<TimelineProxy>& proxy,
                                                             const qvtl::QvID& id);
    /// The visual clip with that identifier, or (audio) the audio clip linked to it.
    static std::shared_ptr<ledra::AbstractSequenceObject> TargetClip(const std::shared_ptr<TimelineProxy>& proxy,
                                                                     const qvtl::QvID& id, bool audio);
    /// The control manager of the view's current tool mode; null when none.
    static std::shared_ptr<ControlManager> ViewControlManager(const std::shared_ptr<TimelineProxy>& proxy);

private:
    bool CanDropOnComposition(common::DropManager::DropData& data);
    bool CanDropOnSequence(common::DropManager::DropData& data);
    void Hover(bool answer, const qvtl::QvID& id);

    std::shared_ptr<TimelineProxy> m_proxy;
    bool m_toAudioTracks = false;
};

} // namespace kesp::ui::viewer
