#include "sequence/SequenceActions.h"

#include "app/KespDocument.h"
#include "commands/KeyFrameActions.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/ShortcutsController.h"
#include "composition/actions/KeyFrameSpatialTypeActionGroup.h"
#include "composition/actions/KeyFrameTemporalLockAction.h"
#include "composition/actions/KeyFrameTypeActionGroup.h"
#include "dialogs/ConvertToCompositionDialog.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"
#include "widgets/BlendModeActionGroup.h"
#include "widgets/ColorLabelMenu.h"
#include "widgets/ObjectOptionsActionGroup.h"
#include "widgets/ProjectSettingsDialog.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QVariant>
#include <QWidget>

#include <iterator>

namespace kesp::ui::sequence {

namespace {

constexpr quint32 kNoCommand = 0;

const char* const kContext = "kesp::ui::sequence::SequenceActions";

QString Translated(const char* text) { return QCoreApplication::translate(kContext, text); }

struct ToolSpec {
    int tool;
    const char* text;
    quint32 command;
    const char* eventName;
};

const ToolSpec kTools[] = {
    {SequenceCommon::SelectionTool, QT_TRANSLATE_NOOP("kesp::ui::sequence::SequenceActions", "Selection Tool"), 2005,
     "editor selection tool clicked"},
    {SequenceCommon::DragTool, QT_TRANSLATE_NOOP("kesp::ui::sequence::SequenceActions", "Drag Tool"), 2006,
     "editor drag tool clicked"},
    {SequenceCommon::SliceTool, QT_TRANSLATE_NOOP("kesp::ui::sequence::SequenceActions", "Slice Tool"), 2008,
     "editor slice tool clicked"},
    {SequenceCommon::SlipTool, QT_TRANSLATE_NOOP("kesp::ui::sequence::SequenceActions", "Slip Tool"), 2009,
     "editor slip tool clicked"},
    {SequenceCommon::SlideTool, QT_TRANSLATE_NOOP("kesp::ui::sequence::SequenceActions", "Slide Tool"), 2010,
     "editor slide tool clicked"},
    {SequenceCommon::RippleEditTool, QT_TRANSLATE_NOOP("kesp::ui::sequence::SequenceActions", "Ripple Edit Tool"), 2011,
     "editor ripple edit tool clicked"},
    {SequenceCommon::RollEditTool, QT_TRANSLATE_NOOP("kesp::ui::sequence::SequenceActions", "Roll Edit Tool"), 2012,
     "editor roll edit tool clicked"},
    {SequenceCommon::RateStretchTool, QT_TRANSLATE_NOOP("kesp::ui::sequence::SequenceActions", "Rate Stretch Tool"),
     2014, "editor rate stretch tool clicked"},
    {SequenceCommon::TrackSelectTool, QT_TRANSLATE_NOOP("kesp::ui::sequence::SequenceActions", "Track Select Tool"),
     2015, "editor track select tool clicked"},
    {SequenceCommon::TrackSelectBackTool,
     QT_TRANSLATE_NOOP("kesp::ui::sequence::SequenceActions", "Track Select Back Tool"), 2016,
     "editor track select back tool clicked"},
};

constexpr int kToolCount = int(sizeof(kTools) / sizeof(kTools[0]));

} // namespace

/// The actions, grouped as the panel uses them. The QPointer members only observe: the actions
/// belong to their Qt parents (this object, the panel widget or an action group).
struct SequenceActions::Private {
    struct ViewGroup {
        QPointer<QAction> jumpToTime;
        QPointer<QAction> incrementScale;
        QPointer<QAction> decrementScale;
        QPointer<QAction> scrollToPlayhead;
        QPointer<QAction> setToContents;
        QPointer<QAction> setToView;
        QPointer<QAction> createCache;
        QPointer<QAction> createInOutCache;
        QPointer<QAction> clearCache;
    };
    struct KeyFrameGroup {
        QPointer<QAction> previous;
        QPointer<QAction> next;
        QPointer<QAction> toggle;
        std::unique_ptr<composition::KeyFrameTypeActionGroup> temporalTypes;
        std::unique_ptr<composition::KeyFrameSpatialTypeActionGroup> spatialTypes;
        QPointer<QMenu> temporalMenu;
        QPointer<QMenu> spatialMenu;
        QPointer<composition::KeyFrameTemporalLockAction> temporalLock;
    };
    struct ToolGroup {
        QPointer<QActionGroup> tools;
        QPointer<QAction> toolActions[kToolCount];
        QPointer<QAction> snapping;
        QPointer<QAction> settings;
        QPointer<QAction> syncScrolling;
    };

    struct ClipGroup {
        QPointer<QMenu> blendMenu;
        std::unique_ptr<common::BlendModeActionGroup> blendModes;
        QPointer<QAction> useProxy;
        QPointer<QMenu> optionsMenu;
        std::unique_ptr<common::ObjectOptionsActionGroup> options;
        QPointer<common::ColorLabelMenu> labelMenu;
        QPointer<QAction> plane;
        QPointer<QAction> text;
        QPointer<QAction> grade;
    };

    std::weak_ptr<SequenceModel> model;
    QPointer<QWidget> widget;
    QPointer<QMenu> contextMenu;
    ViewGroup view;
    KeyFrameGroup keyFrames;
    ToolGroup tools;
    ClipGroup clips;
    QPointer<QAction> makeCompositeShot;
    QPointer<QAction> rename;
    QPointer<QAction> collapseAll;
    QPointer<QAction> properties;
    QPointer<QAction> speedDuration;
    QPointer<QActionGroup> nudges;

    std::shared_ptr<common::ShortcutsController> shortcuts;
    qvtl::QvID shortcutContext;

    /// An action of `text`; ctx 3 gives it Qt::WidgetWithChildrenShortcut; a command id other
    /// than 0 registers it with the shortcut set; `inWidget` adds it to the panel widget.
    QAction* Make(const char* text, QObject* owner, bool ctx3, quint32 command, bool inWidget)
    {
        auto* action = new QAction(Translated(text), owner);
        action->setObjectName(QString::fromLatin1(text));
        if (ctx3)
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (command != kNoCommand && shortcuts)
            shortcuts->RegisterAction(command, action, shortcutContext);
        if (inWidget && widget)
            widget->addAction(action);
        return action;
    }
};

SequenceActions::SequenceActions(const std::shared_ptr<SequenceModel>& model, QWidget* widget,
                                 const qvtl::QvID& shortcutContext)
    : QObject(widget)
    , d(std::make_unique<Private>())
{
    if (!model)
        throw std::bad_weak_ptr();
    d->model = model;
    d->widget = widget;
    d->shortcutContext = shortcutContext;
    const auto document = model->Document();
    d->shortcuts = document ? document->ShortcutsController() : nullptr;
    auto& p = *d;

    // The view group.
    p.view.jumpToTime = p.Make(QT_TR_NOOP("Jump To Time"), this, true, 1000, true);
    p.view.incrementScale = p.Make(QT_TR_NOOP("Increment Scale"), this, true, 1104, true);
    p.view.decrementScale = p.Make(QT_TR_NOOP("Decrement Scale"), this, true, 1105, true);
    p.view.scrollToPlayhead = p.Make(QT_TR_NOOP("Scroll To Playhead"), this, true, 1106, true);
    p.view.setToContents = p.Make(QT_TR_NOOP("Set To Contents"), this, true, 1102, true);
    p.view.setToView = p.Make(QT_TR_NOOP("Set To View"), this, true, 1103, true);
    p.view.createCache = p.Make(QT_TR_NOOP("Create Timeline Cache"), this, true, kNoCommand, true);
    p.view.createInOutCache =
        p.Make(QT_TR_NOOP("Create Timeline Cache for In-to-Out Area"), this, true, kNoCommand, true);
    p.view.clearCache = p.Make(QT_TR_NOOP("Clear Timeline Cache"), this, true, kNoCommand, true);
    connect(p.view.jumpToTime, &QAction::triggered, this, &SequenceActions::JumpToTime);

    // The key-frame group.
    QObject* keyOwner = widget ? static_cast<QObject*>(widget) : this;
    p.keyFrames.previous = p.Make(QT_TR_NOOP("Previous Keyframe"), keyOwner, true, 1115, true);
    p.keyFrames.next = p.Make(QT_TR_NOOP("Next Keyframe"), keyOwner, true, 1116, true);
    p.keyFrames.toggle = p.Make(QT_TR_NOOP("Toggle Keyframe(s)"), keyOwner, true, 1117, true);
    connect(p.keyFrames.previous, &QAction::triggered, this, &SequenceActions::OnPreviousKeyFrame);
    connect(p.keyFrames.next, &QAction::triggered, this, &SequenceActions::OnNextKeyFrame);
    connect(p.keyFrames.toggle, &QAction::triggered, this, &SequenceActions::OnToggleKeyFrames);
    p.keyFrames.temporalTypes = std::make_unique<composition::KeyFrameTypeActionGroup>(nullptr);
    p.keyFrames.spatialTypes = std::make_unique<composition::KeyFrameSpatialTypeActionGroup>(nullptr);
    p.keyFrames.temporalMenu = new QMenu(tr("Temporal Interpolation"), widget);
    p.keyFrames.temporalMenu->addActions(p.keyFrames.temporalTypes->actions());
    p.keyFrames.spatialMenu = new QMenu(tr("Spatial Interpolation"), widget);
    p.keyFrames.spatialMenu->addActions(p.keyFrames.spatialTypes->actions());
    const std::weak_ptr<SequenceModel> weak = model;
    QObject* menuContext = widget ? static_cast<QObject*>(widget) : this;
    connect(p.keyFrames.temporalTypes.get(), &composition::KeyFrameTypeActionGroup::TypeChanged, menuContext,
            [weak](ledra::KeyFrame::KeyFrameTemporalType type) {
                common::KeyFrameActions::SetTemporalType(std::shared_ptr<SequenceModel>(weak), type);
            });
    connect(p.keyFrames.spatialTypes.get(), &composition::KeyFrameSpatialTypeActionGroup::TypeChanged, menuContext,
            [weak](ledra::KeyFrame::KeyFrameSpatialType type) {
                common::KeyFrameActions::SetSpatialType(std::shared_ptr<SequenceModel>(weak), type);
            });
    p.keyFrames.temporalLock = new composition::KeyFrameTemporalLockAction(this);
    p.keyFrames.temporalLock->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    if (widget)
        widget->addAction(p.keyFrames.temporalLock);
    connect(p.keyFrames.temporalLock, &QAction::triggered, menuContext, [weak](bool checked) {
        common::KeyFrameActions::SetTemporalControlPointsLocked(std::shared_ptr<SequenceModel>(weak), checked);
    });

    // The tool group.
    p.tools.tools = new QActionGroup(this);
    for (int i = 0; i < kToolCount; ++i) {
        const ToolSpec& spec = kTools[i];
        QAction* action = p.Make(spec.text, p.tools.tools, true, spec.command, false);
        action->setCheckable(true);
        action->setData(spec.tool);
        action->setProperty("track-action", true);
        action->setProperty("tracked-action-event-name", QString::fromLatin1(spec.eventName));
        p.tools.toolActions[i] = action;
    }
    connect(p.tools.tools, &QActionGroup::triggered, this, &SequenceActions::OnToolTriggered);
    p.tools.snapping = p.Make(QT_TR_NOOP("Snapping"), this, true, 2007, false);
    p.tools.snapping->setCheckable(true);
    p.tools.snapping->setProperty("trigger-on-mouse-down", true);
    connect(p.tools.snapping, &QAction::triggered, this, &SequenceActions::OnSnappingTriggered);
    p.tools.settings = p.Make(QT_TR_NOOP("Settings"), this, true, kNoCommand, false);
    // The project's settings, over the panel's window; the dialog deletes itself.
    connect(p.tools.settings, &QAction::triggered, this, [this] {
        const auto model = LockedModel();
        auto* dialog = new common::ProjectSettingsDialog(model, d->widget ? d->widget->window() : nullptr);
        dialog->exec();
    });
    p.tools.syncScrolling = p.Make(QT_TR_NOOP("Sync Scrolling"), this, true, kNoCommand, false);
    p.tools.syncScrolling->setCheckable(true);
    connect(p.tools.syncScrolling, &QAction::triggered, this, &SequenceActions::OnSyncScrollingTriggered);
    if (widget) {
        widget->addActions(p.tools.tools->actions());
        widget->addAction(p.tools.snapping);
        widget->addAction(p.tools.syncScrolling);
    }

    // The entries of the clip and editing groups that this panel already serves.
    p.makeCompositeShot = p.Make(QT_TR_NOOP("Make Composite Shot"), this, true, 53, true);
    connect(p.makeCompositeShot, &QAction::triggered, this, &SequenceActions::OnMakeCompositeShot);
    p.rename = p.Make(QT_TR_NOOP("Rename"), this, true, 10, true);
    connect(p.rename, &QAction::triggered, this, &SequenceActions::RenameAction);
    p.collapseAll = p.Make(QT_TR_NOOP("Collapse All"), this, false, kNoCommand, false);
    connect(p.collapseAll, &QAction::triggered, this, &SequenceActions::CollapseAll);
    p.properties = p.Make(QT_TR_NOOP("Properties..."), this, true, kNoCommand, true);

    // The clip group: option menus over the selected clips and the three inserts.
    p.clips.blendModes = std::make_unique<common::BlendModeActionGroup>();
    p.clips.options = std::make_unique<common::ObjectOptionsActionGroup>();
    p.clips.blendMenu = new QMenu(Translated(QT_TR_NOOP("Blend")), widget);
    p.clips.blendMenu->addActions(p.clips.blendModes->actions());
    connect(p.clips.blendModes.get(), &common::BlendModeActionGroup::SignalBlendModeChanged, this,
            [this](ledra::Blend blendMode) { SetClipBlendMode(blendMode); });
    p.clips.optionsMenu = new QMenu(Translated(QT_TR_NOOP("Options")), widget);
    p.clips.optionsMenu->addActions(p.clips.options->actions());
    connect(p.clips.options.get(), &common::ObjectOptionsActionGroup::SignalSetMotionBlur, this,
            [this](bool motionBlur) { SetClipMotionBlur(motionBlur); });
    p.clips.useProxy = p.Make(QT_TR_NOOP("Use Proxy"), widget, false, kNoCommand, false);
    p.clips.useProxy->setCheckable(true);
    connect(p.clips.useProxy, &QAction::triggered, this, [this](bool checked) { SetClipUseProxies(checked); });
    p.clips.labelMenu = new common::ColorLabelMenu(widget);
    p.clips.labelMenu->SetModel(document ? document->ColorLabelManager() : nullptr);
    connect(p.clips.labelMenu, &common::ColorLabelMenu::ColorLabelWasChanged, this,
            [this](const common::ColorLabelPtr& label) { SetClipLabel(label); });
    connect(p.clips.labelMenu, &common::ColorLabelMenu::SelectMatchingLabels, this,
            [this](const common::ColorLabelPtr& label) { SelectClipsWithLabel(label); });
    if (widget)
        widget->addActions(p.clips.labelMenu->actions());
    p.clips.plane = p.Make(QT_TR_NOOP("Plane"), this, true, 2102, true);
    connect(p.clips.plane, &QAction::triggered, this, [this] { ShowPlaneDialog(); });
    p.clips.text = p.Make(QT_TR_NOOP("Text"), this, true, 2103, true);
    connect(p.clips.text, &QAction::triggered, this, [this] { InsertTextClip(); });
    p.clips.grade = p.Make(QT_TR_NOOP("Grade"), this, true, 2104, true);
    connect(p.clips.grade, &QAction::triggered, this, [this] { InsertGradeClip(); });

    // Speed and duration of the selected clips, and the eight position nudges.
    p.speedDuration = p.Make(QT_TR_NOOP("Speed/Duration..."), this, true, 1119, true);
    connect(p.speedDuration, &QAction::triggered, this, [this] { ShowSpeedDurationDialog(PanelWidget()); });
    p.nudges = new QActionGroup(this);
    p.nudges->setExclusive(false);
    for (int code = 0; code < 8; ++code) {
        auto* nudge = new QAction(p.nudges);
        nudge->setData(code);
        if (p.shortcuts)
            p.shortcuts->RegisterAction(1107 + quint32(code), nudge, p.shortcutContext);
        nudge->setCheckable(false);
        // Within the panel, so that other panels' arrow keys stay theirs.
        nudge->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (widget)
            widget->addAction(nudge);
    }
    connect(p.nudges, &QActionGroup::triggered, this, [this](QAction* nudge) {
        bool converted = false;
        const int code = nudge->data().toInt(&converted);
        NudgePosition(converted ? code : 0);
    });

    // The main context menu; entries whose action does not exist are left out.
    p.contextMenu = new QMenu(widget);
    const QList<QObject*> entries = {
        p.clips.blendMenu,
        p.clips.optionsMenu,
        p.clips.labelMenu,
        p.speedDuration,
        p.rename,
        nullptr,
        p.view.scrollToPlayhead,
        p.view.setToContents,
        p.view.setToView,
        nullptr,
        p.makeCompositeShot,
        nullptr,
        p.keyFrames.previous,
        p.keyFrames.next,
        p.keyFrames.toggle,
        p.keyFrames.temporalMenu,
        p.keyFrames.spatialMenu,
        p.keyFrames.temporalLock,
        nullptr,
        p.clips.useProxy,
        nullptr,
        p.collapseAll,
        p.properties,
    };
    // The clip menus show the selected clips' blend mode, motion blur and label when it opens.
    connect(p.contextMenu, &QMenu::aboutToShow, this, [this] {
        const auto locked = ModelOrNull();
        if (!locked || !d)
            return;
        const auto self = std::static_pointer_cast<common::CommonModel>(locked);
        const auto& c = d->clips;
        if (c.blendMenu)
            c.blendMenu->menuAction()->setEnabled(c.blendModes->Update(self));
        if (c.optionsMenu)
            c.optionsMenu->menuAction()->setEnabled(c.options->Update(self));
        if (c.labelMenu)
            c.labelMenu->menuAction()->setEnabled(c.labelMenu->Update(SequenceTools::SelectedSequenceObjects(*locked)));
    });
    for (QObject* entry : entries) {
        if (!entry)
            p.contextMenu->addSeparator();
        else if (auto* menu = qobject_cast<QMenu*>(entry))
            p.contextMenu->addMenu(menu);
        else
            p.contextMenu->addAction(static_cast<QAction*>(entry));
    }
}

std::shared_ptr<SequenceActions> SequenceActions::Create(const std::shared_ptr<SequenceModel>& model, QWidget* widget,
                                                         const qvtl::QvID& shortcutContext)
{
    auto* made = new SequenceActions(model, widget, shortcutContext);
    made->SetModel(model);
    const QPointer<SequenceActions> guard(made);
    // Held by the pointer alone: a widget that goes first must not delete it a second time.
    return std::shared_ptr<SequenceActions>(made, [guard](SequenceActions* actions) {
        if (guard)
            delete actions;
    });
}

SequenceActions::~SequenceActions()
{
    d.reset();
    SetModel(nullptr);
}

std::shared_ptr<SequenceModel> SequenceActions::LockedModel() const { return std::shared_ptr<SequenceModel>(d->model); }

std::shared_ptr<SequenceModel> SequenceActions::ModelOrNull() const { return d ? d->model.lock() : nullptr; }

QWidget* SequenceActions::PanelWidget() const { return d ? d->widget.data() : nullptr; }

QAction* SequenceActions::ToolAction(int toolId) const
{
    for (int i = 0; i < kToolCount; ++i) {
        if (kTools[i].tool == toolId)
            return d->tools.toolActions[i];
    }
    return nullptr;
}

QActionGroup* SequenceActions::ToolGroup() const { return d->tools.tools; }
QAction* SequenceActions::SnappingAction() const { return d->tools.snapping; }
QAction* SequenceActions::SyncScrollingAction() const { return d->tools.syncScrolling; }
QAction* SequenceActions::SettingsAction() const { return d->tools.settings; }
QAction* SequenceActions::JumpToTimeAction() const { return d->view.jumpToTime; }
QAction* SequenceActions::IncrementScaleAction() const { return d->view.incrementScale; }
QAction* SequenceActions::DecrementScaleAction() const { return d->view.decrementScale; }
QAction* SequenceActions::ScrollToPlayheadAction() const { return d->view.scrollToPlayhead; }
QAction* SequenceActions::SetToContentsAction() const { return d->view.setToContents; }
QAction* SequenceActions::SetToViewAction() const { return d->view.setToView; }
QAction* SequenceActions::CreateTimelineCacheAction() const { return d->view.createCache; }
QAction* SequenceActions::CreateInOutTimelineCacheAction() const { return d->view.createInOutCache; }
QAction* SequenceActions::ClearTimelineCacheAction() const { return d->view.clearCache; }
QAction* SequenceActions::PreviousKeyFrameAction() const { return d->keyFrames.previous; }
QAction* SequenceActions::NextKeyFrameAction() const { return d->keyFrames.next; }
QAction* SequenceActions::ToggleKeyFramesAction() const { return d->keyFrames.toggle; }
QAction* SequenceActions::TemporalLockAction() const { return d->keyFrames.temporalLock; }
QMenu* SequenceActions::TemporalInterpolationMenu() const { return d->keyFrames.temporalMenu; }
QMenu* SequenceActions::SpatialInterpolationMenu() const { return d->keyFrames.spatialMenu; }
QAction* SequenceActions::MakeCompositeShotAction() const { return d->makeCompositeShot; }
QAction* SequenceActions::RenameRowAction() const { return d->rename; }
QAction* SequenceActions::CollapseAllAction() const { return d->collapseAll; }
QAction* SequenceActions::PropertiesAction() const { return d->properties; }
QMenu* SequenceActions::ContextMenu() const { return d->contextMenu; }
QMenu* SequenceActions::BlendMenu() const { return d->clips.blendMenu; }
common::BlendModeActionGroup* SequenceActions::BlendModes() const { return d->clips.blendModes.get(); }
QMenu* SequenceActions::OptionsMenu() const { return d->clips.optionsMenu; }
common::ObjectOptionsActionGroup* SequenceActions::ClipOptions() const { return d->clips.options.get(); }
QAction* SequenceActions::UseProxyAction() const { return d->clips.useProxy; }
common::ColorLabelMenu* SequenceActions::LabelMenu() const { return d->clips.labelMenu; }
QAction* SequenceActions::PlaneAction() const { return d->clips.plane; }
QAction* SequenceActions::TextAction() const { return d->clips.text; }
QAction* SequenceActions::GradeAction() const { return d->clips.grade; }
QAction* SequenceActions::SpeedDurationAction() const { return d->speedDuration; }
QActionGroup* SequenceActions::NudgeGroup() const { return d->nudges; }

namespace {

QAction* TemporalType(const composition::KeyFrameTypeActionGroup* group, int type)
{
    if (!group)
        return nullptr;
    for (QAction* action : group->actions()) {
        if (action->data().toInt() == type)
            return action;
    }
    return nullptr;
}

} // namespace

QAction* SequenceActions::LinearAction() const
{
    return TemporalType(d->keyFrames.temporalTypes.get(), ledra::KeyFrame::TemporalLinear);
}
QAction* SequenceActions::SmoothAction() const
{
    return TemporalType(d->keyFrames.temporalTypes.get(), ledra::KeyFrame::TemporalSmooth);
}
QAction* SequenceActions::SmoothInAction() const
{
    return TemporalType(d->keyFrames.temporalTypes.get(), ledra::KeyFrame::TemporalSmoothIn);
}
QAction* SequenceActions::SmoothOutAction() const
{
    return TemporalType(d->keyFrames.temporalTypes.get(), ledra::KeyFrame::TemporalSmoothOut);
}
QAction* SequenceActions::ManualBezierAction() const
{
    return TemporalType(d->keyFrames.temporalTypes.get(), ledra::KeyFrame::TemporalManualBezier);
}
QAction* SequenceActions::ConstantAction() const
{
    return TemporalType(d->keyFrames.temporalTypes.get(), ledra::KeyFrame::TemporalConstant);
}

std::vector<QAction*> SequenceActions::EditingActions() const
{
    // "Cut", "Copy", "Paste", "Duplicate", "Rename", "Reset", "Remove", "Remove Dazezov",
    // "Select All", "Link", "Unlink", "Paste Here", "Ripple Delete Gap", "Ripple Delete Clip",
    // "Slice", "Speed/Duration...", "Collapse All", "Create Preset...", "Previous Keyframe",
    // "Next Keyframe", "Toggle Keyframe(s)", "Lock Temporal Control Points": the clip and
    // editing entries this panel does not have yet are null.
    std::vector<QAction*> actions(22, nullptr);
    actions[4] = d->rename;
    actions[15] = d->speedDuration;
    actions[16] = d->collapseAll;
    actions[18] = d->keyFrames.previous;
    actions[19] = d->keyFrames.next;
    actions[20] = d->keyFrames.toggle;
    actions[21] = d->keyFrames.temporalLock;
    actions.push_back(d->makeCompositeShot);
    // The eight nudges, in data order.
    for (int code = 0; code < 8; ++code)
        actions.push_back(d->nudges ? d->nudges->actions().value(code) : nullptr);
    if (d->keyFrames.temporalTypes) {
        const auto temporal = d->keyFrames.temporalTypes->actions();
        actions.insert(actions.end(), temporal.begin(), temporal.end());
    }
    if (d->keyFrames.spatialTypes) {
        const auto spatial = d->keyFrames.spatialTypes->actions();
        actions.insert(actions.end(), spatial.begin(), spatial.end());
    }
    return actions;
}

void SequenceActions::OnToolTriggered(QAction* action)
{
    const auto model = d->model.lock();
    if (!model || !action)
        return;
    bool ok = false;
    const int tool = action->data().toInt(&ok);
    model->SetTimelineTool(ok ? tool : 0);
}

void SequenceActions::PostSequenceField(int field)
{
    const auto model = LockedModel();
    common::FieldChangeMsg change;
    change.broadcast = true;
    change.type = common::TypeSequence;
    const auto sequence = model->Sequence();
    change.id = sequence ? sequence->ID() : qvtl::QvID::Null();
    change.object = sequence;
    change.field = field;
    model->Notify(change);
}

void SequenceActions::OnSnappingTriggered()
{
    const bool checked = d->tools.snapping && d->tools.snapping->isChecked();
    const auto model = d->model.lock();
    const auto sequence = model ? model->Sequence() : nullptr;
    if (!sequence)
        return;
    sequence->SetTimelineSnapMode(checked ? ledra::SnapMode_On : ledra::SnapMode_Off);
    PostSequenceField(1211);
}

void SequenceActions::OnSyncScrollingTriggered()
{
    const bool checked = d->tools.syncScrolling && d->tools.syncScrolling->isChecked();
    const auto model = LockedModel();
    if (const auto sequence = model->Sequence())
        sequence->SetTimelineScrollSyncMode(checked);
    PostSequenceField(1216);
}

void SequenceActions::PostSelection(const QHash<int, QList<qvtl::QvID>>& selection)
{
    common::SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 2);
    LockedModel()->Notify(message);
}

void SequenceActions::JumpToKeyFrame(bool next)
{
    const auto model = LockedModel();
    common::KeyFrameActions::Selection selection;
    if (common::KeyFrameActions::GoToAdjacentKeyFrame(model, next, selection))
        PostSelection(selection);
}

void SequenceActions::OnPreviousKeyFrame() { JumpToKeyFrame(false); }

void SequenceActions::OnNextKeyFrame() { JumpToKeyFrame(true); }

void SequenceActions::OnToggleKeyFrames() { PostSelection(common::KeyFrameActions::ToggleKeyFrames(LockedModel())); }

namespace {

/// One clip, or a clip and its linked partner: what a composite shot can be made of.
bool OneClipOrLinkedPair(const SequenceTools::ObjectSet& selected)
{
    if (selected.empty() || selected.size() > 2)
        return false;
    return selected.size() == 1 || (*std::next(selected.begin()))->ID() == (*selected.begin())->LinkedObjectID();
}

} // namespace

void SequenceActions::OnMakeCompositeShot()
{
    const auto model = d ? d->model.lock() : nullptr;
    if (!model)
        return;
    const SequenceTools::ObjectSet selected = SequenceTools::SelectedSequenceObjects(*model);
    if (!OneClipOrLinkedPair(selected))
        return;
    const auto first = *selected.begin();
    const QString name = tr("%1 Composite Shot").arg(QString::fromStdWString(first->Name()));
    common::ConvertToCompositionDialog dialog(name, 0, common::ConvertToCompositionDialog::SequenceKind, false,
                                              d->widget ? d->widget->window() : nullptr);
    const std::weak_ptr<SequenceModel> weak = model;
    connect(
        &dialog, &common::ConvertToCompositionDialog::ConvertLayerToComp, this,
        [weak](const QString& compName, common::ConvertToCompFrom from, common::ConvertToCompAttributes attributes) {
            if (const auto locked = weak.lock())
                SequenceTools::MakeCompositeShot(locked, compName, from, attributes);
        });
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.exec();
}

void SequenceActions::OnMessage(const common::Message& message)
{
    if (message.Type() == common::MsgSelectionChanged && d && d->makeCompositeShot) {
        const auto model = d->model.lock();
        d->makeCompositeShot->setEnabled(model && OneClipOrLinkedPair(SequenceTools::SelectedSequenceObjects(*model)));
        return;
    }
    if (message.Type() != common::MsgFieldChange || !d)
        return;
    const auto& change = static_cast<const common::FieldChangeMsg&>(message);
    if (change.type != common::TypeSequence)
        return;
    const auto model = d->model.lock();
    const auto sequence = model ? model->Sequence() : nullptr;
    if (!sequence)
        return;
    if (change.field == common::FieldSequenceTimelineTool) {
        if (QAction* tool = ToolAction(model->TimelineTool()))
            tool->setChecked(true);
    } else if (change.field == 1211) {
        if (d->tools.snapping && sequence->TimelineSnapMode() == ledra::SnapMode_On)
            d->tools.snapping->setChecked(true);
        else if (d->tools.snapping && sequence->TimelineSnapMode() == ledra::SnapMode_Off)
            d->tools.snapping->setChecked(false);
    } else if (change.field == 1216) {
        if (d->tools.syncScrolling)
            d->tools.syncScrolling->setChecked(sequence->TimelineScrollSyncMode());
    }
}

} // namespace kesp::ui::sequence
