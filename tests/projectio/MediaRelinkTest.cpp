/*
 * Runs a MediaHandler against a real project, document, frame cache and picking engine, and
 * watches what it does when media files change. Events enter either through the document, as
 * application state changes and hub signals, or by direct relink and reload calls. Their effects
 * are read from three places: the ids the listener collects, the number of cached frames, and the
 * assets' own file names. The background tests depend on order: an inactive state comes first,
 * then the change on disk, then the active state that compares and reloads.
 */
#include "ProjectFileFixture.h"
#include "common/CommonModel.h"
#include "common/FieldChangeMsg.h"
#include "common/KespSignals.h"
#include "common/application/KespDocument.h"
#include "engines/glarn/GlarnSelect.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/MediaAssetReader.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/media/MediaManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "projectio/MediaHandler.h"
#include "render/RenderManager.h"
#include "support/WriteFile.h"

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QSignalSpy>

using namespace kesp::ui::common;
namespace ledra = kesp::ledra;

namespace {

/// A model that notes which assets other parts of the editor announced as changed (field 2501).
class ListeningModel : public CommonModel {
public:
    using CommonModel::CommonModel;
    // Ids in order of arrival, with repeats kept. Tests compare the whole vector, so a second
    // announcement of the same asset shows up as a second entry.
    std::vector<qvtl::QvID> changed;

protected:
    // The type has to be tested before the cast, because static_cast does no check at run time and
    // other message types are not FieldChangeMsg objects.
    void OnBroadcastMessage(const Message& message) override
    {
        if (message.Type() != 4)
            return;
        const auto& field = static_cast<const FieldChangeMsg&>(message);
        if (field.field == 2501)
            changed.push_back(field.id);
    }
};

// cleanPath folds the ".." steps by text alone, so the result is a plain path to the media data of
// the qvmedia engine.
QString Fixture(const char* name)
{
    return QDir::cleanPath(QStringLiteral(ZD_TEST_DATA_DIR "/../../engines/qvmedia/data/") + QLatin1String(name));
}

// Expected values go through the same conversion as the paths given to assets, so comparisons with
// Filename() do not fail on separators.
std::wstring W(const QString& path) { return QDir::toNativeSeparators(path).toStdWString(); }

class MediaRelinkTest : public projectiotest::ProjectFileTest {
protected:
    // The document, handler and other members already exist from their initialisers; this step
    // only wires them together. The backend is installed before the project is created and is then
    // also set on the project, so both the default and the project use one instance.
    void SetUp() override
    {
        ProjectFileTest::SetUp();
        backend = tso::media::QvMediaBackend::InstallAsDefault();
        project = ledra::Project::Create(ledra::AudioVideoSettings());
        project->SetMediaBackend(backend);
        document->SetProject(project);
        document->SetMediaHandler(handler);
        handler->SetRenderManager(renderManager);
        handler->SetPickingEngine(picking);
    }
    // Work of the handler is cancelled first, while the backend and the preferences of the base
    // fixture are still in place. The default backend is process-wide, so it is cleared here to
    // keep it from reaching the next test.
    void TearDown() override
    {
        handler->CancelAll();
        ledra::AbstractMediaBackend::SetDefault(nullptr);
        ProjectFileTest::TearDown();
    }
    // Besides joining the asset list, the asset is adopted by the media manager, which Add() does
    // not do. Nothing is opened here; tests that need loaded media call Reload themselves.
    std::shared_ptr<ledra::MediaAsset> AddMedia(const QString& path)
    {
        auto asset = ledra::MediaAsset::Create(W(path));
        project->Assets().All().PushBack(asset);
        project->MediaManager()->Adopt(asset);
        return asset;
    }
    // Returns its argument, so an asset can be created, registered and kept with its concrete type
    // in one expression.
    template <class Asset>
    std::shared_ptr<Asset> Add(std::shared_ptr<Asset> asset)
    {
        project->Assets().All().PushBack(asset);
        return asset;
    }
    /// Puts a decoded frame of the file into the project's frame cache.
    void CacheFrame(const std::wstring& path)
    {
        // The entry is keyed by path and time 0. The pixels are never looked at, so a small
        // unfilled image is enough.
        project->MediaManager()->FrameCache().Insert(path, 0, QImage(4, 4, QImage::Format_ARGB32));
    }
    std::size_t CachedFrames() { return project->MediaManager()->FrameCache().Count(); }
    /// Changes the file on disk: other bytes and a later time.
    static void Touch(const QString& path)
    {
        QFile file(path);
        // A fatal assertion in this helper leaves only Touch, not the calling test, which then
        // goes on with an unchanged file.
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("more");
        file.close();
        // The file is closed and opened again so that the appended bytes are on disk before the
        // time is set; a later flush would replace the time. Sixty seconds ahead is far enough to
        // differ even on file systems with coarse time stamps.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    }

    std::shared_ptr<ledra::AbstractMediaBackend> backend;
    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<ledra::Project> project;
    std::shared_ptr<MediaHandler> handler = MediaHandler::Create();
    std::shared_ptr<kesp::ui::viewer::RenderManager> renderManager =
        std::make_shared<kesp::ui::viewer::RenderManager>();
    std::shared_ptr<kesp::glarn::GlarnSelect> picking = std::make_shared<kesp::glarn::GlarnSelect>();
    // Must stay below document: members are initialised in the order of their declaration, and
    // this one takes the document.
    std::shared_ptr<ListeningModel> listener = std::make_shared<ListeningModel>(CommonModel::ModelMediaBin, document);
};

} // namespace

// Covers one full round trip with three files: a clip and an image that change in the background,
// and an image that does not.
TEST_F(MediaRelinkTest, FilesChangedInTheBackgroundAreReloadedWhenTheApplicationComesBack)
{
    const QString clip = File("clip.mp4");
    ASSERT_TRUE(QFile::copy(Fixture("constant_rate.mp4"), clip));
    const auto media = AddMedia(clip);
    media->Reload(ledra::MediaAsset::ReloadOption_Reopen);
    ASSERT_TRUE(media->IsMediaLoaded());
    // The images hold just the three letters "png". Detecting a change does not need a picture
    // that can be decoded.
    zdtest::WriteFile(File("changed.png"), "png");
    zdtest::WriteFile(File("same.png"), "png");
    const auto changedImage = Add(ledra::ImageAsset::Create(W(File("changed.png"))));
    const auto sameImage = Add(ledra::ImageAsset::Create(W(File("same.png"))));
    CacheFrame(media->Filename());
    QSignalSpy active(handler.get(), &MediaHandler::MediaActive);

    document->OnApplicationStateChanged(Qt::ApplicationInactive);
    Touch(clip);
    Touch(File("changed.png"));
    // Going inactive does not empty the cache by itself; the frame disappears only on the return,
    // once the clip is found to have changed.
    EXPECT_EQ(CachedFrames(), 1u);
    document->OnApplicationStateChanged(Qt::ApplicationActive);

    // Comparing whole vectors also fixes the order, which is that in which the assets were added,
    // and proves that same.png was not announced.
    EXPECT_EQ(listener->changed, (std::vector<qvtl::QvID>{media->ID(), changedImage->ID()}));
    EXPECT_EQ(CachedFrames(), 0u) << "the decoded frames of a changed file are dropped before it is read again";
    EXPECT_TRUE(media->IsMediaLoaded());
    // One signal for each direction: false for the step into the background, then true for the
    // return.
    ASSERT_EQ(active.count(), 2);
    EXPECT_FALSE(active.at(0).at(0).toBool());
    EXPECT_TRUE(active.at(1).at(0).toBool());

    // A second return without a background step in between changes nothing.
    listener->changed.clear();
    document->OnApplicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(listener->changed.empty());
    EXPECT_EQ(active.count(), 2);
    (void)sameImage;
}

// No file changes here, so any announcement comes from the preference alone. With it off the
// return is silent; with it on each asset that has a file is announced.
TEST_F(MediaRelinkTest, WithAutoSleepUnchangedMediaAreWokenAndAnnounced)
{
    const struct {
        bool autoSleep;
        std::size_t announced;
    } rows[] = {{false, 0}, {true, 2}};
    zdtest::WriteFile(File("still.png"), "png");
    const auto image = Add(ledra::ImageAsset::Create(W(File("still.png"))));
    ASSERT_TRUE(QFile::copy(Fixture("constant_rate.mp4"), File("clip.mp4")));
    const auto media = AddMedia(File("clip.mp4"));
    media->Reload(ledra::MediaAsset::ReloadOption_Reopen);
    // The solid has no file and is not counted: three assets are in the project, but the second
    // row expects two announcements.
    Add(ledra::SolidAsset::Create(L"Plane", ledra::KespColor(0, 0, 0, 1, false), 8, 8, 1.0));
    for (const auto& row : rows) {
        Store(QStringLiteral("AutoSleepWakeAssets"), row.autoSleep);
        listener->changed.clear();
        document->OnApplicationStateChanged(Qt::ApplicationInactive);
        document->OnApplicationStateChanged(Qt::ApplicationActive);
        EXPECT_EQ(listener->changed.size(), row.announced) << "AutoSleepWakeAssets " << row.autoSleep;
        EXPECT_TRUE(media->IsMediaLoaded());
    }
    (void)image;
}

// AutoSleepWakeAssets is on and the clip is changed as well, so a normal background step would
// announce the clip for either reason. An empty list therefore shows that the step was skipped.
TEST_F(MediaRelinkTest, AnOpenFileDialogSuspendsTheBackgroundStep)
{
    Store(QStringLiteral("AutoSleepWakeAssets"), true);
    ASSERT_TRUE(QFile::copy(Fixture("constant_rate.mp4"), File("clip.mp4")));
    const auto media = AddMedia(File("clip.mp4"));
    QSignalSpy active(handler.get(), &MediaHandler::MediaActive);
    // The flag matters at the moment the inactive state arrives. It is cleared again before the
    // return, so the active state is handled with no dialog open.
    document->SetFileDialogOpen(true);
    document->OnApplicationStateChanged(Qt::ApplicationInactive);
    Touch(File("clip.mp4"));
    document->SetFileDialogOpen(false);
    document->OnApplicationStateChanged(Qt::ApplicationActive);
    // Only the false signal is sent. The true that ends a normal round trip is absent, since there
    // was no recorded state to come back from.
    ASSERT_EQ(active.count(), 1);
    EXPECT_FALSE(active.at(0).at(0).toBool());
    EXPECT_TRUE(listener->changed.empty()) << "nothing was recorded, so nothing is reloaded";
}

TEST_F(MediaRelinkTest, RelinkModesAndTheirRenderData)
{
    ASSERT_TRUE(QFile::copy(Fixture("constant_rate.mp4"), File("a.mp4")));
    ASSERT_TRUE(QFile::copy(Fixture("audio_only.wav"), File("b.wav")));
    const auto media = AddMedia(File("a.mp4"));
    // A copy, because mode 0 further down changes the asset's file name.
    const std::wstring old = media->Filename();

    // Any mode but 0 and 1 only drops the render data.
    CacheFrame(old);
    handler->RelinkMedia(media, ledra::MediaPath::CreateFilePath(W(File("b.wav"))), 2);
    EXPECT_EQ(CachedFrames(), 0u);
    EXPECT_EQ(media->Filename(), old);
    EXPECT_FALSE(media->IsMerged());
    EXPECT_TRUE(listener->changed.empty());

    // Mode 1 keeps the video file and attaches the new path as separate audio.
    handler->RelinkMedia(media, ledra::MediaPath::CreateFilePath(W(File("b.wav"))), 1);
    EXPECT_EQ(media->MergedAudioFilename(), W(File("b.wav")));
    EXPECT_EQ(media->Filename(), old);
    // The cache was emptied by mode 2, so it is filled again; otherwise the zero after the next
    // call would prove nothing.
    CacheFrame(old);
    const auto range = ledra::MediaPath::CreateFileRangePath(W(File("f_1.png")), W(File("f_9.png")));
    // Mode 0 replaces the media itself, here with a range whose ends become Filename and
    // LastFilename. Neither png exists, so the relink does not depend on the files being there.
    handler->RelinkMedia(media, range, 0);
    EXPECT_EQ(CachedFrames(), 0u);
    EXPECT_EQ(media->Filename(), W(File("f_1.png")));
    EXPECT_EQ(media->LastFilename(), W(File("f_9.png")));
    // Two entries for three calls: one from mode 1 and one from mode 0.
    EXPECT_EQ(listener->changed, (std::vector<qvtl::QvID>{media->ID(), media->ID()}));
}

// Natural order without regard to case gives img1, IMG2, img10. A plain byte comparison would put
// IMG2.png first, because capitals sort before small letters, so the three names tell the two
// orders apart.
TEST_F(MediaRelinkTest, AFolderImageSequenceIsReloadedFromItsFirstFileInNaturalOrder)
{
    const QString folder = File("frames");
    for (const char* name : {"img10.png", "IMG2.png", "img1.png"})
        zdtest::WriteFile(folder + "/" + name, "png");
    const auto sequence = AddMedia(folder);
    // The folder becomes the first name and a file inside it the last one. Starting from img10.png
    // makes the move to img1.png visible.
    sequence->Relink(W(folder), W(folder + "/img10.png"));
    handler->ReloadAsset(sequence);
    EXPECT_EQ(sequence->Filename(), W(folder + "/img1.png"));
    EXPECT_EQ(listener->changed.size(), 1u) << "the relink announces the change once";

    // A folder that has gone is reloaded in place.
    const auto gone = AddMedia(File("gone"));
    gone->Relink(W(File("gone")), W(File("gone/img3.png")));
    listener->changed.clear();
    handler->ReloadAsset(gone);
    EXPECT_EQ(gone->Filename(), W(File("gone")));
    EXPECT_EQ(listener->changed, std::vector<qvtl::QvID>{gone->ID()});
}

// A solid has nothing to read again, yet an explicit reload still announces it once. This differs
// from the return from the background, which leaves solids out.
TEST_F(MediaRelinkTest, AssetsWithoutFilesAreSleptWokenAndAnnounced)
{
    const auto plane = Add(ledra::SolidAsset::Create(L"Plane", ledra::KespColor(0, 0, 0, 1, false), 8, 8, 1.0));
    handler->ReloadAsset(plane);
    EXPECT_EQ(listener->changed, std::vector<qvtl::QvID>{plane->ID()});
}

TEST_F(MediaRelinkTest, ModelDataLeavesThePickingEngineBeforeItsFileChanges)
{
    // Neither model file is written to disk; the picking engine is keyed by asset id and the
    // relink only needs the path.
    const auto model = Add(ledra::Model3DAsset::Create(W(File("chair.obj"))));
    const auto animation = Add(ledra::Model3DAnimationAsset::Create(W(File("walk.fbx"))));
    picking->AddModel3D(model->ID(), 1);
    picking->AddModel3DAnimationAsset(animation->ID());
    handler->RemoveAssetRenderData(model);
    EXPECT_FALSE(picking->HasModel3D(model->ID()));
    // Dropping the model's data must leave the entry of the animation alone, as that belongs to
    // another asset.
    EXPECT_EQ(picking->Model3DAnimationAssetCount(), 1u);
    handler->RelinkModel3DAnimation(animation, W(File("run.fbx")));
    EXPECT_EQ(picking->Model3DAnimationAssetCount(), 0u);
    EXPECT_EQ(animation->Filename(), W(File("run.fbx")));
    // A single id, from the relink: removing render data on its own announces nothing.
    EXPECT_EQ(listener->changed, std::vector<qvtl::QvID>{animation->ID()});

    // Without a render manager the picking engine is not asked.
    picking->AddModel3D(model->ID(), 1);
    renderManager.reset();
    handler->RemoveAssetRenderData(model);
    EXPECT_TRUE(picking->HasModel3D(model->ID()));
}

// The requests are emitted on the document's signal hub instead of being called on the handler, so
// this also covers the connection between the two.
TEST_F(MediaRelinkTest, CacheRequestsOfTheSignalHubDropDecodedFrames)
{
    ASSERT_TRUE(QFile::copy(Fixture("constant_rate.mp4"), File("a.mp4")));
    ASSERT_TRUE(QFile::copy(Fixture("audio_only.wav"), File("b.wav")));
    const auto first = AddMedia(File("a.mp4"));
    const auto second = AddMedia(File("b.wav"));
    CacheFrame(first->Filename());
    CacheFrame(second->Filename());

    // Deleting one asset's cache files drops that asset's frames only.
    emit document->Signals()->WillDeleteMediaFiles(first);
    EXPECT_EQ(CachedFrames(), 1u);
    EXPECT_EQ(project->MediaManager()->FrameCache().Find(second->Filename(), 0).isNull(), false);

    // Switching the hardware decoding clears every frame.
    CacheFrame(first->Filename());
    emit document->Signals()->SetHardwareVideoDecodingEnabled(true);
    EXPECT_EQ(CachedFrames(), 0u);
    EXPECT_TRUE(listener->changed.empty());
}

namespace {

/// How many of this process's open files are `path`.
int OpenCount(const QString& path)
{
    // The links in /proc/self/fd name fully resolved paths, so the path is resolved too; a
    // symbolic link in the temporary folder's path would otherwise prevent a match.
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        count += fd.symLinkTarget() == target ? 1 : 0;
    return count;
}

} // namespace

TEST_F(MediaRelinkTest, AutoSleepClosesTheMediaFilesInTheBackground)
{
    const QString clip = File("clip.mp4");
    ASSERT_TRUE(QFile::copy(Fixture("constant_rate.mp4"), clip));
    const auto media = AddMedia(clip);
    media->Reload(ledra::MediaAsset::ReloadOption_Reopen);
    ASSERT_NE(media->GetReader(), nullptr);
    // The file must stay open without the preference and be closed with it. Each round reads a
    // frame first, because a count of zero means something only if the file was open before.
    for (const bool autoSleep : {false, true}) {
        Store(QStringLiteral("AutoSleepWakeAssets"), autoSleep);
        ledra::VideoFramePixels pixels;
        ASSERT_TRUE(media->GetReader()->ReadVideoFrame(0, pixels)); // decoding opens the file
        ASSERT_GT(OpenCount(clip), 0);
        document->OnApplicationStateChanged(Qt::ApplicationInactive);
        // Compares two truth values: with autoSleep false at least one descriptor must remain,
        // with true none may.
        EXPECT_EQ(OpenCount(clip) == 0, autoSleep) << "AutoSleepWakeAssets " << autoSleep;
        document->OnApplicationStateChanged(Qt::ApplicationActive);
        EXPECT_TRUE(media->IsMediaLoaded());
    }
}
