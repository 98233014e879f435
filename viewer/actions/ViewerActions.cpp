/*
 * Builds a viewer's menus and actions and keeps their checks, visibility and enabled states in
 * step with the active timeline. The constructor creates them; afterwards ModelChanged hands out
 * the model and SetTimelineProxy the proxy, and the Refresh methods read the proxy and write to
 * the actions. OnMessage picks the refreshes that a timeline message calls for. User choices run
 * the other way, from menu and action signals to the handlers, which change the view state or the
 * playhead. The shared Private record holds actions and menus through QPointer, since the owner
 * widget may delete them first.
 */
#include "viewer/actions/ViewerActions.h"

#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/RemoveMsg.h"
#include "common/ShortcutsController.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "exportpanel/ExportFrameAction.h"
#include "render/RenderCache.h"
#include "render/RenderManager.h"
#include "render/TimelineProxy.h"
#include "viewer/FullScreenPreviewWidget.h"
#include "viewer/actions/PreviewSwitch.h"
#include "viewer/actions/ViewerActionRecords.h"

#include <QActionGroup>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <exception>

namespace kesp::ui::viewer {

namespace {

// Shared by all items of the Set Screen menu; the "screenNumber" property tells them apart. The
// tool table uses the same number, which does no harm because tool actions are not in the options
// menu.
constexpr int kSetScreenCode = 1012;

// Gives 0 for a null action or data that is no integer. Since 0 is also the code of the 2D layout,
// use it only on actions that were given data.
int Code(const QAction* action)
{
    bool ok = false;
    const int code = action ? action->data().toInt(&ok) : 0;
    return ok ? code : 0;
}

// The group must not be null: it is the item's parent, so the items are deleted together with it.
QAction* MakeItem(QActionGroup* group, const QString& text, int data)
{
    auto* action = new QAction(text, group);
    action->setData(data);
    action->setCheckable(true);
    group->addAction(action);
    return action;
}

// Callers pass what their QPointers hold, so an action that has been deleted arrives as null and
// is skipped.
void ShowAndEnable(QAction* action, bool visible, bool enabled)
{
    if (!action)
        return;
    action->setVisible(visible);
    action->setEnabled(enabled);
}

// Setting the check emits toggled but not triggered, so a refresh never runs the handlers meant
// for user choices.
void Check(QAction* action, bool checked)
{
    if (action)
        action->setChecked(checked);
}

/// The Set Screen menu: "None", a separator and one item per screen; the stored preference
/// decides the check, "None" when it matches no screen.
QMenu* BuildSetScreenMenu(QWidget* owner)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QScreen* primary = QGuiApplication::primaryScreen();
    const int stored = common::KespUserPref::FullScreenPreviewScreen();

    // The menu owns the group and the group owns the items, so deleting the menu removes
    // everything built here. The rebuild in the constructor depends on this.
    auto* menu = new QMenu(ViewerActions::tr("Set Screen"), owner);
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    QAction* none = MakeItem(group, ViewerActions::tr("None"), kSetScreenCode);
    // OnOptionsTriggered takes this number as the screen index; -1 means no screen.
    none->setProperty("screenNumber", -1);
    menu->addAction(none);
    menu->addSeparator();
    bool checked = false;
    for (int i = 0; i < screens.size(); ++i) {
        const QScreen* screen = screens.at(i);
        // QScreen reports its size in device-independent pixels, so the label multiplies by the
        // ratio: 1536 × 864 at 1.25 is shown as 1920 × 1080. Rounding removes the fractions that
        // such ratios can leave.
        const double ratio = screen->devicePixelRatio();
        const double width = std::round(screen->size().width() * ratio);
        const double height = std::round(screen->size().height() * ratio);
        // The label counts screens from 1, while the "screenNumber" property and the stored
        // preference count from 0. Six significant digits keep sizes below a million free of
        // exponents.
        const QString text =
            ViewerActions::tr("Screen %1 - %2 %3 %4%5")
                .arg(i + 1)
                .arg(QString::number(width, 'g', 6), QString(QChar(0x00D7)), QString::number(height, 'g', 6),
                     screen == primary ? ViewerActions::tr(" (Main Display)") : QString());
        QAction* item = MakeItem(group, text, kSetScreenCode);
        item->setProperty("screenNumber", i);
        if (i == stored) {
            item->setChecked(true);
            checked = true;
        }
        menu->addAction(item);
    }
    // Reached when the stored index has no screen, for example 2 with only two screens connected.
    if (!checked)
        none->setChecked(true);

    QPointer<QWidget> guardedOwner(owner);
    QPointer<QActionGroup> guardedGroup(group);
    // Worked out at each opening because the viewer may have moved to another screen. The item for
    // the viewer's own screen is disabled: with the viewer on index 0, "Screen 1" is greyed out
    // while "None" and the other screens can be chosen.
    QObject::connect(menu, &QMenu::aboutToShow, owner, [guardedOwner, guardedGroup] {
        if (!guardedOwner || !guardedGroup)
            return;
        const int own = QGuiApplication::screens().indexOf(guardedOwner->screen());
        for (QAction* item : guardedGroup->actions()) {
            const QVariant number = item->property("screenNumber");
            item->setEnabled(!number.isValid() || number.toInt() != own);
        }
    });
    return menu;
}

// One tool of the toolbar. The member pointer names the ToolActions field that receives the
// action, which lets a single loop in the constructor fill them all.
struct ToolRow {
    QPointer<QAction> ToolActions::*member;
    const char* text;
    int code;
    // Negative for a tool without a shortcut command; the constructor then skips the registration,
    // which takes an unsigned id.
    int commandId;
    const char* eventName;
};

// The codes run from 1001 to 1012 without a gap, and CheckTool's range test relies on that, so
// extend both together. The texts are only marked for translation here; the context in the macro
// must stay the class name for tr() to find them later.
const ToolRow kToolRows[] = {
    {&ToolActions::selectionToolAction, QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Selection Tool"), 1001,
     5000, "viewer selection tool clicked"},
    {&ToolActions::translateToolAction, QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Translate"), 1002, 5001,
     "viewer translate tool clicked"},
    {&ToolActions::textToolAction, QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Text"), 1003, 5006,
     "viewer text tool clicked"},
    {&ToolActions::rectangleMaskToolAction, QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Rectangle Mask"),
     1004, 5007, "viewer rectangle mask tool clicked"},
    {&ToolActions::ellipseMaskToolAction, QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Ellipse Mask"), 1005,
     5008, "viewer ellipse mask tool clicked"},
    {&ToolActions::polygonMaskToolAction, QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Polygon Mask"), 1006,
     5012, "viewer polygon mask tool clicked"},
    {&ToolActions::roundedRectMaskToolAction, QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Rounded Rect Mask"),
     1007, 5011, "viewer rounded rect mask tool clicked"},
    {&ToolActions::starMaskToolAction, QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Star Mask"), 1008, 5013,
     "viewer star mask tool clicked"},
    {&ToolActions::freehandMaskToolAction,
     QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Freehand Mask / Edit Points"), 1009, 5009,
     "viewer freehand mask tool clicked"},
    {&ToolActions::freehandPathToolAction,
     QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Freehand Path / Edit Points"), 1010, 5014,
     "viewer freehand path tool clicked"},
    {&ToolActions::orbitSelectedLayersToolAction,
     QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Orbit Around Selected Layers"), 1011, 5010,
     "viewer orbit around layer tool clicked"},
    {&ToolActions::orbitClickedPointToolAction,
     QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Orbit Around Clicked Point"), 1012, -1,
     "viewer orbit around point tool clicked"},
};

// Like ToolRow, but without a code, since these actions are connected one by one and not told
// apart by their data. A null event name leaves the action without the tracking properties.
struct PlaybackRow {
    QPointer<QAction> PlaybackActions::*member;
    const char* text;
    int commandId;
    const char* eventName;
};

// Row order is also the order in which the actions are registered and added to the owner widget.
const PlaybackRow kPlaybackRows[] = {
    {&PlaybackActions::loopPlaybackAction, QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Loop Playback"), 31,
     nullptr},
    {&PlaybackActions::setInPointAction, QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Set In Point"), 20,
     nullptr},
    {&PlaybackActions::setOutPointAction, QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Set Out Point"), 21,
     nullptr},
    {&PlaybackActions::playheadToStartAction,
     QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Move Playhead To Start"), 26, nullptr},
    {&PlaybackActions::playheadToEndAction,
     QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Move Playhead To End"), 27, nullptr},
    {&PlaybackActions::playheadToInPointAction,
     QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Move Playhead To In Point"), 28, nullptr},
    {&PlaybackActions::playheadToOutPointAction,
     QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Move Playhead To Out Point"), 29, nullptr},
    {&PlaybackActions::nextEditPointAction, QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Next Edit Point"),
     1101, nullptr},
    {&PlaybackActions::previousEditPointAction,
     QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Previous Edit Point"), 1100, nullptr},
    {&PlaybackActions::nextFrameAction, QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Next Frame"), 23,
     nullptr},
    {&PlaybackActions::jumpForward10Action,
     QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Jump 10 Frames Forward"), 25, nullptr},
    {&PlaybackActions::previousFrameAction, QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Previous Frame"), 22,
     nullptr},
    {&PlaybackActions::jumpBackward10Action,
     QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Jump 10 Frames Backward"), 24, nullptr},
    {&PlaybackActions::playPauseAction, QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Play/Pause"), 30,
     "playback toggled"},
    {&PlaybackActions::shuttleLeftAction, QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Shuttle Left"), 32,
     "shuttled left"},
    {&PlaybackActions::shuttleRightAction, QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Shuttle Right"), 33,
     "shuttled right"},
    {&PlaybackActions::shuttleStopAction, QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewerActions", "Shuttle Stop"), 34,
     "shuttled stop"},
};

} // namespace

// The object gets no Qt parent, so the shared pointer alone decides how long it lives.
std::shared_ptr<ViewerActions> ViewerActions::Create(const std::shared_ptr<common::KespDocument>& document,
                                                     QWidget* ownerWidget, const qvtl::QvID& context)
{
    return std::make_shared<ViewerActions>(document, ownerWidget, context);
}

// Creates submenus before the menu that holds them, and actions before their connections. The
// owner may be null: the receivers chosen here then fall back to this object, and no action is
// added to a widget. Nothing is read from a timeline yet, so most checks stay unset until
// SetTimelineProxy runs.
ViewerActions::ViewerActions(const std::shared_ptr<common::KespDocument>& document, QWidget* ownerWidget,
                             const qvtl::QvID& context)
    : QObject(nullptr)
    , d(new Private)
{
    d->ownerWidget = ownerWidget;
    d->document = document;
    d->context = context;
    // True if the document already has its shortcuts, in which case RegisterCommand assigns keys
    // as the actions are made. Otherwise the commands are only collected, and ModelChanged
    // registers them later.
    d->shortcutsRegistered = document && document->ShortcutsController();
    common::ShortcutsController* shortcuts = document ? document->ShortcutsController().get() : nullptr;
    QWidget* owner = ownerWidget;
    ViewOptionsActions& options = d->viewOptions;

    // Colour bit depth, channels and controls alignment.
    {
        ColorBitDepthActions& depth = options.colorBitDepth;
        depth.group = new QActionGroup(owner);
        depth.group->setExclusive(true);
        depth.integer8Action = MakeItem(depth.group, tr("8-bit Integer"), 0);
        depth.float16Action = MakeItem(depth.group, tr("16-bit Float"), 1);
        depth.float16LinearAction = MakeItem(depth.group, tr("16-bit Float - Linear Color"), 2);
        depth.float32Action = MakeItem(depth.group, tr("32-bit Float"), 3);
        depth.float32LinearAction = MakeItem(depth.group, tr("32-bit Float - Linear Color"), 4);
        depth.menu = new QMenu(tr("Color Bit Depth"), owner);
        // All five items go into the menu; RefreshBitDepthChecks later hides the ones that don't
        // suit the project's colour setting.
        depth.menu->addActions(depth.group->actions());
        QObject* receiver = owner ? static_cast<QObject*>(owner) : static_cast<QObject*>(this);
        // The receiver is the owner widget, which may outlive this object: the call is guarded.
        QPointer<ViewerActions> self(this);
        connect(depth.menu, &QMenu::triggered, receiver, [self](QAction* action) {
            if (self)
                self->OnColorBitDepthTriggered(action);
        });

        // The data values are stored unchanged as the view's colorChannel, and RefreshViewOptions
        // maps them back to items, so the numbers must agree in both places.
        ColorChannelActions& channels = options.colorChannels;
        channels.group = new QActionGroup(owner);
        channels.group->setExclusive(true);
        channels.rgbAction = MakeItem(channels.group, tr("RGB"), 0);
        channels.rgbStraightAction = MakeItem(channels.group, tr("RGB Straight"), 1);
        channels.alphaAction = MakeItem(channels.group, tr("Alpha"), 2);
        channels.redAction = MakeItem(channels.group, tr("Red"), 3);
        channels.greenAction = MakeItem(channels.group, tr("Green"), 4);
        channels.blueAction = MakeItem(channels.group, tr("Blue"), 5);
        channels.menu = new QMenu(tr("Color Channels"), owner);
        channels.menu->addActions({channels.rgbAction, channels.rgbStraightAction, channels.alphaAction});
        channels.menu->addSeparator();
        channels.menu->addActions({channels.redAction, channels.greenAction, channels.blueAction});

        // These codes are stored as the view's controlsAlignment and read back in
        // RefreshControlsAlignment.
        ControlsAlignmentActions& alignment = options.controlsAlignment;
        alignment.group = new QActionGroup(owner);
        alignment.group->setExclusive(true);
        alignment.localAction = MakeItem(alignment.group, tr("Local"), 0);
        alignment.worldAction = MakeItem(alignment.group, tr("World"), 1);
        alignment.viewAction = MakeItem(alignment.group, tr("View"), 2);
        alignment.menu = new QMenu(tr("Controls Alignment"), owner);
        alignment.menu->addActions(alignment.group->actions());
    }

    // View options.
    options.fullScreenPreview = document ? document->FullScreenPreview() : nullptr;
    // Unlike MakeItem it puts the action in no group, so the options toggle independently. The
    // data value selects the case in OnOptionsTriggered.
    const auto makeOption = [owner](const QString& text, int data, bool checkable) {
        auto* action = new QAction(text, owner);
        action->setData(data);
        action->setCheckable(checkable);
        return action;
    };
    options.floorPlaneAction = makeOption(tr("Floor Plane"), 1001, true);
    options.showMotionPathAction = makeOption(tr("Show Motion Path"), 1008, true);
    options.showEffectControlsAction = makeOption(tr("Show Effect Controls"), 1009, true);
    options.billboardParticlesAction = makeOption(tr("Billboard Particles In Current View"), 1010, true);
    options.showMotionTrackingPathsAction = makeOption(tr("Show Motion Tracking Paths"), 1007, true);
    // Not checkable, because it opens a dialog; RefreshViewOptions gives it a colour swatch as its
    // icon.
    options.backgroundColorAction = makeOption(tr("Background Color"), 1005, false);
    // Some platforms hide menu icons by default, which would hide the swatch.
    options.backgroundColorAction->setIconVisibleInMenu(true);
    options.checkerboardBackgroundAction = makeOption(tr("Checkerboard Background"), 1006, true);
    // Without a preview widget neither the action nor the Set Screen menu is made, so later code
    // must test for them.
    if (options.fullScreenPreview) {
        common::FullScreenPreviewWidget* preview = options.fullScreenPreview;
        // OnOptionsTriggered has no case for 1011; this action is served by its own triggered
        // connection at the end of the constructor.
        options.fullScreenPreviewAction = makeOption(tr("Full Screen Preview"), 1011, true);
        // FollowEnabled reports only later changes, so the present state is read here first.
        options.fullScreenPreviewAction->setChecked(PreviewSwitch::IsEnabled(preview));
        RegisterCommand(shortcuts, 5026, options.fullScreenPreviewAction);
        PreviewSwitch::FollowEnabled(preview, options.fullScreenPreviewAction);
        options.setScreenMenu = BuildSetScreenMenu(owner);
        QPointer<ViewerActions> self(this);
        // Replaces the Set Screen menu whenever a screen comes or goes, since its items carry
        // screen indices that would then be out of date. It looks the options menu up when it
        // runs, because that menu does not exist yet at this point.
        const auto rebuild = [self] {
            if (!self)
                return;
            ViewerActions::Private* d = self->d;
            ViewOptionsActions& o = d->viewOptions;
            if (!o.optionsMenu || !d->ownerWidget)
                return;
            if (o.setScreenMenu) {
                // The entry is taken out before its menu is deleted, and the deletion takes the
                // old group and items along.
                o.optionsMenu->removeAction(o.setScreenMenu->menuAction());
                delete o.setScreenMenu.data();
            }
            o.setScreenMenu = BuildSetScreenMenu(d->ownerWidget);
            // Inserting before the separator kept for this purpose puts the new menu where the old
            // one was.
            o.optionsMenu->insertMenu(o.setScreenSeparator, o.setScreenMenu);
        };
        QObject* receiver = owner ? static_cast<QObject*>(owner) : static_cast<QObject*>(this);
        // The sender is the application object, which normally outlives the viewer. Naming a
        // receiver makes Qt drop the connection when that receiver is destroyed.
        connect(qGuiApp, &QGuiApplication::screenAdded, receiver, rebuild);
        connect(qGuiApp, &QGuiApplication::screenRemoved, receiver, rebuild);
    }
    options.exportFrameAction = new exporter::ExportFrameAction(owner);
    // The shortcut then works only while the focus is in the owner widget or one of its children,
    // so the same key can be used elsewhere in the window. This also requires the action to be
    // added to that widget, which addToOwner does.
    options.exportFrameAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    const auto addToOwner = [owner](QAction* action) {
        if (owner)
            owner->addAction(action);
    };
    addToOwner(options.exportFrameAction);
    const struct {
        QPointer<QAction> ViewOptionsActions::*member;
        QString text;
        int commandId;
    } zoomRows[] = {
        {&ViewOptionsActions::scaleToFitAction, tr("Scale to Fit"), 40},
        {&ViewOptionsActions::zoomInAction, tr("Zoom In"), 41},
        {&ViewOptionsActions::zoomOutAction, tr("Zoom Out"), 42},
    };
    // The key is registered before the action joins the owner, the same order the playback actions
    // need.
    for (const auto& row : zoomRows) {
        auto* action = new QAction(row.text, owner);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        RegisterCommand(shortcuts, row.commandId, action);
        addToOwner(action);
        options.*row.member = action;
    }
    options.optionsMenu = new QMenu(owner);
    options.optionsMenu->addMenu(options.colorBitDepth.menu);
    options.optionsMenu->addSeparator();
    options.optionsMenu->addActions({options.floorPlaneAction, options.showMotionPathAction,
                                     options.showEffectControlsAction, options.billboardParticlesAction,
                                     options.backgroundColorAction, options.checkerboardBackgroundAction,
                                     options.showMotionTrackingPathsAction});
    options.optionsMenu->addSeparator();
    options.optionsMenu->addMenu(options.colorChannels.menu);
    options.optionsMenu->addMenu(options.controlsAlignment.menu);
    options.optionsMenu->addSeparator();
    if (options.fullScreenPreview) {
        options.optionsMenu->addAction(options.fullScreenPreviewAction);
        options.optionsMenu->addMenu(options.setScreenMenu);
        // Remembered as the place where a rebuilt Set Screen menu is inserted.
        options.setScreenSeparator = options.optionsMenu->addSeparator();
    }
    options.optionsMenu->setProperty("special-style", QStringLiteral("viewer-options-item"));

    // Layout.
    {
        ViewLayoutActions& layout = d->layoutActions;
        layout.group = new QActionGroup(owner);
        layout.group->setExclusive(true);
        layout.noneLayoutAction = MakeItem(layout.group, tr("None"), 5);
        layout.layout2DAction = MakeItem(layout.group, tr("2D"), 0);
        // The two items can't be picked but stay in the group, so RefreshLayoutActions can still
        // check them for codes 5 and 0 and take the menu title from them.
        for (QAction* hidden : {layout.noneLayoutAction.data(), layout.layout2DAction.data()}) {
            hidden->setEnabled(false);
            hidden->setVisible(false);
        }
        layout.layout1Action = MakeItem(layout.group, tr("1"), 1);
        layout.layout2Action = MakeItem(layout.group, tr("2"), 2);
        layout.layout3Action = MakeItem(layout.group, tr("3"), 3);
        layout.layout4Action = MakeItem(layout.group, tr("4"), 4);
        // Kept out of the exclusive group and not checkable, so a reset leaves the check on the
        // current layout.
        layout.resetLayoutAction = new QAction(tr("Reset Layout"), owner);
        layout.resetLayoutAction->setData(1000);
        layout.menu = new QMenu(owner);
        layout.menu->addActions(layout.group->actions());
        layout.menu->addSeparator();
        layout.menu->addAction(layout.resetLayoutAction);
    }

    // Tools.
    {
        ToolActions& tools = d->toolActions;
        // Owned by this object, unlike the groups above that belong to the owner widget, so the
        // tool actions disappear together with the viewer's actions.
        tools.group = new QActionGroup(this);
        tools.group->setExclusive(true);
        for (const ToolRow& row : kToolRows) {
            auto* action = new QAction(tr(row.text), tools.group);
            action->setData(row.code);
            action->setCheckable(true);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            action->setProperty("track-action", true);
            action->setProperty("tracked-action-event-name", QString::fromLatin1(row.eventName));
            tools.group->addAction(action);
            // Skips "Orbit Around Clicked Point", whose id is -1; the cast would turn it into a
            // huge command id.
            if (row.commandId >= 0)
                RegisterCommand(shortcuts, static_cast<quint32>(row.commandId), action);
            tools.*row.member = action;
        }
        // A widget-bound shortcut reacts only for actions that have been added to a widget.
        if (owner)
            owner->addActions(tools.group->actions());
    }

    // Playback and playhead.
    {
        PlaybackActions& playback = d->playbackActions;
        // Creates all the actions first; keys and owner follow in a second pass, once the
        // properties set in between are in place.
        for (const PlaybackRow& row : kPlaybackRows) {
            auto* action = new QAction(tr(row.text), this);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            if (row.eventName) {
                action->setProperty("track-action", true);
                action->setProperty("tracked-action-event-name", QString::fromLatin1(row.eventName));
            }
            playback.*row.member = action;
        }
        playback.loopPlaybackAction->setCheckable(true);
        playback.setInPointAction->setProperty("trigger-on-mouse-down", true);
        playback.setOutPointAction->setProperty("trigger-on-mouse-down", true);
        // Keys first, then the owner: the application's event filter only remembers the
        // mouse-down actions that already carry a shortcut when they are added.
        for (const PlaybackRow& row : kPlaybackRows) {
            RegisterCommand(shortcuts, static_cast<quint32>(row.commandId), playback.*row.member);
            addToOwner(playback.*row.member);
        }
        QObject* receiver = owner ? static_cast<QObject*>(owner) : static_cast<QObject*>(this);
        // Pairs the twelve playhead and in/out actions with their handlers. Loop, play/pause and
        // the three shuttle actions are not connected in this constructor.
        const struct {
            QPointer<QAction> PlaybackActions::*member;
            void (ViewerActions::*handler)();
        } handlers[] = {
            {&PlaybackActions::setInPointAction, &ViewerActions::OnSetInPoint},
            {&PlaybackActions::setOutPointAction, &ViewerActions::OnSetOutPoint},
            {&PlaybackActions::playheadToStartAction, &ViewerActions::OnPlayheadToStart},
            {&PlaybackActions::playheadToEndAction, &ViewerActions::OnPlayheadToEnd},
            {&PlaybackActions::playheadToInPointAction, &ViewerActions::OnPlayheadToInPoint},
            {&PlaybackActions::playheadToOutPointAction, &ViewerActions::OnPlayheadToOutPoint},
            {&PlaybackActions::nextEditPointAction, &ViewerActions::OnNextEditPoint},
            {&PlaybackActions::previousEditPointAction, &ViewerActions::OnPreviousEditPoint},
            {&PlaybackActions::nextFrameAction, &ViewerActions::OnNextFrame},
            {&PlaybackActions::jumpForward10Action, &ViewerActions::OnJumpForward10},
            {&PlaybackActions::previousFrameAction, &ViewerActions::OnPreviousFrame},
            {&PlaybackActions::jumpBackward10Action, &ViewerActions::OnJumpBackward10},
        };
        QPointer<ViewerActions> self(this);
        for (const auto& entry : handlers) {
            // Copied into the lambda by value, since the local table is gone by the time an action
            // is triggered.
            const auto handler = entry.handler;
            connect(playback.*entry.member, &QAction::triggered, receiver, [self, handler] {
                if (self)
                    (self.data()->*handler)();
            });
        }
    }

    // These connections use this object as receiver, so Qt removes them when it is destroyed and
    // they need no guard.
    connect(options.optionsMenu, &QMenu::triggered, this, &ViewerActions::OnOptionsTriggered);
    connect(options.colorChannels.menu, &QMenu::triggered, this, &ViewerActions::OnColorChannelTriggered);
    connect(options.controlsAlignment.menu, &QMenu::triggered, this, &ViewerActions::OnControlsAlignmentTriggered);
    connect(d->layoutActions.menu, &QMenu::triggered, this, &ViewerActions::OnLayoutTriggered);
    if (options.fullScreenPreview)
        connect(options.fullScreenPreviewAction, &QAction::triggered, this,
                &ViewerActions::OnFullScreenPreviewTriggered);
}

ViewerActions::~ViewerActions()
{
    // Leaving the model calls ModelChanged, which still needs the records.
    Detach();
    // Frees the record but not the actions and menus it points to: those parented to the owner
    // widget stay with it, and those parented to this object are deleted by QObject afterwards.
    delete d;
    d = nullptr;
}

// Remembers the command even when no shortcuts exist yet, so that RegisterShortcuts can catch up.
// Registration happens at once if a controller is given.
void ViewerActions::RegisterCommand(common::ShortcutsController* shortcuts, quint32 commandId, QAction* action)
{
    if (!action)
        return;
    d->commands.emplace_back(commandId, action);
    if (shortcuts)
        shortcuts->RegisterAction(commandId, action, d->context);
}

void ViewerActions::RegisterShortcuts(common::ShortcutsController* shortcuts)
{
    // Runs its loop at most once per object, and not at all if the constructor already registered
    // the keys. Later model changes therefore don't register the same action again.
    if (!shortcuts || d->shortcutsRegistered)
        return;
    d->shortcutsRegistered = true;
    for (const auto& [commandId, action] : d->commands) {
        // An action may have been deleted since it was recorded; its QPointer is then null and the
        // entry is skipped.
        if (action)
            shortcuts->RegisterAction(commandId, action, d->context);
    }
}

// Ignores both arguments and asks Model() for the current one. With no model, the weak copies and
// the export action are still reset before the early return, so the handlers stop acting on the
// old model.
void ViewerActions::ModelChanged(const std::shared_ptr<common::TimelineModel>&,
                                 const std::shared_ptr<common::TimelineModel>&)
{
    const auto model = Model();
    d->viewOptions.model = model;
    d->viewOptions.colorBitDepth.model = model;
    d->playbackActions.model = model;
    if (d->viewOptions.exportFrameAction)
        d->viewOptions.exportFrameAction->SetModel(model);
    if (!model)
        return;
    const auto document = model->Document();
    // A viewer made before the document was known takes the keys of the document's set now.
    if (document && document->ShortcutsController())
        RegisterShortcuts(document->ShortcutsController().get());
    if (document && document->SignalSlotController()) {
        // Several models can come from the same document, and UniqueConnection keeps each change
        // from adding another connection and repeated refreshes. It works here because the slot is
        // a member function; Qt can't detect duplicate lambdas.
        connect(document->SignalSlotController().get(), &common::SignalSlotController::SignalRefreshViewerTools, this,
                &ViewerActions::OnRefreshViewerTools, Qt::UniqueConnection);
    }
}

// The signal can arrive while no timeline is bound, so both the proxy and the model are required.
void ViewerActions::OnRefreshViewerTools()
{
    if (d->timelineProxy && Model())
        RefreshAll();
}

void ViewerActions::SetTimelineProxy(const std::shared_ptr<TimelineProxy>& proxy)
{
    d->timelineProxy = proxy;
    // Must be set before the bit-depth refresh below, which reads the proxy from this weak copy
    // and not from the shared pointer.
    d->viewOptions.colorBitDepth.timelineProxy = proxy;
    if (proxy) {
        // If the panel reports an override, only the menu checks follow it; otherwise the
        // project's depth is also written to the views. An exception ends just this part, and the
        // refresh at the end still runs.
        try {
            int bpc = 1000;
            if (proxy->PanelState().BitDepthWasOverridden(bpc))
                RefreshBitDepthChecks(bpc);
            else
                RefreshBitDepthFromProject();
        } catch (const std::exception&) {
        }
    }
    d->playbackActions.timelineProxy = proxy;
    // Comes last so that the refreshes see the new proxy everywhere. With a null proxy they return
    // at once, leaving the actions as they last were.
    RefreshAll();
}

// Held weakly and used only by RefreshPlaybackActions, for proxies of type 2, to judge the
// playhead by the layer's own range.
void ViewerActions::SetLayer(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    d->playbackActions.layer = layer;
    RefreshPlaybackActions();
}

// Only moves the check; the tool's triggered signal is not emitted. A code outside the table
// leaves the current tool checked.
void ViewerActions::CheckTool(int code)
{
    if (code < 1001 || code > 1012 || !d->toolActions.group)
        return;
    for (QAction* action : d->toolActions.group->actions()) {
        if (Code(action) == code) {
            action->setChecked(true);
            return;
        }
    }
}

void ViewerActions::CheckToolAction(int code) { CheckTool(code); }

// Gives 20 entries, or 15 when play/pause, loop and the three shuttle actions are left out. The
// list can contain null, since a deleted action's QPointer yields null, so callers must test each
// entry.
std::vector<QAction*> ViewerActions::ShortcutActions(bool withoutTransport) const
{
    const PlaybackActions& p = d->playbackActions;
    const ViewOptionsActions& o = d->viewOptions;
    std::vector<QAction*> actions = {p.previousFrameAction,      p.nextFrameAction,       p.jumpBackward10Action,
                                     p.jumpForward10Action,      p.playheadToStartAction, p.playheadToEndAction,
                                     p.setInPointAction,         p.setOutPointAction,     p.playheadToInPointAction,
                                     p.playheadToOutPointAction, p.nextEditPointAction,   p.previousEditPointAction};
    if (!withoutTransport) {
        for (QAction* action : {p.playPauseAction.data(), p.loopPlaybackAction.data(), p.shuttleLeftAction.data(),
                                p.shuttleRightAction.data(), p.shuttleStopAction.data()})
            actions.push_back(action);
    }
    for (QAction* action : {o.scaleToFitAction.data(), o.zoomInAction.data(), o.zoomOutAction.data()})
        actions.push_back(action);
    return actions;
}

void ViewerActions::OnMessage(const common::Message& message)
{
    switch (message.Type()) {
    case common::MsgInsert:
    case common::MsgRemove: {
        // Both message classes have their own `type` field, so the cast must follow the message
        // type tested just before.
        const int kind = message.Type() == common::MsgInsert ? static_cast<const common::InsertMsg&>(message).type
                                                             : static_cast<const common::RemoveMsg&>(message).type;
        // Adding or removing a camera can affect every group of actions, while other layer kinds
        // cause no refresh here.
        if (kind == common::TypeCameraLayer && d->timelineProxy)
            RefreshAll();
        break;
    }
    case common::MsgFieldChange:
        switch (static_cast<const common::FieldChangeMsg&>(message).field) {
        case 1101:
        // These two fields apply the project's depth again, which also ends an override in the
        // current layout.
        case 1106: RefreshBitDepthFromProject(); break;
        case 1203:
        case 1205:
        case 2601:
        case 2609:
        case 5560:
            RefreshPlaybackActions();
            RefreshToolActions();
            break;
        case 1704:
        case 1705:
        case 3003: RefreshToolActions(); break;
        case 1710:
        case 11000:
            RefreshViewOptions();
            RefreshControlsAlignment();
            RefreshLayoutActions();
            break;
        // The handlers also post 1706 to 1709, which have no case here; that is why they update
        // the affected checks themselves.
        default: break;
        }
        break;
    default: break;
    }
}

// Leaves out the bit-depth checks, which SetTimelineProxy and OnMessage update. Each method tests
// the proxy and catches its own exceptions, so one failure doesn't stop the others.
void ViewerActions::RefreshAll()
{
    RefreshLayoutActions();
    RefreshToolActions();
    RefreshPlaybackActions();
    RefreshViewOptions();
    RefreshControlsAlignment();
}

void ViewerActions::RefreshControlsAlignment()
{
    const auto& proxy = d->timelineProxy;
    if (!proxy)
        return;
    try {
        ControlsAlignmentActions& alignment = d->viewOptions.controlsAlignment;
        // An unknown code leaves the previous check in place.
        switch (proxy->ActiveViewState().controlsAlignment) {
        case 0: Check(alignment.localAction, true); break;
        case 1: Check(alignment.worldAction, true); break;
        case 2: Check(alignment.viewAction, true); break;
        default: break;
        }
        // The menu action is the entry shown in the parent menu, so hiding it removes the whole
        // submenu for 2D timelines and for proxies of type 2.
        if (alignment.menu)
            alignment.menu->menuAction()->setVisible(proxy->Is3D() && proxy->ProxyType() != 2);
    } catch (const std::exception&) {
    }
}

// Copies the active view's state into the options menu and changes nothing in the view itself.
// OnOptionsTriggered calls it after each choice, so checks always end up showing what was actually
// stored.
void ViewerActions::RefreshViewOptions()
{
    const auto& proxy = d->timelineProxy;
    if (!proxy)
        return;
    try {
        ViewOptionsActions& o = d->viewOptions;
        const ledra::PanelRenderState::State& state = proxy->ActiveViewState();
        const int kind = proxy->ProxyType();
        const bool threeD = proxy->Is3D();
        if (o.floorPlaneAction) {
            o.floorPlaneAction->setChecked(state.showFloorPlane);
            o.floorPlaneAction->setVisible(threeD);
        }
        if (o.showMotionPathAction) {
            o.showMotionPathAction->setChecked(state.showMotionPath);
            o.showMotionPathAction->setVisible(kind != 2);
        }
        if (o.showEffectControlsAction) {
            o.showEffectControlsAction->setChecked(state.showEffectControls);
            o.showEffectControlsAction->setVisible(kind != 2);
        }
        if (o.billboardParticlesAction) {
            o.billboardParticlesAction->setChecked(state.billboardParticles);
            // Needs a 3D timeline and a view type other than 1, so switching views can hide it
            // even when the timeline stays the same.
            o.billboardParticlesAction->setVisible(threeD && state.viewType != 1);
        }
        if (o.backgroundColorAction) {
            const ledra::KespColor& c = state.renderOptions.backgroundColor;
            QPixmap swatch(16, 16);
            // Clamps in the same way as the colour dialog's starting value, so the swatch and the
            // dialog show the same colour.
            swatch.fill(QColor::fromRgbF(qBound(0.0f, c.R(false), 1.0f), qBound(0.0f, c.G(false), 1.0f),
                                         qBound(0.0f, c.B(false), 1.0f)));
            o.backgroundColorAction->setIcon(QIcon(swatch));
        }
        Check(o.checkerboardBackgroundAction, state.showCheckerboard);
        if (o.fullScreenPreview) {
            if (o.fullScreenPreviewAction) {
                o.fullScreenPreviewAction->setChecked(PreviewSwitch::IsEnabled(o.fullScreenPreview));
                o.fullScreenPreviewAction->setVisible(kind != 2);
                // With "None" chosen the index is -1 and the action is greyed out. The Set Screen
                // menu is not disabled along with it, so a screen can still be picked.
                o.fullScreenPreviewAction->setEnabled(PreviewSwitch::ScreenIndex(o.fullScreenPreview) >= 0);
            }
            if (o.setScreenMenu)
                o.setScreenMenu->menuAction()->setVisible(kind != 2);
        }
        if (o.showMotionTrackingPathsAction) {
            o.showMotionTrackingPathsAction->setChecked(state.showMotionTrackingPaths);
            // The reverse of the motion path and effect control items: shown only for proxies of
            // type 2.
            o.showMotionTrackingPathsAction->setVisible(kind == 2);
        }
        // Export Frame keeps its own enabled state in step with the active timeline.
        if (o.exportFrameAction)
            o.exportFrameAction->setVisible(kind != 2);
        if (o.optionsMenu)
            o.optionsMenu->setTitle(tr("Options"));
        ColorChannelActions& channels = o.colorChannels;
        // The channel items are an exclusive group, so checking one is enough; an unknown code
        // changes nothing.
        switch (state.colorChannel) {
        case 0: Check(channels.rgbAction, true); break;
        case 1: Check(channels.rgbStraightAction, true); break;
        case 2: Check(channels.alphaAction, true); break;
        case 3: Check(channels.redAction, true); break;
        case 4: Check(channels.greenAction, true); break;
        case 5: Check(channels.blueAction, true); break;
        default: break;
        }
    } catch (const std::exception&) {
    }
}

// Checks the item for the panel's layout first and then builds the menu title from it. Code 2
// gives "View: 2", and code 0 checks the hidden item and gives "View: 2D".
void ViewerActions::RefreshLayoutActions()
{
    const auto& proxy = d->timelineProxy;
    if (!proxy)
        return;
    try {
        ViewLayoutActions& layout = d->layoutActions;
        const int code = proxy->PanelState().Layout();
        if (layout.group) {
            for (QAction* item : layout.group->actions()) {
                if (Code(item) == code) {
                    item->setChecked(true);
                    break;
                }
            }
        }
        if (layout.menu) {
            // Without a checked item the title simply has no name after the colon.
            const QAction* checked = layout.group ? layout.group->checkedAction() : nullptr;
            layout.menu->setTitle(tr("View: %1").arg(checked ? checked->text() : QString()));
            layout.menu->menuAction()->setVisible(proxy->Is3D() && proxy->ProxyType() != 2);
        }
    } catch (const std::exception&) {
    }
}

void ViewerActions::RefreshToolActions()
{
    const auto& proxy = d->timelineProxy;
    if (!proxy)
        return;
    try {
        ToolActions& tools = d->toolActions;
        // These ten tools stay visible and are only greyed out when the proxy does not offer their
        // mode. The null test comes first because Code would turn a missing action into mode 0.
        for (QAction* action : {tools.selectionToolAction.data(), tools.translateToolAction.data(),
                                tools.textToolAction.data(), tools.freehandMaskToolAction.data(),
                                tools.freehandPathToolAction.data(), tools.rectangleMaskToolAction.data(),
                                tools.ellipseMaskToolAction.data(), tools.polygonMaskToolAction.data(),
                                tools.roundedRectMaskToolAction.data(), tools.starMaskToolAction.data()})
            ShowAndEnable(action, true, action && proxy->IsToolModeAvailable(Code(action)));
        const auto camera = proxy->ActiveCameraLayer();
        // Without an active camera nothing counts as locked, and the orbit tools depend on the
        // proxy's answer alone.
        const bool locked = camera && camera->IsLocked();
        for (QAction* action : {tools.orbitSelectedLayersToolAction.data(), tools.orbitClickedPointToolAction.data()}) {
            const bool supported = action && proxy->IsToolModeAvailable(Code(action));
            // An orbit tool is hidden when its mode is unavailable but only disabled when the
            // camera is locked.
            ShowAndEnable(action, supported, supported && !locked);
        }
        QAction* checked = tools.group ? tools.group->checkedAction() : nullptr;
        // Must follow the updates above. If an orbit tool is checked and the camera becomes
        // locked, that tool was just disabled, so the check moves to the selection tool.
        if (checked && (!checked->isVisible() || !checked->isEnabled()))
            Check(tools.selectionToolAction, true);
    } catch (const std::exception&) {
    }
}

// Decides which playback actions are shown and whether the playhead can still move each way. It
// only reads the model, and must run again after each playhead or range change to stay correct.
void ViewerActions::RefreshPlaybackActions()
{
    const auto& proxy = d->timelineProxy;
    if (!proxy)
        return;
    try {
        PlaybackActions& p = d->playbackActions;
        // The proxy's model need not be a timeline model; the cast then gives null and `known` is
        // false.
        const auto model = std::dynamic_pointer_cast<common::TimelineModel>(proxy->Model());
        const bool known = model != nullptr;
        long long playhead = known ? model->PlayheadFrame() : 0;
        long long count = known ? model->Settings().FrameCount() : 0;
        bool transport = true;
        switch (proxy->ProxyType()) {
        case 0:
        case 1: break;
        case 2:
            transport = false;
            // Shifts to the layer's own frames. For a layer from 100 to 200 and the playhead at
            // 150, the playhead becomes 50 and the count 99. If the layer is gone, the model's
            // numbers are used unchanged.
            if (const auto layer = p.layer.lock()) {
                playhead -= layer->StartFrame();
                count = static_cast<long long>(layer->EndFrame()) - layer->StartFrame() - 1;
            }
            break;
        // For another proxy type the actions keep their present state.
        default: return;
        }
        // Type 2 hides these seven, including the in and out point setters, while the actions that
        // move the playhead stay.
        for (QAction* action : {p.loopPlaybackAction.data(), p.playPauseAction.data(), p.setInPointAction.data(),
                                p.setOutPointAction.data(), p.shuttleLeftAction.data(), p.shuttleRightAction.data(),
                                p.shuttleStopAction.data()})
            ShowAndEnable(action, transport, transport);
        for (QAction* action :
             {p.playheadToStartAction.data(), p.playheadToEndAction.data(), p.playheadToInPointAction.data(),
              p.playheadToOutPointAction.data(), p.nextEditPointAction.data(), p.previousEditPointAction.data()})
            ShowAndEnable(action, true, true);
        // Without a timeline model there is no playhead to judge by; the steps stay available.
        const bool forward = !known || playhead < count - 1;
        // With 100 frames, forward is on at frame 98 and off at 99, and backward is off only at 0
        // or below.
        const bool backward = !known || playhead > 0;
        ShowAndEnable(p.nextFrameAction, true, forward);
        ShowAndEnable(p.jumpForward10Action, true, forward);
        ShowAndEnable(p.previousFrameAction, true, backward);
        // The jumps share the single-step conditions, so at frame 3 the jump back is still
        // enabled; Clamped then lands it on 0.
        ShowAndEnable(p.jumpBackward10Action, true, backward);
    } catch (const std::exception&) {
    }
}

// Drops the cached frames of the one sequence or composition behind the model. The handlers call
// it before they store a setting that changes the picture, and it does nothing if the model,
// document or render manager is missing.
void ViewerActions::ClearTimelineRenderCache(const std::shared_ptr<common::TimelineModel>& model) const
{
    if (!model)
        return;
    const auto document = model->Document();
    if (!document || !document->RenderManager())
        return;
    RenderCache& cache = document->RenderManager()->Cache();
    if (!cache.IsAvailable())
        return;
    // The kind decides what is cleared and also makes the static cast to CompositionModel valid;
    // for other kinds the cache stays untouched.
    switch (model->ModelKind()) {
    case common::CommonModel::ModelEditingSequence:
        if (const auto project = document->Project(); project && project->Sequence())
            cache.ClearSequenceCache(*project->Sequence());
        break;
    case common::CommonModel::ModelCompositeShot:
        if (const auto shot = std::static_pointer_cast<composition::CompositionModel>(model)->Composition())
            cache.ClearCompositionCache(*shot);
        break;
    default: break;
    }
}

// Announces a changed view field through the proxy, so call it after the new value has been
// stored. Without a proxy nothing is sent.
void ViewerActions::PostTimelineField(int field) const
{
    if (d->timelineProxy)
        d->timelineProxy->NotifyTimelineFieldChanged(field);
}

} // namespace kesp::ui::viewer
