#pragma once

// What the bin's end-to-end tests in the real main window share.

#include "shell/MainAppWindowFixture.h"
#include "support/ContextMenuPick.h"
#include "support/DragDriver.h"
#include "support/FileDialogAnswer.h"
#include "support/ModalDialogAnswer.h"
#include "widgets/WindowInput.h"

#include "common/graphics/KespRenderContext.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/MediaAssetReader.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/tovel/Tovel.h"
#include "engines/zelk/PluginManager.h"
#include "media/AbstractMediaWidget.h"
#include "media/MediaModel.h"
#include "media/MediaPanelWidget.h"
#include "media/MediaTreeWidget.h"
#include "projectio/MediaHandler.h"
#include "shell/DazezovPanelManager.h"
#include "shell/DazezovScreen.h"
#include "shell/MediaPanel.h"
#include "widgets/KespDialog.h"
#include "widgets/KespDialogTitleBar.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/project/Project.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zdtest {

/// The media library, the playback library's cache and the media handler, as the editor has them.
struct MediaServices {
    explicit MediaServices(Editor& editor)
    {
        kesp::ledra::AbstractMediaBackend::SetDefault(std::make_shared<tso::media::QvMediaBackend>());
        tovel = kesp::tovel::Tovel::Create();
        EXPECT_EQ(tovel->Initialize(editor.folder.Path("MediaCache")), kesp::tovel::Tovel::InitResult_Ok);
        editor.document->SetTovel(tovel);
        editor.document->SetMediaHandler(kesp::ui::common::MediaHandler::Create());
    }
    ~MediaServices() { kesp::ledra::AbstractMediaBackend::SetDefault(nullptr); }
    std::shared_ptr<kesp::tovel::Tovel> tovel;
};

/// The project's composite shots.
inline std::vector<std::shared_ptr<kesp::ledra::CompositionAsset>> ShotsOf(
    const std::shared_ptr<kesp::ledra::Project>& project)
{
    std::vector<std::shared_ptr<kesp::ledra::CompositionAsset>> shots;
    for (const auto& asset : project->Assets().GetByType(kesp::ledra::AssetType_Composition))
        shots.push_back(std::static_pointer_cast<kesp::ledra::CompositionAsset>(asset));
    return shots;
}

/// The entry of `menu` whose text is `text`; null when none.
inline QAction* MenuEntry(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

/// The media panel's content in the editor's screen; null before a project is open.
inline kesp::ui::media::MediaPanelWidget* MediaContent(Editor& editor)
{
    kesp::ui::DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    if (!screen)
        return nullptr;
    auto* panel = qobject_cast<kesp::ui::MediaPanel*>(screen->PanelManager().Panel(kesp::ui::common::PanelTypeMedia));
    return panel ? panel->Content() : nullptr;
}

/// The bin of a project opened in the editor's window: the media panel's content and the project
/// it shows; false when either is missing.
struct BinProject {
    kesp::ui::media::MediaPanelWidget* content = nullptr;
    std::shared_ptr<kesp::ledra::Project> project;
    explicit operator bool() const { return content && project; }
};

/// Opens a new project in the editor's window, makes the window the active one and gives the
/// project's bin. With `renderContext` (the test program's shared one) the document first gets
/// what start-up gives it, so that the project has a render thread: the context, the card's
/// limits and the effect runtime.
inline BinProject NewBinProject(Editor& editor,
                                const std::shared_ptr<kesp::ui::common::KespRenderContext>& renderContext = nullptr)
{
    if (renderContext) {
        editor.document->SetRenderContext(renderContext);
        editor.document->InitializeGraphics();
        editor.document->SetPluginManager(kesp::zelk::PluginManager::Create());
    }
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    BinProject opened;
    opened.content = MediaContent(editor);
    if (!opened.content)
        return opened;
    QApplication::setActiveWindow(editor.window.get());
    opened.project = opened.content->Tree()->Model()->CurrentProject();
    return opened;
}

/// Frame 0 of a movie as the media library decodes it; null when it cannot be read.
inline QImage FirstFrameOf(const QString& path)
{
    tso::media::QvMediaBackend backend;
    const auto reader = backend.OpenReader(path.toStdWString(), std::wstring());
    kesp::ledra::VideoFramePixels frame;
    if (!reader || !reader->ReadVideoFrame(0, frame))
        return QImage();
    return QImage(frame.rgba.data(), frame.width, frame.height, frame.width * 4, QImage::Format_RGBA8888).copy();
}

/// A thumbnail compared at probe points with its source picture: each probe's colour against
/// the average of the source pixels under that thumbnail pixel (at least the one it falls on).
/// Smooth scaling weighs neighbours a little differently from a box average; `tolerance` allows
/// for that at the test pictures' edges.
inline void ExpectScaledFrom(const QImage& thumbnail, const QImage& source, int tolerance)
{
    ASSERT_FALSE(thumbnail.isNull());
    ASSERT_FALSE(source.isNull());
    const double sx = double(source.width()) / thumbnail.width();
    const double sy = double(source.height()) / thumbnail.height();
    for (const auto& [fx, fy] : {std::pair{0.1, 0.15}, {0.4, 0.25}, {0.65, 0.5}, {0.2, 0.8}, {0.55, 0.75}}) {
        const QPoint probe(int(fx * thumbnail.width()), int(fy * thumbnail.height()));
        const int x0 = int(probe.x() * sx);
        const int y0 = int(probe.y() * sy);
        const int x1 = std::max(x0 + 1, int((probe.x() + 1) * sx));
        const int y1 = std::max(y0 + 1, int((probe.y() + 1) * sy));
        int sum[3] = {0, 0, 0};
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const QColor c = source.pixelColor(x, y);
                sum[0] += c.red();
                sum[1] += c.green();
                sum[2] += c.blue();
                ++count;
            }
        const QColor shown = thumbnail.pixelColor(probe);
        EXPECT_NEAR(shown.red(), sum[0] / count, tolerance) << probe.x() << "," << probe.y();
        EXPECT_NEAR(shown.green(), sum[1] / count, tolerance) << probe.x() << "," << probe.y();
        EXPECT_NEAR(shown.blue(), sum[2] / count, tolerance) << probe.x() << "," << probe.y();
    }
}

/// Clicks the bin's row of `id` in its middle, on the widget the user sees there, with
/// `modifiers` held (Ctrl adds the row to the selection); false when the row is not in view.
inline bool ClickBinRow(kesp::ui::media::MediaTreeWidget* tree, const qvtl::QvID& id,
                        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTreeWidgetItem* item = tree->ItemForID(id);
    if (!item)
        return false;
    const QPoint at = tree->visualItemRect(item).center();
    if (!tree->isVisible() || !tree->viewport()->rect().contains(at))
        return false;
    QPoint local;
    QWidget* target = WidgetUnder(tree, at, &local);
    QTest::mouseClick(target, Qt::LeftButton, modifiers, local);
    return true;
}

/// Closes one of the editor's dialogs as a user does, by a click on the close button of its title
/// bar; true once it is closed (or gone: a dialog may delete itself as it closes).
inline bool CloseByItsTitleBar(kesp::ui::common::KespDialog* dialog)
{
    const QPointer<QWidget> open = dialog;
    QToolButton* close =
        dialog ? dialog->TitleBar()->findChild<QToolButton*>(QStringLiteral("toolButtonClose")) : nullptr;
    if (!ClickButton(close))
        return false;
    return QTest::qWaitFor([&open] { return !open || !open->isVisible(); }, 5000);
}

/// The widget holding the keyboard focus once it is in the bin's tree (the tree or a widget of its
/// rows), where a user's keys then go; null when the focus does not get there within 5 seconds.
inline QWidget* FocusInBin(kesp::ui::media::MediaTreeWidget* tree)
{
    const auto inTree = [tree] {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == tree || tree->isAncestorOf(focus));
    };
    return QTest::qWaitFor(inTree, 5000) ? QApplication::focusWidget() : nullptr;
}

/// Where a drag of the bin's row of `id` is pressed: the row's left third, clear of its buttons,
/// in the bin's viewport; (-1, -1) when the row is not shown there.
inline QPoint BinRowPressPoint(kesp::ui::media::MediaTreeWidget* tree, const qvtl::QvID& id)
{
    QWidget* row = tree->RowWidget(id);
    if (!row || !row->isVisible())
        return QPoint(-1, -1);
    QWidget* port = tree->viewport();
    const QPoint press = row->mapTo(port, QPoint(row->width() / 3, row->height() / 2));
    return port->rect().contains(press) ? press : QPoint(-1, -1);
}

/// Presses the bin's row of `id` (on its left third, clear of its buttons) with the real pointer
/// on it and moves past the drag distance, `steer` started just before the press to carry on the
/// drag the bin starts.
inline void PressAndDragBinRow(kesp::ui::media::MediaTreeWidget* tree, const qvtl::QvID& id,
                               const std::function<void()>& steer)
{
    QWidget* port = tree->viewport();
    const QPoint press = BinRowPressPoint(tree, id);
    ASSERT_GE(press.x(), 0) << "the row is not in view";
    ASSERT_TRUE(MovePointerTo(port->mapToGlobal(press)));
    steer();
    Press(port, press);
    for (int step = 1; step <= 3; ++step)
        Move(port, press + QPoint(step * (QApplication::startDragDistance() + 4), 0));
}

/// Presses the bin's row of `id` (on its left third, clear of its buttons), moves the real
/// pointer past the drag distance and lets go at `at` on `target`: the drag the bin starts from
/// the rows the press selected, carried by the window system to the drop.
inline void DragBinRow(kesp::ui::media::MediaTreeWidget* tree, const qvtl::QvID& id, QWidget* target, const QPoint& at)
{
    const QPoint press = BinRowPressPoint(tree, id);
    ASSERT_GE(press.x(), 0) << "the row is not in view";
    DragFrom(tree->viewport(), press, target, at);
}

/// The bin's "Import..." button clicked and the names of `paths`, files of one folder, typed into
/// the file dialog that opens there (their folder made the one it starts in, as the last import
/// from it would); false when the button or the dialog's field was not there to use or the
/// dialog did not take the names. What the import made of the files is for the caller to check.
inline bool ImportFromTheBinsButton(kesp::ui::media::MediaPanelWidget* content, const QStringList& paths)
{
    if (!content || paths.isEmpty())
        return false;
    const QString folder = QFileInfo(paths.first()).absolutePath();
    QStringList names;
    for (const QString& path : paths) {
        if (QFileInfo(path).absolutePath() != folder)
            return false;
        names << QFileInfo(path).fileName();
    }
    // One name as it stands, several each in quotes, as the dialog lists a selection.
    const QString typed =
        names.size() == 1 ? names.first() : QLatin1Char('"') + names.join(QStringLiteral("\" \"")) + QLatin1Char('"');
    kesp::ui::common::KespUserPref::SetValue("RecentFolders", "AddMedia", folder);
    bool clicked = false;
    bool taken = false;
    AnswerFileDialog(
        [&](QFileDialog* dialog) { taken = TypeIntoFileDialog(dialog, typed, QDialogButtonBox::Open); },
        [&] { clicked = ClickButton(content->findChild<QToolButton*>(QStringLiteral("toolButtonImport"))); });
    return clicked && taken;
}

/// File > Save As... from the menu bar with `path` typed into its file dialog; true once the file
/// is written and the project holds no unsaved change.
inline bool SaveProjectFromTheFileMenu(Editor& editor, const QString& path)
{
    bool picked = false;
    bool typed = false;
    AnswerFileDialog([&](QFileDialog* dialog) { typed = TypeIntoFileDialog(dialog, path, QDialogButtonBox::Save); },
                     [&] {
                         picked = editor.PickFromMenuBar(editor.window->Header()->menuFile,
                                                         {editor.window->Header()->actionSaveAs->text()});
                     });
    return picked && typed
        && QTest::qWaitFor([&] { return QFileInfo(path).isFile() && editor.Undo()->isClean(); }, 10000);
}

/// The same press and moves on the bin's row of `id`, with the drag the bin starts carried on by
/// a `DragTour` (started here) over its stops.
inline void DragBinRow(kesp::ui::media::MediaTreeWidget* tree, const qvtl::QvID& id, DragTour& tour)
{
    PressAndDragBinRow(tree, id, [&tour] { tour.Start(); });
}

/// The bin's row of `id` right-clicked where the user sees it and `entry` picked from the menu
/// that opens; false when the row is not in view or the pick failed.
inline bool PickFromBinRowMenu(kesp::ui::media::MediaTreeWidget* tree, const qvtl::QvID& id, const QString& entry)
{
    QTreeWidgetItem* item = tree->ItemForID(id);
    return item && RightClickAndPick(tree, tree->visualItemRect(item).center(), {entry});
}

} // namespace zdtest
