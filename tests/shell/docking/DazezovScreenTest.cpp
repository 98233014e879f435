/*
 * Tests the docking screen as a whole: the arrangement it builds, the moves made by docking,
 * floating and closing, and the layouts it saves and reads back. Inputs such as the saved layout
 * or the open composite shots are set before Show, which builds the screen from them. A test then
 * emits hub signals or calls the screen, usually calls Settle, and compares Tree() with an
 * expected text. Tests with several rows drop the window after each one, so that the next Show
 * starts afresh.
 */
#include "DeepLayout.h"
#include "ScreenFixture.h"

#include "common/application/AnalyticsReportQueue.h"
#include "shell/Workspaces.h"
#include "shell/docking/ScreenLayoutXml.h"
#include "shell/docking/Tab.h"
#include "shell/docking/TabBar.h"
#include "widgets/KespDialogTitleBar.h"

#include <QAction>
#include <QDomDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QToolButton>

#include <functional>

using namespace screentest;
using kesp::ui::common::PanelType;

namespace {

// V and H are vertical and horizontal groups, the bars stand between neighbours, and C lists the
// type numbers of a container's panels in tab order. Here 1 is Media, 128 Text, 32 Viewer and 2056
// Start. Floating containers do not appear in this text.
const std::string kDefaultTree = "V[H[C(1,128)|C(32,2050,2057)|C(4,2,2055,1024)]|C(2056)]";

// Gives an id in the form used by the CompositionId and TimelineId attributes.
QString Shot(const qvtl::QvID& id) { return QString::fromStdString(id.ToStdString()); }

} // namespace

TEST_F(ScreenTest, BuildsTheDefaultArrangementWithStartActiveAndCurrent)
{
    Show();
    EXPECT_EQ(Tree(), kDefaultTree);
    EXPECT_EQ(screen->RootLayout()->Orientation(), 2);
    // The reader gives the root its own margins, whatever the text says.
    EXPECT_EQ(screen->RootLayout()->Margins(), (std::array<int, 4>{{3, 2, 3, 3}}));
    AbstractPanel* start = Panel(common::PanelTypeStart);
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->IsActive());
    EXPECT_TRUE(start->IsCurrent());
    EXPECT_EQ(screen->PanelManager().ActivePanel(), start);
    EXPECT_TRUE(start->isVisible());
    // Only the current tab of a container is shown.
    EXPECT_TRUE(Panel(common::PanelTypeViewer)->isVisible());
    // The Trimmer shares a container with the Viewer, whose tab is the current one, so it is
    // placed but hidden.
    EXPECT_FALSE(Panel(common::PanelTypeTrimmer)->isVisible());
    // Building the screen also writes to the project: entry 11002 holds the type number of the
    // active panel, here 2056 for Start.
    EXPECT_EQ(project->Metadata().IntegerValue(project->ID(), 11002), 2056);
    EXPECT_TRUE(project->Metadata().BooleanValue(project->ID(), 5202));
}

TEST_F(ScreenTest, SerializedArrangementReadsBackTheSame)
{
    Show();
    const QString text = screen->Serialize();
    EXPECT_TRUE(text.contains("Stretch=\"1.54244\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("Stretch=\"0.578357\""));
    // A third is written with six significant digits.
    screen->RootLayout()->SetStretch(0, 1.0 / 3.0);
    // Digits are lost only in the first writing. 0.333333 reads back and is written as 0.333333
    // again, which is why the whole texts can be compared below.
    EXPECT_TRUE(screen->Serialize().contains("Stretch=\"0.333333\""));

    // Serialized after the stretch was changed, so the rounded third is part of the round trip.
    const common::WorkspaceInfo saved{qvtl::QvID(), false, "Saved", screen->Serialize()};
    screen->ApplyLayout(&saved);
    Settle();
    EXPECT_EQ(Tree(), kDefaultTree);
    EXPECT_EQ(screen->Serialize(), saved.layout);
}

TEST_F(ScreenTest, DockingMovesGiveTheExpectedTrees)
{
    struct Row {
        const char* name;
        std::function<void(ScreenTest&)> move;
        std::string tree;
    };
    // Sides are numbered 0 top, 1 right, 2 bottom and 3 left, for the edges of the screen and for
    // the zones of a container alike. Each row starts from the default arrangement, and a side
    // that does not fit the direction of the surrounding group calls for a new group.
    const std::vector<Row> rows = {
        {"new panel at the right edge of a vertical root wraps it",
         [](ScreenTest& t) { t.screen->OpenPanel(common::PanelTypeScopes); },
         "H[V[H[C(1,128)|C(32,2050,2057)|C(4,2,2055,1024)]|C(2056)]|C(2053)]"},
        {"panel at the bottom edge of a vertical root is appended",
         [](ScreenTest& t) { t.screen->DockPanelAtEdge(2, t.Panel(common::PanelTypeScopes)); },
         "V[H[C(1,128)|C(32,2050,2057)|C(4,2,2055,1024)]|C(2056)|C(2053)]"},
        {"panel at the left edge: the root turns horizontal, new container first",
         [](ScreenTest& t) { t.screen->DockPanelAtEdge(3, t.Panel(common::PanelTypeScopes)); },
         "H[C(2053)|V[H[C(1,128)|C(32,2050,2057)|C(4,2,2055,1024)]|C(2056)]]"},
        {"east zone of a container in a horizontal group inserts just after it",
         [](ScreenTest& t) {
             // A tab is moved by two signals, removal and then placing. The first must name the
             // container the panel is still in; after it the panel is live but has no container,
             // so the second finds its target through the Viewer. Media stays behind, so the old
             // container survives as C(1).
             emit t.Hub().SignalRemovePanel(t.ContainerOf(common::PanelTypeText)->ID(), t.Panel(common::PanelTypeText));
             emit t.Hub().SignalCreateNewContainer(t.ContainerOf(common::PanelTypeViewer)->ID(), 1,
                                                   t.Panel(common::PanelTypeText));
         },
         "V[H[C(1)|C(32,2050,2057)|C(128)|C(4,2,2055,1024)]|C(2056)]"},
        {"south zone replaces the target by a vertical group, target first",
         [](ScreenTest& t) {
             emit t.Hub().SignalRemovePanel(t.ContainerOf(common::PanelTypeText)->ID(), t.Panel(common::PanelTypeText));
             // The Viewer's container sits in a horizontal group, where side 2 has no place. The
             // target is therefore replaced by a vertical group of the two,
             // V[C(32,2050,2057)|C(128)], and its neighbours stay as they were.
             emit t.Hub().SignalCreateNewContainer(t.ContainerOf(common::PanelTypeViewer)->ID(), 2,
                                                   t.Panel(common::PanelTypeText));
         },
         "V[H[C(1)|V[C(32,2050,2057)|C(128)]|C(4,2,2055,1024)]|C(2056)]"},
        {"north zone puts the new container first in the group",
         [](ScreenTest& t) {
             emit t.Hub().SignalRemovePanel(t.ContainerOf(common::PanelTypeText)->ID(), t.Panel(common::PanelTypeText));
             emit t.Hub().SignalCreateNewContainer(t.ContainerOf(common::PanelTypeViewer)->ID(), 0,
                                                   t.Panel(common::PanelTypeText));
         },
         "V[H[C(1)|V[C(128)|C(32,2050,2057)]|C(4,2,2055,1024)]|C(2056)]"},
        {"moving the last tab away removes its container",
         [](ScreenTest& t) {
             // Start is alone in its container, so the container goes with it. The vertical root
             // is then left with one group, which is flattened into it, and the root becomes
             // horizontal.
             emit t.Hub().SignalRemovePanel(t.ContainerOf(common::PanelTypeStart)->ID(),
                                            t.Panel(common::PanelTypeStart));
             // Position -1 appends, so Start comes after Media and Text: C(1,128,2056).
             emit t.Hub().SignalInsertPanel(-1, t.ContainerOf(common::PanelTypeMedia)->ID(),
                                            t.Panel(common::PanelTypeStart));
         },
         "H[C(1,128,2056)|C(32,2050,2057)|C(4,2,2055,1024)]"},
        {"a whole container moved west of the start container",
         [](ScreenTest& t) {
             // The first ID names the target and the last the container that moves. The root is
             // vertical, so placing it on side 3 of Start wraps both in a horizontal group, with
             // the moved container first.
             emit t.Hub().SignalMoveContainer(t.ContainerOf(common::PanelTypeStart)->ID(), 3,
                                              t.ContainerOf(common::PanelTypeMedia)->ID());
         },
         "V[H[C(32,2050,2057)|C(4,2,2055,1024)]|H[C(1,128)|C(2056)]]"},
        {"a container docked at the top edge",
         [](ScreenTest& t) { t.screen->DockContainerAtEdge(0, t.ContainerOf(common::PanelTypeDazezov)->ID()); },
         "V[C(4,2,2055,1024)|H[C(1,128)|C(32,2050,2057)]|C(2056)]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Show();
        row.move(*this);
        Settle();
        EXPECT_EQ(Tree(), row.tree);
        // Every registered container is in the tree or floating, and every one holds a panel.
        for (Container* container : screen->Containers().Containers())
            EXPECT_GT(container->PanelCount(), 0);
        // The old window must be gone before the next Show, or the row would begin from the tree
        // its predecessor left.
        window.reset();
        Settle();
    }
}

TEST_F(ScreenTest, MovedPanelBecomesActiveExceptTheFirstOnAnEmptyScreen)
{
    Show(DazezovScreen::Arrangement::Empty);
    EXPECT_EQ(Tree(), "H[]");
    AbstractPanel* scopes = Panel(common::PanelTypeScopes);
    // Cleared after the panel has been obtained, so that only messages posted by the docking
    // itself are counted.
    messages.fields.clear();
    screen->DockPanelAtEdge(1, scopes);
    Settle();
    EXPECT_EQ(Tree(), "H[C(2053)]");
    EXPECT_EQ(messages.Count(WindowSystemModel::FieldActivePanel), 0);

    AbstractPanel* history = Panel(common::PanelTypeHistory);
    screen->DockPanelAtEdge(1, history);
    Settle();
    EXPECT_EQ(Tree(), "H[C(2053)|C(256)]");
    // The list was not cleared between the two dockings, so a size of two also shows that the
    // first one added nothing to it. The order is checked as well: the spacers are reset before
    // the panel is announced as active.
    ASSERT_EQ(messages.fields.size(), 2u);
    EXPECT_EQ(messages.fields[0], std::make_pair(int(WindowSystemModel::FieldResetSpacers), history->ID()));
    EXPECT_EQ(messages.fields[1], std::make_pair(int(WindowSystemModel::FieldActivePanel), history->ID()));
    EXPECT_TRUE(history->IsActive());
    EXPECT_FALSE(scopes->IsActive());
}

TEST_F(ScreenTest, UndockingGivesFramelessWindowsOfTheRightSize)
{
    Show();
    // A panel of 400 x 300: a window of 406 x 366.
    AbstractPanel* trimmer = Panel(common::PanelTypeTrimmer);
    // The window's size follows from the panel's: 400 + 6 by 300 + 66. Nothing is settled between
    // the resize and the signal, as the layout could give the panel another size first.
    trimmer->resize(400, 300);
    emit Hub().SignalUndockPanel(trimmer->ID());
    Settle();
    // Undocking puts the panel in another container, so it has to be looked up again.
    Container* floating = ContainerOf(common::PanelTypeTrimmer);
    ASSERT_NE(floating, nullptr);
    ASSERT_TRUE(floating->IsUndocked());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(floating));
    EXPECT_TRUE(floating->isWindow());
    EXPECT_TRUE(floating->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(floating->windowFlags() & Qt::Tool);
    EXPECT_TRUE(floating->TitleBar()->isVisible());
    EXPECT_EQ(floating->size(), QSize(406, 366));
    EXPECT_TRUE(trimmer->IsActive());
    EXPECT_TRUE(trimmer->IsUndocked());
    EXPECT_TRUE(floating->IsClosable());
    EXPECT_TRUE(floating->TitleBar()->CloseButton()->isVisible());
    EXPECT_EQ(Tree(), "V[H[C(1,128)|C(32,2057)|C(4,2,2055,1024)]|C(2056)]");

    // A whole container of 400 x 300: 406 x 336; its docked place goes away.
    Container* media = ContainerOf(common::PanelTypeMedia);
    // A whole container grows by 6 in width as well, but only by 36 in height: 300 + 36 = 336.
    media->resize(400, 300);
    emit Hub().SignalUndockContainer(media->ID());
    Settle();
    Container* mediaWindow = ContainerOf(common::PanelTypeMedia);
    ASSERT_NE(mediaWindow, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mediaWindow));
    EXPECT_EQ(mediaWindow->size(), QSize(406, 336));
    EXPECT_EQ(Tree(), "V[H[C(32,2057)|C(4,2,2055,1024)]|C(2056)]");
    // Holding the Media panel it cannot be closed.
    EXPECT_FALSE(mediaWindow->IsClosable());
    EXPECT_FALSE(mediaWindow->TitleBar()->CloseButton()->isVisible());
    // QWidget::close returns false when the widget refuses the close event, and the window then
    // stays on screen.
    EXPECT_FALSE(mediaWindow->close());
    EXPECT_TRUE(mediaWindow->isVisible());

    // The layout written holds both floating windows.
    const QString text = screen->Serialize();
    EXPECT_EQ(text.count("<FloatingWindow"), 2);

    // Closing the trimmer's window releases its panel.
    QPointer<Container> trimmerWindow = floating;
    EXPECT_TRUE(floating->close());
    Settle();
    EXPECT_TRUE(trimmerWindow.isNull());
    // The ID of a type is null once no panel of that type is live. The panel was released along
    // with its window, not merely hidden.
    EXPECT_TRUE(screen->PanelManager().PanelID(common::PanelTypeTrimmer).IsNull());

    // Docking the media window puts it at the right edge and removes the window.
    QPointer<Container> old = mediaWindow;
    // The root is vertical, so docking at the right edge wraps it in a horizontal one, with the
    // returning container last. Media and Text come back together and in their old tab order.
    emit Hub().SignalWindowDocked(mediaWindow->ID());
    Settle();
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(Tree(), "H[V[H[C(32,2057)|C(4,2,2055,1024)]|C(2056)]|C(1,128)]");
}

TEST_F(ScreenTest, MaximisedFloatingContainerTakesTheAvailableAreaAndRestores)
{
    Show();
    AbstractPanel* trimmer = Panel(common::PanelTypeTrimmer);
    trimmer->resize(400, 300);
    screen->UndockPanel(trimmer->ID());
    Container* floating = ContainerOf(common::PanelTypeTrimmer);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(floating));
    // Read once the window is exposed, so that it is the place the window really got; restoring is
    // compared with this rectangle.
    const QRect before = floating->geometry();
    floating->ToggleMaximized();
    EXPECT_TRUE(floating->IsMaximized());
    // The window system may apply a new geometry later than the call, so the comparison is
    // repeated until it holds or times out.
    QTRY_COMPARE(floating->geometry(), floating->screen()->availableGeometry());
    floating->ToggleMaximized();
    QTRY_COMPARE(floating->geometry(), before);
}

TEST_F(ScreenTest, ClosingPanelsRemovesEmptiedContainersAndMovesActivation)
{
    Show();
    // Closing the active Start panel, the only one of its container.
    emit Hub().SignalClosePanel(Panel(common::PanelTypeStart)->ID());
    Settle();
    EXPECT_EQ(Tree(), "H[C(1,128)|C(32,2050,2057)|C(4,2,2055,1024)]");
    AbstractPanel* active = screen->PanelManager().ActivePanel();
    ASSERT_NE(active, nullptr);
    // Activation passes to a panel in the first registered container. The test fixes the
    // container, not which of its panels is chosen.
    EXPECT_EQ(screen->Containers().FindContainerOfPanel(active->ID()), screen->Containers().Containers().front());

    // A panel type closed in a container goes back there; once it is gone, to the right edge.
    Container* dazezov = ContainerOf(common::PanelTypeDazezov);
    // Three other panels remain in this container, so it outlives the closing and the pointer
    // stays good for the comparison.
    emit Hub().SignalClosePanel(Panel(common::PanelTypeTrack)->ID());
    screen->OpenPanel(common::PanelTypeTrack);
    Settle();
    EXPECT_EQ(ContainerOf(common::PanelTypeTrack), dazezov);
    EXPECT_TRUE(Panel(common::PanelTypeTrack)->IsActive());
    // Opening a type that is already open changes nothing.
    const std::string before = Tree();
    // The type is already live, so no second panel appears and no container is added.
    screen->OpenPanel(common::PanelTypeTrack);
    EXPECT_EQ(Tree(), before);
}

TEST_F(ScreenTest, LayerPanelOpensBesideTheViewerOnly)
{
    Show();
    screen->OpenPanel(common::PanelTypeLayer);
    Settle();
    EXPECT_EQ(ContainerOf(common::PanelTypeLayer), ContainerOf(common::PanelTypeViewer));
    Container* viewer = ContainerOf(common::PanelTypeViewer);
    // The rule separates the containers both ways: the one with the Viewer takes 512 and refuses
    // 2054, while the one with Media refuses 512 and takes 2054.
    EXPECT_TRUE(viewer->AcceptsPanelType(512));
    EXPECT_FALSE(viewer->AcceptsPanelType(2054));
    Container* media = ContainerOf(common::PanelTypeMedia);
    EXPECT_FALSE(media->AcceptsPanelType(512));
    EXPECT_TRUE(media->AcceptsPanelType(2054));
}

TEST_F(ScreenTest, OpenCompositeShotsAppendToTheHomePanelsContainer)
{
    // Must be set before Show, which reads it while building. The list names shots[0] first and
    // then shots[1], and TimelineId names shots[1] as the current one, so the last tab should be
    // active.
    model->SetOpenCompositeShots(
        QStringLiteral("<OpenCompositeShots Version=\"0\" TimelineType=\"1404\" TimelineId=\"%1\">"
                       "<CompositeShot Name=\"a\" CompositionId=\"%2\"/>"
                       "<CompositeShot Name=\"b\" CompositionId=\"%1\"/>"
                       "</OpenCompositeShots>")
            .arg(Shot(shots[1]), Shot(shots[0])));
    Show();
    EXPECT_EQ(Tree(), "V[H[C(1,128)|C(32,2050,2057)|C(4,2,2055,1024)]|C(2056,64,64)]");
    Container* home = ContainerOf(common::PanelTypeStart);
    const QList<AbstractPanel*> tabs = home->PanelsInTabOrder();
    // Stops the test here if a tab is missing, because the lines below index the list up to 2.
    ASSERT_EQ(tabs.size(), 3);
    EXPECT_EQ(tabs[1]->ID(), shots[0]);
    EXPECT_EQ(tabs[2]->ID(), shots[1]);
    EXPECT_TRUE(tabs[2]->IsActive());
    EXPECT_TRUE(tabs[2]->IsCurrent());
    EXPECT_FALSE(tabs[0]->IsActive());
    EXPECT_FALSE(tabs[1]->IsActive());
    // The three entries describe the current timeline: 11000 its type and 11001 its id, both from
    // the text above, and 11002 the type of the active panel, 64 for a composite shot.
    EXPECT_EQ(project->Metadata().IntegerValue(project->ID(), 11000), 1404);
    EXPECT_EQ(project->Metadata().QvIDValue(project->ID(), 11001), shots[1]);
    EXPECT_EQ(project->Metadata().IntegerValue(project->ID(), 11002), 64);

    // The shots are written back in tab order, the current one named.
    const QString open = screen->WriteOpenCompositeShots();
    // The id of shots[1] also stands in TimelineId, ahead of the list. lastIndexOf finds its entry
    // in the list itself, so the comparison is really about tab order.
    EXPECT_LT(open.indexOf(Shot(shots[0])), open.lastIndexOf(Shot(shots[1])));
    EXPECT_TRUE(open.contains("TimelineId=\"" + Shot(shots[1]) + "\""));

    // Closing the current timeline's panel as the last... here it is not the last tab, so
    // nothing else is activated; the tab goes.
    emit Hub().SignalCloseCompositionPanel(shots[1]);
    Settle();
    EXPECT_EQ(Tree(), "V[H[C(1,128)|C(32,2050,2057)|C(4,2,2055,1024)]|C(2056,64)]");
}

TEST_F(ScreenTest, BadSavedLayoutsGiveTheDefaultArrangementAndClearTheTimelineEntries)
{
    const QString shot = Shot(shots[0]);
    // The id of no existing composite shot; one of the rows needs it to name a panel that cannot
    // be made.
    const QString unknown = Shot(qvtl::QvID());
    const QString defaultText = model->DefaultScreenXml();
    struct Row {
        const char* name;
        QString layout;
    };
    QString withoutActive = defaultText;
    // The result is still readable XML with all its panels. The lack of an active one is its sole
    // defect.
    withoutActive.replace("IsActive=\"1\"", "IsActive=\"0\"");
    // The default layout with one more panel of these attributes beside the Start panel.
    const auto besideStart = [&defaultText](const std::vector<std::pair<QString, QString>>& attributes) {
        // Parses the default text and places the new panel directly after Start, in the same
        // container. The walk ends right after the insertion: a QDomNodeList is live, so the added
        // element would join the list being walked.
        QDomDocument document;
        EXPECT_TRUE(document.setContent(defaultText));
        const QDomNodeList panels = document.elementsByTagName("Panel");
        for (int i = 0; i < panels.size(); ++i) {
            QDomElement start = panels.at(i).toElement();
            if (start.attribute("Type") != "2056")
                continue;
            QDomElement added = document.createElement("Panel");
            for (const auto& [name, value] : attributes)
                added.setAttribute(name, value);
            start.parentNode().insertAfter(added, start);
            break;
        }
        return document.toString(1);
    };
    // A composite-shot panel whose composite shot does not exist cannot be made.
    const QString unknownShot = besideStart({{"Type", "64"},
                                             {"Name", "Lost"},
                                             {"IsActive", "0"},
                                             {"IsCurrentPanel", "0"},
                                             {"IsUndocked", "0"},
                                             {"CompositionId", unknown}});
    ASSERT_NE(unknownShot, defaultText);
    // This edition shows no Editor panel: a layout with one beside the Start panel validates but
    // cannot be shown.
    const QString withEditor = besideStart(
        {{"Type", "16"}, {"Name", "Editor"}, {"IsActive", "0"}, {"IsCurrentPanel", "0"}, {"IsUndocked", "0"}});
    ASSERT_NE(withEditor, defaultText);
    const Row rows[] = {
        {"unreadable text", "<Screen Type=\"Dazezov\" Version=\"2\"><ScreenLayout"},
        {"no active panel", withoutActive},
        {"a panel that cannot be made", unknownShot},
        {"an Editor panel", withEditor},
        {"groups nested 40,000 levels deep", zdtest::DeepLayout(40000)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The entries are filled beforehand, so that their absence after Show proves they were
        // cleared and not merely never written.
        project->Metadata().SetIntegerValue(project->ID(), 11000, 1404);
        project->Metadata().SetQvIDValue(project->ID(), 11001, shots[0]);
        project->Metadata().SetIntegerValue(project->ID(), 11002, 64);
        model->SetScreenLayout(row.layout);
        Show();
        EXPECT_EQ(Tree(), kDefaultTree);
        EXPECT_TRUE(Panel(common::PanelTypeStart)->IsActive());
        // The row with the unknown composite shot is left out, so nothing is claimed here about
        // its entries. For the other rows both the type and the id of the timeline must be gone.
        if (QString(row.name) != "a panel that cannot be made") {
            EXPECT_FALSE(HasEntry(11000));
            EXPECT_FALSE(HasEntry(11001));
        }
        window.reset();
        Settle();
    }
}

TEST_F(ScreenTest, SavedWorkspaceRestoresTheArrangementAndReleasesPanelsItLacks)
{
    // One composite shot is open while the workspace is saved, to show that the saved text leaves
    // it out.
    model->SetOpenCompositeShots(
        QStringLiteral("<OpenCompositeShots Version=\"0\" TimelineType=\"1404\" TimelineId=\"%1\">"
                       "<CompositeShot Name=\"a\" CompositionId=\"%1\"/></OpenCompositeShots>")
            .arg(Shot(shots[0])));
    Show();
    // An arrangement of the user's: Text beside the Viewer, and an empty-able container.
    emit Hub().SignalRemovePanel(ContainerOf(common::PanelTypeText)->ID(), Panel(common::PanelTypeText));
    emit Hub().SignalCreateNewContainer(ContainerOf(common::PanelTypeViewer)->ID(), 2, Panel(common::PanelTypeText));
    Settle();
    const std::string arranged = "V[H[C(1)|V[C(32,2050,2057)|C(128)]|C(4,2,2055,1024)]|C(2056,64)]";
    ASSERT_EQ(Tree(), arranged);
    // The ampersand needs escaping in XML, so this name also checks that a name survives being
    // stored and listed.
    screen->SaveWorkspace("Grading & Keys");

    const QList<common::WorkspaceInfo> listing = common::Workspaces::List();
    ASSERT_EQ(listing.size(), 1);
    const common::WorkspaceInfo saved = listing.front();
    EXPECT_EQ(saved.name, "Grading & Keys");
    // Composite shots belong to a project, not to a workspace that is applied elsewhere, so no
    // panel of type 64 may remain in the text.
    EXPECT_FALSE(saved.layout.contains("Type=\"64\""));
    QDomDocument savedDocument;
    ASSERT_TRUE(savedDocument.setContent(saved.layout));
    const QDomNodeList panels = savedDocument.elementsByTagName("Panel");
    for (int i = 0; i < panels.size(); ++i) {
        const QDomElement panel = panels.at(i).toElement();
        if (panel.attribute("Type") == "2056") {
            // Without the composite shot its container keeps Start alone. Start must then be both
            // active and current, or the text would describe a container with no current tab.
            EXPECT_EQ(panel.attribute("IsActive"), "1");
            EXPECT_EQ(panel.attribute("IsCurrentPanel"), "1");
        }
    }
    EXPECT_EQ(saved.layout.count("IsActive=\"1\""), 1);

    // Rebuild the screen, then apply the workspace.
    window.reset();
    Settle();
    // Without this the rebuilt screen would open the composite shot again and differ from the
    // default tree.
    model->SetOpenCompositeShots(QString());
    Show();
    EXPECT_EQ(Tree(), kDefaultTree);
    // Scopes is not in the saved workspace. It is opened so that applying the workspace has a live
    // panel to release.
    screen->OpenPanel(common::PanelTypeScopes);
    Settle();
    ASSERT_FALSE(screen->PanelManager().PanelID(common::PanelTypeScopes).IsNull());
    screen->ApplyLayout(&saved);
    Settle();
    EXPECT_EQ(Tree(), "V[H[C(1)|V[C(32,2050,2057)|C(128)]|C(4,2,2055,1024)]|C(2056)]");
    EXPECT_TRUE(screen->PanelManager().PanelID(common::PanelTypeScopes).IsNull());
    EXPECT_TRUE(Panel(common::PanelTypeStart)->IsActive());

    // The reset goes back to the default arrangement.
    screen->ApplyLayout(nullptr);
    Settle();
    EXPECT_EQ(Tree(), kDefaultTree);
    // Workspaces outlive the screen and its window. Those left over would break the count of
    // exactly one that this test expects on its next run.
    for (const auto& remove : common::Workspaces::List())
        common::Workspaces::Remove(remove);
}

TEST_F(ScreenTest, EdgeStripsShowOnlyDuringADockingDrag)
{
    Show();
    for (int side = 0; side < 4; ++side) {
        EXPECT_FALSE(screen->EdgeOverlay(side)->isVisible());
        // While hidden, the strips also let mouse events through to the panels beneath them.
        EXPECT_TRUE(screen->EdgeOverlay(side)->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
    // The message carries the model's own ID. The strips are checked right after it, with no
    // Settle, so they must appear during the call.
    model->PostPanelChange(model->ID(), WindowSystemModel::FieldShowDropStrips);
    const QSize size = screen->size();
    for (int side = 0; side < 4; ++side) {
        ScreenDropEdgeOverlay* strip = screen->EdgeOverlay(side);
        EXPECT_TRUE(strip->isVisible());
        EXPECT_FALSE(strip->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
    // The strips are 5 pixels thick and run the full length of their side, so neighbours overlap
    // in the corners.
    EXPECT_EQ(screen->EdgeOverlay(1)->geometry(), QRect(size.width() - 5, 0, 5, size.height()));
    EXPECT_EQ(screen->EdgeOverlay(2)->geometry(), QRect(0, size.height() - 5, size.width(), 5));
    EXPECT_EQ(screen->EdgeOverlay(0)->geometry(), QRect(0, 0, size.width(), 5));
    EXPECT_EQ(screen->EdgeOverlay(3)->geometry(), QRect(0, 0, 5, size.height()));
    // After a resize the right and bottom strips stay flush.
    window->resize(1200, 800);
    // The resize reaches the screen through the window and may take effect later, so the strips
    // are read only once the screen has its new size. The right strip then starts at 1200 - 5 =
    // 1195 and the lower one at 800 - 5 = 795.
    QTRY_COMPARE(screen->size(), QSize(1200, 800));
    EXPECT_EQ(screen->EdgeOverlay(1)->geometry(), QRect(1195, 0, 5, 800));
    EXPECT_EQ(screen->EdgeOverlay(2)->geometry(), QRect(0, 795, 1200, 5));
    model->PostPanelChange(model->ID(), WindowSystemModel::FieldHideDropStrips);
    for (int side = 0; side < 4; ++side)
        EXPECT_FALSE(screen->EdgeOverlay(side)->isVisible());
}

TEST_F(ScreenTest, FirstLoadTakesTheCompositeShotsFromTheRightPlace)
{
    // A layout unlike the default one, with two containers side by side, so that the resulting
    // tree tells which source was used: H[C(1,128,32)|C(2056)] from this text, or the default
    // tree.
    const QString small = "<Screen Type=\"Dazezov\" Version=\"2\"><ScreenLayout Orientation=\"1\" Spacing=\"0\" "
                          "MarginsLeft=\"5\" MarginsTop=\"5\" MarginsRight=\"5\" MarginsBottom=\"5\">"
                          "<Container IsUndocked=\"0\" HasFocus=\"0\" Stretch=\"1\">"
                          "<Panel Type=\"1\" Name=\"Media\" IsActive=\"0\" IsCurrentPanel=\"1\" IsUndocked=\"0\"/>"
                          "<Panel Type=\"128\" Name=\"Text\" IsActive=\"0\" IsCurrentPanel=\"0\" IsUndocked=\"0\"/>"
                          "<Panel Type=\"32\" Name=\"Viewer\" IsActive=\"0\" IsCurrentPanel=\"0\" IsUndocked=\"0\"/>"
                          "</Container><Container IsUndocked=\"0\" HasFocus=\"0\" Stretch=\"1\">"
                          "<Panel Type=\"2056\" Name=\"Start\" IsActive=\"1\" IsCurrentPanel=\"1\" IsUndocked=\"0\"/>"
                          "</Container></ScreenLayout></Screen>";
    const QString openFirst =
        QStringLiteral("<OpenCompositeShots Version=\"0\" TimelineType=\"1404\" TimelineId=\"%1\">"
                       "<CompositeShot Name=\"a\" CompositionId=\"%1\"/></OpenCompositeShots>")
            .arg(Shot(shots[0]));
    // Names shots[1] as the current timeline but lists shots[0] alone. The listed shot is still
    // opened, while the entries for the timeline are cleared.
    const QString openOther =
        QStringLiteral("<OpenCompositeShots Version=\"0\" TimelineType=\"1404\" TimelineId=\"%1\">"
                       "<CompositeShot Name=\"a\" CompositionId=\"%2\"/></OpenCompositeShots>")
            .arg(Shot(shots[1]), Shot(shots[0]));
    // The model is given weak pointers, so this object must live until the loop ends for the last
    // row to count as having a live timeline.
    const auto liveShot = std::make_shared<int>(1);
    struct Row {
        const char* name;
        QString saved; // the user's saved layout
        QString own; // the project's own layout
        QString open; // the open-composite-shots text
        bool liveTimeline;
        std::string tree;
        bool entries; // the current-timeline entries are set afterwards
    };
    // The open composite shots complete the user's saved layout but not a layout of the project's
    // own: in the second row the same text adds no 64. A live timeline in the last row opens its
    // panel even though the project has its own layout and no open text.
    const Row rows[] = {
        {"saved layout with the open composite shots", small, "", openFirst, false, "H[C(1,128,32)|C(2056,64)]", true},
        {"a project layout of its own is not completed", "", small, openFirst, false, "H[C(1,128,32)|C(2056)]", false},
        {"a broken open-composite-shots text gives the default", small, "", "<OpenCompositeShots", false,
         "V[H[C(1,128)|C(32,2050,2057)|C(4,2,2055,1024)]|C(2056)]", false},
        {"a current timeline that is not open clears the entries", small, "", openOther, false,
         "H[C(1,128,32)|C(2056,64)]", false},
        {"a live current timeline opens its panel", small, small, "", true, "H[C(1,128,32)|C(2056,64)]", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each of the inputs is written for every row, including the empty ones, so that no value
        // from an earlier row carries over.
        QSettings().setValue("MainWindow/EditDazezovLayout", row.saved);
        model->SetScreenLayout(row.own);
        model->SetOpenCompositeShots(row.open);
        if (row.liveTimeline)
            model->SetCurrentTimeline(liveShot, shots[0]);
        else
            model->SetCurrentTimeline(std::weak_ptr<void>());
        // Filled with shots[1], which none of the rows ends up with. Where entries are expected,
        // finding shots[0] shows that they were rewritten; elsewhere their absence shows that they
        // were cleared.
        project->Metadata().SetIntegerValue(project->ID(), 11000, 1404);
        project->Metadata().SetQvIDValue(project->ID(), 11001, shots[1]);
        Show();
        EXPECT_EQ(Tree(), row.tree);
        EXPECT_EQ(HasEntry(11000), row.entries);
        if (row.entries) {
            EXPECT_EQ(project->Metadata().QvIDValue(project->ID(), 11001), shots[0]);
            EXPECT_EQ(project->Metadata().IntegerValue(project->ID(), 11002), 64);
            AbstractPanel* shot = screen->PanelManager().PanelByID(shots[0]);
            ASSERT_NE(shot, nullptr);
            EXPECT_TRUE(shot->IsActive());
            EXPECT_TRUE(shot->IsCurrent());
        }
        window.reset();
        Settle();
    }
    // Removes the whole MainWindow group, since settings outlive the test and a saved layout left
    // there could shape the screens of others.
    QSettings().remove("MainWindow");
}

TEST_F(ScreenTest, TabActionsCloseAndFloatThroughTheScreen)
{
    Show();
    // Floating the Viewer through its tab: a window that cannot be closed.
    Container* viewerHome = ContainerOf(common::PanelTypeViewer);
    // Tabs are found by the ID of their panel. The tab's actions should lead to the same results
    // as the hub signals and screen calls used in other tests.
    Tab* viewerTab = viewerHome->GetTabBar()->TabOf(Panel(common::PanelTypeViewer)->ID());
    ASSERT_NE(viewerTab, nullptr);
    viewerTab->FloatAction()->trigger();
    Settle();
    Container* floating = ContainerOf(common::PanelTypeViewer);
    ASSERT_NE(floating, nullptr);
    ASSERT_TRUE(floating->IsUndocked());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(floating));
    // The Viewer, like Media, keeps its window from being closed, so the call reports false and
    // the window remains.
    EXPECT_FALSE(floating->close());
    EXPECT_TRUE(floating->isVisible());
    EXPECT_EQ(Tree(), "V[H[C(1,128)|C(2050,2057)|C(4,2,2055,1024)]|C(2056)]");

    // Closing the Track panel through its tab removes its tab only.
    Container* dazezov = ContainerOf(common::PanelTypeDazezov);
    Tab* trackTab = dazezov->GetTabBar()->TabOf(Panel(common::PanelTypeTrack)->ID());
    ASSERT_NE(trackTab, nullptr);
    // Triggering a disabled action does nothing. Checking first puts the failure here and not at
    // the tree comparison.
    ASSERT_TRUE(trackTab->CloseAction()->isEnabled());
    trackTab->CloseAction()->trigger();
    Settle();
    EXPECT_EQ(Tree(), "V[H[C(1,128)|C(2050,2057)|C(4,2,2055)]|C(2056)]");
    EXPECT_TRUE(screen->PanelManager().PanelID(common::PanelTypeTrack).IsNull());
}

TEST_F(ScreenTest, AnEditorMadeForARenamedSequenceStaysUnplacedUntilALayoutReleasesIt)
{
    Show();
    ASSERT_FALSE(screen->PanelManager().Contains(common::PanelTypeEditor));
    // A message about a sequence with no panel on this screen. It makes an Editor panel live
    // without giving it a container, a state that opening a panel in the usual way does not
    // produce.
    common::FieldChangeMsg renamed;
    renamed.type = 1200;
    renamed.id = qvtl::QvID();
    renamed.field = 1200;
    screen->OnMessage(renamed);
    ASSERT_TRUE(screen->PanelManager().Contains(common::PanelTypeEditor));
    // Live and placed are separate things: the manager knows the panel, but no container holds it.
    // Code that looks up a panel's container has to allow for null here.
    EXPECT_EQ(ContainerOf(common::PanelTypeEditor), nullptr);
    // It is live, so opening the type does nothing.
    const std::string before = Tree();
    screen->OpenPanel(common::PanelTypeEditor);
    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(ContainerOf(common::PanelTypeEditor), nullptr);
    // The default layout has no Editor: applying it releases the panel.
    screen->ApplyLayout(nullptr);
    Settle();
    EXPECT_FALSE(screen->PanelManager().Contains(common::PanelTypeEditor));
    // The tree is unchanged, because the released Editor never had a place in it.
    EXPECT_EQ(Tree(), before);
}

TEST_F(ScreenTest, ClosingTheCurrentTimelinesLastTabActivatesTheHomePanel)
{
    model->SetOpenCompositeShots(
        QStringLiteral("<OpenCompositeShots Version=\"0\" TimelineType=\"1404\" TimelineId=\"%1\">"
                       "<CompositeShot Name=\"a\" CompositionId=\"%1\"/></OpenCompositeShots>")
            .arg(Shot(shots[0])));
    Show();
    AbstractPanel* shot = screen->PanelManager().PanelByID(shots[0]);
    ASSERT_NE(shot, nullptr);
    ASSERT_TRUE(shot->IsActive());
    // On its own in a floating window, then closed.
    screen->UndockPanel(shots[0]);
    Container* floating = screen->Containers().FindContainerOfPanel(shots[0]);
    ASSERT_NE(floating, nullptr);
    ASSERT_EQ(floating->PanelCount(), 1);
    QPointer<Container> gone = floating;
    emit Hub().SignalCloseCompositionPanel(shots[0]);
    Settle();
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(screen->PanelManager().PanelByID(shots[0]), nullptr);
    // There is no neighbouring tab to take over, so activation falls to Start, which stayed docked
    // all along.
    EXPECT_TRUE(Panel(common::PanelTypeStart)->IsActive());
    EXPECT_EQ(Tree(), "V[H[C(1,128)|C(32,2050,2057)|C(4,2,2055,1024)]|C(2056)]");
}

TEST_F(ScreenTest, AWorkspaceWhoseLayoutDoesNotReadChangesNothing)
{
    Show();
    // Opening Scopes makes the tree differ from the default one. A workspace that wrongly led to
    // the default arrangement would therefore be noticed.
    screen->OpenPanel(common::PanelTypeScopes);
    Settle();
    const std::string arranged = Tree();
    const common::WorkspaceInfo broken{qvtl::QvID(), false, "Broken", "<Screen Type=\"Dazezov\" Version=\"2\"><Scr"};
    // Stripping type 2056 from a good layout gives a text that is readable XML but has no Start
    // panel, and it has to be refused as well.
    const common::WorkspaceInfo withoutStart{qvtl::QvID(), false, "No Start",
                                             ScreenLayoutXml::StripPanels(screen->Serialize(), 2056, 0)};
    const common::WorkspaceInfo deep{qvtl::QvID(), false, "Deep", zdtest::DeepLayout(40000)};
    for (const common::WorkspaceInfo* workspace : {&broken, &withoutStart, &deep}) {
        // A workspace that cannot be read leaves the screen as it is. This differs from a bad
        // saved layout at start-up, where there is no arrangement to keep and the default is
        // built.
        screen->ApplyLayout(workspace);
        Settle();
        EXPECT_EQ(Tree(), arranged) << workspace->name.toStdString();
        EXPECT_TRUE(screen->PanelManager().Contains(common::PanelTypeScopes));
    }
}

TEST_F(ScreenTest, OpeningAndClosingPanelsAreReportedWhenTheDocumentHasAReporter)
{
    Show();
    // Without a reporter nothing is queued anywhere and nothing fails.
    screen->OpenPanel(common::PanelTypeScopes);
    emit Hub().SignalClosePanel(Panel(common::PanelTypeScopes)->ID());
    Settle();

    auto reporter = std::make_shared<common::AnalyticsReportQueue>(common::kZavoraEdition, true);
    reporter->SetEnabled(true);
    document->SetAnalyticsReporter(reporter);
    // TakeAll empties the queue, so each call returns just the events since the previous one. They
    // are reduced to pairs of event and panel name for the comparison.
    const auto events = [&] {
        std::vector<std::pair<QString, QString>> out;
        for (const QJsonObject& event : reporter->TakeAll())
            out.emplace_back(event["event"].toString(), event["properties"].toObject()["panel_name"].toString());
        return out;
    };
    using Events = std::vector<std::pair<QString, QString>>;
    // The expected names come from the queue's own function, so the test does not depend on their
    // wording.
    const QString scopes = common::AnalyticsReportQueue::PanelName(common::PanelTypeScopes);
    const QString track = common::AnalyticsReportQueue::PanelName(common::PanelTypeTrack);

    screen->OpenPanel(common::PanelTypeScopes);
    screen->OpenPanel(common::PanelTypeScopes);
    Settle();
    EXPECT_EQ(events(), (Events{{"panel opened", scopes}})) << "a panel already open is not opened again";

    emit Hub().SignalClosePanel(Panel(common::PanelTypeScopes)->ID());
    Settle();
    EXPECT_EQ(events(), (Events{{"panel closed", scopes}}));

    // A floating window closed with its panels reports each of them.
    screen->UndockPanel(Panel(common::PanelTypeTrack)->ID());
    Settle();
    Container* floating = ContainerOf(common::PanelTypeTrack);
    ASSERT_NE(floating, nullptr);
    ASSERT_TRUE(floating->IsUndocked());
    screen->CloseWindow(floating->ID());
    Settle();
    EXPECT_EQ(events(), (Events{{"panel closed", track}}));
}
