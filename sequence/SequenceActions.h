#pragma once

#include "common/ColorLabel.h"
#include "common/ModelObserverAdaptor.h"
#include "engines/ledra/core/Enumerations.h"
#include "qvtl/QvID.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <set>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;
class QMimeData;
class QPoint;
class QWidget;

namespace kesp::ledra {
class AbstractSequenceObject;
class AbstractSequenceTrack;
class Mask;
class Transition;
} // namespace kesp::ledra

namespace kesp::ui::common {
class AssetPreRenderMenu;
class BlendModeActionGroup;
class ColorLabelMenu;
class ObjectOptionsActionGroup;
class TransformActionGroup;
struct SolidAssetInfo;
} // namespace kesp::ui::common

namespace kesp::ui::proxy {
class ProxyMediaMenu;
} // namespace kesp::ui::proxy

namespace kesp::ui::sequence {

class SequenceModel;

/// The commands and menus of the editing-sequence panel: its view and timeline-cache actions,
/// key-frame navigation and interpolation, the ten timeline tools with "Snapping", "Sync
/// Scrolling" and "Settings", and the main context menu. One object per panel; the panel widget
/// creates it, stores the only owning pointer in the sequence model and releases it first when it
/// goes. Every action with a command id takes its keys and tool tip from the document's shortcut
/// set under the sequence's identifier; none sets keys of its own.
///
/// It follows the sequence: field 4500 checks the current tool's action, 1211 "Snapping" from the
/// snap mode (1000 on, 1001 off, any other value leaves it) and 1216 "Sync Scrolling".
class SequenceActions : public QObject, public common::ModelObserverAdaptor<SequenceModel> {
    Q_OBJECT

public:
    /// `widget` is the panel widget (the Qt parent and the widget the keys work in);
    /// `shortcutContext` the sequence's identifier. std::bad_weak_ptr when the model is empty.
    static std::shared_ptr<SequenceActions> Create(const std::shared_ptr<SequenceModel>& model, QWidget* widget,
                                                   const qvtl::QvID& shortcutContext);
    ~SequenceActions() override;

    /// The tool action of a `SequenceCommon::TimelineToolId`; null for any other id.
    QAction* ToolAction(int toolId) const;
    QActionGroup* ToolGroup() const;
    QAction* SnappingAction() const;
    QAction* SyncScrollingAction() const;
    QAction* SettingsAction() const;
    QAction* JumpToTimeAction() const;
    QAction* IncrementScaleAction() const;
    QAction* DecrementScaleAction() const;
    QAction* ScrollToPlayheadAction() const;
    QAction* SetToContentsAction() const;
    QAction* SetToViewAction() const;
    QAction* CreateTimelineCacheAction() const;
    QAction* CreateInOutTimelineCacheAction() const;
    QAction* ClearTimelineCacheAction() const;
    QAction* PreviousKeyFrameAction() const;
    QAction* NextKeyFrameAction() const;
    QAction* ToggleKeyFramesAction() const;
    /// The temporal interpolation types ("Linear" ... "Constant"); null when the text is none.
    QAction* LinearAction() const;
    QAction* SmoothAction() const;
    QAction* SmoothInAction() const;
    QAction* SmoothOutAction() const;
    QAction* ManualBezierAction() const;
    QAction* ConstantAction() const;
    QAction* TemporalLockAction() const;
    QMenu* TemporalInterpolationMenu() const;
    QMenu* SpatialInterpolationMenu() const;
    /// "Make Composite Shot", "Rename", "Collapse All", "Properties...".
    QAction* MakeCompositeShotAction() const;
    QAction* RenameRowAction() const;
    QAction* CollapseAllAction() const;
    QAction* PropertiesAction() const;
    /// The main context menu (see the .cpp for its entries).
    QMenu* ContextMenu() const;

    /// The clip option menus and the clip inserts: "Blend", "Options" ("Motion Blur"), "Use
    /// Proxy", the label menu, and "Plane", "Text", "Grade" (commands 2102 to 2104).
    QMenu* BlendMenu() const;
    common::BlendModeActionGroup* BlendModes() const;
    QMenu* OptionsMenu() const;
    common::ObjectOptionsActionGroup* ClipOptions() const;
    QAction* UseProxyAction() const;
    common::ColorLabelMenu* LabelMenu() const;
    QAction* PlaneAction() const;
    QAction* TextAction() const;
    QAction* GradeAction() const;
    /// The proxy and pre-render menus of the selected clips' media and composite shots; null
    /// when the document has no proxy or pre-render manager.
    proxy::ProxyMediaMenu* ProxyMenu() const;
    common::AssetPreRenderMenu* PreRenderMenu() const;
    /// "Transform" and its frame fits of the selected visual clips (commands 1123, 1134, 1135,
    /// 1136).
    QMenu* TransformMenu() const;
    common::TransformActionGroup* TransformActions() const;
    /// "Speed/Duration..." (command 1119) and the eight position nudges (commands 1107 to
    /// 1114, data 0 to 7: left, right, up, down by 1, then by 10).
    QAction* SpeedDurationAction() const;
    QActionGroup* NudgeGroup() const;

    /// The track lists' commands: "Insert Track", "Delete Track", "Delete Empty Tracks",
    /// "Rename Track"; nothing here is connected to them.
    std::vector<QAction*> TrackActions() const;

    /// The editing actions of the clips and their rows.
    QAction* CutAction() const;
    QAction* CopyAction() const;
    QAction* PasteAction() const;
    QAction* PasteHereAction() const;
    QAction* DuplicateAction() const;
    QAction* ResetAction() const;
    QAction* RemoveAction() const;
    QAction* RemoveDazezovAction() const;
    QAction* SelectAllAction() const;
    QAction* LinkAction() const;
    QAction* UnlinkAction() const;
    QAction* RippleDeleteGapAction() const;
    QAction* RippleDeleteClipAction() const;
    QAction* OpenInTrimmerAction() const;
    QAction* SliceAction() const;
    QAction* ConvertToPointTextAction() const;
    QAction* ConvertToParagraphTextAction() const;
    QAction* CreatePresetAction() const;
    QAction* RemoveAttributesAction() const;
    QAction* PasteAttributesAction() const;

    /// Where the last timeline context menu was opened: the frame, track, clip and transition
    /// under the cursor, origin 101 while that menu is open and 100 otherwise. Before the first
    /// menu: the playhead frame and nothing else.
    struct ContextTarget {
        int frame = 0;
        std::shared_ptr<ledra::AbstractSequenceTrack> track;
        std::shared_ptr<ledra::AbstractSequenceObject> clip;
        std::shared_ptr<ledra::Transition> transition;
        int origin = 100;
    };
    const ContextTarget& Target() const;

    /// The actions shared with the timeline controls panel, in their fixed order; null where
    /// the action does not exist.
    std::vector<QAction*> EditingActions() const;
    /// The editing actions that the timeline controls panel adds to its property tree while it
    /// shows this sequence, and removes again when it leaves it: `EditingActions` without the
    /// gone ones.
    std::vector<QAction*> FillActionGroups() const;

    /// Brings every action's enabled, visible and checked state up to date with the selection
    /// and the project (all but the ripple deletions and the timeline cache).
    void UpdateAll();
    /// The three timeline-cache actions from what the render cache holds of the sequence.
    void UpdateTimelineCache();

    /// The main context menu for a right click on the timeline at `frame` over the track, clip
    /// and transition (each may be null): only the entries that apply are shown. Nothing with
    /// the drag tool.
    void ShowTimelineContextMenu(int frame, std::shared_ptr<ledra::AbstractSequenceTrack> track,
                                 std::shared_ptr<ledra::AbstractSequenceObject> clip,
                                 std::shared_ptr<ledra::Transition> transition, const QPoint& globalPos);
    /// The main context menu as the property tree's menu, and as its selection menu.
    void ShowTreeContextMenu(const QPoint& globalPos);
    void ShowTreeSelectionMenu(const QPoint& globalPos);
    /// The menus of a group row, of a field or property row or a key frame, and of the key-frame
    /// area; made on first use (again when deleted) and updated on every call.
    QMenu* BuildTreeMenu();
    QMenu* BuildTimelineMenu();
    QMenu* BuildTreeSubMenu();

    /// The clipboard actions. Cut and Copy put the selection's data on the clipboard. Paste
    /// tells "Paste" (at the playhead) from "Paste Here" (where the timeline menu was opened) by
    /// the action that sent it; occupied frames ask how to resolve the conflict.
    void Cut();
    void Copy();
    void Paste();
    /// The paste itself; `here` pastes at the context target's frame and track.
    void PasteClipboard(bool here);
    void ShowPasteAttributesDialog(QWidget* panel);
    void ShowRemoveAttributesDialog(QWidget* panel);
    /// A visual or audio clip read from one clip's XML; null when the text is no readable XML
    /// (entities and deep nesting are refused) or holds a clip of the other kind.
    static std::shared_ptr<ledra::AbstractSequenceObject> VisualObjectFromXml(const QString& xml);
    static std::shared_ptr<ledra::AbstractSequenceObject> AudioObjectFromXml(const QString& xml);

    /// The clip commands of the context menu: slicing the selected clips at the playhead (they
    /// stay selected), closing the gap at the context target, deleting the selected clips with
    /// their gap, showing the clip in the trimmer, converting text boxes (0 point, 1 paragraph
    /// text) and editing the clip's asset.
    void SliceAtPlayhead();
    void RippleDeleteGap();
    void RippleDeleteClip();
    void OpenInTrimmer();
    void ConvertTextBoxMode(int newMode);
    void ShowClipProperties(QWidget* panel);

    void OnMessage(const common::Message& message) override;

    /// The tool of the action's data (0 when it is no number) becomes the model's timeline tool;
    /// nothing when the model has gone.
    void OnToolTriggered(QAction* action);
    /// The sequence's snap mode follows "Snapping" (1000 checked, 1001 not), announced as 1211.
    void OnSnappingTriggered();
    /// The sequence's scroll synchronisation follows "Sync Scrolling", announced as 1216.
    void OnSyncScrollingTriggered();
    /// Opens the export panel and queues one export task per exportable clip of `objects`.
    void OnExportObjects(const std::set<std::shared_ptr<ledra::AbstractSequenceObject>>& objects);
    /// The playhead goes to the nearest key frame before / after it on the selected animated
    /// rows, which are selected; nothing is posted when there is none.
    void OnPreviousKeyFrame();
    void OnNextKeyFrame();
    /// Key frames at the playhead on the selected rows; the selection is always posted.
    void OnToggleKeyFrames();
    /// With one clip selected, or a clip and its linked partner: asks for the composite shot's
    /// name and choices ("%1 Composite Shot" proposed) and makes it from the clip.
    void OnMakeCompositeShot();
    /// Asks where to save the selected effects of the sequence's clips as an effects preset, in
    /// their order in the control-panel tree; nothing without a selected effect.
    void CreatePreset(QWidget* panel);

    /// The clip options, each one undo step over the selected clips (none when nothing
    /// changes): the blend mode and motion blur of the visual clips that differ; "Use Proxy" of
    /// the clips of listed media with video; the label (an empty or unknown label: none of its
    /// own) of every selected clip.
    void SetClipBlendMode(ledra::Blend blendMode);
    void SetClipMotionBlur(bool motionBlur);
    void SetClipUseProxies(bool useProxy);
    void SetClipLabel(const common::ColorLabelPtr& label);
    /// Selects the clips of the unlocked tracks that show `label`; no clip: an empty selection.
    void SelectClipsWithLabel(const common::ColorLabelPtr& label);

    /// The inserts: a clip at the playhead, as long as the default length of generated clips,
    /// on the first unlocked video track free over it (a new one when none is), selected; one
    /// undo step each. "Plane" asks for the plane's settings first.
    void ShowPlaneDialog();
    void InsertPlaneClip(const common::SolidAssetInfo& assetInfo);
    void InsertTextClip();
    void InsertGradeClip();

    /// What "Speed/Duration..." proposes for the selected clips: a speed, duration or 100 %
    /// duration of 0 where the clips differ; `any` false when nothing is selected.
    struct SpeedDurationValues {
        bool any = false;
        bool single = false;
        bool speedNotApplicable = false;
        bool linkToSource = false;
        double speed = 0.0;
        int duration = 0;
        int unitSpeedDuration = 0;
        double frameRate = 0.0;
    };
    static SpeedDurationValues SpeedDurationOf(const SequenceModel& model);
    /// Opens "Edit Speed/Duration" for the selected clips over the panel's window and applies
    /// what it confirms.
    void ShowSpeedDurationDialog(QWidget* panel);
    /// One "Edit Speed/Duration" step over the selected clips: the speed when above 0, the
    /// length when above 0; nothing when neither is.
    void ApplySpeedDuration(double newSpeed, int newFrameCount);
    /// Moves the selected mask points, or else the selected visual clips, by the code's offset
    /// (any other code: none) at the playhead; an animated mask path is keyed whole first.
    void NudgePosition(int code);
    /// Keys "position", "leftHandle" and "rightHandle" of every point of the mask's path and
    /// the mask's "motionPath" at `time` where they have no key frame there.
    void KeyMaskPathAtTime(const std::shared_ptr<ledra::Mask>& mask, int time);

signals:
    void JumpToTime();
    void RenameAction();
    void CollapseAll();

private:
    /// `UpdateAll` now (false), or with the timeline cache's entries once the undo step running
    /// now ends (true).
    bool UpdateAllAfterStep();
    struct Private;
    SequenceActions(const std::shared_ptr<SequenceModel>& model, QWidget* widget, const qvtl::QvID& shortcutContext);
    std::shared_ptr<SequenceModel> LockedModel() const;
    /// The model, or null when it has gone.
    std::shared_ptr<SequenceModel> ModelOrNull() const;
    QWidget* PanelWidget() const;
    void PostSequenceField(int field);
    void PostSelection(const QHash<int, QList<qvtl::QvID>>& selection);
    void JumpToKeyFrame(bool next);
    /// Runs a handler from an action's slot: a broken invariant it throws is shown as a warning
    /// over the panel's window instead of leaving the event loop.
    template <class Handler>
    void Guarded(Handler&& handler);
    /// Hides the main menu's entries, runs `prepare`, shows the menu and restores the entries.
    template <class Prepare>
    void RunMainMenu(const QPoint& globalPos, Prepare&& prepare);

    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::sequence
