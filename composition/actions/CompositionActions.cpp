/*
 * Builds and maintains the actions and menus of one composite shot's timeline panel. `Create`
 * constructs the collection, whose `Build` makes every action, and then attaches the model. From
 * there control comes in two ways: a triggered action runs a slot that locks the weakly held
 * model, reads its selection and pushes undoable commands, and a model message reaches
 * `OnMessage`, which brings the affected states up to date. Refreshes that a long step would
 * repeat are collected until the step ends. The context menu is filled once; each opening only
 * hides its entries and shows those that apply.
 */
#include "composition/actions/CompositionActions.h"
#include "composition/actions/CompositionActionsPrivate.h"

#include "commands/InsertLayerCmd.h"
#include "commands/KeyFrameActions.h"
#include "commands/LayerEditCommands.h"
#include "commands/NewLayers.h"
#include "commands/SetFieldCmd.h"
#include "common/AssetInfo.h"
#include "common/AssetUtilities.h"
#include "common/CommandProcessor.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/KespSignals.h"
#include "common/Message.h"
#include "common/MimeFormat.h"
#include "common/QvIDMetaType.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/ShortcutsController.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelineSelection.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "composition/CompositionModel.h"
#include "composition/actions/CameraSettingsDialog.h"
#include "composition/actions/EditActionSet.h"
#include "composition/actions/EffectPluginActionSet.h"
#include "composition/actions/KeyFrameSpatialTypeActionGroup.h"
#include "composition/actions/KeyFrameTemporalLockAction.h"
#include "composition/actions/KeyFrameTypeActionGroup.h"
#include "composition/actions/LayerOptionsActionGroup.h"
#include "composition/actions/MakeCompositionAction.h"
#include "composition/actions/PositionNudge.h"
#include "composition/actions/PresetActionSet.h"
#include "composition/actions/TimelineActionSet.h"
#include "composition/actions/ToolActionSet.h"
#include "composition/dragdrop/LayerFactory.h"
#include "composition/tools/CompositionTools.h"
#include "dialogs/AttributeRows.h"
#include "dialogs/ConvertToCompositionDialog.h"
#include "dialogs/TextSettingsDialog.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/FrameBlockList.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/GradeLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/text/TextBox.h"
#include "media/AssetEditing.h"
#include "media/PlaneSettingsDialog.h"
#include "prerender/CameraTrackingDialog.h"
#include "prerender/fbx/CameraDataIO.h"
#include "render/RenderCache.h"
#include "render/RenderManager.h"
#include "widgets/BlendModeActionGroup.h"
#include "widgets/DimensionActionGroup.h"
#include "widgets/ExportCompositionActionGroup.h"
#include "widgets/LightTypeActionGroup.h"
#include "widgets/TransformActionGroup.h"

#include <QAction>
#include <QActionEvent>
#include <QActionGroup>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>
#include <QUndoStack>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

namespace kesp::ui::composition {

namespace {

// One row of the table of plain actions. The text serves twice: translated it is the label,
// untranslated it is the object name, so rewording a label also changes the name by which the
// action can be found.
struct ActionSpec {
    CompositionActions::ActionId id;
    const char* text;
    const char* keys;
    bool checkable;
    bool checked;
    int data;
};

// The time, view and tool actions are their own records' (`TimelineActionSet`, `ToolActionSet`).
// The transport keys (Space, Home, End) belong to the viewer's playback commands, which play and
// move the playhead of the current timeline.
const ActionSpec kActions[] = {
    {CompositionActions::MakeComposition, QT_TRANSLATE_NOOP("CompositionActions", "Make Composite Shot"), "", false,
     false, 0},
    {CompositionActions::PreviousKeyframe, QT_TRANSLATE_NOOP("CompositionActions", "Previous Keyframe"), "", false,
     false, 0},
    {CompositionActions::NextKeyframe, QT_TRANSLATE_NOOP("CompositionActions", "Next Keyframe"), "", false, false, 0},
    {CompositionActions::ToggleKeyframes, QT_TRANSLATE_NOOP("CompositionActions", "Toggle Keyframe(s)"), "", false,
     false, 0},
    {CompositionActions::RenameRow, QT_TRANSLATE_NOOP("CompositionActions", "Rename"), "", false, false, 0},
    {CompositionActions::CollapseAllRows, QT_TRANSLATE_NOOP("CompositionActions", "Collapse All"), "", false, false, 0},
    {CompositionActions::NewLayer, QT_TRANSLATE_NOOP("CompositionActions", "New Layer"), "", false, false, 0},
    {CompositionActions::EditProperties, QT_TRANSLATE_NOOP("CompositionActions", "Properties"), "", false, false, 0},
    {CompositionActions::SliceLayers, QT_TRANSLATE_NOOP("CompositionActions", "Slice Layer(s)"), "", false, false, 0},
    {CompositionActions::MoveLayersToPlayhead, QT_TRANSLATE_NOOP("CompositionActions", "Move Layer(s) To Playhead"), "",
     false, false, 0},
};

/// The panel's actions that take their keys from the shortcut set, by command.
struct CommandSpec {
    // `Build` registers the action under `command` with the shortcut controller. An empty
    // `objectName` keeps the name taken from the action's text; only the slice action gets another
    // one here.
    CompositionActions::ActionId id;
    quint32 command;
    const char* objectName;
};

const CommandSpec kCommands[] = {
    {CompositionActions::NewLayer, 3004, ""},         {CompositionActions::SliceLayers, 1118, "sliceSelected"},
    {CompositionActions::MakeComposition, 53, ""},    {CompositionActions::MoveLayersToPlayhead, 3014, ""},
    {CompositionActions::PreviousKeyframe, 1115, ""}, {CompositionActions::NextKeyframe, 1116, ""},
    {CompositionActions::ToggleKeyframes, 1117, ""},
};

// `type` becomes the action's data and selects the case in `SlotNewLayer`, so a new row needs a
// case there as well. For example, the "Light" row stores 3 and the layer it makes is selected as
// kind 1503.
struct NewLayerSpec {
    const char* text;
    int type;
    quint32 command;
};

// Menu order; the data is the type of the layer made (kind 1500 + type).
const NewLayerSpec kNewLayers[] = {
    {QT_TRANSLATE_NOOP("CompositionActions", "Plane"), 0, 3005},
    {QT_TRANSLATE_NOOP("CompositionActions", "Text"), 6, 3009},
    {QT_TRANSLATE_NOOP("CompositionActions", "Grade"), 4, 3008},
    {QT_TRANSLATE_NOOP("CompositionActions", "Camera"), 2, 3006},
    {QT_TRANSLATE_NOOP("CompositionActions", "Light"), 3, 3007},
    {QT_TRANSLATE_NOOP("CompositionActions", "Point"), 5, 3010},
};

// The context must match the one named in the `QT_TRANSLATE_NOOP` marks. `tr()` in the member
// functions looks under the class's own name instead, so a text cannot simply move between the
// two.
QString Translated(const char* text) { return QCoreApplication::translate("CompositionActions", text); }

} // namespace

const qvtl::QvID& CompositionActions::CompositionID() const { return d->compositionID; }
// Indexes the array directly, so `id` must be below `ActionCount` and `Build` must have sized the
// array. The entries from the timeline and tool sets are aliases of the sets' own actions, not
// copies.
QAction* CompositionActions::Action(ActionId id) const { return d->actions[id]; }
QActionGroup* CompositionActions::NewLayerGroup() const { return d->layerActions.newLayerGroup; }
KeyFrameTypeActionGroup* CompositionActions::KeyFrameTypeGroup() const { return d->keyFrameActions.keyFrameTypes; }
KeyFrameSpatialTypeActionGroup* CompositionActions::KeyFrameSpatialTypeGroup() const
{
    return d->keyFrameActions.spatialTypes;
}
KeyFrameTemporalLockAction* CompositionActions::TemporalLock() const { return d->keyFrameActions.temporalLock; }
LayerOptionsActionGroup& CompositionActions::LayerOptions() const { return *d->layerActions.layerOptions; }
QActionGroup* CompositionActions::ParentGroup() const { return d->layerActions.parentGroup; }
common::TransformActionGroup& CompositionActions::TransformGroup() const { return *d->layerActions.transforms; }
QAction* CompositionActions::ImportCameraFromFbxAction() const { return d->layerActions.importCameraFromFbx; }
QAction* CompositionActions::ExportCameraToFbxAction() const { return d->layerActions.exportCameraToFbx; }
const EditActionSet& CompositionActions::EditActions() const { return d->editActions; }
const TimelineActionSet& CompositionActions::TimelineActions() const { return d->timelineActions; }
const ToolActionSet& CompositionActions::ToolActions() const { return d->toolActions; }
const EffectPluginActionSet& CompositionActions::EffectPluginActions() const { return d->effectPluginActions; }
const PresetActionSet& CompositionActions::PresetActions() const { return d->presetActions; }
QAction* CompositionActions::SpeedDurationAction() const { return d->layerActions.speedDuration; }
QAction* CompositionActions::UseProxyAction() const { return d->layerActions.useProxy; }

// Throws `std::bad_weak_ptr` when the model is already gone, so a caller never receives a
// collection without a model at the start. The model is attached only after the constructor has
// returned; by then `Build` has finished, and whatever attaching sets off finds every action in
// place.
std::shared_ptr<CompositionActions> CompositionActions::Create(const std::weak_ptr<CompositionModel>& model,
                                                               QWidget* parent, const qvtl::QvID& compositionID)
{
    const auto shown = model.lock();
    if (!shown)
        throw std::bad_weak_ptr();
    // Owned by the shared pointer alone: the panel and the model hold it.
    std::shared_ptr<CompositionActions> actions(new CompositionActions(model, parent, compositionID));
    actions->SetModel(shown);
    return actions;
}

CompositionActions::CompositionActions(const std::weak_ptr<CompositionModel>& model, QWidget* parent,
                                       const qvtl::QvID& compositionID)
    : QObject(nullptr)
    , d(std::make_unique<Private>(model, parent, compositionID))
{
    Build();
}

// The menus were made with the panel as parent, so a panel that closed first has already deleted
// them. The layer menus are held in guarded pointers that read null in that case, and deleting
// null does nothing. The panel itself is guarded too, and is asked to drop the actions only while
// it lives.
CompositionActions::~CompositionActions()
{
    // The menus and actions belong to this collection, not to the panel they were shown in.
    for (const QPointer<QMenu>& menu : d->layerActions.layerMenus)
        delete menu;
    delete d->groupRowMenu;
    delete d->propertyRowMenu;
    delete d->timelineMenu;
    delete d->contextMenu;
    delete d->layerActions.newLayerMenu;
    delete d->keyFrameActions.temporalMenu;
    delete d->keyFrameActions.spatialMenu;
    delete d->layerActions.transformMenu;
    delete d->layerActions.importMenu;
    for (QMenu* menu :
         {d->layerActions.proxyMenu.data(), d->layerActions.preRenderMenu.data(), d->layerActions.labelMenu.data()})
        delete menu;
    delete d->layerActions.useProxy;
    if (d->panel) {
        for (QAction* action : d->actions)
            d->panel->removeAction(action);
        d->panel->removeAction(d->keyFrameActions.temporalLock);
    }
    // The record goes first (its sets in the reverse order of building), then the observer
    // detaches, then the child actions go with the Qt object.
    d.reset();
}

// The order matters. The recorded ids need the timeline and tool sets, and
// `BuildContextMenuEntries` reads pointers from the layer menus, the edit, preset, key-frame and
// plug-in sets, so it has to come after all of them. Adding the actions to the panel is last, when
// each one exists.
void CompositionActions::Build()
{
    d->actions.assign(ActionCount, nullptr);
    // The sets in their order: time and view, tools, layers, edit, presets, key frames and the
    // effect plug-in's entries.
    d->timelineActions = TimelineActionSet::Build(d->model, d->panel, d->compositionID, this);
    d->toolActions = ToolActionSet::Build(d->model, d->panel, d->compositionID, this);
    const TimelineActionSet& timeline = d->timelineActions;
    const ToolActionSet& tools = d->toolActions;
    // Gives the actions made by the two sets a place in the common array, so `Action(id)` and the
    // loops over the panel's actions treat them like the ones built below.
    const std::pair<ActionId, QAction*> recorded[] = {
        {JumpToTimeAction, timeline.jumpToTimeAction},
        {IncrementScale, timeline.incrementScaleAction},
        {DecrementScale, timeline.decrementScaleAction},
        {ScrollToPlayhead, timeline.scrollToPlayheadAction},
        {SetToContents, timeline.setToContentsAction},
        {SetToView, timeline.setToViewAction},
        {CompositionProperties, timeline.compositeShotPropertiesAction},
        {ValueGraph, timeline.valueGraphAction},
        {GraphAutoZoom, timeline.graphAutoZoomAction},
        {CreateTimelineCache, timeline.createCacheAction},
        {CreateTimelineCacheInOut, timeline.createInOutCacheAction},
        {ClearTimelineCache, timeline.clearCacheAction},
        {SelectionTool, tools.selectionToolAction},
        {DragTool, tools.dragToolAction},
        {SliceTool, tools.sliceToolAction},
        {RateStretchTool, tools.rateStretchToolAction},
        {Snapping, tools.snappingAction},
    };
    for (const auto& [id, action] : recorded)
        d->actions[id] = action;
    for (const ActionSpec& spec : kActions) {
        QAction* action = nullptr;
        if (spec.id == MakeComposition) {
            // Its own class carries its text and tool tip.
            action = new MakeCompositionAction();
            // The class is constructed without a parent, so it is adopted here; the other branch
            // passes the parent to the constructor. Either way the action goes with this
            // collection.
            action->setParent(this);
        } else {
            action = new QAction(Translated(spec.text), this);
        }
        action->setObjectName(QString::fromLatin1(spec.text));
        if (*spec.keys)
            action->setShortcut(QKeySequence(QString::fromLatin1(spec.keys)));
        action->setCheckable(spec.checkable);
        action->setChecked(spec.checked);
        d->actions[spec.id] = action;
    }
    // The tools and "Snapping" show the shot's state from the start.
    if (const auto shown = d->model.lock())
        d->toolActions.CheckTool(shown->TimelineTool());
    CheckSnapping();
    connect(Action(JumpToTimeAction), &QAction::triggered, this, &CompositionActions::JumpToTime);
    connect(Action(RenameRow), &QAction::triggered, this, &CompositionActions::Rename);
    connect(Action(CollapseAllRows), &QAction::triggered, this, &CompositionActions::CollapseAll);
    connect(Action(NewLayer), &QAction::triggered, this, &CompositionActions::OpenNewLayerMenu);
    connect(Action(EditProperties), &QAction::triggered, this, &CompositionActions::SlotEditProperties);
    connect(Action(MakeComposition), &QAction::triggered, this, &CompositionActions::SlotMakeCompositeShot);

    connect(Action(SliceLayers), &QAction::triggered, this, &CompositionActions::SlotSliceLayers);
    connect(Action(MoveLayersToPlayhead), &QAction::triggered, this, &CompositionActions::SlotMoveLayersToPlayhead);

    const auto shown = d->model.lock();
    const auto document = shown ? shown->Document() : nullptr;
    const auto shortcuts = document ? document->ShortcutsController() : nullptr;
    // Registers an action's command for this shot and limits its keys to the panel and its
    // children, so that two open timelines do not answer the same key. Without a document the
    // command is left unregistered but the limit still applies. The lambda refers to locals of
    // `Build`: the helpers may call it while they run but must not keep it.
    const auto bind = [&](QAction* action, quint32 command) {
        if (shortcuts)
            shortcuts->RegisterAction(command, action, d->compositionID);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    };
    for (const CommandSpec& spec : kCommands) {
        QAction* action = Action(spec.id);
        if (*spec.objectName)
            action->setObjectName(QString::fromLatin1(spec.objectName));
        bind(action, spec.command);
    }

    d->layerActions.newLayerGroup = new QActionGroup(this);
    // The entries are commands, not alternatives, so choosing one must not affect the others.
    d->layerActions.newLayerGroup->setExclusive(false);
    for (const NewLayerSpec& spec : kNewLayers) {
        auto* action = new QAction(Translated(spec.text), d->layerActions.newLayerGroup);
        d->layerActions.newLayerGroup->addAction(action);
        action->setObjectName(QString::fromLatin1(spec.text));
        action->setData(spec.type);
        bind(action, spec.command);
    }
    connect(d->layerActions.newLayerGroup, &QActionGroup::triggered, this, &CompositionActions::SlotNewLayer);
    BuildLayerMenus();
    BuildLayerServiceActions(bind);
    BuildTransformAndCameraActions(bind);
    d->editActions = EditActionSet::Build(d->model, d->panel, d->compositionID, this);
    connect(d->editActions.rename, &QAction::triggered, this, &CompositionActions::Rename);
    connect(d->editActions.nudgeGroup, &QActionGroup::triggered, this, &CompositionActions::NudgePosition);
    d->presetActions = PresetActionSet::Build(d->model, d->panel, this);
    BuildKeyFrameActions();
    d->effectPluginActions = EffectPluginActionSet::Build(d->model, d->panel, this);
    BuildContextMenuEntries();
    ConnectRenderCache();
    // The stored picture of the clipboard is dropped before Paste is worked out again; in the
    // other order Paste would be judged by the previous contents.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        d->ForgetClipboard();
        UpdatePaste();
    });

    // A shortcut limited to a widget works only for a widget the action was added to. Without this
    // step the keys of the actions would do nothing while the panel has the focus, even though the
    // menus would still work.
    if (d->panel) {
        for (QAction* action : d->actions)
            d->panel->addAction(action);
        d->panel->addActions(d->layerActions.newLayerGroup->actions());
        d->panel->addAction(d->keyFrameActions.temporalLock);
    }
}

namespace {

/// The first selected asset, camera, text or 3D model layer; null when there is none.
std::shared_ptr<ledra::AbstractLayer> FirstSelectedLayer(const CompositionModel& model,
                                                         std::initializer_list<int> kinds)
{
    // The order of `kinds` decides before the order of selection: with {1500, 1502}, a selected
    // asset layer is returned even if a camera was selected earlier. An object that is not held as
    // a layer pointer is passed over and the search goes on.
    const auto& selection = model.Selection();
    for (const int kind : kinds) {
        const auto found = selection.find(kind);
        if (found == selection.end())
            continue;
        for (const qvtl::QvID& id : found.value()) {
            const boost::any object = model.Object(id, 1000);
            if (const auto* layer = boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(&object))
                return *layer;
        }
    }
    return nullptr;
}

/// Makes the layer the model's only selected object.
void Select(CompositionModel& model, const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    // Call it after the layer has been inserted, since the message names the layer only by kind
    // and ID and receivers look it up in the shot.
    common::SelectionChangedMsg selection(common::DataUtilities::LayerDataType(layer->Type()), layer->ID(),
                                          qvtl::QvID::Null());
    model.Notify(selection);
}

} // namespace

namespace {

/// The first selected object of that kind as `Object`; null when there is none or it is not one.
template <class Object>
std::shared_ptr<Object> FirstSelectedObject(const CompositionModel& model, int kind)
{
    // Only the first ID of the kind is tried. If its object is not held as exactly a shared
    // pointer to `Object`, the result is null and later IDs are not looked at, unlike in
    // `FirstSelectedLayer`.
    const QList<qvtl::QvID> ids = model.Selection().value(kind);
    if (ids.isEmpty())
        return nullptr;
    const boost::any object = model.Object(ids.first(), 1000);
    const auto* found = boost::any_cast<std::shared_ptr<Object>>(&object);
    return found ? *found : nullptr;
}

} // namespace

// Looks for something to edit in a fixed order: a layer, then a 3D model instance, then an
// animation instance. The first group that has a selection ends the search, even when it leads to
// no dialog. With a layer and a model instance both selected, the layer's dialog is the one that
// opens.
void CompositionActions::SlotEditProperties()
{
    const auto model = d->model.lock();
    const auto document = model ? model->Document() : nullptr;
    const auto project = document ? document->Project() : nullptr;
    if (!project)
        return;
    QWidget* window = d->panel ? d->panel->window() : nullptr;
    // Goes through the project's asset list by ID; an ID the list does not know opens nothing.
    const auto editAssetOf = [&](const qvtl::QvID& assetID) {
        if (const auto asset = project->Assets().GetByID(assetID))
            common::AssetEditing::EditAsset(asset, model, window);
    };
    const auto layer = FirstSelectedLayer(
        *model,
        {common::TypeAssetLayer, common::TypeAssetLayer + 2, common::TypeAssetLayer + 6, common::TypeAssetLayer + 7});
    if (layer) {
        if (const auto* assetLayer = dynamic_cast<const ledra::AssetLayer*>(layer.get())) {
            editAssetOf(assetLayer->AssetID());
        } else if (dynamic_cast<const ledra::CameraLayer*>(layer.get())) {
            auto* dialog = new CameraSettingsDialog(layer, window);
            connect(dialog, &CameraSettingsDialog::SignalFinished, this, &CompositionActions::SlotApplyCameraSettings);
            dialog->exec();
        } else if (const auto* textLayer = dynamic_cast<const ledra::TextLayer*>(layer.get())) {
            common::TextSettingsDialog dialog(project, textLayer->Text(), window);
            connect(&dialog, &common::TextSettingsDialog::SignalFinished, this,
                    &CompositionActions::SlotApplyTextSettings);
            // The dialog lives on the stack. If it deleted itself on closing, it would be
            // destroyed a second time at the end of this block.
            dialog.setAttribute(Qt::WA_DeleteOnClose, false);
            dialog.exec();
        } else if (const auto* modelLayer = dynamic_cast<const ledra::Model3DLayer*>(layer.get())) {
            // None or several models: there is no one asset to edit.
            if (modelLayer->Model3DAssetInstances().size() == 1 && modelLayer->Model3DAssetInstances().At(0))
                editAssetOf(modelLayer->Model3DAssetInstances().At(0)->AssetID());
        }
        return;
    }
    // Tests for a selection of the kind, not for an object that was found, so a model instance
    // that cannot be read still keeps the animation below from being edited.
    if (!model->Selection().value(common::TypeModel3DInstance).isEmpty()) {
        if (const auto instance = FirstSelectedObject<ledra::Model3DAssetInstance>(*model, common::TypeModel3DInstance))
            editAssetOf(instance->AssetID());
        return;
    }
    if (const auto animation =
            FirstSelectedObject<ledra::Model3DAnimationAssetInstance>(*model, common::TypeModel3DAnimationInstance))
        editAssetOf(animation->AssetID());
}

// The signal carries only the values, so the camera is taken again from the selection; it is the
// one the dialog showed as long as the selection stayed the same meanwhile. Unchanged values push
// nothing, which keeps a plain OK out of the undo history. The distances passed through spin boxes
// and are compared with a tolerance, the name exactly.
void CompositionActions::SlotApplyCameraSettings(const common::CameraLayerInfo& info)
{
    const auto model = d->model.lock();
    if (!model)
        return;
    const auto layer = FirstSelectedLayer(*model, {common::TypeAssetLayer + 2});
    const auto* camera = dynamic_cast<const ledra::CameraLayer*>(layer.get());
    if (!camera
        || (camera->Name() == info.name && common::FuzzyEqual(camera->NearClip(), info.nearClipDistance)
            && common::FuzzyEqual(camera->FarClip(), info.farClipDistance)))
        return;
    common::CommonModel::Push(model, new common::EditCameraLayerCmd(model, layer, info));
}

// Works like the camera slot: the text layer is looked up again, and a size equal to the present
// one within the tolerance makes no undo step. The command receives the text box itself, not the
// layer.
void CompositionActions::SlotApplyTextSettings(const common::TextBoxInfo& info)
{
    const auto model = d->model.lock();
    if (!model)
        return;
    const auto layer = FirstSelectedLayer(*model, {common::TypeAssetLayer + 6});
    const auto* textLayer = dynamic_cast<const ledra::TextLayer*>(layer.get());
    const auto box = textLayer ? textLayer->Text() : nullptr;
    if (!box || (common::FuzzyEqual(info.width, box->Width()) && common::FuzzyEqual(info.height, box->Height())))
        return;
    common::CommonModel::Push(model, new common::EditTextLayerCmd(model, box, info));
}

void CompositionActions::NudgePosition(QAction* action)
{
    const auto model = d->model.lock();
    if (!action || !model)
        return;
    // The action's data is the direction passed on. Data that is no number is passed as 0.
    bool converted = false;
    const int data = action->data().toInt(&converted);
    try {
        // The namespace is spelled out because the member function of the same name hides the free
        // function here.
        composition::NudgePosition(model, converted ? data : 0);
    } catch (const std::exception& error) {
        // No exception may leave a slot; what was moved before stays as its own step.
        CompositionTools::WarningBox(d->panel ? d->panel->window() : CompositionTools::MessageParent(model),
                                     QString::fromUtf8(error.what()), QMessageBox::Ok, QString());
    }
}

// The action's data is the layer type. Camera, grade and point go straight through
// `InsertAndSelect`; a plane first asks for its settings, a light may need a camera in the shot,
// and text also switches the tool mode. Without a model or a shot nothing happens, and an unknown
// type is ignored.
void CompositionActions::SlotNewLayer(QAction* action)
{
    const auto model = d->model.lock();
    const auto composition = model ? model->Composition() : nullptr;
    if (!action || !composition)
        return;
    const ledra::AudioVideoSettings settings = model->Settings();
    const auto named = [](const char* text) {
        return QCoreApplication::translate("LayerFactory", text).toStdWString();
    };
    switch (action->data().toInt()) {
    case 0: {
        auto* dialog = new media::PlaneSettingsDialog(model->Project(), nullptr, d->panel);
        // The layer is inserted when the dialog commits its settings, while `exec` is still
        // running. Closing the dialog without a commit inserts nothing.
        connect(dialog, &media::PlaneSettingsDialog::CommitData, dialog,
                [this](const common::SolidAssetInfo& info) { InsertPlaneLayer(info); });
        dialog->exec();
        break;
    }
    case 2: InsertAndSelect(common::NewLayers::NewCamera(settings, 17.72f, 100.0f), 0); break;
    case 3: {
        const auto light = LayerFactory::NewLight(settings);
        const auto self = std::static_pointer_cast<common::CommonModel>(model);
        int answer = 0;
        {
            // Whatever the camera question inserts and the light itself share one undo step.
            // Answer 1 means that no light is inserted here and none is selected below; answer 2
            // puts the light at index 1, any other answer at index 0. The scope closes before the
            // selection changes, so the light is selected once the step is complete.
            const common::CommandTransaction step(self, tr("Insert Layer(s)"));
            answer = CompositionTools::InsertLayerNeedingCamera(model, {light});
            if (answer != 1)
                common::CommonModel::Push(self,
                                          new common::InsertLayerCmd(self, light, composition, answer == 2 ? 1 : 0));
        }
        if (answer != 1)
            Select(*model, light);
        break;
    }
    case 4: {
        // The grade covers the shot in square pixels, so the width is multiplied by the pixel
        // aspect ratio and rounded to the nearest whole number, halves away from zero. With width
        // 1440 and ratio 1.3333 the product is 1919.952; adding 0.5 and rounding down gives 1920.
        // The height is used as it is.
        const double wide = double(settings.Width()) * settings.PixelAspectRatioValue();
        const int width = static_cast<int>(wide > 0.0 ? std::floor(wide + 0.5) : std::ceil(wide - 0.5));
        InsertAndSelect(
            ledra::GradeLayer::Create(named("New Grade"), width, settings.Height(), 0, settings.FrameCount()), 0);
        break;
    }
    case 5: InsertAndSelect(ledra::PointLayer::Create(named("New Point"), 0, settings.FrameCount()), 0); break;
    case 6:
        // The tool mode is announced before the layer is inserted. The new text box then gets the
        // full width and height of the shot, not a default size.
        if (const auto document = model->Document(); document && document->Signals())
            emit document->Signals()->SetTextEditToolMode();
        InsertTextLayer(static_cast<int>(float(composition->Settings().Width())),
                        static_cast<int>(float(composition->Settings().Height())));
        break;
    default: break;
    }
}

// Makes the solid asset from the dialog's values and a layer that shows it over the length of the
// shot. Both the asset and the layer are built in full before the undo step opens, so the step
// holds only the registration and the insertion.
void CompositionActions::InsertPlaneLayer(const common::SolidAssetInfo& info)
{
    const auto model = d->model.lock();
    const auto composition = model ? model->Composition() : nullptr;
    if (!composition)
        return;
    const auto asset = ledra::SolidAsset::Create(info.name, info.color, info.width, info.height,
                                                 ledra::AudioVideoSettings::PARValue(info.pixelAspectRatio));
    // At least one frame, so a shot that reports a length of 0 still gets a layer with some
    // duration.
    const ledra::FrameNumber frames = std::max<ledra::FrameNumber>(1, composition->Settings().FrameCount());
    const auto layer =
        ledra::AssetLayer::Create(asset->ID(), asset->Name(), 0, frames, asset->HasVideo(), asset->HasAudio());
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    {
        // The asset is registered before the layer that refers to it by ID, and undoing the one
        // step takes both away again. The other way round, observers of the insertion would meet a
        // layer whose asset is not in the project yet.
        const common::CommandTransaction step(self, tr("Insert Layer"));
        common::AssetUtilities::RegisterAsset(self, nullptr, asset, 0, 0);
        common::CommonModel::Push(self, new common::InsertLayerCmd(self, layer, composition, 0));
    }
    Select(*model, layer);
}

void CompositionActions::InsertTextLayer(int width, int height)
{
    const auto model = d->model.lock();
    if (!model || !model->Composition())
        return;
    // Centred both ways, as a text box placed by the tool without a drag.
    const auto layer = LayerFactory::NewText(model->Settings(), 1, width, height, ledra::TextBox::TextMode_Point);
    // Set on the layer before it is inserted, so the alignment is part of the insertion and needs
    // no command of its own.
    layer->Text()->SetVerticalAlignment(ledra::TextBox::TextAlignment_Center);
    InsertAndSelect(layer, 0);
}

// The shared ending of most new-layer commands: one undoable insertion, then the selection moves
// to the new layer. The callers here pass index 0, which places the layer first in the shot's
// list. The selection is a message to the model, not part of the command.
void CompositionActions::InsertAndSelect(const std::shared_ptr<ledra::AbstractLayer>& layer, std::size_t index)
{
    const auto model = d->model.lock();
    const auto composition = model ? model->Composition() : nullptr;
    if (!composition)
        return;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    common::CommonModel::Push(self, new common::InsertLayerCmd(self, layer, composition, index));
    Select(*model, layer);
}

// The selection is copied before slicing starts, so the list being worked on does not change when
// the cuts alter the shot. The playhead's frame is the cut position for all layers; an empty
// selection does nothing.
void CompositionActions::SlotSliceLayers()
{
    const auto model = d->model.lock();
    if (!model)
        return;
    const auto selected = CompositionTools::SelectedLayers(*model);
    const std::vector<std::shared_ptr<ledra::AbstractLayer>> layers(selected.begin(), selected.end());
    if (!layers.empty())
        CompositionTools::SliceLayers(model, layers, model->PlayheadFrame());
}

void CompositionActions::BuildLayerMenus()
{
    // The order of these titles must agree with the `LayerMenuId` values, because the menus are
    // fetched from the list by that index. A title inserted in the middle without a matching value
    // would put the entries of every later group into the wrong menu.
    const char* const titles[] = {
        QT_TRANSLATE_NOOP("CompositionActions", "Options"), QT_TRANSLATE_NOOP("CompositionActions", "Blend"),
        QT_TRANSLATE_NOOP("CompositionActions", "Dimension"), QT_TRANSLATE_NOOP("CompositionActions", "Type"),
        QT_TRANSLATE_NOOP("CompositionActions", "Parent")};
    for (const char* title : titles)
        d->layerActions.layerMenus.emplace_back(new QMenu(Translated(title), d->panel));

    d->layerActions.layerOptions = std::make_unique<LayerOptionsActionGroup>();
    d->layerActions.layerMenus[OptionsMenu]->addActions(d->layerActions.layerOptions->actions());
    connect(d->layerActions.layerOptions.get(), &LayerOptionsActionGroup::SignalSetVisible, this,
            &CompositionActions::SlotSetLayersVisible);
    connect(d->layerActions.layerOptions.get(), &LayerOptionsActionGroup::SignalSetMuted, this,
            &CompositionActions::SlotSetLayersMuted);
    connect(d->layerActions.layerOptions.get(), &LayerOptionsActionGroup::SignalSetMotionBlur, this,
            &CompositionActions::SlotSetLayersMotionBlur);
    connect(d->layerActions.layerOptions.get(), &LayerOptionsActionGroup::SetWaveformsVisible, this,
            &CompositionActions::ToggleLayerWaveforms);

    d->layerActions.blendModes = std::make_unique<common::BlendModeActionGroup>();
    d->layerActions.layerMenus[BlendMenu]->addActions(d->layerActions.blendModes->actions());
    connect(d->layerActions.blendModes.get(), &common::BlendModeActionGroup::SignalBlendModeChanged, this,
            [this](ledra::Blend blend) { SlotSetLayersBlendMode(blend); });
    d->layerActions.dimensions = std::make_unique<common::DimensionActionGroup>(nullptr);
    d->layerActions.layerMenus[DimensionMenu]->addActions(d->layerActions.dimensions->actions());
    connect(d->layerActions.dimensions.get(), &common::DimensionActionGroup::SignalDimensionsChanged, this,
            [this](ledra::LayerDimensions dimension) { SlotSetLayersDimension(dimension); });
    d->layerActions.lightTypes = std::make_unique<common::LightTypeActionGroup>();
    d->layerActions.layerMenus[TypeMenu]->addActions(d->layerActions.lightTypes->actions());
    connect(d->layerActions.lightTypes.get(), &common::LightTypeActionGroup::SignalLightTypeChanged, this,
            [this](ledra::LightType type) { SlotSetLightLayersType(type); });

    // Starts out empty: `FillParentMenu` adds the entries when a layer's context menu is prepared.
    // The group is exclusive because a layer has a single parent.
    d->layerActions.parentGroup = new QActionGroup(this);
    d->layerActions.parentGroup->setExclusive(true);
    connect(d->layerActions.parentGroup, &QActionGroup::triggered, this, &CompositionActions::SlotSetLayersParent);
}

void CompositionActions::BuildTransformAndCameraActions(const std::function<void(QAction*, quint32)>& bind)
{
    d->layerActions.transforms = std::make_unique<common::TransformActionGroup>();
    // Each layer is fitted or centred as its own step.
    const auto fitEach = [this](int mode) {
        return [this, mode](const std::set<ledra::LayerPtr>& layers) {
            const auto model = d->model.lock();
            if (!model)
                return;
            try {
                for (const ledra::LayerPtr& layer : layers) {
                    if (mode < 0)
                        CompositionTools::CenterLayerInFrame(model, layer);
                    else
                        CompositionTools::FitLayerToFrame(model, layer, mode);
                }
            } catch (const std::exception& error) {
                // No exception may leave a slot; the layers done before keep their steps.
                CompositionTools::WarningBox(d->panel ? d->panel->window() : CompositionTools::MessageParent(model),
                                             QString::fromUtf8(error.what()), QMessageBox::Ok, QString());
            }
        };
    };
    connect(d->layerActions.transforms.get(), &common::TransformActionGroup::FitToLayersFrame, this, fitEach(0));
    connect(d->layerActions.transforms.get(), &common::TransformActionGroup::FitToLayersFrameWidth, this, fitEach(1));
    connect(d->layerActions.transforms.get(), &common::TransformActionGroup::FitToLayersFrameHeight, this, fitEach(2));
    connect(d->layerActions.transforms.get(), &common::TransformActionGroup::CenterLayersInFrame, this, fitEach(-1));
    d->layerActions.transformMenu =
        new QMenu(Translated(QT_TRANSLATE_NOOP("CompositionActions", "Transform")), d->panel);
    d->layerActions.transformMenu->addActions(d->layerActions.transforms->actions());
    // These commands pair with the group's actions by position, separators not counted. If the
    // actions were fit, separator, width, the width action would get 1134 and not 1135. An action
    // beyond the fourth stays without a shortcut command, so reordering the group means reordering
    // this list.
    const quint32 fitCommands[] = {1123, 1134, 1135, 1136};
    std::size_t next = 0;
    for (QAction* fit : d->layerActions.transforms->actions()) {
        if (fit->isSeparator() || next >= std::size(fitCommands))
            continue;
        bind(fit, fitCommands[next++]);
        if (d->panel)
            d->panel->addAction(fit);
    }

    d->layerActions.importCameraFromFbx =
        new QAction(Translated(QT_TRANSLATE_NOOP("CompositionActions", "3D Camera Data (.fbx)")), this);
    d->layerActions.importCameraFromFbx->setObjectName(QStringLiteral("3D Camera Data (.fbx)"));
    d->layerActions.importCameraFromFbx->setVisible(true);
    // This action stays enabled; it is the visibility of the menu around it that follows the
    // selection, through `UpdateImportMenu`.
    d->layerActions.importCameraFromFbx->setEnabled(true);
    d->layerActions.importMenu = new QMenu(Translated(QT_TRANSLATE_NOOP("CompositionActions", "Import")), d->panel);
    d->layerActions.importMenu->addAction(d->layerActions.importCameraFromFbx);
    d->layerActions.importMenu->setEnabled(true);
    d->layerActions.exportCameraToFbx =
        new QAction(Translated(QT_TRANSLATE_NOOP("CompositionActions", "Export Camera To FBX")), this);
    d->layerActions.exportCameraToFbx->setObjectName(QStringLiteral("Export Camera To FBX"));
    connect(d->layerActions.importCameraFromFbx, &QAction::triggered, this,
            &CompositionActions::SlotImportCameraFromFbx);
    connect(d->layerActions.exportCameraToFbx, &QAction::triggered, this, &CompositionActions::SlotExportCameraToFbx);
}

// Creates the key-frame groups, their two menus and the lock. The connected lambdas lock the model
// when they are triggered, not when they are made, so an action that fires after the model has
// gone does nothing. The menus are shared: the context, property-row and timeline menus all show
// these same two objects.
void CompositionActions::BuildKeyFrameActions()
{
    using common::KeyFrameActions;
    d->keyFrameActions.keyFrameTypes = new KeyFrameTypeActionGroup(this);
    d->keyFrameActions.spatialTypes = new KeyFrameSpatialTypeActionGroup(this);
    connect(Action(PreviousKeyframe), &QAction::triggered, this, [this] { GoToAdjacentKeyFrame(false); });
    connect(Action(NextKeyframe), &QAction::triggered, this, [this] { GoToAdjacentKeyFrame(true); });
    connect(Action(ToggleKeyframes), &QAction::triggered, this, &CompositionActions::ToggleKeyFrames);

    d->keyFrameActions.temporalMenu = new QMenu(tr("Temporal Interpolation"), d->panel);
    d->keyFrameActions.temporalMenu->addActions(d->keyFrameActions.keyFrameTypes->actions());
    connect(d->keyFrameActions.keyFrameTypes, &KeyFrameTypeActionGroup::TypeChanged, this,
            [this](ledra::KeyFrame::KeyFrameTemporalType type) {
                if (const auto model = d->model.lock())
                    KeyFrameActions::SetTemporalType(model, type);
            });
    d->keyFrameActions.spatialMenu = new QMenu(tr("Spatial Interpolation"), d->panel);
    d->keyFrameActions.spatialMenu->addActions(d->keyFrameActions.spatialTypes->actions());
    connect(d->keyFrameActions.spatialTypes, &KeyFrameSpatialTypeActionGroup::TypeChanged, this,
            [this](ledra::KeyFrame::KeyFrameSpatialType type) {
                if (const auto model = d->model.lock())
                    KeyFrameActions::SetSpatialType(model, type);
            });

    // The lock is not in the `ActionId` array, which is why `Build` and the destructor add it to
    // and remove it from the panel separately.
    d->keyFrameActions.temporalLock = new KeyFrameTemporalLockAction(this);
    d->keyFrameActions.temporalLock->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // `triggered` comes from the user's choice and not from `setChecked`, so setting the check
    // mark from the selected key frames does not write the lock back into them.
    connect(d->keyFrameActions.temporalLock, &QAction::triggered, this, [this](bool checked) {
        if (const auto model = d->model.lock())
            KeyFrameActions::SetTemporalControlPointsLocked(model, checked);
    });
}

QMenu* CompositionActions::TransformMenu() const { return d->layerActions.transformMenu; }

QMenu* CompositionActions::ImportMenu() const { return d->layerActions.importMenu; }

QMenu* CompositionActions::TemporalInterpolationMenu() const { return d->keyFrameActions.temporalMenu; }

QMenu* CompositionActions::SpatialInterpolationMenu() const { return d->keyFrameActions.spatialMenu; }

void CompositionActions::PostSelection(const QHash<int, QList<qvtl::QvID>>& selection)
{
    if (const auto model = d->model.lock()) {
        common::SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 2);
        model->Notify(message);
    }
}

// The selection is replaced only when a neighbouring key frame was found; at either end the
// current selection stays. `ToggleKeyFrames` differs in that it posts whatever it gets back, even
// an empty selection.
void CompositionActions::GoToAdjacentKeyFrame(bool next)
{
    const auto model = d->model.lock();
    if (!model)
        return;
    common::KeyFrameActions::Selection selection;
    if (common::KeyFrameActions::GoToAdjacentKeyFrame(model, next, selection))
        PostSelection(selection);
}

void CompositionActions::ToggleKeyFrames()
{
    const auto model = d->model.lock();
    if (!model)
        return;
    PostSelection(common::KeyFrameActions::ToggleKeyFrames(model));
}

// The three frame signals name a timeline and are ignored unless it is this shot, whose ID is
// copied into the lambda. The general refresh signal carries no such filter. The last call gives
// the actions their first state, since the cache may already hold frames; without a document or
// render manager nothing is connected.
void CompositionActions::ConnectRenderCache()
{
    const auto model = d->model.lock();
    const auto document = model ? model->Document() : nullptr;
    const auto manager = document ? document->RenderManager() : nullptr;
    if (!manager)
        return;
    viewer::RenderCache* cache = &manager->Cache();
    const qvtl::QvID shotId = d->compositionID;
    const auto ifThisShot = [this, shotId](const qvtl::QvID& timelineId) {
        if (timelineId == shotId)
            UpdateTimelineCacheActions();
    };
    connect(cache, &viewer::RenderCache::CacheFrameInserted, this,
            [ifThisShot](const qvtl::QvID& id, int) { ifThisShot(id); });
    connect(cache, &viewer::RenderCache::CacheFramesRemoved, this,
            [ifThisShot](const qvtl::QvID& id, const ledra::FrameBlockList&) { ifThisShot(id); });
    connect(cache, &viewer::RenderCache::CacheFramesCleared, this, ifThisShot);
    connect(cache, &viewer::RenderCache::RefreshCacheFrames, this, &CompositionActions::UpdateTimelineCacheActions);
    UpdateTimelineCacheActions();
}

// Creating a cache depends on whether the shot can be cached at all or in its in-out range,
// clearing on whether frames are cached at the current quality. The actions stay visible and are
// only greyed. With no render manager or shot they keep the state they had.
void CompositionActions::UpdateTimelineCacheActions()
{
    const auto model = d->model.lock();
    const auto document = model ? model->Document() : nullptr;
    const auto manager = document ? document->RenderManager() : nullptr;
    const auto shot = model ? model->Composition() : nullptr;
    if (!manager || !shot)
        return;
    const viewer::RenderCache& cache = manager->Cache();
    const int count = static_cast<int>(shot->Settings().FrameCount());
    // The cheap tests come first, so the cached frames are looked up only for an available cache
    // and a shot with frames. A shot of 0 frames therefore never enables clearing.
    const bool cached = cache.IsAvailable() && count > 0
        && manager->HasCachedFrames(shot->ID(), ledra::FrameBlockList{ledra::FrameBlock(0, count)}, cache.Quality());
    const std::pair<QAction*, bool> states[] = {
        {Action(CreateTimelineCache), cache.IsCompositionCacheable(*shot, 1)},
        {Action(CreateTimelineCacheInOut), cache.IsCompositionCacheable(*shot, 2)},
        {Action(ClearTimelineCache), cached},
    };
    for (const auto& [action, enabled] : states) {
        if (!action)
            continue;
        action->setVisible(true);
        action->setEnabled(enabled);
    }
}

// Gives a light copy of the clipboard's offer, read once and kept until `ForgetClipboard`. The
// format names are all there but their contents are left empty, except for the effect plug-in IDs.
// Test it with `hasFormat`; real data must be read from the clipboard itself. The pointer belongs
// to the record and ends with the next clipboard change.
const QMimeData* CompositionActions::Private::ClipboardOffer()
{
    if (!clipboardRead) {
        // The flag is separate from the pointer so that a clipboard without data, which leaves the
        // pointer null, is remembered too and not asked again on each call.
        clipboardRead = true;
        if (const QMimeData* live = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard)) {
            auto offer = std::make_unique<QMimeData>();
            const QString pluginIds = common::MimeFormat::EffectPluginId();
            for (const QString& format : live->formats())
                offer->setData(format, format == pluginIds ? live->data(format) : QByteArray());
            clipboardOffer = std::move(offer);
        }
    }
    return clipboardOffer.get();
}

// All three go together: the attribute answer was worked out from the same clipboard contents and
// would otherwise outlive them.
void CompositionActions::Private::ForgetClipboard()
{
    clipboardRead = false;
    clipboardOffer.reset();
    copiedLayerHasAttributes.reset();
}

// Decides from the formats offered, without fetching what was copied, because it runs on every
// selection change and every clipboard change. Without a model the answer is no.
bool CompositionActions::UpdatePaste()
{
    const auto model = d->model.lock();
    const bool enabled = model && LayerFactory::CanCreateFromMimeData(model, d->ClipboardOffer());
    if (d->editActions.paste)
        d->editActions.paste->setEnabled(enabled);
    return enabled;
}

// An absent model is treated as an empty selection, so the group and the lock are brought up to
// date in that case as well. `BuildContextMenu` does not call this; it reads whether the group is
// enabled as the last update left it.
bool CompositionActions::UpdateTemporalInterpolation()
{
    const auto model = d->model.lock();
    std::vector<common::KeyFrameActions::SelectedKeyFrame> selected;
    if (model)
        selected = common::KeyFrameActions::SelectedKeyFrames(*model);
    d->keyFrameActions.temporalMenu->menuAction()->setVisible(true);
    d->keyFrameActions.temporalLock->setVisible(true);
    return d->keyFrameActions.keyFrameTypes->SyncToSelectedKeyFrames(selected, d->keyFrameActions.temporalLock);
}

bool CompositionActions::UpdateSpatialInterpolation()
{
    const auto model = d->model.lock();
    std::vector<common::KeyFrameActions::SelectedKeyFrame> selected;
    if (model)
        selected = common::KeyFrameActions::SelectedKeyFrames(*model);
    d->keyFrameActions.spatialMenu->menuAction()->setVisible(true);
    return d->keyFrameActions.spatialTypes->SyncToSelectedKeyFrames(selected);
}

QMenu* CompositionActions::LayerMenu(LayerMenuId id) const { return d->layerActions.layerMenus[id]; }

// Entry 0 is "None" with a null ID, and the candidate parents follow in the shot's order.
// `entries` and `shown` run in parallel, so index `used` always means the same line in both.
// Without a shot only "None" remains.
void CompositionActions::FillParentMenu()
{
    QMenu* menu = d->layerActions.layerMenus[ParentMenu];
    QActionGroup* group = d->layerActions.parentGroup;
    // The entries are kept from one fill to the next and only those whose layer, position or name
    // changed are written again, so a menu opened again on the same shot costs one pass. What each
    // entry shows is remembered beside it, so the pass reads nothing back from the entries.
    QList<QAction*> entries = group->actions();
    std::vector<LayerActions::ParentEntry>& shown = d->layerActions.parentEntries;
    if (shown.size() != std::size_t(entries.size())) {
        // Entries removed behind the menu's back: write every one again.
        qDeleteAll(entries);
        entries.clear();
        shown.clear();
    }
    // A new entry is dressed before it joins the group and the menu: the group looks for the
    // sender of every change among all its members, and the menu would hear of each change.
    const auto add = [&](const QString& text, const qvtl::QvID& layer) {
        // Made without a parent: an action made under a group joins it at once.
        auto* entry = new QAction(text, nullptr);
        entry->setCheckable(true);
        entry->setData(QVariant::fromValue(layer));
        entry->setParent(group);
        group->addAction(entry);
        menu->addAction(entry);
        entries.append(entry);
    };
    if (entries.isEmpty()) {
        add(tr("None"), qvtl::QvID::Null());
        shown.push_back({});
    }
    std::size_t used = 1;
    const auto model = d->model.lock();
    const auto composition = model ? model->Composition() : nullptr;
    if (composition) {
        const auto selected = CompositionTools::SelectedLayers(*model);
        // A layer cannot be its own parent, so a single selected layer is left out of the list.
        // With several selected, all layers are listed, the selected ones included.
        const ledra::AbstractLayer* alone = selected.size() == 1 ? selected.begin()->get() : nullptr;
        const QFontMetrics metrics(menu->font());
        const auto& layers = composition->Layers();
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const auto& layer = layers.At(i);
            if (layer.get() == alone)
                continue;
            // Counted over the whole shot, so a skipped layer leaves a gap: with layers A, B and C
            // and only B selected, the entries read "1. A" and "3. C".
            const int position = int(i) + 1;
            const std::wstring& name = layer->Name();
            const bool exists = used < shown.size();
            // The full name is compared, not the shortened label, so a change beyond the 250-pixel
            // cut still rewrites the entry. A renumbered layer is rewritten as well, because its
            // position is part of the label.
            if (exists && shown[used].layer == layer->ID() && shown[used].position == position
                && shown[used].name == name) {
                ++used;
                continue;
            }
            const QString text = QStringLiteral("%1. %2").arg(position).arg(
                metrics.elidedText(QString::fromStdWString(name), Qt::ElideRight, 250));
            if (exists) {
                QAction* entry = entries[int(used)];
                // Both setters would emit `changed`, and the group answers each such signal by
                // searching its members. Blocking the signals avoids that for every rewritten
                // line.
                const QSignalBlocker quiet(entry);
                entry->setText(text);
                entry->setData(QVariant::fromValue(layer->ID()));
                shown[used] = {layer->ID(), position, name};
            } else {
                add(text, layer->ID());
                shown.push_back({layer->ID(), position, name});
            }
            ++used;
        }
    }
    // Surplus lines are removed from the end, and a deleted action leaves its group and menu by
    // itself. For example, five entries before and two candidates now give `used` = 3, so two
    // entries go.
    while (std::size_t(entries.size()) > used)
        delete entries.takeLast();
    // Keeps the record as long as the list of entries; otherwise the size test at the top would
    // rebuild everything at the next opening.
    shown.resize(used);
}

namespace {

/// The selected layers of these kinds, in selection order.
QList<std::shared_ptr<ledra::AbstractLayer>> SelectedLayersOfKinds(const CompositionModel& model,
                                                                   std::initializer_list<int> kinds)
{
    // The IDs are grouped by kind in the order of `kinds`, and within one kind they keep the order
    // of selection. A kind with nothing selected adds nothing.
    QList<qvtl::QvID> ids;
    for (const int kind : kinds)
        ids += model.Selection().value(kind);
    return CompositionTools::LayersByID(model, ids);
}

// Copies the set into the container type that the called tool wants. The set orders layers by
// pointer, so the result follows neither the order of selection nor that of the timeline.
template <class Container>
Container SelectedLayersAs(const CompositionModel& model)
{
    const auto selected = CompositionTools::SelectedLayers(model);
    return Container(selected.begin(), selected.end());
}

using LayerList = QList<std::shared_ptr<ledra::AbstractLayer>>;
using LayerVector = std::vector<std::shared_ptr<ledra::AbstractLayer>>;

} // namespace

void CompositionActions::SlotMoveLayersToPlayhead()
{
    if (const auto model = d->model.lock())
        CompositionTools::AlignLayersToFrame(model, SelectedLayersAs<LayerList>(*model), model->PlayheadFrame());
}

void CompositionActions::SlotSetLayersVisible(bool visible)
{
    if (const auto model = d->model.lock())
        CompositionTools::SetLayersVisible(model, SelectedLayersAs<LayerList>(*model), visible);
}

void CompositionActions::SlotSetLayersMuted(bool muted)
{
    if (const auto model = d->model.lock())
        CompositionTools::SetLayersMuted(model, SelectedLayersAs<LayerVector>(*model), muted);
}

// Cameras, lights and points (1502, 1503 and 1505) are left out, so a mixed selection changes only
// the layers of the listed kinds. The dimension slot leaves out just cameras and lights.
void CompositionActions::SlotSetLayersMotionBlur(bool motionBlur)
{
    using namespace common;
    if (const auto model = d->model.lock())
        CompositionTools::SetLayersMotionBlur(
            model,
            SelectedLayersOfKinds(
                *model,
                {TypeAssetLayer, TypeAssetLayer + 1, TypeAssetLayer + 7, TypeAssetLayer + 4, TypeAssetLayer + 6}),
            motionBlur);
}

void CompositionActions::SlotSetLayersBlendMode(int blendMode)
{
    if (const auto model = d->model.lock())
        CompositionTools::SetLayersBlendMode(model, SelectedLayersAs<LayerList>(*model),
                                             static_cast<ledra::Blend>(blendMode));
}

void CompositionActions::SlotSetLayersDimension(int dimension)
{
    using namespace common;
    if (const auto model = d->model.lock())
        CompositionTools::SetLayerDimensions(
            model,
            SelectedLayersOfKinds(*model,
                                  {TypeAssetLayer, TypeAssetLayer + 4, TypeAssetLayer + 5, TypeAssetLayer + 6,
                                   TypeAssetLayer + 1, TypeAssetLayer + 7}),
            dimension);
}

// One command per light, gathered in a single undo step. The layer is wrapped as a pointer to the
// base class on purpose: `boost::any` matches only the exact type stored, and layers are read back
// in this code as `std::shared_ptr<ledra::AbstractLayer>`.
void CompositionActions::SlotSetLightLayersType(int lightType)
{
    const auto model = d->model.lock();
    if (!model)
        return;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    const common::CommandTransaction step(self, tr("Set Light Layer Type(s)"));
    for (const auto& light : CompositionTools::SelectedLightLayers(*model))
        common::CommonModel::Push(self,
                                  new common::SetFieldCmd(self, common::TypeAssetLayer + 3,
                                                          boost::any(std::shared_ptr<ledra::AbstractLayer>(light)),
                                                          common::FieldLightLayerType,
                                                          boost::any(static_cast<ledra::LightType>(lightType)),
                                                          boost::any(), nullptr));
}

// The entry's data is the parent's ID. "None" carries the null ID and takes the same path, so it
// needs no case of its own.
void CompositionActions::SlotSetLayersParent(QAction* entry)
{
    const auto model = d->model.lock();
    if (!model || !entry)
        return;
    CompositionTools::SetLayerParents(model, SelectedLayersAs<LayerList>(*model), entry->data().value<qvtl::QvID>());
}

// Works on the layers handed over by the options group, not on the selection. All changes form one
// undo step, with the same wrapping to the base pointer as for light types.
void CompositionActions::ToggleLayerWaveforms(const std::vector<std::shared_ptr<ledra::AssetLayer>>& layers,
                                              bool visible)
{
    const auto model = d->model.lock();
    if (!model)
        return;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    const common::CommandTransaction step(self, tr("Toggle Layer Waveform(s)"));
    for (const auto& layer : layers)
        common::CommonModel::Push(self,
                                  new common::SetFieldCmd(self, common::TypeAssetLayer,
                                                          boost::any(std::shared_ptr<ledra::AbstractLayer>(layer)),
                                                          common::FieldAssetLayerShowWaveform, boost::any(visible),
                                                          boost::any(), nullptr));
}

void CompositionActions::SlotMakeCompositeShot()
{
    const auto model = d->model.lock();
    if (!model)
        return;
    const auto layers = CompositionTools::SelectedLayers(*model);
    if (layers.empty())
        return;
    const std::shared_ptr<ledra::AbstractLayer>& first = *layers.begin();
    // The layer's own name is used only for a single layer. For two or more it is replaced by a
    // number one above the project's count of composite shots: with 3 of them the suggestion is
    // "Composite Shot 4". This is only a suggestion in the dialog.
    QString name = tr("%1 Composite Shot").arg(QString::fromStdWString(first->Name()));
    if (layers.size() >= 2) {
        const auto project = model->Project();
        const std::size_t shots = project ? project->Assets().GetByType(ledra::AssetType_Composition).size() : 0;
        name = QStringLiteral("%1 %2").arg(tr("Composite Shot")).arg(shots + 1);
    }
    common::ConvertToCompositionDialog dialog(name, static_cast<int>(first->Type()),
                                              common::ConvertToCompositionDialog::CompositionKind, layers.size() >= 2,
                                              d->panel ? d->panel->window() : nullptr);
    connect(
        &dialog, &common::ConvertToCompositionDialog::ConvertLayerToComp, this,
        [this](const QString& compName, common::ConvertToCompFrom from, common::ConvertToCompAttributes attributes) {
            MakeCompositeShotFromLayers(compName, from, attributes);
        });
    // The dialog is on the stack and must not delete itself on closing. The conversion runs from
    // its signal during `exec`, while it still exists.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.exec();
}

// Nothing is opened when no shot was made. Otherwise the memory warning comes before the new shot
// is opened, and it is given only while the panel exists, whereas opening depends on the document
// alone.
void CompositionActions::MakeCompositeShotFromLayers(const QString& name, int from, int attributes)
{
    const auto model = d->model.lock();
    if (!model)
        return;
    const auto shot = CompositionTools::MakeCompositeShot(model, name, from, attributes);
    if (!shot)
        return;
    if (d->panel)
        common::AssetEditing::WarnWhenBufferDoesNotFit(model, shot->Settings().Width(), shot->Settings().Height());
    const auto document = model->Document();
    if (document && document->SignalSlotController())
        emit document->SignalSlotController()->SignalOpenComposition(shot->ID(), -100.0);
}

std::shared_ptr<CompositionModel> CompositionActions::CompositionModelShown() const { return d->model.lock(); }

// Compares the text as shown, so the caller must pass the label in the current language. Null when
// no type has that label.
QAction* CompositionActions::KeyFrameTypeAction(const QString& text) const
{
    for (QAction* action : d->keyFrameActions.keyFrameTypes->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The list has a fixed order: edit, navigation and preset entries first, then the nudges and the
// key-frame types. Entries of the first part that are null are dropped. The casts are needed
// because a braced list wants one element type. The pointers are borrowed and end with this
// collection.
std::vector<QAction*> CompositionActions::ControlPanelActions() const
{
    const EditActionSet& edit = d->editActions;
    std::vector<QAction*> actions;
    for (QAction* action :
         {static_cast<QAction*>(edit.cut), static_cast<QAction*>(edit.copy), static_cast<QAction*>(edit.paste),
          static_cast<QAction*>(edit.duplicate), static_cast<QAction*>(edit.rename), static_cast<QAction*>(edit.remove),
          static_cast<QAction*>(edit.selectAll), Action(CollapseAllRows), Action(PreviousKeyframe),
          Action(NextKeyframe), Action(ToggleKeyframes), static_cast<QAction*>(d->keyFrameActions.temporalLock),
          static_cast<QAction*>(d->presetActions.createPreset), static_cast<QAction*>(d->presetActions.create3DPreset),
          static_cast<QAction*>(d->presetActions.create3DPresetWithLayerProperties)}) {
        if (action)
            actions.push_back(action);
    }
    if (edit.nudgeGroup) {
        for (QAction* action : edit.nudgeGroup->actions())
            actions.push_back(action);
    }
    for (QAction* action : d->keyFrameActions.keyFrameTypes->actions())
        actions.push_back(action);
    for (QAction* action : d->keyFrameActions.spatialTypes->actions())
        actions.push_back(action);
    return actions;
}

// Fills the menu once with everything it can ever show; `BuildContextMenu` later changes only
// visibility. An entry missing here therefore cannot be shown there, however it is switched on.
void CompositionActions::BuildContextMenuEntries()
{
    d->contextMenu = new QMenu(d->panel);
    d->contextMenu->setObjectName(QStringLiteral("CompositionContextMenu"));
    d->layerActions.newLayerMenu = new QMenu(tr("New Layer"), d->panel);
    d->layerActions.newLayerMenu->addActions(d->layerActions.newLayerGroup->actions());
    const EditActionSet& edit = d->editActions;
    QAction* addToExport = nullptr;
    // The entry is recognised by its label, translated in the context of the class that made it.
    // If none matches, the pointer stays null and the entry is skipped below like the others.
    for (QAction* action : d->timelineActions.exportGroup->actions()) {
        if (action->text()
            == QCoreApplication::translate("kesp::ui::common::ExportCompositionActionGroup", "Add to Export"))
            addToExport = action;
    }
    QAction* locking = edit.lockingMenu ? edit.lockingMenu->menuAction() : nullptr;
    const auto menuAction = [](QMenu* menu) { return menu ? menu->menuAction() : nullptr; };
    // Entries of services the document does not offer are left out.
    const std::vector<std::vector<QAction*>> blocks = {
        {d->layerActions.newLayerMenu->menuAction()},
        {LayerMenu(TypeMenu)->menuAction(), LayerMenu(BlendMenu)->menuAction(), LayerMenu(OptionsMenu)->menuAction(),
         LayerMenu(DimensionMenu)->menuAction(), LayerMenu(ParentMenu)->menuAction(), d->layerActions.speedDuration,
         menuAction(d->layerActions.transformMenu), menuAction(d->layerActions.labelMenu), locking},
        {edit.cut, edit.copy, edit.paste, edit.pasteAttributes, edit.duplicate},
        {Action(MakeComposition), Action(MoveLayersToPlayhead), Action(SliceLayers), d->presetActions.createPreset,
         d->presetActions.create3DPreset, d->presetActions.create3DPresetWithLayerProperties},
        {menuAction(d->layerActions.importMenu), addToExport, edit.importMaps, d->layerActions.exportCameraToFbx},
        {edit.convertToPointText, edit.convertToParagraphText},
        {edit.reset, edit.remove, edit.removeDazezov, edit.removeAttributes, edit.rename},
        {d->effectPluginActions.options, d->effectPluginActions.about, d->effectPluginActions.profile},
        {d->keyFrameActions.temporalMenu->menuAction(), d->keyFrameActions.spatialMenu->menuAction(),
         d->keyFrameActions.temporalLock},
        {menuAction(d->layerActions.proxyMenu), menuAction(d->layerActions.preRenderMenu), d->layerActions.useProxy},
        {Action(CollapseAllRows), edit.publish, edit.unpublish, Action(EditProperties)},
    };
    for (const auto& block : blocks) {
        for (QAction* action : block) {
            if (action)
                d->contextMenu->addAction(action);
        }
        // Added after every block, even one with no entry. Qt menus collapse neighbouring
        // separators, so blocks whose entries are all hidden leave no double lines.
        d->contextMenu->addSeparator();
    }
}

MenuEntryLook MenuEntryLook::Of(QAction& action)
{
    // Takes down what affects how the entry is drawn. The icon is recorded by its cache key, which
    // makes the comparison cheap and needs no look at the pixels.
    MenuEntryLook look;
    look.action = &action;
    look.visible = action.isVisible();
    look.enabled = action.isEnabled();
    look.checkable = action.isCheckable();
    look.checked = action.isChecked();
    look.separator = action.isSeparator();
    look.text = action.text();
    look.shortcut = action.shortcut();
    look.icon = action.icon().cacheKey();
    look.font = action.font();
    look.menu = action.menu();
    return look;
}

bool MenuEntryLook::operator==(const MenuEntryLook& other) const
{
    // Every recorded member has to take part: one left out here could change without the menu
    // laying itself out again.
    return action == other.action && visible == other.visible && enabled == other.enabled
        && checkable == other.checkable && checked == other.checked && separator == other.separator
        && text == other.text && shortcut == other.shortcut && icon == other.icon && font == other.font
        && menu == other.menu;
}

QMenu* CompositionActions::ContextMenu() const { return d->contextMenu; }

bool IsSingleObjectSelection(const QHash<int, QList<qvtl::QvID>>& selection)
{
    // The first test counts kinds, the second the objects of that kind: one layer gives true,
    // while two layers, or a layer and an effect, give false. The first test also guards the
    // second, because an empty selection has no first element.
    return selection.size() == 1 && selection.cbegin().value().size() == 1;
}

namespace {

/// How many objects the selection holds, over all kinds.
int SelectedCount(const CompositionModel& model)
{
    int count = 0;
    const auto& selection = model.Selection();
    for (auto kind = selection.cbegin(); kind != selection.cend(); ++kind)
        count += kind.value().size();
    return count;
}

/// Hides the menu's shown entries and shows them again, however the menu's preparation ends.
class ShownAgain {
public:
    explicit ShownAgain(QMenu& menu)
    {
        for (QAction* action : menu.actions()) {
            // Only entries that are visible now are recorded, so one that was hidden before is not
            // brought up by the destructor. The pointers are guarded because an entry may be
            // deleted while the menu is open.
            if (!action->isSeparator() && action->isVisible()) {
                m_hidden.emplace_back(action);
                action->setVisible(false);
            }
        }
    }
    ~ShownAgain()
    {
        for (const QPointer<QAction>& action : m_hidden) {
            if (action)
                action->setVisible(true);
        }
    }
    ShownAgain(const ShownAgain&) = delete;
    ShownAgain& operator=(const ShownAgain&) = delete;

private:
    std::vector<QPointer<QAction>> m_hidden;
};

/// Keeps the menu from hearing of its entries' changes while it is prepared and restored: the
/// preparation hides every entry and shows those that apply, which would make the menu lay all
/// its entries out again at every opening. Before the menu opens, `Settle` tells it of the
/// entries whose look differs from its last opening, so it lays itself out again only then.
class QuietPreparation : public QObject {
public:
    QuietPreparation(QMenu& menu, std::vector<MenuEntryLook>& looks)
        : m_menu(menu)
        , m_looks(looks)
    {
        m_menu.installEventFilter(this);
    }
    // The menu may have gone while it was open (its panel closed).
    ~QuietPreparation() override
    {
        // The guarded pointer tells whether the menu still exists; the plain reference beside it
        // cannot.
        if (m_alive)
            m_menu.removeEventFilter(this);
    }
    QuietPreparation(const QuietPreparation&) = delete;
    QuietPreparation& operator=(const QuietPreparation&) = delete;

    /// Tells the menu of every entry that looks otherwise than at its last opening, then lets
    /// it hear of changes until `Quiet` (while it is open, a change shows at once).
    void Settle()
    {
        const QList<QAction*> actions = m_menu.actions();
        std::vector<MenuEntryLook> looks;
        looks.reserve(std::size_t(actions.size()));
        for (QAction* action : actions)
            looks.push_back(MenuEntryLook::Of(*action));
        // Must come before the events are sent, since the filter of this same object would
        // otherwise swallow them.
        m_quiet = false;
        for (std::size_t i = 0; i < looks.size(); ++i) {
            // Looks are compared by position and include the action's identity. An entry inserted
            // near the top therefore counts as a change for the lines after it as well, which
            // costs only extra events.
            if (i < m_looks.size() && m_looks[i] == looks[i])
                continue;
            QActionEvent changed(QEvent::ActionChanged, looks[i].action);
            QCoreApplication::sendEvent(&m_menu, &changed);
        }
        m_looks = std::move(looks);
    }
    // Called once the menu has closed, so that bringing the hidden entries back goes unheard as
    // well.
    void Quiet() { m_quiet = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only change events are held back; entries being added or removed still reach the menu.
        return m_quiet && watched == &m_menu && event->type() == QEvent::ActionChanged;
    }

private:
    QMenu& m_menu;
    QPointer<QMenu> m_alive{&m_menu};
    // Refers to the list kept by the collection, because the comparison has to reach from one
    // opening to the next while this object lives for a single one.
    std::vector<MenuEntryLook>& m_looks;
    bool m_quiet = true;
};

void Show(std::initializer_list<QAction*> actions)
{
    // Null entries are allowed, so callers can list actions and menus of services that may be
    // absent without testing each.
    for (QAction* action : actions) {
        if (action)
            action->setVisible(true);
    }
}

bool DebugOptions()
{
    return common::KespUserPref::Value(QStringLiteral("Options"), QStringLiteral("EnableDebugOptions"), false).toBool();
}

} // namespace

// A preset can be made from any number of effects; the remaining entries need exactly one selected
// object. The options entry takes its label from the effect's plug-in and stays hidden when there
// is none. The profile entry also needs the debug preference.
void CompositionActions::ShowEffectEntries(bool single)
{
    const auto model = d->model.lock();
    const EffectPluginActionSet& plugin = d->effectPluginActions;
    Show({d->presetActions.createPreset});
    if (!model || !single)
        return;
    if (const auto effect = EffectPluginActionSet::SelectedEffect(*model)) {
        const QString entry =
            EffectPluginActionSet::OptionsEntryText(EffectPluginActionSet::OptionsButtonName(effect->Plugin().get()));
        if (!entry.isEmpty() && plugin.options) {
            plugin.options->setText(entry);
            Show({plugin.options});
        }
        if (DebugOptions())
            Show({plugin.profile});
    }
    Show({plugin.about});
}

// Expects every entry to be hidden already: the updates called here and the `Show` calls bring
// back what applies to the selected layers. It returns false when there is no model or no selected
// layer, and the caller then opens no menu.
bool CompositionActions::ShowLayerEntries(int kind)
{
    const auto model = d->model.lock();
    if (!model)
        return false;
    const auto selected = CompositionTools::SelectedLayers(*model);
    if (selected.empty())
        return false;
    const bool single = IsSingleObjectSelection(model->Selection());
    const EditActionSet& edit = d->editActions;
    // The text conversions are touched only for a text layer. For other kinds they remain hidden,
    // as the preparation left them.
    if (kind == common::TypeAssetLayer + 6)
        UpdateTextModeConversion();
    UpdateTypeMenu();
    UpdateBlendMenu();
    UpdateOptionsMenu();
    UpdateDimensionMenu();
    UpdateMakeCompositeShot();
    UpdatePreRenderMenu();
    UpdateProxyMenu();
    UpdateUseProxy();
    UpdateExportActions();
    UpdateTransformMenu();
    UpdateLayerAttributeActions();
    UpdateColorLabelMenu();
    UpdateLocking();
    UpdatePublish();
    UpdateImportMenu();
    FillParentMenu();
    // The entry of the common parent, when the selected layers share one.
    const qvtl::QvID parent = (*selected.begin())->ParentLayerID();
    const bool shared = std::all_of(selected.begin(), selected.end(),
                                    [&](const auto& layer) { return layer->ParentLayerID() == parent; });
    // The entries must have been filled just before, or the check marks would land on old lines.
    // If all selected layers have parent P, P is checked; if all have none, the null ID matches
    // "None"; if the parents differ, nothing is checked.
    for (QAction* entry : d->layerActions.parentGroup->actions())
        entry->setChecked(shared && entry->data().value<qvtl::QvID>() == parent);
    Show({LayerMenu(ParentMenu)->menuAction()});
    Show({d->layerActions.speedDuration});
    if (single)
        Show({edit.rename});
    if (single && kind == common::TypeAssetLayer + 7)
        Show({edit.importMaps});
    Show({edit.cut, edit.copy, edit.paste, edit.duplicate, Action(MoveLayersToPlayhead), Action(SliceLayers)});
    Action(SliceLayers)->setText(tr("Slice Selected Layer(s)"));
    if (single && kind == common::TypeEffect3DLayer)
        Show({d->presetActions.create3DPreset, d->presetActions.create3DPresetWithLayerProperties});
    UpdateReset();
    Show({edit.remove});
    if (single
        && (kind == common::TypeAssetLayer || kind == common::TypeAssetLayer + 2 || kind == common::TypeAssetLayer + 6
            || kind == common::TypeAssetLayer + 7))
        Show({Action(EditProperties)});
    if (single && kind == common::TypeAssetLayer + 2)
        Show({d->layerActions.exportCameraToFbx});
    return true;
}

// Prepares the single context menu for what was clicked and runs it. All entries are hidden first,
// then a branch chosen by the kind shows the fitting ones, and the destructors restore the rest at
// the end. Returning early from a branch opens no menu, yet the restoring still takes place.
void CompositionActions::BuildContextMenu(int dataType, const std::shared_ptr<common::TreeItem>& row,
                                          const QPoint& globalPos)
{
    const auto model = d->model.lock();
    if (!model || !d->contextMenu)
        return;
    // The row's own kind counts only for a real object row. The root row, a row of kind 0 or no
    // row at all falls back to the data type passed in.
    const bool object = row && row->RowKindOf() != common::TreeItem::RowRoot && row->Kind() != 0;
    const int kind = object ? row->Kind() : dataType;
    QMenu& menu = *d->contextMenu;
    menu.setProperty("data-type", kind);
    menu.setProperty("row-key", row ? QString::fromStdString(row->Key()) : QString());
    // Declared before `restore`, and so destroyed after it: the entries are shown again while the
    // filter is still in place. In the other order, each restored entry would make the menu lay
    // itself out.
    QuietPreparation quiet(menu, d->contextMenuLooks);
    const ShownAgain restore(menu);
    const EditActionSet& edit = d->editActions;
    Show({Action(CollapseAllRows)});
    const bool single = IsSingleObjectSelection(model->Selection());
    static const int objectKinds[] = {1600, 1700, 1703, 1705, 1706, 1712, 1900, 1901, 1904, 1905, 2400, 2700, 3100};
    if (kind == 1000) {
        Show({d->layerActions.newLayerMenu->menuAction(), edit.paste,
              edit.lockingMenu ? edit.lockingMenu->menuAction() : nullptr});
    } else if (kind >= common::TypeAssetLayer && kind <= common::TypeAssetLayer + 7) {
        if (!ShowLayerEntries(kind))
            return;
    } else if (std::find(std::begin(objectKinds), std::end(objectKinds), kind) != std::end(objectKinds)) {
        // The clicked kind itself must be selected; a selection of other kinds does not count,
        // since these entries act on the selection and not on the row.
        if (model->Selection().value(kind).isEmpty())
            return;
        if (single)
            Show({edit.rename});
        Show({edit.cut, edit.copy, edit.paste, edit.duplicate, edit.remove});
        if (kind == 1900 || kind == 1901 || kind == 1904 || kind == 1905)
            ShowEffectEntries(single);
        UpdateReset();
    } else if ((kind >= 2103 && kind <= 2109) || kind == 2112 || kind == 2113 || kind == 2402 || kind == 2701
               || kind == 3101) {
        Show({edit.paste});
    } else if (kind == 1701 || kind == 1702 || kind == 1711 || kind == 1713 || kind == 1800 || kind == 1801
               || kind == 1802 || kind == 2102 || kind == 2401 || kind == 2702 || kind == 2703) {
        UpdateReset();
    } else if (kind == common::TypePropertyRow) {
        Show({edit.cut, edit.copy, edit.paste});
        UpdateReset();
        UpdatePublish();
    } else if (kind == common::TypeFieldRow) {
        UpdatePublish();
    } else if (kind == common::TypeKeyFrame) {
        Show({edit.cut, edit.copy, edit.paste, edit.remove});
        // Relies on the enabled states left by the last selection or key-frame update. The lock is
        // offered only while the value graph is shown.
        if (d->keyFrameActions.keyFrameTypes->isEnabled()) {
            Show({d->keyFrameActions.temporalMenu->menuAction()});
            if (Action(ValueGraph)->isChecked())
                Show({d->keyFrameActions.temporalLock});
        }
        if (d->keyFrameActions.spatialTypes->isEnabled())
            Show({d->keyFrameActions.spatialMenu->menuAction()});
    }
    quiet.Settle();
    // Blocks until the menu closes. Between `Settle` and `Quiet` changes reach the menu at once,
    // so an entry updated while it is open is redrawn.
    menu.exec(globalPos);
    quiet.Quiet();
}

QMenu* CompositionActions::GroupRowMenu()
{
    // Built at the first request and kept; the states are refreshed on every call, so a caller
    // should ask for the menu each time it opens. The entries are the same actions as in the
    // context menu, so a state set here is seen there too.
    if (!d->groupRowMenu) {
        d->groupRowMenu = new QMenu(d->panel);
        d->groupRowMenu->setObjectName(QStringLiteral("GroupRowMenu"));
        d->groupRowMenu->addAction(d->editActions.paste);
        d->groupRowMenu->addAction(d->editActions.reset);
        d->groupRowMenu->addSeparator();
        d->groupRowMenu->addAction(Action(CollapseAllRows));
    }
    UpdatePaste();
    UpdateReset();
    return d->groupRowMenu;
}

namespace {

/// The clipboard and removal entries both row menus open with.
void AddEditEntries(QMenu* menu, const EditActionSet& edit)
{
    menu->addActions({edit.cut, edit.copy, edit.paste});
    menu->addSeparator();
    menu->addActions({edit.reset, edit.remove});
    menu->addSeparator();
}

} // namespace

void CompositionActions::AddKeyFrameEntries(QMenu* menu)
{
    menu->addAction(Action(ToggleKeyframes));
    menu->addAction(Action(PreviousKeyframe));
    menu->addAction(Action(NextKeyframe));
    menu->addSeparator();
    menu->addMenu(d->keyFrameActions.temporalMenu);
    menu->addMenu(d->keyFrameActions.spatialMenu);
}

void CompositionActions::UpdateEditAndKeyFrameEntries()
{
    // Cut needs the same thing as Remove, an object or a key frame to take away, so it follows
    // that result and not Copy's. Copy has the wider condition, as it also accepts property rows.
    d->editActions.cut->setEnabled(UpdateRemove());
    UpdateCopy();
    UpdatePaste();
    UpdateReset();
    UpdateTemporalInterpolation();
    UpdateSpatialInterpolation();
}

// Differs from the timeline menu in the publishing entries, which is why their update runs only
// here and is not part of the common refresh.
QMenu* CompositionActions::PropertyRowMenu()
{
    if (!d->propertyRowMenu) {
        d->propertyRowMenu = new QMenu(d->panel);
        d->propertyRowMenu->setObjectName(QStringLiteral("PropertyRowMenu"));
        AddEditEntries(d->propertyRowMenu, d->editActions);
        AddKeyFrameEntries(d->propertyRowMenu);
        d->propertyRowMenu->addSeparator();
        d->propertyRowMenu->addActions({d->editActions.publish, d->editActions.unpublish});
    }
    UpdateEditAndKeyFrameEntries();
    UpdatePublish();
    return d->propertyRowMenu;
}

QMenu* CompositionActions::TimelineMenu()
{
    if (!d->timelineMenu) {
        d->timelineMenu = new QMenu(d->panel);
        d->timelineMenu->setObjectName(QStringLiteral("TimelineMenu"));
        AddEditEntries(d->timelineMenu, d->editActions);
        d->timelineMenu->addAction(Action(ScrollToPlayhead));
        d->timelineMenu->addAction(Action(SetToContents));
        d->timelineMenu->addAction(Action(SetToView));
        d->timelineMenu->addSeparator();
        AddKeyFrameEntries(d->timelineMenu);
        d->timelineMenu->addAction(d->keyFrameActions.temporalLock);
    }
    UpdateEditAndKeyFrameEntries();
    return d->timelineMenu;
}

namespace {

/// Fields this panel reacts to that other parts of the program post.
constexpr int kFieldTimelineCacheA = 1704;
constexpr int kFieldTimelineCacheB = 1710;
constexpr int kFieldAssetProxy = 2501;
constexpr int kFieldPreRendered = 2625;
constexpr int kFieldMediaProxy = 2814;
constexpr int kFieldKeyFrameFirst = 4000;
constexpr int kFieldKeyFrameLast = 4009;

bool CarriesLayer(const boost::any& object)
{
    // The pointer form of the cast gives null instead of throwing, so an insertion or removal of
    // some other object simply answers false.
    return boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(&object) != nullptr;
}

} // namespace

// Translates model messages into the smallest refresh that covers them. A new selection updates
// everything, a moved key frame only the navigation. Insertions, removals and key-frame field
// changes can come in large numbers within one step, so they are put off to its end. The casts
// rely on the message's type number naming its class.
void CompositionActions::OnMessage(const common::Message& message)
{
    try {
        switch (message.Type()) {
        case common::MsgSelectionChanged: UpdateActions(); return;
        case common::MsgInsert:
        case common::MsgRemove: {
            const boost::any& object = message.Type() == common::MsgInsert
                ? static_cast<const common::InsertMsg&>(message).object
                : static_cast<const common::RemoveMsg&>(message).object;
            if (!CarriesLayer(object))
                return;
            RefreshWhenStepEnds(RefreshLayerList);
            return;
        }
        case common::MsgMoveKeyFrame: UpdateKeyFrameNavigation(); return;
        case common::MsgKeyFrameFieldChange: RefreshWhenStepEnds(RefreshTemporalInterpolation); return;
        case common::MsgFieldChange: OnFieldChange(static_cast<const common::FieldChangeMsg&>(message).field); return;
        default: return;
        }
    } catch (const std::exception&) {
        // The states stay as they were; nothing leaves the model's dispatch.
    }
}

// Requests are gathered as bits: 50 key-frame messages in one step set the same bit 50 times and
// cause one refresh. The helper is created on first use and kept. When there is no document, or it
// cannot be armed for the command processor, the refresh runs at once.
void CompositionActions::RefreshWhenStepEnds(int what)
{
    // A step that inserts, removes or retimes many layers announces each layer and key frame:
    // the actions that follow them are refreshed once, when the undo stack reports the step's
    // end (or, for a step that ends without that signal, when control returns to the event loop).
    const auto model = d->Model();
    const auto document = model ? model->Document() : nullptr;
    if (document && !d->stepEnd)
        d->stepEnd = std::make_unique<common::StepEndCall>([this] { RunPendingRefreshes(); }, nullptr);
    if (!document || !d->stepEnd->ArmFor(document->CommandProcessor())) {
        RunRefreshes(what);
        return;
    }
    d->pendingRefreshes |= what;
}

// The pending bits are cleared before the refresh runs, so a request made during the refresh is
// kept for the next one and not wiped out.
void CompositionActions::RunPendingRefreshes() { RunRefreshes(std::exchange(d->pendingRefreshes, 0)); }

void CompositionActions::RunRefreshes(int what)
{
    try {
        if (what & RefreshLayerList) {
            UpdateExportActions();
            UpdateSelectAll();
            UpdateTimelineCacheActions();
        }
        // The key-frame refresh already covers temporal interpolation, hence the `else`: with both
        // bits set it is worked out once.
        if (what & RefreshKeyFrames) {
            UpdateKeyFrameNavigation();
            UpdateTemporalInterpolation();
            UpdateSpatialInterpolation();
        } else if (what & RefreshTemporalInterpolation) {
            UpdateTemporalInterpolation();
        }
    } catch (const std::exception&) {
        // The states stay as they were; nothing leaves the step's end or the model's dispatch.
    }
}

void CompositionActions::OnFieldChange(int field)
{
    using namespace common;
    // Maps a changed field to the states that depend on it. Fields that alter the shot's picture
    // or extent also refresh the cache actions, which is why visibility appears with two updates
    // and muting with one. A field with no case here leaves the actions as they are.
    switch (field) {
    case kFieldTimelineCacheA:
    case kFieldTimelineCacheB:
    case FieldAssetWidth:
    case FieldAssetHeight:
    case FieldCompositeShotDuration:
    case FieldCompositeShotInPoint:
    case FieldCompositeShotOutPoint:
    case FieldLayerStart:
    case FieldLayerEnd: UpdateTimelineCacheActions(); break;
    case kFieldAssetProxy:
        UpdateProxyMenu();
        UpdateUseProxy();
        UpdateTimelineCacheActions();
        break;
    case FieldCompositeShotCTI: UpdateKeyFrameNavigation(); break;
    case FieldCompositeShotTimelineSnapMode: CheckSnapping(); break;
    case kFieldPreRendered: UpdatePreRenderMenu(); break;
    case kFieldMediaProxy:
        UpdateProxyMenu();
        UpdateUseProxy();
        break;
    case FieldLayerVisibility:
        UpdateOptionsMenu();
        UpdateTimelineCacheActions();
        break;
    case FieldLayerMuting:
    case FieldLayerMotionBlur:
    case FieldAssetLayerShowWaveform: UpdateOptionsMenu(); break;
    case FieldLayerDimensions: UpdateDimensionMenu(); break;
    case FieldLayerBlendMode: UpdateBlendMenu(); break;
    case FieldLayerUseProxyMedia:
        UpdatePreRenderMenu();
        UpdateProxyMenu();
        break;
    case FieldLightLayerType: UpdateTypeMenu(); break;
    case FieldCompositeShotTimelineTool:
        if (const auto model = d->model.lock())
            d->toolActions.CheckTool(model->TimelineTool());
        break;
    default:
        // Both ends are included. These changes come in bulk when key frames are retimed, so
        // unlike the other cases they wait for the end of the step.
        if (field >= kFieldKeyFrameFirst && field <= kFieldKeyFrameLast)
            RefreshWhenStepEnds(RefreshKeyFrames);
        break;
    }
}

namespace {

/// A layer has attributes when it holds an effect or a mask, or one of the attribute
/// properties away from its default.
bool HasAttributes(const ledra::AbstractLayer& layer)
{
    // The container tests come first because they are cheap; the properties are asked one by one
    // only when all of them are empty. A layer without a property manager then counts as having no
    // attributes.
    if (!layer.BehaviorDazezov().empty() || !layer.GeometryDazezov().empty() || !layer.Dazezov().empty()
        || !layer.Masks().empty())
        return true;
    const auto properties = layer.Properties();
    if (!properties)
        return false;
    // Asked for every selected layer on each selection change: the names are made once.
    static const std::set<std::string> names = common::AttributePropertyNames();
    for (const std::string& key : names) {
        if (properties->IsChanged(key))
            return true;
    }
    return false;
}

// Narrower than `HasAttributes`: a layer with only a mask or a changed property gives false here
// and true there.
bool HasEffects(const ledra::AbstractLayer& layer)
{
    return !layer.BehaviorDazezov().empty() || !layer.GeometryDazezov().empty() || !layer.Dazezov().empty();
}

void SetState(QAction* action, bool enabled)
{
    if (action)
        action->setEnabled(enabled);
}

// Always shows the action and greys it out when it does not apply. `ShownAndEnabled` hides it
// instead. Since the context menu starts with all entries hidden, this choice decides whether an
// unavailable entry appears there.
void SetShownState(QAction* action, bool enabled)
{
    if (!action)
        return;
    action->setVisible(true);
    action->setEnabled(enabled);
}

/// Shown and enabled together, or neither.
void ShownAndEnabled(QAction* action, bool offered)
{
    if (!action)
        return;
    action->setVisible(offered);
    action->setEnabled(offered);
}

} // namespace

// True when any object or key frame that can be taken away is selected. The tests stop at the
// first hit, so a selected layer spares the remaining lookups. Cut and Duplicate are set from the
// returned value, which therefore matters as much as the action's own state.
bool CompositionActions::UpdateRemove()
{
    const auto model = d->model.lock();
    bool selected = false;
    if (model) {
        const CompositionModel& m = *model;
        try {
            selected = !SelectedLayersNow().empty() || !CompositionTools::SelectedEffectInstances(m).empty()
                || !CompositionTools::SelectedMasks(m).empty() || !CompositionTools::SelectedPathPoints(m).empty()
                || !CompositionTools::SelectedTrackers(m).empty() || !CompositionTools::SelectedEmitterShapes(m).empty()
                || !CompositionTools::SelectedModel3DInstances(m).empty()
                || !CompositionTools::SelectedModel3DAnimationInstances(m).empty()
                || !CompositionTools::SelectedDeflectors(m).empty() || !CompositionTools::SelectedForces(m).empty()
                || !CompositionTools::SelectedParticleSystems(m).empty()
                || !CompositionTools::SelectedEmitterSystems(m).empty()
                || !CompositionTools::SelectedMobileEmitterSystems(m).empty()
                || !common::TimelineSelection::KeyFrames(m).empty();
        } catch (const std::exception&) {
            // A selection naming objects the shot does not hold as their kind: the action runs
            // and reports it.
            selected = SelectedCount(m) > 0;
        }
    }
    SetState(d->editActions.remove, selected);
    return selected;
}

// Wider than Remove: with only a property row selected, `UpdateRemove` gives false and the row
// still makes Copy available. Calling this also refreshes the Remove action.
bool CompositionActions::UpdateCopy()
{
    bool copy = UpdateRemove();
    if (!copy) {
        const auto model = d->model.lock();
        copy = model && !common::TimelineSelection::PropertyItems(*model).empty();
    }
    SetState(d->editActions.copy, copy);
    return copy;
}

void CompositionActions::UpdateTextModeConversion()
{
    const EditActionSet& edit = d->editActions;
    // Both are switched off first, so every early return leaves them hidden. At most one comes
    // back: a single selected text in point mode offers paragraph text, one in another mode offers
    // point text.
    ShownAndEnabled(edit.convertToPointText, false);
    ShownAndEnabled(edit.convertToParagraphText, false);
    const auto model = d->model.lock();
    if (!model)
        return;
    const auto texts = CompositionTools::SelectedTextLayers(*model);
    if (texts.size() != 1 || !(*texts.begin())->Text())
        return;
    const bool point = (*texts.begin())->Text()->Mode() == ledra::TextBox::TextMode_Point;
    ShownAndEnabled(point ? edit.convertToParagraphText : edit.convertToPointText, true);
}

void CompositionActions::UpdatePublish()
{
    const auto model = d->model.lock();
    bool publish = false;
    bool unpublish = false;
    if (model) {
        // Rows that cannot be published are passed over. A mixed selection offers both entries,
        // and the loop stops as soon as both are known to apply.
        for (const auto& row : EditActionSet::PublishingRows(*model)) {
            if (!(row->ItemFlags() & common::TreeItem::ItemPublishable))
                continue;
            const bool published = (row->State() & common::TreeItem::StatePublished) != 0;
            publish = publish || !published;
            unpublish = unpublish || published;
            if (publish && unpublish)
                break;
        }
    }
    ShownAndEnabled(d->editActions.publish, publish);
    ShownAndEnabled(d->editActions.unpublish, unpublish);
}

void CompositionActions::UpdateReset()
{
    const auto model = d->model.lock();
    bool reset = false;
    if (model) {
        // Layers, effects, masks, path points, trackers, emitter shapes, 3D model instances and
        // their animations and material overrides, deflectors, forces, particle and emitter
        // systems, and plain group rows.
        static const int kinds[] = {1500, 1501, 1502, 1503, 1504, 1505, 1506, 1507, 1900, 1901, 1904, 1905, 1600,
                                    1602, 2400, 1701, 2700, 3100, 3150, 1705, 1706, 1703, 1700, 1712, 2102};
        const auto& selection = model->Selection();
        // Any selected object of these kinds is enough. Only if there is none are the property
        // rows tried, and one row without the `ItemNoKeyFrames` flag then enables the entry. The
        // action stays visible in either case.
        reset =
            std::any_of(std::begin(kinds), std::end(kinds), [&](int kind) { return !selection.value(kind).isEmpty(); });
        if (!reset) {
            for (const auto& row : common::TimelineSelection::PropertyItems(*model)) {
                if (!(row->ItemFlags() & common::TreeItem::ItemNoKeyFrames)) {
                    reset = true;
                    break;
                }
            }
        }
    }
    d->editActions.reset->setEnabled(reset);
    d->editActions.reset->setVisible(true);
}

void CompositionActions::UpdateMakeCompositeShot()
{
    const auto model = d->model.lock();
    const auto& layers = SelectedLayersNow();
    // One camera among the selected layers withdraws the offer for all of them, and so does an
    // empty selection.
    const bool offered = !layers.empty() && std::none_of(layers.begin(), layers.end(), [](const auto& layer) {
        return layer->Type() == ledra::LayerType_Camera;
    });
    Action(MakeComposition)->setEnabled(offered);
    Action(MakeComposition)->setVisible(offered);
}

// Needs exactly one selected object. Cameras, texts, 3D model layers, model instances and
// animations qualify by kind alone, while an asset layer depends on its asset: a composite shot
// whose template is not editable is refused, other assets are accepted.
bool CompositionActions::CanEditProperties() const
{
    const auto model = d->model.lock();
    if (!model || !IsSingleObjectSelection(model->Selection()))
        return false;
    const auto& selection = model->Selection();
    for (const int kind : {1502, 1506, 1507, 2700, 3100}) {
        if (!selection.value(kind).isEmpty())
            return true;
    }
    const auto assets = CompositionTools::SelectedAssetLayers(*model);
    if (assets.size() != 1)
        return false;
    const auto project = model->Project();
    const auto asset = project ? project->Assets().GetByID((*assets.begin())->AssetID()) : nullptr;
    if (const auto shot = std::dynamic_pointer_cast<ledra::CompositionAsset>(asset))
        return static_cast<const ledra::CompositionAsset&>(*shot).Template().IsEditable();
    return true;
}

void CompositionActions::UpdateLocking()
{
    const EditActionSet& edit = d->editActions;
    const auto model = d->model.lock();
    const auto composition = model ? model->Composition() : nullptr;
    bool anyLocked = false;
    bool anyUnlocked = false;
    // Stops once a locked and an unlocked layer have been seen, as nothing more can change. With
    // three layers of which one is locked, both "all" entries are enabled; in an empty shot
    // neither is.
    for (std::size_t i = 0; composition && i < composition->Layers().size() && !(anyLocked && anyUnlocked); ++i) {
        const bool locked = composition->Layers().At(i)->IsLocked();
        anyLocked = anyLocked || locked;
        anyUnlocked = anyUnlocked || !locked;
    }
    if (edit.lockingMenu)
        SetShownState(edit.lockingMenu->menuAction(), true);
    SetShownState(edit.lock, !SelectedLayersNow().empty());
    SetShownState(edit.lockAll, anyUnlocked);
    SetShownState(edit.unlockAll, anyLocked);
}

void CompositionActions::UpdateLayerAttributeActions()
{
    const EditActionSet& edit = d->editActions;
    const auto model = d->model.lock();
    const auto& layers = SelectedLayersNow();
    SetShownState(edit.removeAttributes,
                  std::any_of(layers.begin(), layers.end(), [](const auto& layer) { return HasAttributes(*layer); }));
    SetShownState(edit.removeDazezov,
                  std::any_of(layers.begin(), layers.end(), [](const auto& layer) { return HasEffects(*layer); }));
    // The clipboard's copy is read once after each change of the clipboard, and only when it
    // offers a copied layer: whatever it holds, a payload that does not rebuild a layer only
    // leaves the entry off.
    if (model && !layers.empty() && !d->copiedLayerHasAttributes) {
        bool offered = false;
        const QMimeData* offer = d->ClipboardOffer();
        if (offer && offer->hasFormat(SingleLayerMimeFormat())) {
            try {
                const auto copied = EditActionSet::CopiedLayer(model);
                offered = copied && HasAttributes(*copied);
            } catch (const std::exception&) {
                offered = false;
            }
        }
        // Kept until the clipboard changes, also when the answer is no, so a clipboard without a
        // usable layer is not decoded again at each selection change.
        d->copiedLayerHasAttributes = offered;
    }
    // The stored answer is read only after the first two tests, which are the same conditions
    // under which the block above has filled it.
    SetShownState(edit.pasteAttributes, model && !layers.empty() && *d->copiedLayerHasAttributes);
}

void CompositionActions::UpdateActions()
{
    // The updates of one run read the selected layers once.
    struct Sharing {
        // Switches the shared layer list on for one run and off again in the destructor, so an
        // exception cannot leave it on. The list is cleared at both ends: at the start so that no
        // older selection is used, at the end so that no layers are kept alive.
        CompositionActions& self;
        explicit Sharing(CompositionActions& actions)
            : self(actions)
        {
            self.d->sharingLayers = true;
            self.d->layersOfThisUpdate.reset();
        }
        ~Sharing()
        {
            self.d->sharingLayers = false;
            self.d->layersOfThisUpdate.reset();
        }
    } const sharing(*this);
    try {
        UpdateSelectionStates();
    } catch (const std::exception&) {
        // The states follow the selection as far as it could be read; nothing leaves the update.
    }
}

// Runs through the states one after another. If one update throws, those before it are already
// current and those after it keep their old values until the next run.
void CompositionActions::UpdateSelectionStates()
{
    const EditActionSet& edit = d->editActions;
    SetState(edit.cut, UpdateRemove());
    UpdateCopy();
    UpdatePaste();
    SetState(edit.duplicate, UpdateRemove());
    UpdateBlendMenu();
    UpdatePreRenderMenu();
    UpdateProxyMenu();
    UpdateUseProxy();
    UpdateDimensionMenu();
    UpdateTypeMenu();
    UpdateOptionsMenu();
    UpdateMakeCompositeShot();
    Action(EditProperties)->setEnabled(CanEditProperties());
    UpdateKeyFrameNavigation();
    UpdateTemporalInterpolation();
    UpdateSpatialInterpolation();
    UpdateTransformMenu();
    UpdateExportActions();
    UpdateLayerAttributeActions();
    UpdateColorLabelMenu();
    UpdateSelectAll();
    const auto model = d->model.lock();
    SetShownState(Action(SliceLayers), !SelectedLayersNow().empty());
    SetShownState(Action(CollapseAllRows), true);
    UpdateLocking();
    UpdatePublish();
    UpdateExportCameraToFbx();
    UpdateImportMenu();
}

void CompositionActions::UpdateSelectAll()
{
    const auto model = d->model.lock();
    const auto composition = model ? model->Composition() : nullptr;
    SetShownState(d->editActions.selectAll, composition && composition->Layers().size() > 0);
}

void CompositionActions::UpdateKeyFrameNavigation()
{
    const auto model = d->model.lock();
    const common::KeyFrameActions::Navigation found =
        model ? common::KeyFrameActions::NavigationOf(*model) : common::KeyFrameActions::Navigation();
    Action(ToggleKeyframes)->setEnabled(found.toggle);
    Action(PreviousKeyframe)->setEnabled(found.previous);
    Action(NextKeyframe)->setEnabled(found.next);
}

void CompositionActions::UpdateTransformMenu()
{
    const auto model = d->model.lock();
    const auto& layers = SelectedLayersNow();
    SetShownState(d->layerActions.transformMenu->menuAction(), d->layerActions.transforms->UpdateFromLayers(layers));
}

void CompositionActions::UpdateExportActions()
{
    const auto model = d->model.lock();
    const auto composition = model ? model->Composition() : nullptr;
    common::ExportCompositionActionGroup& group = *d->timelineActions.exportGroup;
    std::vector<std::shared_ptr<ledra::AbstractAsset>> assets;
    if (composition)
        assets.push_back(composition);
    // The shot itself is the only asset offered; without a shot the list is empty and the group is
    // still updated. The selected layers are passed separately.
    group.Update(assets);
    group.UpdateLayers(SelectedLayersNow());
}

bool CompositionActions::IsSingleCameraSelection() const
{
    const auto model = d->model.lock();
    // The single-object test refuses a camera selected together with anything else, even an object
    // that is no layer; the second test makes sure that the one object is a camera.
    return model && IsSingleObjectSelection(model->Selection())
        && CompositionTools::SelectedCameraLayers(*model).size() == 1;
}

void CompositionActions::UpdateImportMenu()
{
    // The import menu disappears without a single camera, whereas the export action in
    // `UpdateExportCameraToFbx` stays where it is and is greyed.
    d->layerActions.importMenu->menuAction()->setVisible(IsSingleCameraSelection());
}

void CompositionActions::UpdateExportCameraToFbx()
{
    d->layerActions.exportCameraToFbx->setEnabled(IsSingleCameraSelection());
}

namespace {

/// The selected layers that take a blend mode and a dimension: all but cameras and lights.
std::vector<std::shared_ptr<ledra::AbstractLayer>> BlendableLayers(
    const std::set<std::shared_ptr<ledra::AbstractLayer>>& layers)
{
    std::vector<std::shared_ptr<ledra::AbstractLayer>> kept;
    kept.reserve(layers.size());
    for (const auto& layer : layers) {
        // Cameras and lights are dropped here, not in the groups, so a selection of a light and an
        // asset layer still sets the menus from the asset layer. A selection of only cameras and
        // lights gives an empty list.
        if (layer->Type() != ledra::LayerType_Camera && layer->Type() != ledra::LayerType_Light)
            kept.push_back(layer);
    }
    return kept;
}

} // namespace

void CompositionActions::UpdateBlendMenu()
{
    LayerMenu(BlendMenu)->menuAction()->setVisible(
        d->layerActions.blendModes->UpdateFromLayers(BlendableLayers(SelectedLayersNow())));
}

void CompositionActions::UpdateDimensionMenu()
{
    const auto model = d->model.lock();
    // The project is asked for only when the model has a document. Without one the group gets a
    // null asset list.
    const auto project = model && model->Document() ? model->Project() : nullptr;
    LayerMenu(DimensionMenu)
        ->menuAction()
        ->setVisible(d->layerActions.dimensions->UpdateFromLayers(BlendableLayers(SelectedLayersNow()),
                                                                  project ? &project->Assets() : nullptr));
}

// Within `UpdateActions` the first call reads the selection and later calls reuse it, which saves
// one lookup per update. Outside of it each call reads anew and overwrites the stored set, so use
// the reference at once and do not hold it over another call.
const std::set<std::shared_ptr<ledra::AbstractLayer>>& CompositionActions::SelectedLayersNow()
{
    if (!d->sharingLayers || !d->layersOfThisUpdate) {
        const auto model = d->model.lock();
        d->layersOfThisUpdate =
            model ? CompositionTools::SelectedLayers(*model) : std::set<std::shared_ptr<ledra::AbstractLayer>>();
    }
    return *d->layersOfThisUpdate;
}

void CompositionActions::UpdateTypeMenu()
{
    const auto model = d->model.lock();
    LayerMenu(TypeMenu)->menuAction()->setVisible(model && d->layerActions.lightTypes->Update(model));
}

void CompositionActions::UpdateOptionsMenu()
{
    const auto model = d->model.lock();
    const auto& layers = SelectedLayersNow();
    // The model is tested first, because the group needs its project; without a model the menu is
    // hidden and the group is left alone.
    LayerMenu(OptionsMenu)
        ->menuAction()
        ->setVisible(model && d->layerActions.layerOptions->SyncToLayers(layers, model->Project()));
}

// Only the two plain modes set the check mark; any other mode leaves it as it was. `setChecked`
// does not emit `triggered`, so showing the shot's state does not count as the user choosing it.
void CompositionActions::CheckSnapping()
{
    const auto model = d->model.lock();
    const auto composition = model ? model->Composition() : nullptr;
    QAction* snapping = d->toolActions.snappingAction;
    if (!composition || !snapping)
        return;
    if (composition->TimelineSnapMode() == ledra::SnapMode_On)
        snapping->setChecked(true);
    else if (composition->TimelineSnapMode() == ledra::SnapMode_Off)
        snapping->setChecked(false);
}

void CompositionActions::SlotExportCameraToFbx()
{
    const auto model = d->model.lock();
    if (!model)
        return;
    QWidget* parent = d->panel ? d->panel->window() : CompositionTools::MessageParent(model);
    // Each selected camera gets its own file question. A failed export is reported and the loop
    // goes on with the next camera, and files written before a cancel stay.
    for (const auto& camera : CompositionTools::SelectedCameraLayers(*model)) {
        const QString name = QString::fromStdWString(camera->Name());
        const QString path = media::AskCameraDataPath(
            d->panel ? d->panel.data() : parent,
            Translated(QT_TRANSLATE_NOOP("CompositionActions", "Export Camera To FilmBox: ")) + name,
            QStringLiteral("ExportCameraToFBX"), name + QStringLiteral(".fbx"), true);
        // A cancel ends the export: the cameras after it are not asked for.
        if (path.isEmpty())
            return;
        if (!media::CameraDataIO::ExportFbxCamera(camera, model->Composition(), model->Project(),
                                                  QFile::encodeName(path).toStdString()))
            CompositionTools::WarningBox(
                parent, Translated(QT_TRANSLATE_NOOP("CompositionActions", "Failed to export the camera: ")) + name,
                QMessageBox::Ok, QString());
    }
}

void CompositionActions::SlotImportCameraFromFbx()
{
    const auto model = d->model.lock();
    const auto cameras =
        model ? CompositionTools::SelectedCameraLayers(*model) : std::set<std::shared_ptr<ledra::CameraLayer>>();
    // Tested before the file is asked for, so nobody picks a file that has nowhere to go.
    const auto composition = model ? model->Composition() : nullptr;
    // With several cameras selected the first of the set takes the file's camera.
    if (cameras.empty() || !composition)
        return;
    QWidget* parent = d->panel ? d->panel->window() : CompositionTools::MessageParent(model);
    const QString path = media::AskFbxCameraFile(d->panel ? d->panel.data() : parent);
    if (path.isEmpty())
        return;
    std::vector<std::shared_ptr<media::CameraDataIO::CameraSceneData>> found;
    // The shot's frame rate, width and pixel aspect ratio go into the conversion, so the imported
    // values fit this shot and not the one the file came from.
    const bool opened =
        media::CameraDataIO::ImportFbxCameras(QFile::encodeName(path).toStdString(), composition->LayerFrameRate(),
                                              composition->Width(), composition->PixelAspectRatioValue(), found);
    // The two failures are told apart only for the message: a file that was read but holds no
    // camera, and a file that could not be read. In both cases the selected camera is left
    // unchanged.
    if (!opened || found.empty()) {
        CompositionTools::WarningBox(
            parent,
            opened ? Translated(QT_TRANSLATE_NOOP("CompositionActions", "No cameras were found in the imported file"))
                   : Translated(QT_TRANSLATE_NOOP("CompositionActions", "Failed to import the camera data")),
            QMessageBox::Ok, QString());
        return;
    }
    // Only the first camera of the file is used; any others are ignored.
    CompositionTools::ImportCameraData(model, found.front()->camera, *cameras.begin());
}

} // namespace kesp::ui::composition
