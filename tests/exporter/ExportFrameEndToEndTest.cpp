// Export Frame as the user reaches it in the real main window: Export > Frame... on the open
// shot, the dialog answered, the frame rendered by the window's render thread and written as a
// PNG whose pixels are checked against the shot worked out here; the reimport to the timeline
// adds the picture as the shot's first layer in one step that Ctrl+Z takes back.

#include "shell/MainAppWindowFixture.h"

#include "app/KespUserPref.h"
#include "engines/kivo/IntegerComboBox.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/zelk/PluginManager.h"
#include "exporter/ExportFrameDialog.h"
#include "exporter/ExportFrameDialogModel.h"
#include "exporter/ExportTimelineMenu.h"
#include "shell/DazezovScreen.h"
#include "shell/WindowHeaderWidget.h"

#include "support/BoxAnswerer.h"
#include "support/GLTestContext.h"
#include "support/ModalDialogAnswer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace kesp::ui::exporter;

namespace {

QAction* Find(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

/// The shot worked out by hand: a red 200 x 100 plane in the middle of a black 320 x 180 frame.
/// Pixels on the plane's border rows and columns may blend; they are left out.
int MismatchesAgainstRedPlane(const QImage& image)
{
    int mismatches = 0;
    const int left = (320 - 200) / 2;
    const int top = (180 - 100) / 2;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool edge =
                ((x == left - 1 || x == left || x == left + 199 || x == left + 200) && y >= top - 1 && y <= top + 100)
                || ((y == top - 1 || y == top || y == top + 99 || y == top + 100) && x >= left - 1 && x <= left + 200);
            if (edge)
                continue;
            const bool inside = x >= left && x < left + 200 && y >= top && y < top + 100;
            const QRgb want = inside ? qRgb(255, 0, 0) : qRgb(0, 0, 0);
            const QRgb got = image.pixel(x, y);
            if (std::abs(qRed(got) - qRed(want)) > 2 || std::abs(qGreen(got) - qGreen(want)) > 2
                || std::abs(qBlue(got) - qBlue(want)) > 2)
                ++mismatches;
        }
    }
    return mismatches;
}

} // namespace

TEST(ExportFrameEndToEnd, TheOpenShotsFrameIsWrittenAsPngAndItsReimportIsOneUndoStep)
{
    Editor editor;
    const QString out = editor.folder.Path("frames");
    ASSERT_TRUE(QDir().mkpath(out));
    KespUserPref::SetValue("RecentFolders", "ExportFrameDirectory", out);
    KespUserPref::SetValue("Options", "ExportFrameSettings", QByteArray());
    KespUserPref::SetValue("Options", "ExportFrameBinFolderID", QString());

    // What start-up gives the document: the render thread's context and the effect runtime.
    editor.document->SetRenderContext(zdtest::SharedGLContext());
    editor.document->InitializeGraphics();
    editor.document->SetPluginManager(kesp::zelk::PluginManager::Create());
    editor.window->NewProject();
    kesp::ledra::AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(50);
    settings.SetWidth(320);
    settings.SetHeight(180);
    const auto [shot, plane] = editor.AddRedPlaneShot(settings);
    editor.document->ModelManager()->Rebuild();
    kesp::ui::DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    screen->OpenComposition(shot->ID(), 0);
    const auto project = editor.Project();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return project->Metadata().HasQvIDValue(project->ID(), 11001)
            && project->Metadata().QvIDValue(project->ID(), 11001) == shot->ID();
    })) << "the open shot is the active timeline";

    QMenu* exportMenu = editor.window->Header()->menuExport;
    ASSERT_TRUE(exportMenu);
    emit exportMenu->aboutToShow();
    QAction* frame = Find(exportMenu, "Frame...");
    ASSERT_TRUE(frame);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->isEnabled(); })) << "a shot with a layer can be exported";

    const int steps = editor.Undo()->count();
    zdtest::BoxAnswerer boxes(QMessageBox::Ok);
    QString shownName;
    ASSERT_TRUE(zdtest::AnswerModalDialog<ExportFrameDialog>(
        [&](ExportFrameDialog* dialog) {
            shownName = dialog->findChild<QLineEdit*>("lineEditFileName")->text();
            ExportFrameDialogModel& model = dialog->Model();
            model.setData(model.index(ExportFrameDialogModel::RowFormat, 0), 0, Qt::EditRole);
            model.setData(model.index(ExportFrameDialogModel::RowReimport, 0), 2, Qt::EditRole);
            dialog->findChild<QToolButton*>("toolButtonOK")->click();
        },
        [&] { frame->trigger(); }));
    EXPECT_EQ(shownName, "Untitled Project-00;00;00;00.png");
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(" | ").toStdString();

    const QString path = out + "/Untitled Project-00;00;00;00.png";
    QImage written(path);
    ASSERT_FALSE(written.isNull()) << path.toStdString();
    ASSERT_EQ(written.size(), QSize(320, 180));
    EXPECT_FALSE(written.hasAlphaChannel()) << "RGB was chosen";
    EXPECT_EQ(MismatchesAgainstRedPlane(written), 0);

    // Imported into a "Frames" folder, and placed as the shot's first layer for the default
    // still-image length.
    ASSERT_EQ(editor.Undo()->count(), steps + 1);
    EXPECT_EQ(editor.Undo()->text(steps), "Import Frame");
    std::shared_ptr<kesp::ledra::BinFolder> frames;
    for (const auto& folder : project->Bin()->Folders())
        if (folder->Name() == L"Frames")
            frames = folder;
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->Assets().size(), 1u);
    const auto image = std::dynamic_pointer_cast<kesp::ledra::ImageAsset>(frames->Assets().front());
    ASSERT_TRUE(image);
    EXPECT_EQ(QString::fromStdWString(image->Filename()), QDir::toNativeSeparators(path));
    ASSERT_EQ(shot->Layers().Count(), 2u);
    const auto layer = std::dynamic_pointer_cast<kesp::ledra::AssetLayer>(shot->Layers().At(0));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->AssetID(), image->ID());
    EXPECT_EQ(layer->StartFrame(), 0);
    EXPECT_EQ(layer->EndFrame(), KespUserPref::SequenceObjectDefaultImageLength());

    // Ctrl+Z takes the layer, the asset and the folder back at once.
    QApplication::setActiveWindow(editor.window.get());
    QTest::keyClick(editor.window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.Undo()->index(), steps);
    EXPECT_EQ(shot->Layers().Count(), 1u);
    EXPECT_EQ(shot->Layers().At(0), plane);
    EXPECT_FALSE(project->Assets().GetByID(image->ID()));
    EXPECT_FALSE(project->Bin()->FindFolderByID(frames->ID()));
    EXPECT_TRUE(QFileInfo::exists(path)) << "the written file stays";
}
