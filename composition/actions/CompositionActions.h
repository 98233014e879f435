#pragma once

#include "common/ModelObserverAdaptor.h"
#include "composition/actions/KeyFrameTemporalLockAction.h"
#include "qvtl/QvID.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;
class QPoint;
class QWidget;

namespace kesp::ui::common {
class AssetPreRenderMenu;
class BlendModeActionGroup;
class ColorLabel;
class ColorLabelMenu;
struct CameraLayerInfo;
class DimensionActionGroup;
class LightTypeActionGroup;
class TransformActionGroup;
class TreeItem;
struct SolidAssetInfo;
struct TextBoxInfo;
} // namespace kesp::ui::common

namespace kesp::ledra {
class AbstractLayer;
class AssetLayer;
class CompositionAsset;
class MediaAsset;
} // namespace kesp::ledra

namespace kesp::ui::proxy {
class ProxyMediaMenu;
}

namespace kesp::ui::composition {

class CompositionModel;
class KeyFrameSpatialTypeActionGroup;
class KeyFrameTypeActionGroup;
class LayerOptionsActionGroup;
struct EditActionSet;
struct EffectPluginActionSet;
struct PresetActionSet;
struct TimelineActionSet;
struct ToolActionSet;

/// True when the selection holds exactly one object: one kind, listing one identifier. An
/// empty table, two kinds (even with one list empty) and one kind listing none or several are
/// not.
bool IsSingleObjectSelection(const QHash<int, QList<qvtl::QvID>>& selection);

/// The action collection of one composite shot's panel: its tools, navigation, zoom, cache and
/// key-frame actions and its context menus. While a panel has stored it in its model, moves of
/// objects select the moved object's layer. It follows the shot's timeline tool and snap mode,
/// checking the tool's action and "Snapping".
class CompositionActions : public QObject, public common::ModelObserverAdaptor<common::CommonModel> {
    Q_OBJECT

public:
    enum ActionId : int {
        JumpToTimeAction,
        IncrementScale,
        DecrementScale,
        ScrollToPlayhead,
        SetToContents,
        SetToView,
        CompositionProperties,
        ValueGraph,
        GraphAutoZoom,
        CreateTimelineCache,
        CreateTimelineCacheInOut,
        ClearTimelineCache,
        SelectionTool,
        DragTool,
        SliceTool,
        RateStretchTool,
        Snapping,
        MakeComposition,
        PreviousKeyframe,
        NextKeyframe,
        ToggleKeyframes,
        RenameRow,
        CollapseAllRows,
        NewLayer,
        EditProperties,
        SliceLayers,
        MoveLayersToPlayhead,
        ActionCount
    };

    /// The actions of the composite shot `compositionID`; their shortcuts work inside `parent`
    /// (and beyond it while the shortcut context says so). std::bad_weak_ptr when the model has
    /// expired.
    static std::shared_ptr<CompositionActions> Create(const std::weak_ptr<CompositionModel>& model, QWidget* parent,
                                                      const qvtl::QvID& compositionID);
    ~CompositionActions() override;

    std::shared_ptr<CompositionModel> CompositionModelShown() const;
    const qvtl::QvID& CompositionID() const;

    QAction* Action(ActionId id) const;
    /// "Plane", "Text", "Grade", "Camera", "Light", "Point"; each action's data is the type of the
    /// layer it makes (0, 6, 4, 2, 3, 5), its keys those of commands 3005 to 3010.
    QActionGroup* NewLayerGroup() const;
    KeyFrameTypeActionGroup* KeyFrameTypeGroup() const;
    KeyFrameSpatialTypeActionGroup* KeyFrameSpatialTypeGroup() const;
    /// "Temporal Interpolation" and "Spatial Interpolation": the two type groups as menus.
    QMenu* TemporalInterpolationMenu() const;
    QMenu* SpatialInterpolationMenu() const;
    /// "Lock Temporal Control Points" of the selected Manual Bezier key frames.
    KeyFrameTemporalLockAction* TemporalLock() const;

    /// "Previous Keyframe" and "Next Keyframe": the playhead goes to the nearest key frame before
    /// (after) it on the selected animated rows, which are selected with the key frames found
    /// there; nothing is posted when there is none that way.
    void GoToAdjacentKeyFrame(bool next);
    /// "Toggle Keyframe(s)" at the playhead on the selected rows; the selection that follows is
    /// always posted.
    void ToggleKeyFrames();
    /// The type groups follow the selected key frames that the model's caches hold; the lock is
    /// enabled for a selected Manual Bezier key frame and checked when all of those are locked.
    /// Each answers whether its group is enabled.
    bool UpdateTemporalInterpolation();
    bool UpdateSpatialInterpolation();
    /// The states of the selection-dependent actions, as on every selection change: "Remove",
    /// "Cut", "Duplicate" (some object or key frame selected), "Copy" (also a property row),
    /// "Paste", the layer menus, "Use Proxy", "Make Composite Shot" (layers but no camera; hidden
    /// otherwise), "Properties", the key-frame navigation, the interpolation groups, "Transform",
    /// the export group, "Remove Attributes", "Paste Attributes" (the clipboard's layer has
    /// attributes), "Remove Dazezov", the label menu, "Select All", "Slice Layer(s)", "Collapse
    /// All", the locking entries, "Publish" and "Unpublish", and the camera's import and export.
    void UpdateActions();
    /// "Remove": true when some object or key frame is selected.
    bool UpdateRemove();
    /// "Toggle Keyframe(s)" for a selected row that can carry key frames, "Previous Keyframe" and
    /// "Next Keyframe" when one of those rows has a key frame before (after) the playhead.
    void UpdateKeyFrameNavigation();
    /// "Transform" shown; enabled for a selected asset, grade, text or 3D model layer showing
    /// pictures.
    void UpdateTransformMenu();
    /// The export group: "Contents" and "In-to-Out Area" for a shot that holds a layer, "Add to
    /// Export" for a selected layer that can be exported.
    void UpdateExportActions();
    /// One camera layer is the whole selection.
    bool IsSingleCameraSelection() const;
    /// "Import" shown and "Export Camera To FBX" enabled for one selected camera layer alone.
    void UpdateImportMenu();
    void UpdateExportCameraToFbx();
    /// The layer menus shown for what they can act on: "Blend" and "Dimension" for their layers
    /// (checking the value the selection shares), "Type" for a light layer, "Options" when it
    /// offers an option.
    void UpdateBlendMenu();
    void UpdateDimensionMenu();
    void UpdateTypeMenu();
    void UpdateOptionsMenu();
    /// "Select All" shown; enabled when the shot holds a layer.
    void UpdateSelectAll();
    /// "Copy": as "Remove", or a selected property row.
    bool UpdateCopy();
    /// The context menu's entries that follow the selection when it opens: "Convert to Point Text"
    /// or "Convert to Paragraph Text" for one selected text layer of the other kind of box;
    /// "Publish" and "Unpublish" for the publishable rows of `EditActionSet::PublishingRows` that
    /// are not or are published; "Reset" for a selected object; and, where the document offers the
    /// service, "Use Proxy" (enabled for selected media layers with proxy pictures, checked when
    /// all of them use them), the pre-render menu (the selected shots' assets), the proxy menu
    /// (the selected layers' media) and the colour-label menu.
    void UpdateTextModeConversion();
    void UpdatePublish();
    void UpdateReset();
    void UpdateUseProxy();
    void UpdatePreRenderMenu();
    void UpdateProxyMenu();
    void UpdateColorLabelMenu();
    /// One asset (not of a shot whose template is locked), camera, text or 3D model layer, or
    /// one 3D model instance or animation instance, is the whole selection.
    bool CanEditProperties() const;

    /// The layer menus: "Options" (Visible, Mute, Motion Blur, Show Waveform), "Blend",
    /// "Dimension", "Type" (light layers) and "Parent" (filled by `FillParentMenu`).
    enum LayerMenuId : int { OptionsMenu, BlendMenu, DimensionMenu, TypeMenu, ParentMenu, LayerMenuCount };
    QMenu* LayerMenu(LayerMenuId id) const;
    LayerOptionsActionGroup& LayerOptions() const;
    QActionGroup* ParentGroup() const;
    /// "Transform": "Fit To Frame", "Fit To Frame Width", "Fit To Frame Height" and "Center In
    /// Frame" for the selected layers (commands 1123, 1134, 1135, 1136), each layer its own step.
    QMenu* TransformMenu() const;
    common::TransformActionGroup& TransformGroup() const;
    /// "Import", holding "3D Camera Data (.fbx)", and "Export Camera To FBX": offered for one
    /// selected camera layer; the camera data exchange carries them out.
    QMenu* ImportMenu() const;
    QAction* ImportCameraFromFbxAction() const;
    QAction* ExportCameraToFbxAction() const;
    /// Rebuilds the Parent menu: "None", then every layer of the shot as "<position>. <name>"
    /// (the name elided at 250 pixels), the one selected layer itself left out; each entry's data
    /// is the layer's identifier (null for "None").
    void FillParentMenu();
    /// "Remove Attributes", "Paste Attributes" and "Lock" (see `EditActionSet`).
    const EditActionSet& EditActions() const;
    /// "Paste" is enabled when the clipboard's data can be pasted into the shot with its current
    /// selection (LayerFactory::CanCreateFromMimeData); runs whenever the clipboard changes, from
    /// this program or another, and on every selection change. Answers the same.
    bool UpdatePaste();
    /// With a render manager: the three timeline-cache actions shown; "Create Timeline Cache"
    /// (and its in-to-out form) enabled when the shot can be cached over that range, "Clear
    /// Timeline Cache" when the cache is available and holds a frame of this shot. Runs once
    /// when built, when the render cache changes frames of this shot and when it asks for a
    /// refresh. Nothing without a render manager.
    void UpdateTimelineCacheActions();
    /// The time and view actions and the export group (see `TimelineActionSet`).
    const TimelineActionSet& TimelineActions() const;
    /// The timeline tools and "Snapping" (see `ToolActionSet`).
    const ToolActionSet& ToolActions() const;
    /// "Options...", "About..." and "Profile..." (see `EffectPluginActionSet`).
    const EffectPluginActionSet& EffectPluginActions() const;
    /// "Create Preset" and the two 3D preset actions (see `PresetActionSet`).
    const PresetActionSet& PresetActions() const;
    /// "Linear", "Constant", "Smooth", "Smooth In", "Smooth Out", "Manual Bezier".
    QAction* KeyFrameTypeAction(const QString& text) const;
    /// The actions whose shortcut scope follows the active panel.
    std::vector<QAction*> ControlPanelActions() const;

    /// Shows the entries of the context menu that fit a row of that kind (the row's kind when a
    /// row is given; 1000: no object) and the selection, and runs it at the global point. A layer
    /// or object kind of which nothing is selected opens nothing. The entries shown before are
    /// shown again when it returns.
    void BuildContextMenu(int dataType, const std::shared_ptr<common::TreeItem>& row, const QPoint& globalPos);
    /// The kept menu that `BuildContextMenu` prepares and runs.
    QMenu* ContextMenu() const;
    QMenu* GroupRowMenu();
    QMenu* PropertyRowMenu();
    QMenu* TimelineMenu();

    /// Each change the model reports refreshes the states it can alter: a selection change all
    /// of them; a layer inserted or removed the export group, "Select All" and the cache
    /// actions; a key frame moved the key-frame navigation; a key frame's field the temporal
    /// group; a field change those of its field (see `OnFieldChange`).
    void OnMessage(const common::Message& message) override;

    /// "Properties": the settings of the first selected asset or text layer (asset layers: the
    /// settings dialog of their asset; text layers: "Text Properties", applied through
    /// `SlotApplyTextSettings`). Nothing for other selections.
    void SlotEditProperties();
    /// The text box of the first selected text layer takes the size, as one step "Edit Text Box";
    /// nothing when the size is the box's (fuzzily).
    void SlotApplyTextSettings(const common::TextBoxInfo& info);
    /// The first selected camera layer takes the dialog's name and clip distances as one step
    /// "Edit Camera Layer"; nothing when they are the layer's (the distances compared fuzzily).
    void SlotApplyCameraSettings(const common::CameraLayerInfo& info);

    /// "Speed/Duration" (command 1119, no key of its own): the Speed/Duration dialog for the
    /// selected layers, showing their common speed and duration (0 where they differ); only the
    /// duration when a selected layer is not an asset layer. Nothing without a selection.
    QAction* SpeedDurationAction() const;
    /// What the Speed/Duration dialog opens with. Several layers: the common length, else 0; all
    /// asset layers: their common speed (else 0), and the common longest length with
    /// `spansWholeMedia` when every one shows its media from start to end (else 0 and false);
    /// any other layer: duration only.
    struct SpeedDurationInputs {
        bool single = false;
        bool durationOnly = false;
        bool spansWholeMedia = false;
        double speed = 0.0;
        int duration = 0;
        int maximum = 0;
    };
    /// For the selected layers of the shot; `single` false and all zero without a selection.
    static SpeedDurationInputs SpeedDurationInputsOf(const CompositionModel& model);
    void SlotEditSpeedDuration();
    /// The dialog's answer: a speed above 0 and a duration above 0 each apply to the selected
    /// layers, as one step; neither: nothing.
    void SlotApplySpeedDuration(double newSpeed, int newFrameCount);

    /// The layer menus the document's services offer; each is null without its service: the
    /// proxy menu (proxy media manager), the pre-render menu (pre-render manager), "Use Proxy"
    /// (either manager) and the label menu (colour-label manager).
    proxy::ProxyMediaMenu* ProxyMenu() const;
    common::AssetPreRenderMenu* PreRenderMenu() const;
    QAction* UseProxyAction() const;
    common::ColorLabelMenu* LabelMenu() const;
    /// "Set Layers(s) Use Proxies": the selected asset layers showing listed media with a picture.
    void SetUseProxies(bool useProxy);
    /// "Set Layer Label(s)": the label's place in the colour-label list (-1 for none or unknown) on
    /// every selected layer.
    void SetLabels(const std::shared_ptr<common::ColorLabel>& label);
    /// Selects the unlocked layers that show the label (their own or their kind's); none clears.
    void SelectLayersWithLabel(const std::shared_ptr<common::ColorLabel>& label);

    /// A new layer of the type in the action's data (0 plane, 2 camera, 3 light, 4 grade, 5
    /// point, 6 text; anything else nothing) at the top of the shot, as one step, ending at the
    /// shot's frame count and alone selected. A plane asks for its settings first; a light in a
    /// shot that is not 3D asks for a camera (declined: nothing). Text also switches the viewers
    /// to the text tool.
    void SlotNewLayer(QAction* action);
    /// A nudge of the edit actions (the action's data 0 to 7): the selected mask points, else
    /// the selected layers, move by 1 or 10 units (see `NudgePosition` in PositionNudge.h).
    void NudgePosition(QAction* action);
    /// The plane dialog's answer: the plane asset and its layer as one step "Insert Layer".
    void InsertPlaneLayer(const common::SolidAssetInfo& info);
    /// A point text layer of that size, its text centred vertically, at the top and selected.
    void InsertTextLayer(int width, int height);
    /// "Slice Layer(s)": cuts the selected layers at the playhead as one step.
    void SlotSliceLayers();
    /// "Move Layer(s) To Playhead": the selected layers start at the playhead.
    void SlotMoveLayersToPlayhead();

    // The layer menus' operations on the selected layers, each one step.
    void SlotSetLayersVisible(bool visible);
    void SlotSetLayersMuted(bool muted);
    /// Only asset, 3D effect, 3D model, grade and text layers.
    void SlotSetLayersMotionBlur(bool motionBlur);
    void SlotSetLayersBlendMode(int blendMode);
    /// Asset, 3D effect, 3D model, grade, point and text layers.
    void SlotSetLayersDimension(int dimension);
    /// "Set Light Layer Type(s)" of the selected light layers.
    void SlotSetLightLayersType(int lightType);
    /// The entry's identifier becomes the selected layers' parent (null: none).
    void SlotSetLayersParent(QAction* entry);
    /// "Toggle Layer Waveform(s)".
    void ToggleLayerWaveforms(const std::vector<std::shared_ptr<ledra::AssetLayer>>& layers, bool visible);

    /// "Make Composite Shot": asks for the new shot's name (and, for one asset layer, where its
    /// settings come from and where its attributes go) and makes it from the selected layers.
    void SlotMakeCompositeShot();
    /// The dialog's answer: the new shot as one step, a warning when frames of its size do not
    /// fit the graphics card, and the new shot opened in its panel.
    void MakeCompositeShotFromLayers(const QString& name, int from, int attributes);
    /// "Export Camera To FBX": asks where each selected camera goes and writes it there; a
    /// failed write is reported with the camera's name and the next camera is asked for, a
    /// cancel ends the export.
    void SlotExportCameraToFbx();
    /// "3D Camera Data (.fbx)": asks for a file and puts its first camera onto the first
    /// selected camera layer as one step.
    void SlotImportCameraFromFbx();

private:
    /// The render cache's frame changes of this shot refresh the cache actions.
    void ConnectRenderCache();

signals:
    void JumpToTime();
    void OpenNewLayerMenu();
    void Rename();
    void CollapseAll();

private:
    CompositionActions(const std::weak_ptr<CompositionModel>& model, QWidget* parent, const qvtl::QvID& compositionID);
    void Build();
    /// Key-frame navigation and the two interpolation menus of the row menus.
    void AddKeyFrameEntries(QMenu* menu);
    /// The states of the row menus' clipboard, removal and interpolation entries.
    void UpdateEditAndKeyFrameEntries();
    /// "Snapping" follows the shot's snap mode.
    void CheckSnapping();
    void BuildLayerMenus();
    /// "Transform", "Import" with "3D Camera Data (.fbx)", and "Export Camera To FBX".
    void BuildTransformAndCameraActions(const std::function<void(QAction*, quint32)>& bind);
    /// "Speed/Duration" and the menus of the document's proxy, pre-render and label services.
    void BuildLayerServiceActions(const std::function<void(QAction*, quint32)>& bind);
    void BuildKeyFrameActions();
    void BuildContextMenuEntries();
    /// Shows the entries of a layer row's menu for the selection; false when no layer is selected.
    bool ShowLayerEntries(int kind);
    void UpdateSelectionStates();
    /// The shot's size, duration, in and out points and layer times: the cache actions; a
    /// proxy change: the proxy entries (and the cache for an asset's); pre-rendering: its menu;
    /// the playhead: the key-frame navigation; the snap mode: "Snapping"; a layer's visibility,
    /// muting, motion blur or waveform: "Options" (visibility also the cache); its dimension,
    /// blend mode or light type: that menu; its proxy use: the proxy and pre-render menus; a key
    /// frame's fields: the navigation and both groups; the timeline tool: the tool's action.
    void OnFieldChange(int field);
    /// What a change asks to bring up to date: with a layer in or out of the shot, the export
    /// group, "Select All" and the cache actions; with a key frame's fields, the key-frame
    /// navigation and both interpolation groups; with a key frame's own change, its temporal
    /// interpolation group.
    enum Refresh : int { RefreshLayerList = 0x1, RefreshKeyFrames = 0x2, RefreshTemporalInterpolation = 0x4 };
    /// Brings `what` up to date at once outside a step, and once at the end of a running one.
    void RefreshWhenStepEnds(int what);
    void RunPendingRefreshes();
    void RunRefreshes(int what);
    /// The selected layers: read once per `UpdateActions` run and shared by its updates, read
    /// afresh by an update run on its own.
    const std::set<std::shared_ptr<ledra::AbstractLayer>>& SelectedLayersNow();
    void UpdateMakeCompositeShot();
    /// "Lock" (a layer selected), "Lock All" (an unlocked layer), "Unlock All" (a locked one).
    void UpdateLocking();
    void UpdateLayerAttributeActions();
    /// Shows the preset and plug-in entries of an effect row's menu.
    void ShowEffectEntries(bool single);
    /// Posts the selection with primary kind 1000 and no primary object.
    void PostSelection(const QHash<int, QList<qvtl::QvID>>& selection);
    /// Inserts the new layer at `index` and selects it alone.
    void InsertAndSelect(const std::shared_ptr<ledra::AbstractLayer>& layer, std::size_t index);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::composition
