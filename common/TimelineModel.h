#pragma once

#include "common/CommonModel.h"

#include <QHash>
#include <QList>

#include <memory>
#include <set>
#include <string>

class QKeyEvent;

namespace kesp::ledra {
class AbstractLayer;
class AudioVideoSettings;
class CompositionAsset;
class KeyFrame;
class TextTokenFormat;
} // namespace kesp::ledra

namespace kesp::ui::timeline {
struct TovelPlaybackData;
} // namespace kesp::ui::timeline

namespace kesp::ui::common {

class InsertKeyFrameMsg;
class KeyFrameTimeShifter;
class MoveKeyFrameMsg;
class RemoveKeyFrameMsg;
class RemoveMsg;
class SelectionChangedMsg;
class TimelinePropertyTreeItemModel;
class TreeItem;
namespace PluginHost {
class PropertyIndex;
}

/// The common model of anything with a timeline: settings, playhead, in and out points (the
/// out point is exclusive), edit points and the property-tree bookkeeping that the sequence and
/// composite-shot models share. Created in dispatch mode 0.
class TimelineModel : public CommonModel {
    Q_OBJECT

public:
    /// Three values of an object's time: start frame, end frame and the playhead inside it.
    struct ObjectTimes {
        int startFrame = 0;
        int endFrame = 0;
        int playheadTime = 0;
    };

    /// Marks the model busy while a navigation moves the playhead; a guard taken on a model that
    /// is already busy does nothing.
    class ReentrancyGuard {
    public:
        explicit ReentrancyGuard(const std::shared_ptr<TimelineModel>& model);
        ReentrancyGuard(const ReentrancyGuard&) = delete;
        ReentrancyGuard& operator=(const ReentrancyGuard&) = delete;
        ~ReentrancyGuard();

    private:
        std::shared_ptr<TimelineModel> m_model;
    };

    TimelineModel(int modelKind, const std::shared_ptr<KespDocument>& document);
    ~TimelineModel() override;

    /// Rebuilds the caches and the property tree; subclasses call it first in their own Reset.
    virtual void Reset();
    virtual ledra::AudioVideoSettings Settings() const = 0;
    virtual int PlayheadFrame() const = 0;
    virtual void SetPlayheadFrame(int frame, bool fromPlayback) = 0;
    virtual int InPoint() const = 0;
    virtual void SetInPoint(int frame) = 0;
    /// The exclusive end of the in-out range.
    virtual int OutPoint() const = 0;
    virtual void SetOutPoint(int frame) = 0;
    /// Writes both points at once without an undo step and posts their field changes, for the
    /// steps of a drag whose release pushes the undo step. Nothing by default.
    virtual void SetInOutPointsLive(int inPoint, int outPoint);
    virtual int PreviousEditPoint(int frame) const = 0;
    virtual int NextEditPoint(int frame) const = 0;
    /// 1000 shows times as time code, other values as frame numbers.
    virtual int TimeDisplayFormat() const = 0;
    virtual void SetTimeDisplayFormat(int format) = 0;
    virtual int ObjectPlayheadTime(const qvtl::QvID& id) const = 0;
    virtual ObjectTimes ObjectTimeRange(const qvtl::QvID& id) const = 0;
    virtual bool IsRecordedTimeline() const;
    virtual bool OwnsObject(const boost::any& object) const;
    virtual std::shared_ptr<ledra::AbstractLayer> ActiveCamera() const;
    /// The composite shot the model shows; null for a model of another kind.
    virtual std::shared_ptr<ledra::CompositionAsset> Composition() const;
    /// The kind of the object with that identifier: the kind of its row; 1000 when there is none.
    /// A model that caches objects without rows answers their kinds too.
    virtual int ObjectKind(const qvtl::QvID& id) const;

    /// Tree rows (kinds 2101, 2102, 2110, 2111) and recorded key frames (2300); throws
    /// std::runtime_error "unknown object type" for other kinds.
    boost::any Object(const qvtl::QvID& id, int dataType) const override;

    int TimelineTool() const;
    /// Stores the tool and announces it on the timeline's object (sequence field 4500,
    /// composite-shot field 5013).
    void SetTimelineTool(int tool);
    void StoreSelection(const QHash<int, QList<qvtl::QvID>>& selection);
    const QHash<int, QList<qvtl::QvID>>& StoredSelection() const;
    /// The property row that shows the key frame; empty when none is recorded.
    std::shared_ptr<TreeItem> FindKeyFrameEntry(const std::shared_ptr<ledra::KeyFrame>& keyFrame) const;
    /// The playhead moved by `delta`, kept within 0 .. frame count.
    void MovePlayheadBy(int delta);
    /// One undo step "Set In/Out Points"; the model must be held by std::shared_ptr.
    void SetInPointAtPlayhead();
    void SetOutPointAtPlayhead();

    bool IsBusy() const;
    /// The top-level row under which the current selection lies; empty when none or several.
    std::shared_ptr<TreeItem> OwnerRow() const;
    /// The sorted key-frame times recorded for a property row key (a time may repeat), valid
    /// until the model next changes its key frames.
    const std::multiset<int>& KeyFrameTimes(const std::string& rowKey) const;
    /// The model's keyframe time shifter, bound to the model on first use (the model must be
    /// held by a shared pointer).
    KeyFrameTimeShifter& TimeShifter();
    PluginHost::PropertyIndex& Rows();
    /// The row registered for an object identifier; empty when there is none.
    std::shared_ptr<TreeItem> ItemForObject(const qvtl::QvID& id) const;
    std::shared_ptr<TreeItem> TreeItemForID(const qvtl::QvID& id) const override { return ItemForObject(id); }
    /// The row registered under a row key (TreeItem::MakePropertyKey or MakeFieldKey); empty
    /// when there is none or it is gone.
    std::shared_ptr<TreeItem> ItemForKey(const std::string& key) const;
    const PluginHost::PropertyIndex& Rows() const;
    TimelinePropertyTreeItemModel& PropertyTreeModel() const;
    const std::shared_ptr<timeline::TovelPlaybackData>& PlaybackData() const;
    /// The format new text is typed in (the text panel replaces it).
    const std::shared_ptr<ledra::TextTokenFormat>& CurrentTextFormat() const;
    void SetCurrentTextFormat(const std::shared_ptr<ledra::TextTokenFormat>& format);
    /// The justification of new paragraphs.
    int CurrentJustification() const;
    void SetCurrentJustification(int justification);
    QKeyEvent& KeyEvent() const;

protected:
    void BeforeNotify(const Message& message) override;
    void AfterNotify(const Message& message) override;
    /// Makes `row` the top-level row whose groups the Controls panel shows.
    void SetOwnerRow(const std::shared_ptr<TreeItem>& row);

private:
    void OnRevealInstance(const qvtl::QvID& timelineID, const qvtl::QvID& instanceID);
    void PostSelection(const QHash<int, QList<qvtl::QvID>>& selection);

    // The steps of BeforeNotify, one per message kind it follows.
    void DeselectRemovedObject(const RemoveMsg& remove);
    void RecordInsertedKeyFrame(const InsertKeyFrameMsg& insert);
    void ForgetRemovedKeyFrameTime(const RemoveKeyFrameMsg& remove);
    void RecordMovedKeyFrameTime(const MoveKeyFrameMsg& move);
    void FindOwnerRow(const SelectionChangedMsg& selectionMsg);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
