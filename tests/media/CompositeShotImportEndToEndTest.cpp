// File > Import > Composite Shot in the real main window, menus clicked and the file typed into
// Qt's own file dialog, with a composite-shot file whose shot the video card cannot hold: the
// shot is filed and opened, and then a warning says so; the shot stays.

#include "MediaEndToEnd.h"
#include "support/BoxAnswerer.h"
#include "support/FileDialogAnswer.h"
#include "support/GLTestContext.h"
#include "support/TempFolder.h"

#include "common/SignalSlotController.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "media/AssetEditing.h"
#include "media/MediaImportMenu.h"
#include "projectio/CompositeShotExport.h"
#include "shell/WindowHeaderWidget.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <utility>
#include <vector>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

/// A composite-shot file of a 640 x 360 shot on a plane, written from a project of its own.
QString ShotFile(const zdtest::TempFolder& folder, int edition)
{
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(50);
    settings.SetWidth(640);
    settings.SetHeight(360);
    auto other = Project::Create(settings);
    auto plane = SolidAsset::Create(L"plane", KespColor(0, 0, 1, 1, false), 64, 36, 1.0);
    other->Assets().All().PushBack(plane);
    other->Bin()->AppendAsset(plane);
    auto shot = CompositionAsset::Create(L"Large", settings);
    shot->Layers().PushBack(AssetLayer::Create(plane->ID(), plane->Name(), 0, 10, true, false));
    other->Assets().All().PushBack(shot);
    other->Bin()->AppendAsset(shot);
    const QString path = folder.Path("Large.zavpxcs");
    EXPECT_TRUE(common::ProjectIO::WriteCompositeShot(edition, path, other, shot));
    return path;
}

} // namespace

TEST(CompositeShotImportEndToEnd, AShotTooLargeForTheCardIsFiledAndOpenedAndThenWarnedAbout)
{
    zdtest::TempFolder folder;
    Editor editor;
    const zdtest::BinProject bin = zdtest::NewBinProject(editor);
    ASSERT_TRUE(bin);
    const QString path = ShotFile(folder, editor.document->ProductEdition());
    common::KespUserPref::SetValue("RecentFolders", "AddCompShot", folder.Path());
    const std::size_t before = zdtest::ShotsOf(bin.project).size();

    // The card's answer: too little memory for any frame buffer.
    std::vector<std::pair<int, int>> asked;
    int openedWhenAsked = -1;
    QSignalSpy opened(editor.document->SignalSlotController().get(),
                      &common::SignalSlotController::SignalOpenComposition);
    common::AssetEditing::SetBufferCheck([&](int, int width, int height, int) {
        asked.emplace_back(width, height);
        openedWhenAsked = opened.size();
        return false;
    });
    const auto reset = qScopeGuard([] { common::AssetEditing::SetBufferCheck(nullptr); });
    // The card is asked only while a context is current, as it is once the viewers drew: the
    // shot's opening (the editor's own receivers first) leaves one current.
    QObject::connect(editor.document->SignalSlotController().get(),
                     &common::SignalSlotController::SignalOpenComposition, bin.content,
                     [] { ASSERT_TRUE(zdtest::SharedGLContext()); });

    zdtest::BoxAnswerer boxes(QMessageBox::Ok);
    auto* header = editor.window->Header();
    bool picked = false;
    zdtest::AnswerFileDialog(
        [](QFileDialog* dialog) {
            EXPECT_TRUE(zdtest::TypeIntoFileDialog(dialog, QStringLiteral("Large.zavpxcs"), QDialogButtonBox::Open));
        },
        [&] {
            picked =
                editor.PickFromMenuBar(header->menuFile, {QStringLiteral("Import"), QStringLiteral("Composite Shot")});
        });
    ASSERT_TRUE(picked);
    QTRY_COMPARE(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0].toStdString(), common::AssetEditing::VideoMemoryWarning().toStdString());
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{640, 360}}));
    EXPECT_EQ(openedWhenAsked, 1) << "asked once the shot was opened";
    const auto shots = zdtest::ShotsOf(bin.project);
    ASSERT_EQ(shots.size(), before + 1) << "the shot stays";
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().at(0).value<qvtl::QvID>(), shots.back()->ID());
    EXPECT_EQ(editor.Undo()->undoText(), QStringLiteral("Import Composite Shot"));
}
