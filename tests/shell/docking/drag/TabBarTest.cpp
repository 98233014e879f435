// The tab bar around its tabs: requests it sends, the styles it follows, its scroll buttons,
// its menu, the drag data of tabs and bars, and the overlay strips.

#include "DockingFixture.h"

#include "common/ModelManager.h"
#include "common/ShortcutsController.h"
#include "common/application/StyleSheetLoader.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "resources/Resources.h"
#include "shell/DazezovPanelManager.h"
#include "shell/DazezovScreen.h"
#include "shell/docking/TabBarOverlay.h"
#include "support/NewModelManager.h"

#include <QAction>
#include <QDataStream>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>

using namespace docktest;

namespace {

/// The window-system messages of kind 2201 that reach an observer, as (field, object id).
class PanelMessages : public common::ModelObserverAdaptor<WindowSystemModel> {
public:
    std::vector<std::pair<int, qvtl::QvID>> seen;
    // Drops every other message, so the tests can compare the recorded list exactly, in order of
    // arrival.
    void OnMessage(const common::Message& message) override
    {
        if (const auto* change = dynamic_cast<const common::FieldChangeMsg*>(&message))
            if (change->type == 2201)
                seen.emplace_back(change->field, change->id);
    }
};

} // namespace

TEST_F(DockingTest, TabRequestsBecomeModelChangesAndControllerSignals)
{
    Fill(containers[0], "AB");
    // V can be neither dragged nor closed, unlike A and B, which Fill makes with both allowed.
    panels.push_back(std::make_unique<TestPanel>(common::PanelTypeViewer, "V", false, false));
    containers[0]->Add(-1, panels.back().get());
    Show();
    // Attached after the panels are added and the window is shown, so the list starts with the
    // press on V.
    PanelMessages messages;
    messages.SetModel(model);
    auto* controller = document->SignalSlotController().get();
    QSignalSpy closes(controller, &common::SignalSlotController::SignalClosePanel);
    QSignalSpy floats(controller, &common::SignalSlotController::SignalUndockPanel);

    // A press makes the panel active. A tab of a panel that cannot move starts no drag of its
    // own: the press reaches the bar, which drags the whole container.
    Tab* v = TabTitled(containers[0], "V");
    QSignalSpy overlay(v, &Tab::SignalEnableScreenDropOverlay);
    QTimer cancel;
    cancel.setSingleShot(true);
    QObject::connect(&cancel, &QTimer::timeout, window.get(),
                     [this] { QTest::keyClick(window->windowHandle(), Qt::Key_Escape); });
    // The container drag holds up the mouse calls below in its own event loop. The timer fires
    // inside that loop and ends the drag with Escape after 300 ms.
    cancel.start(300);
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, v->mapTo(window.get(), QPoint(8, 10)));
    QTest::mouseMove(window->windowHandle(), v->mapTo(window.get(), QPoint(60, 10)));
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, v->mapTo(window.get(), QPoint(60, 10)));
    // Stops the test here if nothing arrived, because front() on an empty vector is undefined.
    ASSERT_GE(messages.seen.size(), 1u);
    EXPECT_EQ(messages.seen.front(), std::make_pair(1400, panels.back()->ID()));
    EXPECT_EQ(overlay.count(), 0);
    std::vector<int> fields;
    for (const auto& seen : messages.seen)
        fields.push_back(seen.first);
    EXPECT_EQ(fields, (std::vector<int>{1400, 1400, 1402, 1403})) << "tab press, bar press, container drag";
    messages.seen.clear();
    // A press of a movable tab followed by a wobble within the drag distance starts no drag.
    Tab* a = TabTitled(containers[0], "A");
    QSignalSpy aOverlay(a, &Tab::SignalEnableScreenDropOverlay);
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, a->mapTo(window.get(), QPoint(8, 10)));
    // One pixel each way from (8, 10) to (9, 11) is a distance of 2, well under Qt's default drag
    // distance of 10.
    QTest::mouseMove(window->windowHandle(), a->mapTo(window.get(), QPoint(9, 11)));
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, a->mapTo(window.get(), QPoint(9, 11)));
    EXPECT_EQ(aOverlay.count(), 0);

    // A panel that cannot close offers no close.
    EXPECT_FALSE(v->CloseAction()->isEnabled());
    // Triggered directly, past the disabled state: still no close request may go out, and the tab
    // must keep its panel.
    v->CloseAction()->trigger();
    EXPECT_EQ(closes.count(), 0);
    ASSERT_TRUE(v->Panel());

    a->CloseAction()->trigger();
    // Fill added A first, so panels[0] is the panel behind this tab. The fixture does not answer
    // the close signal and the panel object lives on, so the tab itself has to clear its pointer.
    ASSERT_EQ(closes.count(), 1);
    EXPECT_EQ(closes.at(0).at(0).value<qvtl::QvID>(), panels[0]->ID());
    EXPECT_EQ(a->Panel(), nullptr) << "the tab forgets its panel";

    Tab* b = TabTitled(containers[0], "B");
    // Taken before the trigger, because floating removes the tab from the bar and the tab should
    // not be used afterwards.
    const qvtl::QvID bId = b->PanelID();
    b->FloatAction()->trigger();
    ASSERT_EQ(floats.count(), 1);
    EXPECT_EQ(floats.at(0).at(0).value<qvtl::QvID>(), bId);
    EXPECT_EQ(containers[0]->bar->TabOf(bId), nullptr) << "the tab left before the request";
}

TEST_F(DockingTest, RemovingTheCheckedTabActivatesANeighbour)
{
    struct Row {
        const char* removed;
        const char* checked;
        const char* activated; // empty: none
    };
    // The right neighbour takes over, and the left one does so if there is none: removing B from
    // ABC activates C, removing C activates B. In the last row the checked tab A stays, so nothing
    // is activated.
    const Row rows[] = {{"C", "C", "B"}, {"A", "A", "B"}, {"B", "B", "C"}, {"B", "A", ""}};
    for (const Row& row : rows) {
        // Empties the bar left by the previous row. It calls the bar directly, because the
        // container's Remove would change the panel list while this loop walks it. The old panel
        // objects stay alive in the fixture until TearDown.
        for (const auto& panel : containers[0]->panels)
            containers[0]->bar->RemoveTab(panel->ID());
        containers[0]->panels.clear();
        Fill(containers[0], "ABC");
        TabTitled(containers[0], row.checked)->SetChecked(true);
        // Created after the check mark is set and anew for each row, so it sees just the
        // activation that the removal causes.
        PanelMessages messages;
        messages.SetModel(model);
        containers[0]->Remove(TabTitled(containers[0], row.removed)->Panel());
        std::string activated;
        // Titles are joined, so a second activation would show up as a longer string and fail the
        // comparison.
        for (const auto& [field, id] : messages.seen) {
            if (field == 1400)
                activated += containers[0]->bar->TabOf(id)->Title().toStdString();
        }
        EXPECT_EQ(activated, row.activated) << row.removed;
        // Two of the five items are the tabs left; the other three are not tabs. An item left
        // behind by a removed tab would raise this count.
        EXPECT_EQ(containers[0]->bar->Layout()->count(), 5);
    }
}

// Checked and active are separate states: each bar has its own checked tab, while activity moves
// from one bar to the other.
TEST_F(DockingTest, BarsFollowTheActiveAndCurrentPanel)
{
    Fill(containers[0], "AB");
    Fill(containers[1], "X");
    Tab* a = TabTitled(containers[0], "A");
    Tab* b = TabTitled(containers[0], "B");
    Tab* x = TabTitled(containers[1], "X");
    // The checks follow without running an event loop, so both bars have to react within the call.
    model->PostPanelChange(b->PanelID(), 1400);
    EXPECT_TRUE(containers[0]->bar->IsActive());
    EXPECT_FALSE(containers[1]->bar->IsActive());
    EXPECT_TRUE(b->IsChecked() && b->IsActive());
    EXPECT_FALSE(a->IsChecked() || a->IsActive());
    model->PostPanelChange(x->PanelID(), 1400);
    EXPECT_FALSE(containers[0]->bar->IsActive());
    EXPECT_TRUE(containers[1]->bar->IsActive());
    EXPECT_TRUE(b->IsChecked()) << "still its container's current panel";
    EXPECT_FALSE(b->IsActive());
    // Unlike 1400, this changes just the checked tab in A's own bar: A replaces B there, and the
    // bar of X stays active.
    model->PostPanelChange(a->PanelID(), 1404);
    EXPECT_TRUE(a->IsChecked());
    EXPECT_FALSE(b->IsChecked());
    EXPECT_TRUE(containers[1]->bar->IsActive()) << "a current panel does not take the activity";
}

TEST_F(DockingTest, ScrollButtonsAppearAndMoveOneTabAtATime)
{
    // Ten tabs in a window 360 wide, which two containers share, are more than the strip can show
    // at once.
    Fill(containers[0], "ABCDEFGHIJ");
    Show(360);
    TabBar* bar = containers[0]->bar;
    QScrollBar* scroll = bar->ScrollArea()->horizontalScrollBar();
    QTRY_VERIFY(bar->ScrollRightButton()->isVisible());
    EXPECT_TRUE(bar->ScrollLeftButton()->isVisible());
    scroll->setValue(scroll->minimum());
    EXPECT_FALSE(bar->ScrollLeftButton()->isEnabled()) << "nothing to the left at the start";
    EXPECT_TRUE(bar->ScrollRightButton()->isEnabled());

    // Gives the number of tabs that are wholly in view and the layout index of the last one, or -1
    // if there is none. The view is expressed in strip coordinates by starting it at the scroll
    // value, so it can be compared with the tab geometry. TabAt gives null for items that are not
    // tabs.
    auto fullyVisible = [&] {
        const QRect visible(scroll->value(), 0, bar->ScrollArea()->width(), bar->ScrollArea()->height());
        int count = 0;
        int last = -1;
        for (int i = 0; i < bar->Layout()->count(); ++i)
            if (Tab* tab = bar->Layout()->TabAt(i))
                if (visible.contains(tab->geometry())) {
                    ++count;
                    last = i;
                }
        return std::make_pair(count, last);
    };
    const auto before = fullyVisible();
    QTest::mouseClick(bar->ScrollRightButton(), Qt::LeftButton);
    const auto after = fullyVisible();
    // The index grows by 2 for one tab because another layout item lies between neighbouring tabs:
    // if the last visible tab was at 3, the next one is at 5.
    EXPECT_EQ(after.second, before.second + 2) << "exactly one more tab uncovered";
    scroll->setValue(scroll->maximum());
    EXPECT_FALSE(bar->ScrollRightButton()->isEnabled()) << "nothing to the right at the end";
    const int value = scroll->value();
    // A click on the disabled button must leave the scroll position alone.
    QTest::mouseClick(bar->ScrollRightButton(), Qt::LeftButton);
    EXPECT_EQ(scroll->value(), value);

    // With room for all the tabs both buttons have to go. The resize takes effect through later
    // events, hence the wait.
    window->resize(1800, 120);
    QTRY_VERIFY(!bar->ScrollRightButton()->isVisible());
    EXPECT_FALSE(bar->ScrollLeftButton()->isVisible());
}

TEST_F(DockingTest, DragDataOfTabsAndBars)
{
    // The version is part of the MIME type names, so it is fixed here to make the formats below
    // predictable.
    QCoreApplication::setApplicationVersion(QStringLiteral("5.0.2.0"));
    Fill(containers[0], "A");
    Show();
    Tab* a = TabTitled(containers[0], "A");
    std::unique_ptr<QMimeData> data(a->CreateMimeData());
    ASSERT_TRUE(data->hasFormat(QStringLiteral("application/kesp-tab-5.0.2.0")));
    QDataStream stream(data->data(QStringLiteral("application/kesp-tab-5.0.2.0")));
    QString container;
    qint32 width = 0;
    qint32 type = 0;
    // The fields have to be read in the order and with the integer sizes in which the tab wrote
    // them: container ID, tab width, panel type.
    stream >> container >> width >> type;
    EXPECT_EQ(container.toStdString(), containers[0]->id.ToStdString());
    EXPECT_EQ(container.size(), 36);
    EXPECT_EQ(width, a->width());
    // The number of PanelTypeHistory, the type Fill uses by default.
    EXPECT_EQ(type, 256);
    const QImage outline = qvariant_cast<QImage>(data->imageData());
    EXPECT_EQ(outline.size(), a->size());
    // The image is a frame of the tab's size: coloured at the corner and fully transparent in the
    // middle.
    EXPECT_EQ(outline.pixelColor(0, 0), QColor(56, 139, 255));
    EXPECT_EQ(outline.pixelColor(outline.width() / 2, outline.height() / 2).alpha(), 0);
    const QImage picture = a->DragPicture();
    // The picture is 25 pixels taller than the panel: a panel of 300 by 200 gives 300 by 225.
    EXPECT_EQ(picture.size(), QSize(panels[0]->width(), panels[0]->height() + 25));

    std::unique_ptr<QMimeData> barData(containers[0]->bar->CreateMimeData());
    QDataStream barStream(barData->data(QStringLiteral("application/kesp-container-5.0.2.0")));
    QString barContainer;
    barStream >> barContainer;
    EXPECT_EQ(barContainer.toStdString(), containers[0]->id.ToStdString());
    // The version belongs to the whole process, so it is cleared again for the tests that run
    // after this one.
    QCoreApplication::setApplicationVersion(QString());
}

TEST_F(DockingTest, MediaHeldOverACompositeShotTabMakesItCurrent)
{
    panels.push_back(std::make_unique<TestPanel>(common::PanelTypeComposition, "Shot"));
    containers[0]->Add(-1, panels.back().get());
    panels.push_back(std::make_unique<TestPanel>(common::PanelTypeDazezov, "Effects"));
    containers[0]->Add(-1, panels.back().get());
    Show();
    Tab* shot = TabTitled(containers[0], "Shot");
    Tab* effects = TabTitled(containers[0], "Effects");
    EXPECT_EQ(shot->Button()->property("icon-image").toString(), "close");
    EXPECT_EQ(effects->Button()->property("icon-image").toString(), "menu");
    QMimeData media;
    media.setData(DockingDrag::MediaMimeType(), QByteArray("asset"));

    // Leaving before half a second switches nothing.
    QSignalSpy early(shot, &Tab::SignalTabClicked);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &media, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(shot, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(QPoint(6, 5), Qt::CopyAction, &media, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(shot, &move);
    QDragLeaveEvent leave;
    QApplication::sendEvent(shot, &leave);
    // Outlasts the half second, so a countdown that the leave did not stop would have fired by
    // now.
    QTest::qWait(700);
    EXPECT_EQ(early.count(), 0);

    // Attached after the first hover, so the one message expected below can come from the second
    // hover alone.
    PanelMessages messages;
    messages.SetModel(model);
    QApplication::sendEvent(shot, &enter);
    QApplication::sendEvent(shot, &move);
    QTRY_COMPARE(messages.seen.size(), size_t(1));
    EXPECT_EQ(messages.seen[0], std::make_pair(1400, shot->PanelID()));

    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &media, Qt::LeftButton, Qt::NoModifier);
    // Starts out ignored, so the check below fails if a handler accepts the event.
    refused.ignore();
    QApplication::sendEvent(effects, &refused);
    EXPECT_FALSE(refused.isAccepted()) << "media are not for the effects panel";
}

TEST_F(DockingTest, OverlayPaintsTheZoneStripsOfItsEdge)
{
    Show();
    TabBarOverlay* overlay = containers[0]->bar->Overlay();
    // The overlay covers the whole bar, so it has to let mouse events through to the tabs and
    // buttons under it.
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    overlay->SetTabBarEdge(2);
    overlay->SetDropIndicatorWidth(4);
    // Pure red lets the pixel count below tell the strip from everything else by exact colour.
    overlay->SetDropIndicatorBrush(QBrush(QColor(255, 0, 0)));
    const QRect r = overlay->rect();
    ASSERT_EQ(r.size(), containers[0]->bar->size());
    struct Row {
        int zone;
        QRect painted; // empty: nothing of the brush
    };
    // Zones 1, 2 and 3 paint along the right, bottom and left side; 0 and 5 paint nothing. A QRect
    // made from two points includes both, so width 4 covers 5 pixels: in a bar 100 wide, columns
    // 95 to 99.
    const Row rows[] = {{0, QRect()},
                        {1, QRect(QPoint(r.right() - 4, 0), QPoint(r.right(), r.bottom()))},
                        {2, QRect(QPoint(0, r.bottom() - 4), QPoint(r.right(), r.bottom()))},
                        {3, QRect(QPoint(0, 0), QPoint(4, r.bottom()))},
                        {5, QRect()}};
    for (const Row& row : rows) {
        containers[0]->bar->SlotSetOverlayZone(row.zone);
        const QImage image = overlay->grab().toImage();
        int red = 0;
        // The bounding box of the red pixels gives the place of the strip, and their count gives
        // its area. Both must match, as a box alone would also accept a strip with gaps. With
        // nothing painted the box stays null and its area is 0.
        QRect found;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == QColor(255, 0, 0)) {
                    ++red;
                    found |= QRect(x, y, 1, 1);
                }
        EXPECT_EQ(found, row.painted) << row.zone;
        EXPECT_EQ(red, row.painted.width() * row.painted.height()) << row.zone;
    }
    EXPECT_EQ(overlay->Strip(1).width(), 5) << "the width plus one pixel";
}

namespace {

/// A document with a project, its effects screen and panel factory, and two containers.
class PanelMenuTest : public DockingTest {
protected:
    // The base class goes first because it makes the document and the model. The document gets its
    // controller, managers and project before the screen is built on the model.
    void SetUp() override
    {
        DockingTest::SetUp();
        document->SetShortcutsController(common::ShortcutsController::Create(5000, true));
        document->SetModelManager(zdtest::NewModelManager(document));
        document->SetProject(kesp::ledra::Project::Create(kesp::ledra::AudioVideoSettings()));
        screen = std::make_unique<DazezovScreen>(model, nullptr, DazezovScreen::Arrangement::Empty);
    }
    // The base class goes first here too, so the window with its bars is destroyed while the
    // screen that supplied the panels still exists.
    void TearDown() override
    {
        DockingTest::TearDown();
        screen.reset();
    }
    // Takes the panel from the screen's panel manager and appends it directly, without a signal,
    // so nothing is added to the recorded requests.
    AbstractPanel* Open(int container, common::PanelType type)
    {
        AbstractPanel* panel = screen->PanelManager().Panel(type);
        containers[size_t(container)]->Add(-1, panel);
        return panel;
    }
    // Builds the menu anew and returns its submenu, or null if there is none. Call it again after
    // panels change, since the entries show the state at the time of building.
    QMenu* AddPanelMenu(TestContainer* container)
    {
        container->bar->BuildMenu();
        for (QAction* action : container->bar->Menu()->actions())
            if (action->menu() && action->text() == "Add Panel...")
                return action->menu();
        return nullptr;
    }
    std::unique_ptr<DazezovScreen> screen;
};

} // namespace

TEST_F(PanelMenuTest, AddPanelListsWhatCanJoin)
{
    Open(0, common::PanelTypeHistory);
    Open(1, common::PanelTypeTrack);
    QMenu* add = AddPanelMenu(containers[0]);
    ASSERT_NE(add, nullptr);
    QStringList titles;
    QHash<QString, bool> enabled;
    for (QAction* action : add->actions()) {
        titles << action->text();
        enabled[action->text()] = action->isEnabled();
    }
    EXPECT_FALSE(titles.contains("History")) << "open in this container";
    ASSERT_TRUE(titles.contains("Track"));
    EXPECT_FALSE(enabled["Track"]) << "open in another container";
    EXPECT_FALSE(enabled["Layer"]) << "no Viewer here";
    EXPECT_TRUE(enabled["360 Viewer"]);
    EXPECT_TRUE(enabled["Scopes"]);
    QStringList sorted = titles;
    // The expected order is the locale-aware one, which can differ from a plain comparison of
    // character codes.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    EXPECT_EQ(titles, sorted);
    EXPECT_EQ(titles.size(), 13);

    // A Viewer in this container turns two entries around: Layer becomes available and 360 Viewer
    // no longer is.
    Open(0, common::PanelTypeViewer);
    add = AddPanelMenu(containers[0]);
    for (QAction* action : add->actions()) {
        if (action->text() == "Layer") {
            EXPECT_TRUE(action->isEnabled()) << "beside a Viewer";
        }
        if (action->text() == "360 Viewer") {
            EXPECT_FALSE(action->isEnabled());
        }
    }

    // Choosing an entry asks for the new panel at the end of this container.
    requests.clear();
    for (QAction* action : add->actions())
        if (action->text() == "Scopes")
            action->trigger();
    // A lone insert with no remove before it, since the new panel comes from no other container.
    // The fixture has carried it out by now, so the panel is last in the list.
    EXPECT_EQ(requests, std::vector<std::string>{"insert -1"});
    EXPECT_EQ(containers[0]->panels.back()->Type(), common::PanelTypeScopes);

    // The float action follows whether the container floats.
    containers[0]->undocked = true;
    // The undocked flag is a plain field that notifies nobody, so the menu has to be rebuilt
    // before the action can show the change.
    containers[0]->bar->BuildMenu();
    EXPECT_FALSE(containers[0]->bar->FloatAction()->isEnabled());
    containers[0]->undocked = false;
    containers[0]->bar->BuildMenu();
    EXPECT_TRUE(containers[0]->bar->FloatAction()->isEnabled());
}

TEST_F(DockingTest, TheStyleSheetStylesTheDockingWidgets)
{
    // Registers the compiled-in resources, which must be there before a path starting with ":/"
    // can be opened.
    kesp::ui::InitResources();
    const QString sheet =
        kesp::ui::common::LoadStyleSheetFile(QStringLiteral("en"), QStringLiteral(":/Style/StyleSheet.css"));
    // Qt style sheets write the :: of a namespace as two hyphens in a type selector. An empty or
    // failed load also stops the test here.
    ASSERT_TRUE(sheet.contains("kesp--ui--TabBarOverlay"));
    EXPECT_FALSE(sheet.contains("$")) << "every variable has a value";
    Fill(containers[0], "AB");
    window->setStyleSheet(sheet);
    Show();
    TabBar* bar = containers[0]->bar;
    TabBarOverlay* overlay = bar->Overlay();
    // Style sheet properties are set when a widget is polished, which Qt otherwise puts off until
    // the widget is first shown.
    overlay->ensurePolished();
    EXPECT_EQ(overlay->DropIndicatorBrush().color(), QColor(18, 176, 255));
    EXPECT_EQ(overlay->DropIndicatorWidth(), 6);
    EXPECT_EQ(bar->ScrollLeftButton()->property("special-style").toString(), "tab-bar-scroll-button");

    // The bar's look follows its active property.
    auto background = [&] { return bar->grab().toImage().pixelColor(bar->width() - 30, 2); };
    bar->SetActive(false);
    const QColor inactive = background();
    bar->SetActive(true);
    const QColor active = background();
    EXPECT_NE(inactive, active);
    EXPECT_LT(inactive.red(), active.red()) << "the active bar is the lighter one";
}

TEST_F(DockingTest, FloatPanelIsOffForTheOnlyPanelOfAFloatingWindow)
{
    struct Row {
        bool undocked;
        int panels;
        bool floatEnabled;
    };
    // Floating is off in one case: the container already floats and holds a single panel. A second
    // panel turns it on again, since one can then leave the other.
    const Row rows[] = {{false, 1, true}, {true, 1, false}, {true, 2, true}};
    for (const Row& row : rows) {
        for (const auto& panel : containers[0]->panels)
            containers[0]->bar->RemoveTab(panel->ID());
        containers[0]->panels.clear();
        containers[0]->undocked = row.undocked;
        Fill(containers[0], row.panels == 1 ? "A" : "AB");
        Tab* a = TabTitled(containers[0], "A");
        // The panel carries its own undocked flag beside the container's, so both are set to
        // agree.
        a->Panel()->SetUndocked(row.undocked);
        ASSERT_NE(a->Button()->menu(), nullptr);
        // Emits the signal by name, so the menu updates its actions as it would on opening, but no
        // popup appears.
        QMetaObject::invokeMethod(a->Button()->menu(), "aboutToShow");
        EXPECT_EQ(a->FloatAction()->isEnabled(), row.floatEnabled) << row.undocked << ' ' << row.panels;
    }
}
