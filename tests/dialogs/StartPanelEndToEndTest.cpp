// The Start panel in the real main window under Xvfb, as a new user meets it: a new project, a
// composite shot from the settings dialog, then a video and an image sequence dropped from the
// desktop with a real drag, each opening in its own panel, and one undo taking the drop back.

#include "SettingsDialogAnswer.h"
#include "media/MediaEndToEnd.h"
#include "shell/viewer_e2e/ViewerE2EFixture.h"
#include "support/DragDriver.h"
#include "support/QtTestEnvironment.h"

#include "common/PanelType.h"
#include "dialogs/HistoryWidget.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "media/CompositionSettingsDialog.h"
#include "shell/StartPanel.h"
#include "shell/StartPanelWidget.h"
#include "shell/WindowHeaderWidget.h"
#include "shell/WindowMenu.h"
#include "shell/docking/Container.h"
#include "shell/docking/Tab.h"
#include "shell/docking/TabBar.h"
#include "widgets/KespMenuBar.h"
#include "widgets/MenuEventFilter.h"

#include "common/settings/KespUserPref.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QUndoView>
#include <QUrl>
#include <QWindow>
#include <gtest/gtest.h>

using namespace zdtest;
using namespace kesp::ui;

namespace {

QString Fixture(const QString& name) { return QStringLiteral(ZD_TEST_DATA_DIR "/") + name; }

std::size_t OpenShotPanels(Editor& editor)
{
    return editor.window->ExistingDazezovScreen()->PanelManager().CompositionPanels().size();
}

/// The first picture the file decodes to, as ffmpeg decodes it.
QImage DecodedFirstFrame(const QString& path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-i", path, "-frames:v", "1", "-f", "image2pipe", "-vcodec", "png", "-"});
    EXPECT_TRUE(ffmpeg.waitForFinished(60000));
    QImage image;
    image.loadFromData(ffmpeg.readAllStandardOutput(), "PNG");
    return image.convertToFormat(QImage::Format_RGB32);
}

int ColourDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

/// How a view's picture matches a frame: the frame's place in the view (the pixels unlike the
/// view's corner), then the frame's flat areas sampled on a grid and looked up at the same
/// place in the view. Edges and fine detail are left out, as the view scales the frame.
struct ViewMatch {
    QRect shot;
    int compared = 0;
    int wrong = 0;
    std::string firstWrong;
    bool Good(const QImage& frame) const
    {
        const double aspect = double(frame.width()) / frame.height();
        return shot.width() > 60 && std::abs(double(shot.width()) / shot.height() - aspect) < 0.05 && compared >= 40
            && wrong == 0;
    }
};

ViewMatch MatchView(const QImage& view, const QImage& frame)
{
    ViewMatch match;
    const QRgb background = view.pixel(1, 1);
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x)
            if (ColourDistance(view.pixel(x, y), background) > 12)
                match.shot |= QRect(x, y, 1, 1);
    if (match.shot.isEmpty())
        return match;
    constexpr int kColumns = 32, kRows = 24, kFlat = 4;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            const double u = (column + 0.5) / kColumns, v = (row + 0.5) / kRows;
            const int fx = int(u * frame.width()), fy = int(v * frame.height());
            const QRgb want = frame.pixel(fx, fy);
            bool flat = true;
            for (int dy = -kFlat; dy <= kFlat && flat; ++dy)
                for (int dx = -kFlat; dx <= kFlat && flat; ++dx) {
                    const QPoint p(fx + dx, fy + dy);
                    flat = frame.rect().contains(p) && ColourDistance(frame.pixel(p), want) <= 8;
                }
            if (!flat)
                continue;
            const QPoint at(match.shot.left() + int(u * match.shot.width()),
                            match.shot.top() + int(v * match.shot.height()));
            ++match.compared;
            if (ColourDistance(view.pixel(at), want) > 24 && match.wrong++ == 0)
                match.firstWrong = QStringLiteral("at %1,%2 the view has %3, the frame %4")
                                       .arg(at.x())
                                       .arg(at.y())
                                       .arg(QColor(view.pixel(at)).name(), QColor(want).name())
                                       .toStdString();
        }
    return match;
}

TEST(StartPanelEndToEnd, NewShotAndDroppedFootageOpenTheirPanelsAndUndoTakesTheDropBack)
{
    Editor editor;
    MediaServices services(editor);
    GiveRenderServices(editor);
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    auto* panel = qobject_cast<StartPanel*>(screen->PanelManager().Panel(common::PanelTypeStart));
    ASSERT_TRUE(panel);
    common::StartPanelWidget* start = panel->Widget();
    ASSERT_TRUE(start);
    const auto project = editor.Project();

    // "New Composite Shot", OK: the shot is filed and its panel opens.
    auto* button = start->findChild<QToolButton*>(QStringLiteral("toolButtonNewComp"));
    ASSERT_TRUE(button);
    const std::size_t panels = OpenShotPanels(editor);
    AnswerSettingsDialog(
        [](media::CompositionSettingsDialog* dialog) {
            EXPECT_TRUE(ClickButton(dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK")))) << "OK";
        },
        [&] { EXPECT_TRUE(ClickButton(button)) << "New Composite Shot"; });
    ASSERT_EQ(project->Assets().GetByType(kesp::ledra::AssetType_Composition).size(), 1u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return OpenShotPanels(editor) == panels + 1; }, 5000));

    // A video and three frames of one sequence from the desktop, sequences remembered.
    common::KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("ShowImageSequenceImportDialog"),
                                   int(QMessageBox::Yes));
    // Dragged from another window and dropped on the Start panel through the window system.
    // The new shot's panel may have come up in front of the Start panel: its tab brings it back.
    kesp::ui::Container* home = nullptr;
    for (QWidget* up = panel->parentWidget(); up && !home; up = up->parentWidget())
        home = dynamic_cast<kesp::ui::Container*>(up);
    ASSERT_TRUE(home);
    if (!start->isVisible()) {
        kesp::ui::Tab* tab = home->GetTabBar()->TabOf(panel->ID());
        ASSERT_TRUE(tab);
        QTest::mouseClick(tab, Qt::LeftButton, Qt::NoModifier, tab->rect().center());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return start->isVisible() && start->width() > 40; }, 5000));
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(Fixture("clip.mp4")), QUrl::fromLocalFile(Fixture("seq_001.png")),
                   QUrl::fromLocalFile(Fixture("seq_002.png")), QUrl::fromLocalFile(Fixture("seq_003.png"))});
    const int steps = editor.Undo()->count();
    EXPECT_EQ(RealDrag(start, start->rect().center(), mime), Qt::CopyAction);
    EXPECT_FALSE(start->property("accept-drop").toBool());
    ASSERT_EQ(editor.Undo()->count(), steps + 1);
    EXPECT_EQ(editor.Undo()->text(steps), QStringLiteral("Make Composite Shots"));
    EXPECT_EQ(project->Assets().GetByType(kesp::ledra::AssetType_Composition).size(), 3u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return OpenShotPanels(editor) == panels + 3; }, 5000));

    // Each new shot in the viewer shows its footage's first frame.
    const auto shots = project->Assets().GetByType(kesp::ledra::AssetType_Composition);
    ASSERT_EQ(shots.size(), 3u);
    int checked = 0;
    for (const auto& shot : shots) {
        const QString name = QString::fromStdWString(shot->Name());
        QString footage;
        if (name.startsWith(QStringLiteral("clip")))
            footage = Fixture("clip.mp4");
        else if (name.startsWith(QStringLiteral("seq")))
            footage = Fixture("seq_001.png");
        else
            continue;
        const QImage frame = DecodedFirstFrame(footage);
        ASSERT_FALSE(frame.isNull()) << footage.toStdString();
        const ShownShot shown = ShowShotInViewer(editor, screen, shot->ID());
        ASSERT_TRUE(shown.view) << name.toStdString();
        ViewMatch match;
        const bool shows = QTest::qWaitFor(
            [&] {
                match = MatchView(shown.view->grabFramebuffer(), frame);
                return match.Good(frame);
            },
            30000);
        EXPECT_TRUE(shows) << name.toStdString() << ": frame placed at " << match.shot.x() << "," << match.shot.y()
                           << " " << match.shot.width() << "x" << match.shot.height() << ", " << match.wrong << " of "
                           << match.compared << " samples wrong; " << match.firstWrong;
        ++checked;
    }
    EXPECT_EQ(checked, 2);

    // Edit > Undo once, clicked in the menu bar: both new shots and their footage are gone, the
    // first shot stays.
    common::WindowHeaderWidget* header = editor.window->Header();
    ASSERT_TRUE(editor.PickFromMenuBar(header->menuEdit, {QStringLiteral("Undo Make Composite Shots")}));
    EXPECT_EQ(editor.Undo()->index(), steps);
    EXPECT_EQ(project->Assets().GetByType(kesp::ledra::AssetType_Composition).size(), 1u);
    EXPECT_EQ(project->Assets().GetByType(kesp::ledra::AssetType_Media).size(), 0u);
    ASSERT_TRUE(editor.PickFromMenuBar(header->menuEdit, {QStringLiteral("Redo Make Composite Shots")}));
    EXPECT_EQ(editor.Undo()->index(), steps + 1);

    // Window > History, clicked in the menu bar: the panel shows the steps; a click on the first
    // undoes to it.
    ASSERT_TRUE(editor.PickFromMenuBar(header->menuWindow, {QStringLiteral("History")}));
    AbstractPanel* historyPanel = screen->PanelManager().Panel(common::PanelTypeHistory);
    ASSERT_TRUE(historyPanel);
    auto* history = historyPanel->findChild<common::HistoryWidget*>();
    ASSERT_TRUE(history);
    ASSERT_TRUE(QTest::qWaitFor([&] { return history->isVisible() && history->View()->height() > 40; }, 5000));
    QUndoView* view = history->View();
    // Row 0 is the project as opened, row n the state after step n.
    ASSERT_EQ(view->model()->rowCount(), editor.Undo()->count() + 1);
    EXPECT_EQ(view->model()->index(steps + 1, 0).data().toString(), QStringLiteral("Make Composite Shots"));
    const QModelIndex first = view->model()->index(1, 0);
    ASSERT_TRUE(view->viewport()->rect().contains(view->visualRect(first).center())) << "the first step is in view";
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(first).center());
    EXPECT_EQ(editor.Undo()->index(), 1);
    EXPECT_EQ(project->Assets().GetByType(kesp::ledra::AssetType_Media).size(), 0u);
    QSettings().remove(QStringLiteral("Options/ShowImageSequenceImportDialog"));
}

} // namespace
