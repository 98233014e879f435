// The Start panel's buttons and drops on a shown widget under Xvfb: real drag events over real
// QMimeData, real footage made with ffmpeg (data/make_fixtures.sh), dialogs answered as a user
// would.

#include "SettingsDialogAnswer.h"
#include "support/BoxAnswerer.h"
#include "support/FileDialogAnswer.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"

#include "common/AssetInfo.h"
#include "common/CommandProcessor.h"
#include "common/QvIDMetaType.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "media/CompositionSettingsDialog.h"
#include "media/MediaCommon.h"
#include "media/MediaModel.h"
#include "shell/StartPanelWidget.h"

#include <QApplication>
#include <QDataStream>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QUrl>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kesp::ui::common;
using namespace kesp::ledra;
namespace media = kesp::ui::media;

namespace {

// The macro is joined to "/" as adjacent string literals, so ZD_TEST_DATA_DIR has to be defined as
// a quoted literal, not as a variable.
QString Fixture(const QString& name) { return QStringLiteral(ZD_TEST_DATA_DIR "/") + name; }

// Keeps the order of the paths, which the footage test relies on. The caller owns the result and
// must hold it until the drag events are handled, as Qt's drop events keep only a pointer to it.
std::unique_ptr<QMimeData> Files(const QStringList& paths)
{
    auto mime = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    mime->setUrls(urls);
    return mime;
}

// Starts the drag data with one format. A caller can add another with setData, as the drag enter
// test does for a drag that carries an effect and a preset together.
std::unique_ptr<QMimeData> Formatted(const QString& format, const QByteArray& payload)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setData(format, payload);
    return mime;
}

// The effect formats end in the running application's version, so the name is put together at call
// time and changes along with the version.
QString Versioned(const char* prefix) { return QLatin1String(prefix) + QCoreApplication::applicationVersion(); }

// Each test gets a new document and project holding a plane, a 3D animation, an offline clip and a
// shot, with a shown widget on top. Tests send drag events or click buttons, then compare the
// project's assets, the root bin and the undo stack with counts taken beforehand. Shots are
// announced through the document's SignalSlotController after the drop has returned, so tests
// attach a spy first and run the event loop before reading it.
class StartPanelWidgetTest : public ::testing::Test {
protected:
    // Runs once, ahead of the first SetUp, so the backend is in place before a project is made or
    // a clip opened.
    static void SetUpTestSuite() { tso::media::QvMediaBackend::InstallAsDefault(); }
    void SetUp() override
    {
        // The setting outlives the process. An answer left by another run would decide whether
        // numbered images become one sequence or separate shots.
        QSettings().remove(QStringLiteral("Options/ShowImageSequenceImportDialog"));
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100);
        project = Project::Create(settings);
        plane = SolidAsset::Create(L"plane", KespColor(0, 0, 1, 1, false), 32, 16, 1.0);
        File(plane);
        animation = Model3DAnimationAsset::Create(L"/nowhere/walk.fbx");
        File(animation);
        // Nothing exists at this path and the clip is never reloaded, so it serves as the offline
        // asset in the drag enter table.
        offline = MediaAsset::Create(L"/nowhere/gone.mp4");
        File(offline);
        shot = CompositionAsset::Create(L"Shot", settings);
        File(shot);
        // The document gets its project and signal controller before the model is made from it,
        // and the widget comes last, as it is built on the model.
        document->SetProject(project);
        document->SetSignalSlotController(std::make_shared<SignalSlotController>());
        model = media::MediaModel::Create(document);
        widget = std::make_unique<StartPanelWidget>(model, nullptr);
        widget->show();
        // A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    }
    void TearDown() override
    {
        // The widget goes first, while the model, project and document it works on are still
        // alive. Only then are the undo steps dropped.
        widget.reset();
        Undo()->clear();
        QSettings().remove(QStringLiteral("Options/ShowImageSequenceImportDialog"));
        // The limit is static and would carry over into later tests. One test sets it to 16384,
        // and this puts it back to 0.
        kesp::glarn::GlarnOpenGLInfo::SetMaxTextureSizeLimit(0);
        // Lets events that are still queued run while the document and project exist, before the
        // fixture's members are destroyed.
        QTest::qWait(20);
    }

    // Enters the asset both in the root bin, which RootShotsAfter reads, and in the project's full
    // list, which the asset counts read. It goes straight to the project and not through a
    // command, so tests start with no undo step for it.
    void File(const std::shared_ptr<AbstractAsset>& asset)
    {
        project->Bin()->AppendAsset(asset);
        project->Assets().All().PushBack(asset);
    }
    QUndoStack* Undo() const { return document->CommandProcessor().UndoStack(); }
    QByteArray Reference(std::vector<std::shared_ptr<AbstractAsset>> assets) const
    {
        return media::MediaCommon::WriteReferencePayload({}, assets);
    }
    // sendEvent returns after the widget has handled the event, so the widget's answer can be read
    // from the event at once.
    bool Enter(QMimeData* mime)
    {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget.get(), &enter);
        return enter.isAccepted();
    }
    // The enter has to come first: Qt hands a drop only to the widget that accepted the drag enter
    // before it. If the enter is refused, the drop never reaches the widget and this returns
    // false.
    bool Drop(QMimeData* mime)
    {
        Enter(mime);
        QDropEvent drop(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget.get(), &drop);
        return drop.isAccepted();
    }
    // A property that was never set also reads as false, so only the rows that expect true prove
    // that the widget sets it.
    bool AcceptDrop() const { return widget->property("accept-drop").toBool(); }
    // Takes the size of the root bin before the action and looks only at what was appended since.
    // It relies on new assets going to the end of the bin, and passes over those that are not
    // shots.
    std::vector<std::shared_ptr<CompositionAsset>> RootShotsAfter(std::size_t before) const
    {
        std::vector<std::shared_ptr<CompositionAsset>> shots;
        const auto& assets = project->Bin()->Assets();
        for (std::size_t i = before; i < assets.size(); ++i)
            if (const auto made = std::dynamic_pointer_cast<CompositionAsset>(assets[i]))
                shots.push_back(made);
        return shots;
    }

    // The progress and file dialogs close at once; without a window manager the X server
    // refuses the focus hand-back to a window that is no longer mapped.
    zdtest::ExpectQtMessage unmappedFocus{QStringLiteral("major code: 42 (SetInputFocus)")};
    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<SolidAsset> plane;
    std::shared_ptr<Model3DAnimationAsset> animation;
    std::shared_ptr<MediaAsset> offline;
    std::shared_ptr<CompositionAsset> shot;
    std::shared_ptr<media::MediaModel> model;
    // Declared last, so it would be destroyed before the model and document even if TearDown had
    // not reset it.
    std::unique_ptr<StartPanelWidget> widget;
};

TEST_F(StartPanelWidgetTest, DragEnterAcceptsWhatItCanMake)
{
    zdtest::TempFolder folder;
    // The copies hold real footage under other names, so the file's suffix alone has to explain
    // why a row is accepted or refused. Notes.xyz, for one, is a valid PNG inside.
    QFile(Fixture("clip.mp4")).copy(folder.Path("Upper.MP4"));
    QFile(Fixture("seq_001.png")).copy(folder.Path("shot.zavpxcs"));
    QFile(Fixture("seq_001.png")).copy(folder.Path("shot.ZAVPXCS"));
    QFile(Fixture("seq_001.png")).copy(folder.Path("notes.xyz"));
    const QString effectFormat = Versioned("application/kesp-effects-resource-effect3d-");
    const QString presetFormat = Versioned("application/kesp-effects-resource-preset3d-");
    // One-byte payloads are not a complete streamed string, yet these rows expect acceptance: the
    // drag enter goes by the format's name, and the content matters only on the drop.
    auto both = Formatted(effectFormat, QByteArray("x"));
    both->setData(presetFormat, QByteArray("y"));
    // Well-formed XML with a freshly generated ID, so it can be read but matches no asset in the
    // project. The damaged payload row covers XML that cannot be read.
    const QByteArray unknownAsset = "<?xml version=\"1.0\"?><MediaData><Assets><Asset ID=\""
        + QByteArray::fromStdString(qvtl::QvID::Generate().ToStdString()) + "\"/></Assets></MediaData>";
    struct Row {
        const char* name;
        std::unique_ptr<QMimeData> mime;
        bool accepted;
    } rows[] = {
        {"effect3d and preset3d", std::move(both), true},
        {"preset3d alone", Formatted(presetFormat, QByteArray("y")), true},
        {"bin: a plane and a shot", Formatted(media::MediaCommon::MediaTreeFormat(), Reference({plane, shot})), true},
        {"bin: only a 3D animation", Formatted(media::MediaCommon::MediaTreeFormat(), Reference({animation})), false},
        {"bin: only an offline asset", Formatted(media::MediaCommon::MediaTreeFormat(), Reference({offline})), false},
        {"bin: an unknown asset", Formatted(media::MediaCommon::MediaTreeFormat(), unknownAsset), false},
        {"bin: damaged payload", Formatted(media::MediaCommon::MediaTreeFormat(), QByteArray("<Assets><Asset")), false},
        {"trimmer: a composite shot",
         Formatted(media::MediaCommon::TrimmerFormat(), media::MediaCommon::TrimmerMimeData(shot->ID(), true, true)),
         false},
        {"trimmer: a plane is no footage",
         Formatted(media::MediaCommon::TrimmerFormat(), media::MediaCommon::TrimmerMimeData(plane->ID(), true, true)),
         false},
        {"files: a video, suffix in capitals", Files({folder.Path("Upper.MP4")}), true},
        {"files: an image", Files({Fixture("seq_001.png")}), true},
        {"files: only composite-shot files and a folder",
         Files({folder.Path("shot.zavpxcs"), folder.Path("shot.ZAVPXCS"), folder.Path()}), false},
        {"files: unknown suffix", Files({folder.Path("notes.xyz")}), false},
    };
    // Taken by reference because each row owns its drag data and cannot be copied. The data stays
    // alive through both the enter and the leave.
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Enter(row.mime.get()), row.accepted);
        EXPECT_EQ(AcceptDrop(), row.accepted);
        // Clears the highlight before the next row. After a refused enter Qt has no drop target
        // and does not deliver the leave, so there the property must already be false.
        QDragLeaveEvent leave;
        QApplication::sendEvent(widget.get(), &leave);
        EXPECT_FALSE(AcceptDrop()) << "a leave ends the highlight";
    }
}

TEST_F(StartPanelWidgetTest, DroppedFootageBecomesOneStepAndOpensAfterIt)
{
    // The drag holds one video and three numbered images. With Yes remembered the images form one
    // sequence, giving 1 + 1 = 2 shots; with nothing stored each image stands alone, giving 1 + 3
    // = 4.
    struct Row {
        const char* name;
        bool rememberSequences;
        int assets;
    } rows[] = {{"sequences remembered", true, 2}, {"nothing remembered", false, 4}};
    const QStringList files = {Fixture("clip.mp4"), Fixture("seq_001.png"), Fixture("seq_002.png"),
                               Fixture("seq_003.png")};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QSettings().remove(QStringLiteral("Options/ShowImageSequenceImportDialog"));
        // The previous row ends with an undone step still on the stack. Without the clear, steps
        // would be 1 and the new command would replace the undone one, leaving the count at 1 and
        // not the expected 2.
        Undo()->clear();
        if (row.rememberSequences)
            KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("ShowImageSequenceImportDialog"),
                                   int(QMessageBox::Yes));
        const std::size_t rootBefore = project->Bin()->Assets().size();
        const std::size_t assetsBefore = project->Assets().Count();
        const int steps = Undo()->count();
        // Attached before the drop so that a signal sent too early, during the drop itself, is
        // counted and caught below.
        QSignalSpy opened(document->SignalSlotController().get(), &SignalSlotController::SignalOpenComposition);
        auto mime = Files(files);
        ASSERT_TRUE(Drop(mime.get()));
        EXPECT_EQ(opened.count(), 0) << "the shots open only after the drop returned";
        ASSERT_EQ(Undo()->count(), steps + 1);
        EXPECT_EQ(Undo()->text(steps), QStringLiteral("Make Composite Shots"));
        const auto shots = RootShotsAfter(rootBefore);
        ASSERT_EQ(int(shots.size()), row.assets);
        // Each shot brings its source along, so the first row adds 4 assets and the second adds 8.
        EXPECT_EQ(project->Assets().Count(), assetsBefore + 2 * row.assets) << "sources and shots";
        // Media files first, then images, each in the drag's order.
        const auto firstLayer = std::dynamic_pointer_cast<AssetLayer>(shots[0]->Layers()[0]);
        ASSERT_TRUE(firstLayer);
        const auto firstSource =
            std::dynamic_pointer_cast<MediaAsset>(project->Assets().GetByID(firstLayer->AssetID()));
        ASSERT_TRUE(firstSource);
        EXPECT_TRUE(QString::fromStdWString(firstSource->Filename()).endsWith(QStringLiteral("clip.mp4")));
        EXPECT_EQ(shots[0]->Settings().Width(), 320);
        // Running the event loop here is what lets the shots open. The wait ends as soon as the
        // count matches, so 20 seconds is only the upper limit.
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened.count() == row.assets; }, 20000));
        // The shots must be opened in the order they were filed in the root bin.
        for (int i = 0; i < row.assets; ++i) {
            EXPECT_EQ(opened.at(i).at(0).value<qvtl::QvID>(), shots[i]->ID());
            EXPECT_EQ(opened.at(i).at(1).toDouble(), -100.0);
        }
        Undo()->undo();
        EXPECT_EQ(project->Assets().Count(), assetsBefore) << "one undo takes everything out";
    }
}

TEST_F(StartPanelWidgetTest, BinAndTrimmerAssetsBecomeShotsWithoutFilingThemAgain)
{
    const std::size_t rootBefore = project->Bin()->Assets().size();
    const std::size_t assetsBefore = project->Assets().Count();
    QSignalSpy opened(document->SignalSlotController().get(), &SignalSlotController::SignalOpenComposition);
    // The plane gives a shot and the existing shot gives a new one around it, while the animation
    // gives none: three assets dragged, two shots made.
    auto bin = Formatted(media::MediaCommon::MediaTreeFormat(), Reference({plane, animation, shot}));
    ASSERT_TRUE(Drop(bin.get()));
    const auto shots = RootShotsAfter(rootBefore);
    ASSERT_EQ(shots.size(), 2u) << "the animation makes nothing";
    EXPECT_EQ(project->Assets().Count(), assetsBefore + 2) << "the dragged assets are not filed again";
    EXPECT_EQ(Undo()->text(Undo()->count() - 1), QStringLiteral("Make Composite Shots"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.count() == 2; }, 20000));
    EXPECT_EQ(opened.at(0).at(0).value<qvtl::QvID>(), shots[0]->ID());

    // The trimmer's footage spans its in to out point.
    const auto clip = MediaAsset::Create(Fixture("clip.mp4").toStdWString());
    // This clip is made outside the project's import, so it needs the project's media manager
    // before Reload can open the file. The trim points are set only once it is known to be online.
    clip->SetMediaManager(project->MediaManager());
    clip->Reload(MediaAsset::ReloadOption_Reopen);
    ASSERT_FALSE(clip->IsOffline());
    File(clip);
    clip->SetTrimmerInPoint(5);
    clip->SetTrimmerOutPoint(14);
    const std::size_t rootNow = project->Bin()->Assets().size();
    auto trimmer =
        Formatted(media::MediaCommon::TrimmerFormat(), media::MediaCommon::TrimmerMimeData(clip->ID(), true, true));
    ASSERT_TRUE(Drop(trimmer.get()));
    const auto trimmed = RootShotsAfter(rootNow);
    ASSERT_EQ(trimmed.size(), 1u);
    // Both trim points count as part of the footage: frames 5 to 14 make 14 - 5 + 1 = 10.
    EXPECT_EQ(trimmed[0]->Settings().FrameCount(), 10);
}

TEST_F(StartPanelWidgetTest, NewCompositeShotFitsTheCardAndCancelAddsNothing)
{
    kesp::glarn::GlarnOpenGLInfo::SetMaxTextureSizeLimit(16384);
    struct Row {
        int width;
        // A width equal to the 16384 limit comes out as 8192, below the limit itself; 0 is raised
        // to 1; 640 passes unchanged.
        int expected;
    } rows[] = {{16384, 8192}, {0, 1}, {640, 640}};
    for (const Row& row : rows) {
        CompositionAssetInfo info;
        info.name = L"Made";
        info.width = row.width;
        info.height = 360;
        info.frameRate = 25.0;
        info.duration = 50;
        // Fog is off but still has a density, to check that the value is kept even when the switch
        // is off.
        info.fogEnabled = false;
        info.fogDensity = 0.25f;
        info.motionBlurEnabled = true;
        info.shutterAngle = 90.0f;
        const auto made = widget->BuildCompositeShot(info);
        EXPECT_EQ(made->Settings().Width(), row.expected) << row.width;
        EXPECT_EQ(made->Settings().FrameCount(), 50);
        EXPECT_FALSE(made->RenderSettings().FogEnabled());
        EXPECT_FLOAT_EQ(made->RenderSettings().FogDensity(), 0.25f);
        EXPECT_TRUE(made->RenderSettings().MotionBlurEnabled());
        EXPECT_FLOAT_EQ(made->RenderSettings().ShutterAngle(), 90.0f);
    }

    auto* button = widget->findChild<QToolButton*>(QStringLiteral("toolButtonNewComp"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("New Composite Shot"));
    // Counted after the shots built above, so those cannot affect the checks on the dialog.
    const std::size_t assetsBefore = project->Assets().Count();
    const int steps = Undo()->count();
    // The answer is passed along with the click, so it is ready when the click opens the dialog.
    zdtest::AnswerSettingsDialog([](media::CompositionSettingsDialog* dialog) { dialog->reject(); },
                                 [&] { button->click(); });
    EXPECT_EQ(project->Assets().Count(), assetsBefore);
    EXPECT_EQ(Undo()->count(), steps);

    QSignalSpy opened(document->SignalSlotController().get(), &SignalSlotController::SignalOpenComposition);
    zdtest::AnswerSettingsDialog([](media::CompositionSettingsDialog* dialog) { dialog->accept(); },
                                 [&] { button->click(); });
    ASSERT_EQ(project->Assets().Count(), assetsBefore + 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.count() == 1; }, 20000));
    // The new shot is appended to the root bin, so the last asset there is the one that must be
    // opened.
    EXPECT_EQ(opened.at(0).at(0).value<qvtl::QvID>(), project->Bin()->Assets().back()->ID());
}

TEST_F(StartPanelWidgetTest, FootageButtonImportsChosenFilesAndRemembersTheFolder)
{
    // Clears any folder stored by an earlier run; otherwise the check after the cancel could find
    // an old value.
    QSettings().remove(QStringLiteral("RecentFolders/AddMedia"));
    auto* button = widget->findChild<QToolButton*>(QStringLiteral("toolButtonNewCompsFromMedia"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("New Composite Shots\nFrom Footage"));
    const std::size_t assetsBefore = project->Assets().Count();
    QString caption;
    // The caption is read inside the answer, while the dialog exists. If no dialog came up it
    // would stay empty and the check below would fail.
    zdtest::AnswerFileDialog(
        [&](QFileDialog* dialog) {
            caption = dialog->windowTitle();
            dialog->reject();
        },
        [&] { button->click(); });
    EXPECT_EQ(caption, QStringLiteral("Import File"));
    EXPECT_EQ(project->Assets().Count(), assetsBefore);
    EXPECT_FALSE(QSettings().contains(QStringLiteral("RecentFolders/AddMedia"))) << "nothing stored on cancel";

    // Qt's file dialog accepts names in double quotes, the form it uses itself when several files
    // are chosen. One video adds two assets, the source and its shot.
    zdtest::AnswerFileDialog(
        [&](QFileDialog* dialog) { zdtest::AcceptFileName(dialog, QStringLiteral("\"") + Fixture("clip.mp4") + "\""); },
        [&] { button->click(); });
    EXPECT_EQ(project->Assets().Count(), assetsBefore + 2);
    EXPECT_EQ(KespUserPref::Value(QStringLiteral("RecentFolders"), QStringLiteral("AddMedia")).toString(),
              QFileInfo(Fixture("clip.mp4")).absolutePath());
}

/// The effects browser's payload: a data stream holding one string.
QByteArray Streamed(const QString& text)
{
    // QDataStream writes a 4-byte length and then two bytes per character, so "not an identifier"
    // with its 17 characters takes 38 bytes. Plain text bytes would not read back as a string.
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    stream << text;
    return payload;
}

TEST_F(StartPanelWidgetTest, A3DEffectBecomesTheLayerOfANewShot)
{
    const QString effectFormat = Versioned("application/kesp-effects-resource-effect3d-");
    auto mime = Formatted(effectFormat,
                          Streamed(QString::fromStdString(kesp::pyxa::EffectGUID::Particle3DEffect.ToStdString())));
    QSignalSpy opened(document->SignalSlotController().get(), &SignalSlotController::SignalOpenComposition);
    const std::size_t rootBefore = project->Bin()->Assets().size();
    bool accepted = false;
    // The settings dialog comes up while the drop is being handled, so the whole Drop call runs
    // inside the helper and its result is carried out through accepted.
    zdtest::AnswerSettingsDialog([](media::CompositionSettingsDialog* dialog) { dialog->accept(); },
                                 [&] { accepted = Drop(mime.get()); });
    EXPECT_TRUE(accepted);
    const auto shots = RootShotsAfter(rootBefore);
    ASSERT_EQ(shots.size(), 1u);
    const AudioVideoSettings& settings = shots[0]->Settings();
    ASSERT_EQ(shots[0]->Layers().size(), 1u);
    const auto layer = std::dynamic_pointer_cast<Effect3DLayer>(shots[0]->Layers()[0]);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->Name(), L"Particles");
    // The layer is as wide as the shot in square pixels, with the fraction cut off and not
    // rounded: 720 wide at a ratio of 1.0926 is 786.67 and gives 786.
    EXPECT_EQ(layer->Width(), static_cast<int>(settings.PixelAspectRatioValue() * settings.Width()));
    EXPECT_EQ(layer->Height(), settings.Height());
    EXPECT_EQ(layer->EndFrame(), settings.FrameCount());
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.count() == 1; }, 20000));
    EXPECT_EQ(opened.at(0).at(0).value<qvtl::QvID>(), shots[0]->ID());

    // A preset that cannot be applied leaves the project and the stack as they were.
    const std::size_t assetsBefore = project->Assets().Count();
    // Both counts are taken again here because the effect above has already added its shot and its
    // step.
    const int steps = Undo()->count();
    auto preset = Formatted(Versioned("application/kesp-effects-resource-preset3d-"),
                            Streamed(QStringLiteral("/nowhere/missing.cvpr")));
    zdtest::AnswerSettingsDialog([](media::CompositionSettingsDialog* dialog) { dialog->accept(); },
                                 [&] { Drop(preset.get()); });
    EXPECT_EQ(project->Assets().Count(), assetsBefore);
    EXPECT_EQ(Undo()->count(), steps);

    // A damaged identifier asks nothing and makes nothing.
    auto damaged = Formatted(effectFormat, Streamed(QStringLiteral("not an identifier")));
    // No dialog answer is prepared, so the identifier must be turned down before any settings are
    // asked for. The drop still counts as accepted, which says only that the widget took it, not
    // that a shot was made.
    EXPECT_TRUE(Drop(damaged.get()));
    EXPECT_EQ(project->Assets().Count(), assetsBefore);
}

TEST_F(StartPanelWidgetTest, OfflineFootageGivesNoShot)
{
    const std::size_t assetsBefore = project->Assets().Count();
    const auto missing = MediaAsset::Create(L"/nowhere/missing.mp4");
    // Calls the maker directly, because a drag with only offline footage is already refused on
    // enter. The clip is not in the project, so the unchanged count also shows that it was not
    // filed.
    const auto made = widget->CreateCompositeShots({missing}, widget.get());
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(project->Assets().Count(), assetsBefore);
}

} // namespace
