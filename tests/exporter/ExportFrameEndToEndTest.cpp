// Export Frame as the user reaches it in the real main window: Export > Frame... on the open
// shot, the dialog answered by clicks on its boxes and OK, the frame rendered by the window's
// render thread and written as a PNG whose pixels are checked against the shot worked out here;
// the reimport to the timeline adds the picture as the shot's first layer in one step that
// Ctrl+Z takes back.

#include "shell/MainAppWindowFixture.h"

#include "common/FieldChangeMsg.h"
#include "common/settings/EditionConstants.h"
#include "common/settings/KespUserPref.h"
#include "engines/kivo/IntegerComboBox.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/zelk/PluginManager.h"
#include "exportpanel/ExportFrameDialog.h"
#include "exportpanel/ExportTimelineMenu.h"
#include "platform/KnownFolders.h"
#include "sequence/SequenceModel.h"
#include "shell/DazezovScreen.h"
#include "shell/WindowHeaderWidget.h"

#include "media/MediaEndToEnd.h"
#include "media/MediaPanelWidget.h"
#include "media/MediaTreeWidget.h"
#include "shell/viewer_e2e/ViewerE2EFixture.h"
#include "support/BoxAnswerer.h"
#include "support/ComboBoxPick.h"
#include "support/GLTestContext.h"
#include "support/ModalDialogAnswer.h"
#include "support/QtTestEnvironment.h"

#include <ImathBox.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace kesp::ui::exporter;

namespace {

/// Saves as `frames.zavpx` in the editor's folder a project holding a 320 x 180 shot of 50 frames
/// at 25 per second with the red 200 x 100 plane (under a grey 100 x 50 plane when `grey`), the
/// shot filed in the bin; opens it in `editor` with the render services, opens the shot from the
/// bin as the user does and waits until it is the active timeline. The shot, or null when a step
/// failed.
std::shared_ptr<kesp::ledra::CompositionAsset> OpenRedPlaneShot(Editor& editor, bool grey = false)
{
    const QString path = editor.folder.Path("frames.zavpx");
    qvtl::QvID shotId;
    {
        Editor writer;
        EXPECT_TRUE(writer.NewProjectFromMenu()) << "File > New...";
        kesp::ledra::AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(50);
        settings.SetWidth(320);
        settings.SetHeight(180);
        const auto shot = writer.AddRedPlaneShot(settings).first;
        if (grey)
            writer.AddPlaneLayer(shot, L"Grey", kesp::ledra::KespColor(0.3f, 0.3f, 0.3f, 1.0f, false), 100, 50, true);
        FileInBin(writer, shot);
        shotId = shot->ID();
        if (!writer.window->SaveProjectToFile(path))
            return nullptr;
    }
    if (!OpenSavedProject(editor, path))
        return nullptr;
    kesp::ui::DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    if (!screen || !ShowShotInViewer(editor, screen, shotId).view)
        return nullptr;
    const auto project = editor.Project();
    if (!QTest::qWaitFor([&] {
            return project->Metadata().HasQvIDValue(project->ID(), 11001)
                && project->Metadata().QvIDValue(project->ID(), 11001) == shotId;
        }))
        return nullptr;
    return std::dynamic_pointer_cast<kesp::ledra::CompositionAsset>(project->Assets().GetByID(shotId));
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

/// What the user chooses in the Export Frame dialog; an empty text leaves that box as it is.
struct FrameChoices {
    QString format;
    QString channels;
    QString bitDepth;
    QString reimport;
    bool overwrite = true;
};

/// Export > Frame... clicked on the window's menu bar and the dialog answered as a user does: each
/// box's list opened with a click and the entry clicked (a greyed box must already show it), the
/// overwrite box clicked to the wanted state, then OK. `fileName` gets the name the dialog offers.
::testing::AssertionResult ExportFrameByClicks(Editor& editor, const FrameChoices& choices, QString* fileName)
{
    QStringList failures;
    bool clicked = false;
    const bool answered = zdtest::AnswerModalDialog<ExportFrameDialog>(
        [&](ExportFrameDialog* dialog) {
            const auto choose = [&](const char* name, const QString& text) {
                if (text.isEmpty())
                    return;
                auto* box = dialog->findChild<QComboBox*>(QLatin1String(name));
                if (!box) {
                    failures << QStringLiteral("no %1").arg(QLatin1String(name));
                } else if (!box->isEnabled()) {
                    if (box->currentText() != text)
                        failures << QStringLiteral("%1 is greyed at %2").arg(QLatin1String(name), box->currentText());
                } else if (!zdtest::PickFromComboBox(box, [&](const QString& entry) { return entry == text; })
                           || box->currentText() != text) {
                    failures << QStringLiteral("%1 did not take %2").arg(QLatin1String(name), text);
                }
            };
            choose("comboBoxFormat", choices.format);
            choose("comboBoxChannels", choices.channels);
            choose("comboBoxColorBitDepth", choices.bitDepth);
            choose("comboBoxImport", choices.reimport);
            auto* overwrite = dialog->findChild<QCheckBox*>(QStringLiteral("checkBoxOverwrite"));
            if (overwrite && overwrite->isChecked() != choices.overwrite)
                QTest::mouseClick(overwrite, Qt::LeftButton, Qt::NoModifier, QPoint(6, overwrite->height() / 2));
            if (!overwrite || overwrite->isChecked() != choices.overwrite)
                failures << QStringLiteral("the overwrite box did not follow the click");
            if (fileName)
                *fileName = dialog->findChild<QLineEdit*>(QStringLiteral("lineEditFileName"))->text();
            QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK")), Qt::LeftButton);
        },
        [&] { clicked = editor.PickFromMenuBar(editor.window->Header()->menuExport, {QStringLiteral("Frame...")}); });
    if (!clicked)
        failures << QStringLiteral("Export > Frame... could not be picked");
    if (!answered)
        failures << QStringLiteral("no Export Frame dialog was answered");
    if (!failures.isEmpty())
        return ::testing::AssertionFailure() << failures.join(QStringLiteral("; ")).toStdString();
    return ::testing::AssertionSuccess();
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

    const auto shot = OpenRedPlaneShot(editor);
    ASSERT_TRUE(shot) << "the saved shot opened from the bin is the active timeline";
    ASSERT_EQ(shot->Layers().Count(), 1u);
    const auto plane = shot->Layers().At(0);
    const auto project = editor.Project();

    const int steps = editor.Undo()->count();
    zdtest::BoxAnswerer boxes(QMessageBox::Ok);
    QString shownName;
    EXPECT_TRUE(ExportFrameByClicks(editor, {"PNG", "RGB", "", "Reimport to the timeline", true}, &shownName))
        << "Export > Frame... (a shot with a layer can be exported)";
    EXPECT_EQ(shownName, "frames-00;00;00;00.png") << "the project's name and the frame's time";
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(" | ").toStdString();

    const QString path = out + "/frames-00;00;00;00.png";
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

namespace {

std::vector<std::shared_ptr<kesp::ledra::BinFolder>> FramesFolders(const kesp::ledra::Project& project)
{
    std::vector<std::shared_ptr<kesp::ledra::BinFolder>> found;
    for (const auto& folder : project.Bin()->Folders())
        if (folder->Name() == L"Frames")
            found.push_back(folder);
    return found;
}

} // namespace

// The write step as OK starts it, on the window's action: the same file twice with overwrite
// on keeps one asset and reloads it; overwrite off files a "[2]" asset beside it; a deleted
// "Frames" folder is made again. RGBA PNG keeps straight alpha, transparent where nothing covers.
TEST(ExportFrameEndToEnd, RepeatedExportsReuseOrAddAssetsInTheFramesFolder)
{
    Editor editor;
    const QString out = editor.folder.Path("frames");
    ASSERT_TRUE(QDir().mkpath(out));
    KespUserPref::SetValue("RecentFolders", "ExportFrameDirectory", out);
    KespUserPref::SetValue("Options", "ExportFrameSettings", QByteArray());
    KespUserPref::SetValue("Options", "ExportFrameBinFolderID", QString());
    const auto shot = OpenRedPlaneShot(editor);
    ASSERT_TRUE(shot) << "the saved shot opened from the bin is the active timeline";
    const auto project = editor.Project();

    FrameChoices choices{"PNG", "RGBA", "8-bit Integer", "Reimport to the media bin", true};
    zdtest::BoxAnswerer boxes(QMessageBox::Ok);
    QString name;
    ASSERT_TRUE(ExportFrameByClicks(editor, choices, &name));
    const QString path = out + "/" + name;
    const QImage rgba(path);
    ASSERT_TRUE(rgba.hasAlphaChannel()) << path.toStdString();
    EXPECT_EQ(rgba.pixel(160, 90), qRgba(255, 0, 0, 255));
    // The 200 x 100 plane in the centre covers columns 60..260 and rows 40..140; the shot is
    // transparent where it does not.
    for (int y = 0; y < 180; y += 3) {
        for (int x = 0; x < 320; x += 3) {
            const bool covered = x >= 60 && x < 260 && y >= 40 && y < 140;
            ASSERT_EQ(qAlpha(rgba.pixel(x, y)), covered ? 255 : 0) << x << ", " << y;
        }
    }
    ASSERT_EQ(FramesFolders(*project).size(), 1u);
    const auto frames = FramesFolders(*project).front();
    EXPECT_EQ(KespUserPref::Value("Options", "ExportFrameBinFolderID").toString(),
              QString::fromStdString(frames->ID().ToStdString()));
    ASSERT_EQ(frames->Assets().size(), 1u);

    ASSERT_TRUE(ExportFrameByClicks(editor, choices, nullptr));
    EXPECT_EQ(frames->Assets().size(), 1u) << "overwrite on: the same asset, reloaded";
    EXPECT_EQ(FramesFolders(*project).size(), 1u);

    choices.overwrite = false;
    ASSERT_TRUE(ExportFrameByClicks(editor, choices, nullptr));
    ASSERT_EQ(frames->Assets().size(), 2u);
    const auto second = std::dynamic_pointer_cast<kesp::ledra::ImageAsset>(frames->Assets().back());
    ASSERT_TRUE(second);
    const QString counted = QFileInfo(name).completeBaseName() + "[2].png";
    EXPECT_EQ(QString::fromStdWString(second->Filename()), QDir::toNativeSeparators(out + "/" + counted));

    // The folder removed from the bin (its row clicked, Del pressed): a new one, its identifier
    // stored. The window is active again once the dialog has gone, as a window manager makes it.
    QApplication::setActiveWindow(editor.window.get());
    kesp::ui::media::MediaTreeWidget* tree = zdtest::MediaContent(editor)->Tree();
    ASSERT_TRUE(QTest::qWaitFor([&] { return zdtest::ClickBinRow(tree, frames->ID()); })) << "the folder's row";
    QTest::keyClick(tree, Qt::Key_Delete);
    ASSERT_TRUE(FramesFolders(*project).empty()) << boxes.texts.join(" | ").toStdString();
    ASSERT_TRUE(ExportFrameByClicks(editor, choices, nullptr));
    ASSERT_EQ(FramesFolders(*project).size(), 1u);
    const auto again = FramesFolders(*project).front();
    EXPECT_NE(again->ID(), frames->ID());
    EXPECT_EQ(KespUserPref::Value("Options", "ExportFrameBinFolderID").toString(),
              QString::fromStdString(again->ID().ToStdString()));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(" | ").toStdString();
}

// An OpenEXR frame is drawn at the file's float depth: a grey of 0.3, which 8 bits would hold as
// 77 / 255, reads back as 0.3 where the plane covers, with alpha 0 around it.
TEST(ExportFrameEndToEnd, ExrFramesKeepTheirFloatDepth)
{
    Editor editor;
    const QString out = editor.folder.Path("frames");
    ASSERT_TRUE(QDir().mkpath(out));
    KespUserPref::SetValue("RecentFolders", "ExportFrameDirectory", out);
    KespUserPref::SetValue("Options", "ExportFrameSettings", QByteArray());
    ASSERT_TRUE(OpenRedPlaneShot(editor, true)) << "the saved shot opened from the bin is the active timeline";

    zdtest::BoxAnswerer boxes(QMessageBox::Ok);
    QString name;
    ASSERT_TRUE(ExportFrameByClicks(editor, {"EXR", "RGBA", "32-bit Float", "Do not reimport", true}, &name));
    const QString path = out + "/" + name;
    ASSERT_TRUE(path.endsWith(".exr")) << path.toStdString();
    Imf::InputFile file(path.toUtf8().constData());
    const Imath::Box2i window = file.header().dataWindow();
    const int width = window.max.x - window.min.x + 1;
    const int height = window.max.y - window.min.y + 1;
    ASSERT_EQ(width, 320);
    ASSERT_EQ(height, 180);
    std::vector<float> read(std::size_t(width) * height * 4);
    Imf::FrameBuffer frame;
    const char* names[] = {"R", "G", "B", "A"};
    for (int c = 0; c < 4; ++c)
        frame.insert(names[c], Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(read.data() + c), 16, width * 16));
    file.setFrameBuffer(frame);
    file.readPixels(window.min.y, window.max.y);
    const auto at = [&](int x, int y, int c) { return read[(std::size_t(y) * width + x) * 4 + c]; };
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(at(160, 90, c), 0.3f, 2e-4f) << "channel " << c;
    EXPECT_NEAR(at(160, 90, 3), 1.0f, 1e-6f);
    EXPECT_NEAR(at(2, 2, 3), 0.0f, 1e-6f);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(" | ").toStdString();
}

// On the editing sequence a clip under the playhead on the last video track sends the frame to
// a new track "Frame" after the video tracks, one frame long with "single frame".
TEST(ExportFrameEndToEnd, OnTheSequenceABusyLastTrackGetsAFrameTrackAfterIt)
{
    // The edition whose layout has the editing panel, whose tab brings the sequence up.
    constexpr int kEdition = kesp::ui::common::kCorvelEdition;
    zdtest::ExpectQtMessage noCoreProfile{QStringLiteral("An OpenGL Core Profile was requested")};
    Editor editor{false, kEdition};
    const QString out = editor.folder.Path("frames");
    ASSERT_TRUE(QDir().mkpath(out));
    KespUserPref::SetValue("RecentFolders", "ExportFrameDirectory", out);
    KespUserPref::SetValue("Options", "ExportFrameSettings", QByteArray());
    // Saved with a green plane's clip over frames 0 to 20 on the last video track, then opened.
    const QString path = editor.folder.Path("sequence.zavpx");
    {
        Editor writer;
        EXPECT_TRUE(writer.NewProjectFromMenu()) << "File > New...";
        const auto written = writer.Project();
        const auto sequence = written->Sequence();
        ASSERT_TRUE(sequence);
        ASSERT_FALSE(sequence->VideoTracks().empty());
        auto plane = kesp::ledra::SolidAsset::Create(L"Plane", kesp::ledra::KespColor(0.0f, 1.0f, 0.0f, 1.0f, false),
                                                     sequence->Settings().Width(), sequence->Settings().Height(), 1.0);
        written->Assets().All().PushBack(plane);
        auto clip = kesp::ledra::AssetVisualObject::Create(plane);
        clip->SetFrames(0, 20);
        sequence->VideoTracks().back()->InsertObject(clip);
        ASSERT_TRUE(writer.window->SaveProjectToFile(path));
    }
    ASSERT_TRUE(OpenSavedProject(editor, path));
    const auto project = editor.Project();
    const auto sequence = project->Sequence();
    ASSERT_TRUE(sequence);
    // The sequence brought up by the editing panel's tab and its playhead moved to frame 5 by the
    // sequence viewer's keys.
    kesp::ui::DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    kesp::ui::viewer::OpenGLView* view = ShowSequenceInViewer(editor, screen, sequence->ID());
    ASSERT_TRUE(view) << "the sequence in the viewer";
    const auto sequenceModel = std::dynamic_pointer_cast<kesp::ui::sequence::SequenceModel>(
        screen->PanelManager().Model(kesp::ui::common::PanelTypeEditor));
    ASSERT_TRUE(sequenceModel);
    ASSERT_TRUE(MovePlayheadTo(editor, view, *sequenceModel, 5)) << "the viewer's keys";
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return project->Metadata().HasQvIDValue(project->ID(), 11001)
            && project->Metadata().QvIDValue(project->ID(), 11001) == sequence->ID();
    })) << "the sequence is the active timeline";

    const std::size_t tracks = sequence->VideoTracks().size();
    const int steps = editor.Undo()->count();
    zdtest::BoxAnswerer boxes(QMessageBox::Ok);
    QString name;
    ASSERT_TRUE(ExportFrameByClicks(editor, {"JPG", "RGB", "", "Reimport to the timeline (single frame)", true}, &name))
        << boxes.texts.join(" | ").toStdString();
    const QImage written(out + "/" + name);
    ASSERT_FALSE(written.isNull()) << name.toStdString();
    const QRgb centre = written.pixel(written.width() / 2, written.height() / 2);
    EXPECT_LE(qRed(centre), 8);
    EXPECT_GE(qGreen(centre), 247);
    EXPECT_LE(qBlue(centre), 8);

    ASSERT_EQ(sequence->VideoTracks().size(), tracks + 1);
    const auto added = sequence->VideoTracks().back();
    EXPECT_EQ(added->Name(), L"Frame");
    ASSERT_EQ(added->Objects().Count(), 1u);
    EXPECT_EQ(added->Objects().At(0)->StartFrame(), 5);
    EXPECT_EQ(added->Objects().At(0)->EndFrame(), 6);
    ASSERT_EQ(editor.Undo()->count(), steps + 1);
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(sequence->VideoTracks().size(), tracks);
    EXPECT_TRUE(FramesFolders(*project).empty());
}

namespace {

/// Moves the keyboard focus to `widget` of `dialog` as the user does, with Tab pressed where the
/// focus is; whether it got there within two rounds of the dialog's widgets. Without a window
/// manager the dialog is made the active window first, as one would make it on its showing.
bool TabTo(QWidget* dialog, QWidget* widget)
{
    QApplication::setActiveWindow(dialog->window());
    if (!QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog->window(); }, 5000))
        return false;
    const int most = 2 * static_cast<int>(dialog->findChildren<QWidget*>().size());
    for (int presses = 0; presses < most; ++presses) {
        if (QApplication::focusWidget() == widget)
            return true;
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && dialog->isAncestorOf(focus) ? focus : dialog, Qt::Key_Tab);
    }
    return QApplication::focusWidget() == widget;
}

/// Export > Frame... clicked on the window's menu bar, the dialog that opens handed to `answer`.
bool ExportFrameFromTheMenu(Editor& editor, const std::function<void(ExportFrameDialog*)>& answer)
{
    bool clicked = false;
    const bool answered = zdtest::AnswerModalDialog<ExportFrameDialog>(answer, [&] {
        clicked = editor.PickFromMenuBar(editor.window->Header()->menuExport, {QStringLiteral("Frame...")});
    });
    return clicked && answered;
}

} // namespace

// The dialog as the user meets it: the pictures folder it offers in a new home is made by the
// export when it is not there yet; the folder field takes no typing (the button chooses it);
// Escape closes the dialog and exports nothing, whichever field has the focus.
TEST(ExportFrameEndToEnd, AMissingFolderIsMadeAndEscapeClosesTheDialog)
{
    Editor editor;
    KespUserPref::SetValue("Options", "ExportFrameSettings", QByteArray());
    KespUserPref::SetValue("Options", "ExportFrameBinFolderID", QString());
    KespUserPref::SetValue("RecentFolders", "ExportFrameDirectory", editor.folder.Path("gone"));
    const QString pictures = kesp::platform::KnownFolders::Path(kesp::platform::KnownFolder::Pictures);
    ASSERT_FALSE(pictures.isEmpty());
    const bool picturesThere = QFileInfo(pictures).isDir();
    ASSERT_TRUE(OpenRedPlaneShot(editor)) << "the saved shot opened from the bin is the active timeline";
    QApplication::setActiveWindow(editor.window.get());
    zdtest::BoxAnswerer boxes(QMessageBox::Ok);
    const QString name = "frames-00;00;00;00.png";

    // Return on what the dialog offers: the pictures folder (made when missing), no reimport.
    QString offered;
    ASSERT_TRUE(ExportFrameFromTheMenu(editor, [&](ExportFrameDialog* dialog) {
        offered = dialog->findChild<QLineEdit*>(QStringLiteral("lineEditOutputDirectory"))->text();
        auto* reimport = dialog->findChild<kesp::ui::kivo::IntegerComboBox*>(QStringLiteral("comboBoxImport"));
        ASSERT_TRUE(reimport);
        ASSERT_TRUE(TabTo(dialog, reimport)) << "the reimport box by Tab";
        QTest::keyClick(reimport, Qt::Key_Home);
        QTest::keyClick(reimport, Qt::Key_Return);
    }));
    EXPECT_EQ(offered, QDir::toNativeSeparators(pictures));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(" | ").toStdString();
    EXPECT_EQ(QImage(pictures + "/" + name).size(), QSize(320, 180));
    if (!picturesThere)
        QDir(pictures).removeRecursively();

    // The field shows the folder the button chose: typed keys leave it as it was.
    const QString typed = editor.folder.Path("new/frames");
    QString shownFolder;
    ASSERT_TRUE(ExportFrameFromTheMenu(editor, [&](ExportFrameDialog* dialog) {
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("lineEditOutputDirectory"));
        ASSERT_TRUE(field);
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QDir::toNativeSeparators(typed));
        shownFolder = field->text();
        QTest::keyClick(field, Qt::Key_Escape);
    }));
    EXPECT_EQ(shownFolder, QDir::toNativeSeparators(pictures));
    EXPECT_FALSE(QFileInfo::exists(typed));

    // Escape, from a field, a combo box and a check box: the dialog goes, nothing is written.
    for (const char* focus : {"lineEditOutputDirectory", "comboBoxFormat", "checkBoxOverwrite"}) {
        SCOPED_TRACE(focus);
        bool stayed = false;
        ASSERT_TRUE(ExportFrameFromTheMenu(editor, [&](ExportFrameDialog* dialog) {
            auto* widget = dialog->findChild<QWidget*>(QLatin1String(focus));
            ASSERT_TRUE(widget);
            ASSERT_TRUE(TabTo(dialog, widget)) << "by Tab";
            QTest::keyClick(widget, Qt::Key_Escape);
            // A dialog that stays is closed with Cancel, so that the run ends.
            QPointer<ExportFrameDialog> shown = dialog;
            QTimer::singleShot(2000, [shown, &stayed] {
                if (shown && shown->isVisible()) {
                    stayed = true;
                    auto* cancel = shown->findChild<QToolButton*>(QStringLiteral("toolButtonCancel"));
                    QTest::mouseClick(cancel, Qt::LeftButton, Qt::NoModifier, cancel->rect().center());
                }
            });
        }));
        EXPECT_FALSE(stayed) << "Escape left the dialog open";
    }
    EXPECT_FALSE(QFileInfo::exists(typed));
    EXPECT_FALSE(QFileInfo::exists(pictures + "/" + name) && !picturesThere);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(" | ").toStdString();
}
