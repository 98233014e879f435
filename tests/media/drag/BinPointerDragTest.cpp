// A bin row dragged with the pointer through the window system: the drag rests near the tree's
// upper edge, which scrolls the tree, and ends on a folder row, which takes the row.

#include "widgets/WindowInput.h"

#include "common/CommandProcessor.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "media/MediaModel.h"
#include "media/MediaPanelWidget.h"
#include "media/MediaTreeWidget.h"

#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <memory>

using namespace kesp::ui::common;
using namespace kesp::ui::media;
using namespace kesp::ledra;

namespace {

TEST(BinPointerDrag, ARowDraggedNearTheTopScrollsTheTreeAndDropsOnTheFolderRowUnderThePointer)
{
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(100);
    auto project = Project::Create(settings);
    for (int i = 0; i < 24; ++i)
        project->Bin()->AppendFolder(BinFolder::Create(QStringLiteral("f%1").arg(i, 2, 10, QChar('0')).toStdWString()));
    auto plane = SolidAsset::Create(L"moving plane", KespColor(0, 0, 1, 1, false), 32, 16, 1.0);
    project->Bin()->AppendAsset(plane);
    project->Assets().All().PushBack(plane);
    auto document = std::make_shared<KespDocument>();
    document->SetProject(project);
    auto model = MediaModel::Create(document);
    auto panel = std::make_unique<MediaPanelWidget>(model, qvtl::QvID::Generate(), nullptr);
    // The drop target is found by the X server, which the other GUI test programs share: keep
    // to a corner where their windows seldom are, and on top.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    panel->setGeometry(QRect(screen.bottomRight() - QPoint(350, 420), QSize(320, 380)));
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    panel->raise();
    MediaTreeWidget* tree = panel->Tree();
    QWidget* viewport = tree->viewport();
    QScrollBar* bar = tree->verticalScrollBar();
    ASSERT_TRUE(zdtest::WaitFor([bar] { return bar->maximum() > 200; }, 60000)) << "the rows overflow the tree";
    QTreeWidgetItem* planeRow = tree->ItemForID(plane->ID());
    ASSERT_TRUE(planeRow);
    tree->scrollToItem(planeRow);
    QTest::qWait(50);
    const int start = bar->value();
    ASSERT_GT(start, 100) << "the plane's row lies below the first rows";
    const QRect planeRect = tree->visualItemRect(planeRow);
    const QPoint pressAt(planeRect.left() + 60, planeRect.center().y());
    const int steps = document->CommandProcessor().UndoStack()->count();

    bool scrolled = false;
    qvtl::QvID target = qvtl::QvID::Null();
    QTimer::singleShot(50, panel.get(), [&] {
        // Rest near the upper edge, moving a little so that the window system keeps sending
        // drag moves, until the tree has scrolled up.
        scrolled = zdtest::WaitFor(
            [&] {
                static int wiggle = 0;
                zdtest::Move(viewport, QPoint(pressAt.x(), 4 + (++wiggle % 2)));
                QTest::qWait(20);
                return bar->value() < start - 40;
            },
            60000);
        // Then onto the folder row in the middle of the tree, and let go there.
        const QPoint over(pressAt.x(), viewport->height() / 2);
        if (auto* row = static_cast<TreeWidgetItem*>(tree->itemAt(over)))
            target = row->ID();
        zdtest::Move(viewport, over);
        QTest::qWait(50);
        zdtest::Move(viewport, over + QPoint(2, 2));
        QTest::qWait(50);
        zdtest::Release(viewport, over + QPoint(2, 2));
    });
    // Never hang the run: give up the drag when the window system does not deliver it.
    QTimer::singleShot(90000, panel.get(), [&] { QTest::keyClick(panel->windowHandle(), Qt::Key_Escape); });
    zdtest::Press(viewport, pressAt);
    // Past the drag distance: the tree's drag starts and runs until the release.
    zdtest::Move(viewport, pressAt + QPoint(0, -8));
    zdtest::Move(viewport, pressAt + QPoint(0, -30));

    ASSERT_TRUE(zdtest::WaitFor([&] { return !target.IsNull(); }, 60000));
    EXPECT_TRUE(scrolled);
    EXPECT_LT(bar->value(), start);
    auto* undo = document->CommandProcessor().UndoStack();
    ASSERT_TRUE(zdtest::WaitFor([&] { return undo->count() == steps + 1; }, 60000)) << "the drop moved the plane";
    EXPECT_EQ(undo->text(steps), QStringLiteral("Drop Items"));
    EXPECT_EQ(plane->ParentFolderID(), target);
    EXPECT_EQ(tree->ItemForID(plane->ID())->parent(), tree->ItemForID(target));
    undo->undo();
    EXPECT_TRUE(plane->ParentFolderID().IsNull());
    panel.reset();
    undo->clear();
}

} // namespace
