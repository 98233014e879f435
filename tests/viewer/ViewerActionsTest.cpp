// The viewer's actions and menus on a real panel widget with the compiled-in shortcut set, a
// real composite-shot model and its proxies: the action table, the menus, the refreshes that
// follow the view state, the project and the model, and the keys in the panel.

#include "support/KeySequences.h"
#include "support/ShotModelFixture.h"

#include "app/KespEventFilter.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/RemoveMsg.h"
#include "common/ShortcutsController.h"
#include "common/SignalSlotController.h"
#include "common/settings/EditionConstants.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/project/Project.h"
#include "exportpanel/ExportFrameAction.h"
#include "render/RenderCache.h"
#include "render/RenderManager.h"
#include "render/TimelineProxies.h"
#include "sequence/SequenceModel.h"
#include "viewer/FullScreenPreviewWidget.h"
#include "viewer/actions/ViewerActionRecords.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using kesp::ui::common::ShortcutsController;
using namespace kesp::ui::viewer;

namespace {

using Members = ViewerActions::Private;

/// A menu's entries: "-" for a separator, ">" and the title for a sub-menu, else the text.
std::vector<QString> Entries(const QMenu* menu)
{
    std::vector<QString> entries;
    for (const QAction* action : menu->actions()) {
        // A sub-menu is represented by an ordinary action that has a text too, so menu() must be
        // asked before text(); otherwise the entry would lose its ">" mark.
        if (action->isSeparator())
            entries.push_back(QStringLiteral("-"));
        else if (action->menu())
            entries.push_back(QStringLiteral(">") + action->menu()->title());
        else
            entries.push_back(action->text());
    }
    return entries;
}

/// The texts of the entries a menu shows.
std::vector<QString> VisibleTexts(const QMenu* menu)
{
    std::vector<QString> texts;
    for (const QAction* action : menu->actions()) {
        // A hidden separator is left out as well. The action's own flag is read, so the menu need
        // not be open.
        if (action->isVisible())
            texts.push_back(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return texts;
}

// A null action becomes "<null>" instead of being skipped, so the list keeps its length and the
// later entries keep their positions.
std::vector<QString> Texts(const std::vector<QAction*>& actions)
{
    std::vector<QString> texts;
    for (const QAction* action : actions)
        texts.push_back(action ? action->text() : QStringLiteral("<null>"));
    return texts;
}

// Lets the expected lists be written as plain UTF-8 literals and compared directly with the lists
// read from a menu.
std::vector<QString> Strings(std::initializer_list<const char*> list)
{
    std::vector<QString> out;
    for (const char* s : list)
        out.push_back(QString::fromUtf8(s));
    return out;
}

// SetUp prepares the document, the shot and a panel widget but makes no actions. A test first
// installs whatever Create has to find, such as a preview widget or a camera, and then calls
// Make() or creates the actions itself. M() and Post() need the actions to exist, and State() also
// needs a proxy.
class ViewerActionsTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        // The three controllers go into the document before any test calls ViewerActions::Create,
        // which receives the document and registers its commands with the shortcuts controller.
        document->SetShortcutsController(ShortcutsController::Create(kesp::ui::common::kZavoraEdition, true));
        document->SetSignalSlotController(std::make_shared<kesp::ui::common::SignalSlotController>());
        document->SetRenderManager(std::make_shared<RenderManager>(nullptr, true));
        BuildShot(10, 40);
        owner = std::make_unique<QWidget>();
        owner->resize(200, 200);
        // The owner deletes this child, so the raw pointer is valid only until TearDown. Strong
        // focus lets it take the keyboard, which the key test needs to type inside the panel and
        // not on the panel itself.
        child = new QWidget(owner.get());
        child->setFocusPolicy(Qt::StrongFocus);
        child->resize(100, 100);
    }
    void TearDown() override
    {
        // The actions were created with a raw pointer to the owner, so they are released while
        // that widget still exists.
        actions.reset();
        owner.reset();
    }
    /// Makes the actions (with or without a preview widget) and binds the model and a proxy.
    void Make(bool bind = true)
    {
        actions = ViewerActions::Create(document, owner.get(), context);
        // Without binding, the proxy stays null and State() must not be called until the test has
        // set one.
        if (!bind)
            return;
        // Binding the proxy brings about the first refresh, so the model is set before it and is
        // there to be read.
        actions->SetModel(model);
        proxy = MakeCompositionProxy(model, 0, nullptr);
        actions->SetTimelineProxy(proxy);
    }
    // Inserts a camera at index 0, which moves the layer of BuildShot to index 1, and sets the
    // parent before the insertion. The actions are not told: a test either calls this before
    // Make(), so the first refresh finds the camera, or sends the insert message itself.
    std::shared_ptr<kesp::ledra::CameraLayer> AddCamera()
    {
        auto camera = kesp::ledra::CameraLayer::Create(L"Camera", 0, 100);
        camera->SetParentComposition(shot->ID(), std::static_pointer_cast<kesp::ledra::LayerContainer>(shot));
        shot->Layers().Insert(0, camera);
        return camera;
    }
    // The reference belongs to the current actions object, so a test that creates the actions
    // again has to fetch it again.
    const Members& M() const { return actions->Members(); }
    // This is the live state of the active view. Writing to it does not update the menus by
    // itself; the tests follow a write with Post() or the hub's refresh signal.
    kesp::ledra::PanelRenderState::State& State() { return proxy->ActiveViewState(); }
    /// Sends the field change that the model posts for a field of the shot.
    void Post(int field)
    {
        // The message goes straight to the actions and not through the model, so the refresh is
        // finished when this returns and no other observer takes part.
        kesp::ui::common::FieldChangeMsg message;
        message.type = 1404;
        message.id = shot->ID();
        message.field = field;
        actions->OnMessage(message);
    }

    // Commands are registered under this id, and FindAction needs the same one to find them. Tests
    // that create the actions several times reuse it.
    qvtl::QvID context = qvtl::QvID::Generate();
    std::unique_ptr<QWidget> owner;
    QWidget* child = nullptr;
    std::shared_ptr<TimelineProxy> proxy;
    std::shared_ptr<ViewerActions> actions;
};

// One expected action. The getter receives the members as an argument and holds no action, so a
// single table can serve whatever actions a test has made. The order of the keys matters: the
// first one is the key shown in the tool tip.
struct ActionRow {
    const char* name;
    std::function<QAction*(const Members&)> get;
    const char* text;
    int data; // -1: none
    bool checkable;
    const char* eventName; // "track-action" with this name; null: not tracked
    bool onMouseDown;
    int commandId; // -1: not registered
    std::vector<const char*> keys;
};

// Keeps the order of the table, because QList compares element by element and an action's first
// shortcut is its primary one.
QList<QKeySequence> KeysOf(const std::vector<const char*>& texts)
{
    QList<QKeySequence> keys;
    for (const char* text : texts)
        keys.append(zdtest::Key(text));
    return keys;
}

/// The non-empty sequences (the set writes a command without a key as one empty value).
QList<QKeySequence> NonEmpty(const QList<QKeySequence>& keys)
{
    QList<QKeySequence> out;
    // Command 5012 has no key, so its single empty sequence is dropped and the result equals the
    // empty list that KeysOf gives for its row.
    for (const QKeySequence& key : keys) {
        if (!key.isEmpty())
            out.append(key);
    }
    return out;
}

// The explicit return type turns the QPointer member into a plain QAction pointer. The lambdas
// capture nothing, so they stay valid after the actions they were used on are gone.
#define TOOL(member) [](const Members& m) -> QAction* { return m.toolActions.member; }
#define PLAY(member) [](const Members& m) -> QAction* { return m.playbackActions.member; }
#define VIEW(member) [](const Members& m) -> QAction* { return m.viewOptions.member; }

const std::vector<ActionRow>& Rows()
{
    // Built on the first call and then shared, so the returned reference stays valid for the rest
    // of the program.
    static const std::vector<ActionRow> rows = {
        {"selection",
         TOOL(selectionToolAction),
         "Selection Tool",
         1001,
         true,
         "viewer selection tool clicked",
         false,
         5000,
         {"V"}},
        {"translate",
         TOOL(translateToolAction),
         "Translate",
         1002,
         true,
         "viewer translate tool clicked",
         false,
         5001,
         {"H"}},
        {"text", TOOL(textToolAction), "Text", 1003, true, "viewer text tool clicked", false, 5006, {"T"}},
        {"rectangle",
         TOOL(rectangleMaskToolAction),
         "Rectangle Mask",
         1004,
         true,
         "viewer rectangle mask tool clicked",
         false,
         5007,
         {"R"}},
        {"ellipse",
         TOOL(ellipseMaskToolAction),
         "Ellipse Mask",
         1005,
         true,
         "viewer ellipse mask tool clicked",
         false,
         5008,
         {"E"}},
        {"polygon",
         TOOL(polygonMaskToolAction),
         "Polygon Mask",
         1006,
         true,
         "viewer polygon mask tool clicked",
         false,
         5012,
         {}},
        {"rounded",
         TOOL(roundedRectMaskToolAction),
         "Rounded Rect Mask",
         1007,
         true,
         "viewer rounded rect mask tool clicked",
         false,
         5011,
         {}},
        {"star", TOOL(starMaskToolAction), "Star Mask", 1008, true, "viewer star mask tool clicked", false, 5013, {}},
        {"freehandMask",
         TOOL(freehandMaskToolAction),
         "Freehand Mask / Edit Points",
         1009,
         true,
         "viewer freehand mask tool clicked",
         false,
         5009,
         {"F"}},
        {"freehandPath",
         TOOL(freehandPathToolAction),
         "Freehand Path / Edit Points",
         1010,
         true,
         "viewer freehand path tool clicked",
         false,
         5014,
         {}},
        {"orbitLayers",
         TOOL(orbitSelectedLayersToolAction),
         "Orbit Around Selected Layers",
         1011,
         true,
         "viewer orbit around layer tool clicked",
         false,
         5010,
         {"B"}},
        {"orbitPoint",
         TOOL(orbitClickedPointToolAction),
         "Orbit Around Clicked Point",
         1012,
         true,
         "viewer orbit around point tool clicked",
         false,
         -1,
         {}},
        {"loop", PLAY(loopPlaybackAction), "Loop Playback", -1, true, nullptr, false, 31, {"Ctrl+L"}},
        {"in", PLAY(setInPointAction), "Set In Point", -1, false, nullptr, true, 20, {"I"}},
        {"out", PLAY(setOutPointAction), "Set Out Point", -1, false, nullptr, true, 21, {"O"}},
        {"start", PLAY(playheadToStartAction), "Move Playhead To Start", -1, false, nullptr, false, 26, {"Home"}},
        {"end", PLAY(playheadToEndAction), "Move Playhead To End", -1, false, nullptr, false, 27, {"End"}},
        {"toIn",
         PLAY(playheadToInPointAction),
         "Move Playhead To In Point",
         -1,
         false,
         nullptr,
         false,
         28,
         {"Shift+I"}},
        {"toOut",
         PLAY(playheadToOutPointAction),
         "Move Playhead To Out Point",
         -1,
         false,
         nullptr,
         false,
         29,
         {"Shift+O"}},
        {"nextEdit", PLAY(nextEditPointAction), "Next Edit Point", -1, false, nullptr, false, 1101, {"PgDown"}},
        {"previousEdit",
         PLAY(previousEditPointAction),
         "Previous Edit Point",
         -1,
         false,
         nullptr,
         false,
         1100,
         {"PgUp"}},
        {"nextFrame", PLAY(nextFrameAction), "Next Frame", -1, false, nullptr, false, 23, {".", "Ctrl+Right"}},
        {"forward10",
         PLAY(jumpForward10Action),
         "Jump 10 Frames Forward",
         -1,
         false,
         nullptr,
         false,
         25,
         {"Shift+.", "Ctrl+Shift+Right"}},
        {"previousFrame",
         PLAY(previousFrameAction),
         "Previous Frame",
         -1,
         false,
         nullptr,
         false,
         22,
         {",", "Ctrl+Left"}},
        {"backward10",
         PLAY(jumpBackward10Action),
         "Jump 10 Frames Backward",
         -1,
         false,
         nullptr,
         false,
         24,
         {"Shift+,", "Ctrl+Shift+Left"}},
        {"play", PLAY(playPauseAction), "Play/Pause", -1, false, "playback toggled", false, 30, {"Space"}},
        {"shuttleLeft", PLAY(shuttleLeftAction), "Shuttle Left", -1, false, "shuttled left", false, 32, {"J"}},
        {"shuttleRight", PLAY(shuttleRightAction), "Shuttle Right", -1, false, "shuttled right", false, 33, {"L"}},
        {"shuttleStop", PLAY(shuttleStopAction), "Shuttle Stop", -1, false, "shuttled stop", false, 34, {"K"}},
        {"scaleToFit", VIEW(scaleToFitAction), "Scale to Fit", -1, false, nullptr, false, 40, {"`"}},
        {"zoomIn", VIEW(zoomInAction), "Zoom In", -1, false, nullptr, false, 41, {"="}},
        {"zoomOut", VIEW(zoomOutAction), "Zoom Out", -1, false, nullptr, false, 42, {"-"}},
    };
    return rows;
}

} // namespace

// Every tool, playback and zoom action: its text, data, flags and properties, the command it is
// registered under in the panel's context with the keys of the compiled-in set, the tool tip and
// the shortcut scope.
TEST_F(ViewerActionsTest, ActionTable)
{
    Make();
    ShortcutsController& shortcuts = *document->ShortcutsController();
    const QList<QAction*> ownerActions = owner->actions();
    for (const ActionRow& row : Rows()) {
        SCOPED_TRACE(row.name);
        QAction* action = row.get(M());
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(row.text));
        // A row with -1 expects no data at all. This is asked with isValid(), since toInt() would
        // read an unset value as 0, which is real data for some menu items.
        if (row.data < 0)
            EXPECT_FALSE(action->data().isValid());
        else
            EXPECT_EQ(action->data(), QVariant(row.data));
        EXPECT_EQ(action->isCheckable(), row.checkable);
        EXPECT_EQ(action->property("trigger-on-mouse-down").toBool(), row.onMouseDown);
        // An unset property reads as false and as an empty string, so rows without an event name
        // need no property to be present.
        EXPECT_EQ(action->property("track-action").toBool(), row.eventName != nullptr);
        EXPECT_EQ(action->property("tracked-action-event-name").toString(),
                  row.eventName ? QString::fromUtf8(row.eventName) : QString());
        EXPECT_EQ(action->shortcutContext(), Qt::WidgetWithChildrenShortcut);
        EXPECT_TRUE(ownerActions.contains(action));
        const QList<QKeySequence> keys = KeysOf(row.keys);
        EXPECT_EQ(action->shortcuts(), keys);
        // The registration is checked both ways: the command leads to this very action in the
        // panel's context, and the keys stored for the command are those the action carries. The
        // row without a command id is left out.
        if (row.commandId >= 0) {
            EXPECT_EQ(shortcuts.FindAction(static_cast<quint32>(row.commandId), context), action);
            EXPECT_EQ(NonEmpty(shortcuts.KeySequences(static_cast<quint32>(row.commandId))), keys);
        }
        // Only the first key is shown: Next Frame has "." and "Ctrl+Right", and its tool tip reads
        // "Next Frame (.)". Without a key there are no brackets either.
        if (keys.isEmpty())
            EXPECT_EQ(action->toolTip(), QString::fromUtf8(row.text));
        else
            EXPECT_EQ(action->toolTip(),
                      QStringLiteral("%1 (%2)").arg(QString::fromUtf8(row.text),
                                                    keys.first().toString(QKeySequence::NativeText)));
    }
    // Export Frame is added to the panel with its scope but takes no key of its own.
    QAction* exportFrame = M().viewOptions.exportFrameAction;
    ASSERT_NE(exportFrame, nullptr);
    EXPECT_EQ(exportFrame->text(), QStringLiteral("Export Frame..."));
    EXPECT_EQ(exportFrame->shortcutContext(), Qt::WidgetWithChildrenShortcut);
    EXPECT_TRUE(exportFrame->shortcuts().isEmpty());
    EXPECT_TRUE(ownerActions.contains(exportFrame));
    EXPECT_FALSE(exportFrame->isEnabled()) << "the shot is not the active timeline yet";
    // Both values are stored before the message is posted, because the message names a changed
    // field but carries no timeline; whoever reacts has to read the project's metadata.
    project->Metadata().SetIntegerValue(project->ID(), 11000, 1404);
    project->Metadata().SetQvIDValue(project->ID(), 11001, shot->ID());
    kesp::ui::common::FieldChangeMsg activeChanged;
    activeChanged.field = 11000;
    model->Notify(activeChanged);
    EXPECT_TRUE(exportFrame->isEnabled()) << "the active shot has a layer";
    EXPECT_EQ(M().viewOptions.exportFrameAction->Model(), model) << "it follows the viewer's model";
    // The metadata still names the shot as active, so the action is disabled here by the loss of
    // its model alone.
    actions->SetModel(nullptr);
    EXPECT_EQ(M().viewOptions.exportFrameAction->Model(), nullptr);
    EXPECT_FALSE(exportFrame->isEnabled());
    // No preview widget: no Full Screen Preview, no Set Screen menu.
    EXPECT_EQ(M().viewOptions.fullScreenPreviewAction, nullptr);
    EXPECT_EQ(M().viewOptions.setScreenMenu, nullptr);
}

// The two edit-point commands take the page keys, and nothing else in the set does.
TEST_F(ViewerActionsTest, DefaultSetGivesThePageKeysToTheEditPointsOnly)
{
    for (int edition : {kesp::ui::common::kZavoraEdition, kesp::ui::common::kCorvelEdition}) {
        SCOPED_TRACE(edition);
        // A separate controller is made for each edition, since the one in the document holds the
        // set of a single edition.
        ShortcutsController shortcuts(edition, true);
        EXPECT_EQ(shortcuts.KeySequences(1101), zdtest::Keys({"PgDown"}));
        EXPECT_EQ(shortcuts.KeySequences(1100), zdtest::Keys({"PgUp"}));
        int pageKeys = 0;
        // Goes through the keys of every named command. The two checks above would not notice a
        // third command that also uses PgDown, and Qt treats a key shared by two enabled actions
        // in the same scope as ambiguous instead of triggering either one normally.
        for (auto it = shortcuts.CommandNames().begin(); it != shortcuts.CommandNames().end(); ++it) {
            for (const QKeySequence& key : shortcuts.KeySequences(it.key())) {
                if (key == zdtest::Key("PgDown") || key == zdtest::Key("PgUp"))
                    ++pageKeys;
            }
        }
        EXPECT_EQ(pageKeys, 2);
    }
}

TEST_F(ViewerActionsTest, MenuOrders)
{
    // Left unbound so that the entries are those Create made. Entries() lists hidden items too, so
    // what a refresh would hide makes no difference to the order.
    Make(false);
    const Members& m = M();
    EXPECT_TRUE(m.viewOptions.optionsMenu->title().isEmpty()) << "no title before the first refresh";
    EXPECT_EQ(Entries(m.viewOptions.optionsMenu),
              Strings({">Color Bit Depth", "-", "Floor Plane", "Show Motion Path", "Show Effect Controls",
                       "Billboard Particles In Current View", "Background Color", "Checkerboard Background",
                       "Show Motion Tracking Paths", "-", ">Color Channels", ">Controls Alignment", "-"}));
    EXPECT_EQ(Entries(m.viewOptions.colorBitDepth.menu),
              Strings({"8-bit Integer", "16-bit Float", "16-bit Float - Linear Color", "32-bit Float",
                       "32-bit Float - Linear Color"}));
    EXPECT_EQ(Entries(m.viewOptions.colorChannels.menu),
              Strings({"RGB", "RGB Straight", "Alpha", "-", "Red", "Green", "Blue"}));
    EXPECT_EQ(Entries(m.viewOptions.controlsAlignment.menu), Strings({"Local", "World", "View"}));
    EXPECT_EQ(Entries(m.layoutActions.menu), Strings({"None", "2D", "1", "2", "3", "4", "-", "Reset Layout"}));
    EXPECT_EQ(m.viewOptions.optionsMenu->property("special-style").toString(), QStringLiteral("viewer-options-item"));
    EXPECT_TRUE(m.viewOptions.backgroundColorAction->isIconVisibleInMenu());

    // Data of the items: bit depths 0-4, channels 0-5, alignments 0-2, layouts and Reset Layout.
    const auto data = [](const QMenu* menu) {
        std::vector<int> values;
        for (const QAction* action : menu->actions()) {
            // Separators carry no data and would be read as 0, which is also the value of a real
            // item, so they are left out.
            if (!action->isSeparator())
                values.push_back(action->data().toInt());
        }
        return values;
    };
    EXPECT_EQ(data(m.viewOptions.colorBitDepth.menu), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(data(m.viewOptions.colorChannels.menu), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(data(m.viewOptions.controlsAlignment.menu), (std::vector<int>{0, 1, 2}));
    // Value and position differ: None comes first but carries 5, 2D carries 0, and layouts 1 to 4
    // carry their own number. Reset Layout has 1000, which cannot be mistaken for a layout.
    EXPECT_EQ(data(m.layoutActions.menu), (std::vector<int>{5, 0, 1, 2, 3, 4, 1000}));
    // Reset Layout is a command and not a choice. Being outside the group, it leaves the check on
    // the current layout when it is triggered.
    EXPECT_FALSE(m.layoutActions.resetLayoutAction->isCheckable());
    EXPECT_EQ(m.layoutActions.resetLayoutAction->actionGroup(), nullptr);
    for (QAction* hidden : {m.layoutActions.noneLayoutAction.data(), m.layoutActions.layout2DAction.data()}) {
        EXPECT_FALSE(hidden->isVisible());
        EXPECT_FALSE(hidden->isEnabled());
    }

    actions->SetModel(model);
    proxy = MakeCompositionProxy(model, 0, nullptr);
    actions->SetTimelineProxy(proxy);
    EXPECT_EQ(m.viewOptions.optionsMenu->title(), QStringLiteral("Options"));
}

// With a preview widget the options menu ends with Full Screen Preview, Set Screen and a
// separator; Set Screen lists "None" and every screen, and keeps the window's own screen from
// being chosen.
TEST_F(ViewerActionsTest, SetScreenMenu)
{
    // The preview has to be in the document before Make(), because Create adds the two entries
    // only when it finds one; ActionTable has none and sees both members null.
    auto* preview = new kesp::ui::common::FullScreenPreviewWidget(document, nullptr);
    document->SetFullScreenPreview(preview);
    Make();
    const Members& m = M();
    const std::vector<QString> options = Entries(m.viewOptions.optionsMenu);
    // Stops the test before end() - 3 could point outside the list.
    ASSERT_GE(options.size(), 3u);
    EXPECT_EQ(std::vector<QString>(options.end() - 3, options.end()),
              Strings({"Full Screen Preview", ">Set Screen", "-"}));
    EXPECT_EQ(m.viewOptions.optionsMenu->actions().last(), m.viewOptions.setScreenSeparator);
    QAction* full = m.viewOptions.fullScreenPreviewAction;
    EXPECT_EQ(full->data(), QVariant(1011));
    EXPECT_TRUE(full->isCheckable());
    EXPECT_EQ(full->shortcuts(), zdtest::Keys({"Ctrl+Shift+F"}));
    // The scope is the whole window, unlike the other actions, whose keys work only while the
    // focus is inside the panel.
    EXPECT_EQ(full->shortcutContext(), Qt::WindowShortcut);

    const QList<QScreen*> screens = QGuiApplication::screens();
    std::vector<QString> expected = Strings({"None", "-"});
    for (int i = 0; i < screens.size(); ++i) {
        // Qt gives logical sizes, so the pixel size needs the device ratio: a 960 x 540 screen
        // with ratio 2 is listed as 1920 x 1080. The label counts from 1, while the screenNumber
        // property counts from 0.
        const QSize size = screens.at(i)->size() * screens.at(i)->devicePixelRatio();
        expected.push_back(QStringLiteral("Screen %1 - %2 \u00D7 %3%4")
                               .arg(i + 1)
                               .arg(size.width())
                               .arg(size.height())
                               .arg(screens.at(i) == QGuiApplication::primaryScreen()
                                        ? QStringLiteral(" (Main Display)")
                                        : QString()));
    }
    EXPECT_EQ(Entries(m.viewOptions.setScreenMenu), expected);
    EXPECT_EQ(Entries(m.viewOptions.setScreenMenu).at(2),
              QString::fromUtf8("Screen 1 - 1920 \u00D7 1080 (Main Display)"))
        << "the test display is one 1920 x 1080 screen";
    // Item 0 is "None" and item 1 the separator, so screen n is found at index n + 2; item 2 is
    // screen 0, labelled "Screen 1".
    const QList<QAction*> items = m.viewOptions.setScreenMenu->actions();
    EXPECT_TRUE(items.at(0)->isChecked()) << "the stored screen -1 matches none";
    EXPECT_EQ(items.at(0)->property("screenNumber"), QVariant(-1));
    EXPECT_EQ(items.at(2)->property("screenNumber"), QVariant(0));
    EXPECT_EQ(items.at(2)->data(), QVariant(1012));

    // The stored screen is checked; one that matches no screen checks "None".
    using kesp::ui::common::KespUserPref;
    // The preferences of the editor's organisation, in the test program's private store.
    const QString organisation = QCoreApplication::organizationName();
    // Both names apply to the whole process, so they are saved here and put back below; otherwise
    // later tests would use the preferences of another application.
    const QString application = QCoreApplication::applicationName();
    QCoreApplication::setOrganizationName(QStringLiteral("Tessaro"));
    QCoreApplication::setApplicationName(QStringLiteral("Zavora Dazezov"));
    // Stored screen 0 checks item 0 + 2 = 2. Screen 7 does not exist on the one-screen display, so
    // item 0, "None", is checked.
    for (const auto& [stored, checkedIndex] : {std::pair{0, 2}, std::pair{7, 0}}) {
        ASSERT_TRUE(
            KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("FullScreenPreviewScreen"), stored));
        // The signal is emitted by hand with a screen that is already present. That makes the menu
        // read the preference again while the number of screens stays the same.
        emit qApp->screenAdded(QGuiApplication::primaryScreen());
        // The rebuild replaces the menu together with its items, so pointers taken before the
        // signal can no longer be used.
        const QList<QAction*> rebuiltItems = m.viewOptions.setScreenMenu->actions();
        for (int i = 0; i < rebuiltItems.size(); ++i)
            EXPECT_EQ(rebuiltItems.at(i)->isChecked(), i == checkedIndex) << "stored " << stored << ", item " << i;
    }
    ASSERT_TRUE(KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("FullScreenPreviewScreen"), -1));
    QCoreApplication::setOrganizationName(organisation);
    QCoreApplication::setApplicationName(application);
    emit qApp->screenAdded(QGuiApplication::primaryScreen());
    const QList<QAction*> items2 = m.viewOptions.setScreenMenu->actions();

    // Opened from a window on the first screen, that screen cannot be chosen.
    owner->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
    // Which screen is disabled is decided when the menu is about to open, from where the window is
    // then. Emitting the signal runs that step without a popup, but the owner must already be
    // shown.
    emit m.viewOptions.setScreenMenu->aboutToShow();
    EXPECT_TRUE(items2.at(0)->isEnabled());
    EXPECT_FALSE(items2.at(2)->isEnabled());

    // A screen added while the editor runs rebuilds the menu in its place.
    const QPointer<QMenu> old = m.viewOptions.setScreenMenu.data();
    // The QPointer turns null when the menu is deleted, so the check below also shows that the old
    // menu is gone as soon as the signal returns and not at some later deletion.
    emit qApp->screenAdded(QGuiApplication::primaryScreen());
    EXPECT_TRUE(old.isNull());
    ASSERT_NE(m.viewOptions.setScreenMenu, nullptr);
    EXPECT_EQ(Entries(m.viewOptions.setScreenMenu), expected);
    // The new menu must return to its old place, second from last, and not be appended after the
    // separator.
    const QList<QAction*> rebuilt = m.viewOptions.optionsMenu->actions();
    EXPECT_EQ(rebuilt.at(rebuilt.size() - 2), m.viewOptions.setScreenMenu->menuAction());
    EXPECT_EQ(rebuilt.last(), m.viewOptions.setScreenSeparator);

    // The layer viewer has neither.
    EXPECT_TRUE(full->isVisible());
    EXPECT_TRUE(m.viewOptions.setScreenMenu->menuAction()->isVisible());
    // A sub-menu is shown or hidden in its parent through its menuAction(), which is why that
    // action is asked and not the menu.
    actions->SetTimelineProxy(MakeLayerProxy(model, nullptr));
    EXPECT_FALSE(full->isVisible());
    EXPECT_FALSE(m.viewOptions.setScreenMenu->menuAction()->isVisible());
    // The actions go first, while the document still holds the preview they were created with.
    actions.reset();
    document->SetFullScreenPreview(nullptr);
}

TEST_F(ViewerActionsTest, ShortcutActionsWithAndWithoutTransport)
{
    Make();
    const std::vector<QString> head =
        Strings({"Previous Frame", "Next Frame", "Jump 10 Frames Backward", "Jump 10 Frames Forward",
                 "Move Playhead To Start", "Move Playhead To End", "Set In Point", "Set Out Point",
                 "Move Playhead To In Point", "Move Playhead To Out Point", "Next Edit Point", "Previous Edit Point"});
    const std::vector<QString> transport =
        Strings({"Play/Pause", "Loop Playback", "Shuttle Left", "Shuttle Right", "Shuttle Stop"});
    const std::vector<QString> zoom = Strings({"Scale to Fit", "Zoom In", "Zoom Out"});
    std::vector<QString> all = head;
    all.insert(all.end(), transport.begin(), transport.end());
    all.insert(all.end(), zoom.begin(), zoom.end());
    std::vector<QString> reduced = head;
    reduced.insert(reduced.end(), zoom.begin(), zoom.end());
    // The flag leaves out the transport group alone: 12 + 5 + 3 = 20 actions without it and 12 + 3
    // = 15 with it.
    EXPECT_EQ(Texts(actions->ShortcutActions(false)), all);
    EXPECT_EQ(Texts(actions->ShortcutActions(true)), reduced);

    // A destroyed action is a null entry.
    delete M().viewOptions.zoomInAction.data();
    // The zoom group starts at index 12 in the reduced list, so Zoom In is at 13. Its place is
    // kept as null, and callers have to expect such entries.
    EXPECT_EQ(actions->ShortcutActions(true).at(13), nullptr);
}

// Keys typed in a child of the panel reach its actions; while a mouse button is held only Set
// In Point and Set Out Point fire.
TEST_F(ViewerActionsTest, KeysInThePanel)
{
    kesp::ui::common::KespEventFilter filter;
    // Installed on the application, so the filter sees the events of every widget until it is
    // removed at the end of the test.
    qApp->installEventFilter(&filter);
    Make();
    owner->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
    QApplication::setActiveWindow(owner.get());
    // The shortcuts have widget-with-children scope: they match only while the focus is on the
    // owner or inside it. The assert below stops the test if the focus did not arrive, since every
    // key would then fail for the wrong reason.
    child->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), child);

    // In the middle of the shot both step directions are enabled. At frame 0 or 99 one of them
    // would be disabled, and a disabled action does not trigger.
    model->SetPlayheadFrame(50, false);
    struct KeyCase {
        const char* name;
        QPointer<QAction> PlaybackActions::*member;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const KeyCase cases[] = {
        {"I", &PlaybackActions::setInPointAction, Qt::Key_I, Qt::NoModifier},
        {".", &PlaybackActions::nextFrameAction, Qt::Key_Period, Qt::NoModifier},
        {"Ctrl+Left", &PlaybackActions::previousFrameAction, Qt::Key_Left, Qt::ControlModifier},
        {"PgDown", &PlaybackActions::nextEditPointAction, Qt::Key_PageDown, Qt::NoModifier},
        {"PgUp", &PlaybackActions::previousEditPointAction, Qt::Key_PageUp, Qt::NoModifier},
        {"Space", &PlaybackActions::playPauseAction, Qt::Key_Space, Qt::NoModifier},
        {"J", &PlaybackActions::shuttleLeftAction, Qt::Key_J, Qt::NoModifier},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The spy is made anew for each key, so a count of 1 belongs to that key alone and also
        // shows that it did not fire twice.
        QSignalSpy fired(M().playbackActions.*c.member, &QAction::triggered);
        QTest::keyClick(child, c.key, c.modifiers);
        EXPECT_EQ(fired.count(), 1);
    }
    QSignalSpy text(M().toolActions.textToolAction, &QAction::triggered);
    QTest::keyClick(child, Qt::Key_T);
    EXPECT_EQ(text.count(), 1);
    EXPECT_TRUE(M().toolActions.textToolAction->isChecked());

    // A mouse button held down.
    QSignalSpy in(M().playbackActions.setInPointAction, &QAction::triggered);
    QSignalSpy out(M().playbackActions.setOutPointAction, &QAction::triggered);
    QSignalSpy next(M().playbackActions.nextFrameAction, &QAction::triggered);
    QSignalSpy selection(M().toolActions.selectionToolAction, &QAction::triggered);
    // The press goes to the native window, so the point is mapped into the owner's coordinates.
    // This path updates QApplication::mouseButtons(), which the assert below relies on.
    const QPoint inside = child->mapTo(owner.get(), child->rect().center());
    QTest::mousePress(owner->windowHandle(), Qt::LeftButton, Qt::NoModifier, inside);
    ASSERT_EQ(QApplication::mouseButtons(), Qt::LeftButton);
    for (Qt::Key key : {Qt::Key_I, Qt::Key_O, Qt::Key_Period, Qt::Key_V})
        QTest::keyClick(child, key);
    QTest::mouseRelease(owner->windowHandle(), Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_EQ(in.count(), 1);
    EXPECT_EQ(out.count(), 1);
    EXPECT_EQ(next.count(), 0);
    EXPECT_EQ(selection.count(), 0);
    qApp->removeEventFilter(&filter);
}

// The bit-depth menu shows the linear items for a linear-colour project and the plain ones
// otherwise; the project's depth is checked, also when its item is hidden.
TEST_F(ViewerActionsTest, BitDepthItemsFollowTheProject)
{
    struct Case {
        bool linear;
        int depth;
        std::vector<QString> visible;
        const char* checked; // null: nothing checked
    };
    // Depth 1001 checks the linear 16-bit item in a linear project and the plain one otherwise.
    // The 8-bit item has no linear twin, so a linear project with depth 1000 checks an item that
    // is hidden. Depth 1234 matches no item.
    const Case cases[] = {
        {true, 1000, Strings({"16-bit Float - Linear Color", "32-bit Float - Linear Color"}), "8-bit Integer"},
        {true, 1001, Strings({"16-bit Float - Linear Color", "32-bit Float - Linear Color"}),
         "16-bit Float - Linear Color"},
        {true, 1002, Strings({"16-bit Float - Linear Color", "32-bit Float - Linear Color"}),
         "32-bit Float - Linear Color"},
        {false, 1000, Strings({"8-bit Integer", "16-bit Float", "32-bit Float"}), "8-bit Integer"},
        {false, 1001, Strings({"8-bit Integer", "16-bit Float", "32-bit Float"}), "16-bit Float"},
        {false, 1002, Strings({"8-bit Integer", "16-bit Float", "32-bit Float"}), "32-bit Float"},
        {false, 1234, Strings({"8-bit Integer", "16-bit Float", "32-bit Float"}), nullptr},
    };
    Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("linear %1, depth %2").arg(c.linear).arg(c.depth).toStdString());
        project->Settings().SetUseLinearColor(c.linear);
        // The cast allows 1234, which no menu item stands for. Both settings are written before
        // the single message, which refreshes the visible items and the check together.
        project->Settings().SetColorBitDepth(static_cast<kesp::ledra::BPC>(c.depth));
        Post(1106);
        EXPECT_EQ(VisibleTexts(M().viewOptions.colorBitDepth.menu), c.visible);
        // The last case follows one that checked "32-bit Float", so a null result shows that the
        // earlier check was really removed and not just left unchanged.
        const QAction* checked = M().viewOptions.colorBitDepth.group->checkedAction();
        EXPECT_EQ(checked ? checked->text() : QString(), c.checked ? QString::fromUtf8(c.checked) : QString());
        EXPECT_EQ(State().renderOptions.bitDepth, c.depth) << "stored even when it checks nothing";
        // A depth taken over from the project must not be marked as the user's own choice.
        EXPECT_FALSE(State().bitDepthOverridden);
    }
}

// What a composite-shot viewer, a 3D composite-shot viewer, the editing-sequence viewer and the
// layer viewer show.
TEST_F(ViewerActionsTest, VisibilityByViewer)
{
    struct Case {
        const char* name;
        int kind; // 0 sequence, 1 shot, 2 layer
        bool threeD;
        bool layoutMenu, alignmentMenu, floorPlane, billboard, trackingPaths, motionPath, effectControls, exportFrame,
            transport;
    };
    // The first two rows differ only in the camera, which brings in the layout menu, the alignment
    // menu, the floor plane and the billboard item. The layer row has a camera too but keeps only
    // the last two of these, and it alone shows the tracking paths.
    const Case cases[] = {
        {"2D shot", 1, false, false, false, false, false, false, true, true, true, true},
        {"3D shot", 1, true, true, true, true, true, false, true, true, true, true},
        {"sequence", 0, false, false, false, false, false, false, true, true, true, true},
        {"3D layer", 2, true, false, false, true, true, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new shot is built for every row, so the camera added for the 3D shot does not turn the
        // following row into a 3D one.
        BuildShot(10, 40);
        if (c.threeD)
            AddCamera();
        actions = ViewerActions::Create(document, owner.get(), context);
        if (c.kind == 0) {
            // The sequence viewer gets no model of the shot: its proxy is made from a sequence
            // model, and the refresh has to manage with the proxy alone.
            proxy =
                MakeSequenceProxy(kesp::ui::sequence::SequenceModel::Create(document), project->Sequence(), nullptr);
        } else {
            actions->SetModel(model);
            // The two factories return different pointer types, so both results are cast to the
            // base to give the conditional expression one type.
            proxy = c.kind == 1 ? std::static_pointer_cast<TimelineProxy>(MakeCompositionProxy(model, 0, nullptr))
                                : std::static_pointer_cast<TimelineProxy>(MakeLayerProxy(model, nullptr));
        }
        actions->SetTimelineProxy(proxy);
        const Members& m = M();
        EXPECT_EQ(m.layoutActions.menu->menuAction()->isVisible(), c.layoutMenu);
        EXPECT_EQ(m.viewOptions.controlsAlignment.menu->menuAction()->isVisible(), c.alignmentMenu);
        EXPECT_EQ(m.viewOptions.floorPlaneAction->isVisible(), c.floorPlane);
        EXPECT_EQ(m.viewOptions.billboardParticlesAction->isVisible(), c.billboard);
        EXPECT_EQ(m.viewOptions.showMotionTrackingPathsAction->isVisible(), c.trackingPaths);
        EXPECT_EQ(m.viewOptions.showMotionPathAction->isVisible(), c.motionPath);
        EXPECT_EQ(m.viewOptions.showEffectControlsAction->isVisible(), c.effectControls);
        EXPECT_EQ(m.viewOptions.exportFrameAction->isVisible(), c.exportFrame);
        // This is a wider set than the one ShortcutActions(true) leaves out: Set In Point and Set
        // Out Point stay in that list, yet the layer viewer hides and disables them.
        for (QAction* action : {m.playbackActions.loopPlaybackAction.data(), m.playbackActions.playPauseAction.data(),
                                m.playbackActions.setInPointAction.data(), m.playbackActions.setOutPointAction.data(),
                                m.playbackActions.shuttleLeftAction.data(), m.playbackActions.shuttleRightAction.data(),
                                m.playbackActions.shuttleStopAction.data()}) {
            EXPECT_EQ(action->isVisible(), c.transport) << action->text().toStdString();
            EXPECT_EQ(action->isEnabled(), c.transport) << action->text().toStdString();
        }
        EXPECT_TRUE(m.playbackActions.playheadToStartAction->isVisible());
        EXPECT_TRUE(m.playbackActions.nextEditPointAction->isEnabled());
        EXPECT_EQ(m.viewOptions.optionsMenu->title(), QStringLiteral("Options"));
        // The next pass registers the same commands under the same context id. Releasing the
        // actions here, and not by the assignment above, means the old set is gone before the new
        // one is created.
        actions.reset();
    }
}

// The layout menu of a 3D shot never shows None or 2D and names the current layout.
TEST_F(ViewerActionsTest, LayoutMenuTitle)
{
    // The camera is added before Make(), so the first refresh already treats the shot as 3D and no
    // insert message is needed.
    AddCamera();
    Make();
    const Members& m = M();
    EXPECT_EQ(VisibleTexts(m.layoutActions.menu), Strings({"1", "2", "3", "4", "-", "Reset Layout"}));
    // A new panel state has layout 0, whose name is "2D". The title names it although the menu
    // does not offer it.
    EXPECT_EQ(m.layoutActions.menu->title(), QStringLiteral("View: 2D"));
    // SetLayout changes the stored state only; the title and the check follow with the message
    // after it. "View: 2" is the two-view layout and not the "View: 2D" seen before.
    proxy->PanelState().SetLayout(2);
    Post(1710);
    EXPECT_EQ(m.layoutActions.menu->title(), QStringLiteral("View: 2"));
    EXPECT_TRUE(m.layoutActions.layout2Action->isChecked());
    EXPECT_EQ(VisibleTexts(m.layoutActions.menu), Strings({"1", "2", "3", "4", "-", "Reset Layout"}));
}

// The frame-step actions follow the playhead: the composite shot's frames, and in the layer
// viewer the layer's own.
TEST_F(ViewerActionsTest, FrameStepsFollowThePlayhead)
{
    struct Case {
        bool layerViewer;
        int playhead;
        bool forward, backward;
    };
    // The shot has frames 0 to 99, so its two ends lose one direction each. In the layer viewer
    // the limits belong to the layer: at 38 only backward is left, and at 10 only forward. A
    // playhead at 5, before the layer, gives the same result as one at its start.
    const Case cases[] = {
        {false, 0, true, false}, {false, 50, true, true}, {false, 99, false, true}, {true, 35, true, true},
        {true, 38, false, true}, {true, 10, true, false}, {true, 5, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("layer %1 at %2").arg(c.layerViewer).arg(c.playhead).toStdString());
        actions = ViewerActions::Create(document, owner.get(), context);
        actions->SetModel(model);
        if (c.layerViewer) {
            proxy = MakeLayerProxy(model, nullptr);
        } else {
            proxy = MakeCompositionProxy(model, 0, nullptr);
        }
        actions->SetTimelineProxy(proxy);
        // The layer is set before the playhead moves, so the refresh caused by that move can
        // already measure against it.
        if (c.layerViewer)
            actions->SetLayer(layer);
        model->SetPlayheadFrame(c.playhead, false); // the model's own message refreshes
        const PlaybackActions& p = M().playbackActions;
        EXPECT_EQ(p.nextFrameAction->isEnabled(), c.forward);
        // The ten-frame jump follows the same condition as the single step. At 35, in a layer that
        // runs from 10 to 40, it is enabled although fewer than ten frames are left.
        EXPECT_EQ(p.jumpForward10Action->isEnabled(), c.forward);
        EXPECT_EQ(p.previousFrameAction->isEnabled(), c.backward);
        EXPECT_EQ(p.jumpBackward10Action->isEnabled(), c.backward);
        actions.reset();
    }
}

// A checked tool that the view can no longer use gives way to the selection tool.
TEST_F(ViewerActionsTest, UnsupportedToolFallsBackToSelection)
{
    auto camera = AddCamera();
    Make();
    const ToolActions& t = M().toolActions;
    actions->CheckTool(1003);
    ASSERT_TRUE(t.textToolAction->isChecked());
    State().viewType = 2; // a perspective view cannot edit text
    Post(1704);
    EXPECT_FALSE(t.textToolAction->isEnabled());
    EXPECT_TRUE(t.selectionToolAction->isChecked());

    // The view goes back to a camera type and is refreshed before the orbit tool is checked, so
    // the next fallback can only come from locking the camera.
    State().viewType = 1;
    Post(1704);
    actions->CheckToolAction(1011);
    ASSERT_TRUE(t.orbitSelectedLayersToolAction->isChecked());
    // Locking changes the layer itself; the message after it makes the tools check again what the
    // view supports.
    camera->SetLocked(true);
    Post(1704);
    EXPECT_FALSE(t.orbitSelectedLayersToolAction->isEnabled());
    EXPECT_TRUE(t.selectionToolAction->isChecked());

    actions->CheckTool(999);
    actions->CheckTool(1013);
    EXPECT_TRUE(t.selectionToolAction->isChecked()) << "codes outside 1001-1012 change nothing";
}

// With no proxy bound nothing refreshes and no handler writes; destroyed actions are skipped.
TEST_F(ViewerActionsTest, NothingHappensWithoutAProxyAndGoneActionsAreSkipped)
{
    Make(false);
    actions->SetModel(model);
    const Members& m = M();
    Post(2609);
    Post(1710);
    // The first refresh gives this menu its title, so an empty one shows that neither message
    // caused a refresh, although the model is already set.
    EXPECT_TRUE(m.viewOptions.optionsMenu->title().isEmpty());
    // What these choices leave behind is checked after a proxy is bound below: layout 0 and
    // channel 0 show that nothing was written and nothing was kept for later.
    m.viewOptions.colorChannels.alphaAction->trigger();
    emit m.viewOptions.colorChannels.menu->triggered(m.viewOptions.colorChannels.alphaAction);
    emit m.layoutActions.menu->triggered(m.layoutActions.layout2Action);

    // One action is deleted from each group. The QPointers in the members turn null, and the
    // refresh that follows the binding has to get past all three.
    delete m.viewOptions.floorPlaneAction.data();
    delete m.playbackActions.nextFrameAction.data();
    delete m.toolActions.textToolAction.data();
    proxy = MakeCompositionProxy(model, 0, nullptr);
    actions->SetTimelineProxy(proxy);
    EXPECT_EQ(m.viewOptions.optionsMenu->title(), QStringLiteral("Options"));
    EXPECT_EQ(proxy->PanelState().Layout(), 0);
    EXPECT_EQ(State().colorChannel, 0);
    Post(2609);
    // 1003 is the code of the text tool, which was deleted above, so this request has no action
    // left to check.
    actions->CheckTool(1003);
}

// A camera layer inserted into or removed from the shot, and the hub's refresh signal, bring
// every action up to date.
TEST_F(ViewerActionsTest, CameraChangesAndTheRefreshSignalRefreshEverything)
{
    Make();
    const Members& m = M();
    ASSERT_FALSE(m.layoutActions.menu->menuAction()->isVisible());
    auto camera = AddCamera();
    const std::shared_ptr<kesp::ledra::AbstractLayer> cameraLayer = camera;
    // The camera is already in the layer list when the message arrives. The order matters, because
    // the refresh looks at the shot to find out whether it has a camera.
    actions->OnMessage(kesp::ui::common::InsertMsg(1502, cameraLayer, shot->ID(), 0));
    EXPECT_TRUE(m.layoutActions.menu->menuAction()->isVisible());
    EXPECT_TRUE(m.viewOptions.floorPlaneAction->isVisible());

    // AddCamera inserted at index 0, so this removes the camera and leaves the other layer. The
    // local pointers keep it alive for the message, which is sent after the list has changed.
    shot->Layers().Erase(0);
    actions->OnMessage(kesp::ui::common::RemoveMsg(1502, camera->ID(), cameraLayer));
    EXPECT_FALSE(m.layoutActions.menu->menuAction()->isVisible());

    // Both values are written without a message, so the checks seen below can only come from the
    // refresh signal.
    State().showCheckerboard = true;
    State().controlsAlignment = 2;
    emit document->SignalSlotController()->SignalRefreshViewerTools();
    EXPECT_TRUE(m.viewOptions.checkerboardBackgroundAction->isChecked());
    EXPECT_TRUE(m.viewOptions.controlsAlignment.viewAction->isChecked());
}
