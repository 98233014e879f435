/*
 * Checks when adding material offers to change the sequence's settings to the clip's, and what an
 * accepted offer does. SettingsDifferFromSequence decides whether the offer applies, InsertClips
 * asks and then places the clip, and ApplyAssetSettingsToSequence makes the change without a
 * question. BoxAnswerer stands in for the user and keeps the texts it was shown, so it must exist
 * before the insert. The texture limit and the stored preference also steer the outcome, and SetUp
 * prepares both for each test.
 */
#include "SequenceFootage.h"

#include "app/KespEventFilter.h"
#include "app/UserPrefTestFixture.h"
#include "common/CommandProcessor.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"

#include "support/BoxAnswerer.h"

#include <QApplication>
#include <QUndoStack>

namespace {

using namespace kesp;
using ui::sequence::SequenceTools;

// Compared as a whole with the text of the box, so a change of wording there has to be made here
// too.
const QString kQuestion = QStringLiteral("The Editor Sequence settings differ to this clip you are adding.\n\nDo you "
                                         "want to change the Editor Sequence's settings to match the clip?");

/// An empty 1920 x 1080, 30 fps, 44.1 kHz sequence, a fresh preferences store and a largest
/// texture of 16384 unless a test says otherwise.
class SequenceMatchTest : public zdtest::UserPrefTest {
protected:
    void SetUp() override
    {
        UserPrefTest::SetUp();
        glarn::GlarnOpenGLInfo::SetMaxTextureSizeLimit(16384);
        ledra::AudioVideoSettings settings;
        settings.SetWidth(1920);
        settings.SetHeight(1080);
        settings.SetFrameRate(30.0);
        settings.SetFrameCount(3000);
        settings.SetAudioSampleRate(ledra::AudioVideoSettings::AudioSampleRateFromValue(44100));
        project = ledra::Project::Create(settings);
        document = std::make_shared<ui::common::KespDocument>();
        // The document gets its project before the model is created on it, and the reset comes
        // last.
        document->SetProject(project);
        model = ui::sequence::SequenceModel::Create(document);
        model->Reset();
    }
    void TearDown() override
    {
        // The limit is set through a static call and does not go away with the fixture, so it is
        // set to 0 here rather than left for the next test.
        glarn::GlarnOpenGLInfo::SetMaxTextureSizeLimit(0);
        UserPrefTest::TearDown();
    }
    /// 400 frames of video of that size and rate with 48 kHz sound, trimmed to 10..109.
    std::shared_ptr<ledra::MediaAsset> Footage(int width, int height, double rate)
    {
        auto media = zdtest::Footage(L"/media/uhd.mkv", width, height, rate, 10, 109);
        project->Assets().All().PushBack(media);
        return media;
    }
    const ledra::AudioVideoSettings& Settings() const { return project->Sequence()->Settings(); }
    QUndoStack& Stack() const { return *document->CommandProcessor().UndoStack(); }

    std::shared_ptr<ledra::Project> project;
    std::shared_ptr<ui::common::KespDocument> document;
    std::shared_ptr<ui::sequence::SequenceModel> model;
};

TEST_F(SequenceMatchTest, AnAcceptedQuestionGivesTheSequenceTheClipsSettingsInTheSameStep)
{
    const auto footage = Footage(3840, 2160, 25.0);
    ASSERT_TRUE(SequenceTools::SettingsDifferFromSequence(*project->Sequence(), {footage}));
    zdtest::BoxAnswerer accept(QMessageBox::Yes);
    const int steps = Stack().count();
    // The settings have to change before the clip is placed. With the old rate, the 100 frames
    // would become 100 * 30 / 25 = 120 frames long and start at 60.
    SequenceTools::InsertClips(model, footage, 60);
    EXPECT_EQ(accept.texts, QStringList{kQuestion});
    EXPECT_EQ(Settings().Width(), 3840);
    EXPECT_EQ(Settings().Height(), 2160);
    EXPECT_DOUBLE_EQ(Settings().FrameRate(), 25.0);
    EXPECT_EQ(ledra::AudioVideoSettings::AudioSampleRateValue(Settings().AudioSampleRate()), 48000);
    // Frame 60 at 30 fps is frame 50 at 25; the trimmer's 100 frames stay 100.
    const auto& clips = project->Sequence()->VideoTracks().front()->Objects();
    ASSERT_EQ(clips.Count(), 1u);
    EXPECT_EQ(clips.At(0)->StartFrame(), 50);
    EXPECT_EQ(clips.At(0)->EndFrame(), 150);
    EXPECT_EQ(std::static_pointer_cast<ledra::AssetVisualObject>(clips.At(0))->InstanceStart(), 10);
    ASSERT_EQ(Stack().count(), steps + 1);
    // One undo has to bring back both the old settings and the empty track, because they share the
    // step.
    Stack().undo();
    EXPECT_DOUBLE_EQ(Settings().FrameRate(), 30.0);
    EXPECT_EQ(Settings().Width(), 1920);
    EXPECT_TRUE(project->Sequence()->IsEmpty());
}

TEST_F(SequenceMatchTest, NoQuestionBeyondTheTextureCapWithContentOrForDisagreeingMaterial)
{
    const auto uhd = Footage(3840, 2160, 25.0);
    const auto hd = Footage(1280, 720, 25.0);
    // The wider side decides here: 3840 fits into 4096, so the offer stands, but not into 2048,
    // where it is dropped.
    glarn::GlarnOpenGLInfo::SetMaxTextureSizeLimit(4096);
    EXPECT_TRUE(SequenceTools::SettingsDifferFromSequence(*project->Sequence(), {uhd}));
    glarn::GlarnOpenGLInfo::SetMaxTextureSizeLimit(2048);
    EXPECT_FALSE(SequenceTools::SettingsDifferFromSequence(*project->Sequence(), {uhd}));
    glarn::GlarnOpenGLInfo::SetMaxTextureSizeLimit(16384);
    // Both have 25 fps but different sizes, so there is no single setting to offer. Two that
    // agree, as in the next check, are treated like one.
    EXPECT_FALSE(SequenceTools::SettingsDifferFromSequence(*project->Sequence(), {uhd, hd}));
    EXPECT_TRUE(SequenceTools::SettingsDifferFromSequence(*project->Sequence(), {hd, hd}));
    // The same footage gave an offer while the sequence was empty. One clip on a track is enough
    // to end that, although the settings still differ.
    const auto clip = ledra::AssetVisualObject::Create(hd);
    clip->SetFrames(0, 10);
    project->Sequence()->VideoTracks().front()->InsertObject(clip);
    EXPECT_FALSE(SequenceTools::SettingsDifferFromSequence(*project->Sequence(), {hd}));
}

TEST_F(SequenceMatchTest, FastFootageSetsAHundredFramesASecond)
{
    const auto fast = Footage(1920, 1080, 120.0);
    ui::sequence::ClipSource source{fast, 100, 0, true, true};
    SequenceTools::ApplyAssetSettingsToSequence(model, source);
    // The clip's 120 fps is not copied as it is but limited to 100.
    EXPECT_DOUBLE_EQ(Settings().FrameRate(), 100.0);
}

TEST_F(SequenceMatchTest, ARememberedYesChangesTheSettingsWithoutAsking)
{
    ui::common::KespEventFilter filter;
    qApp->installEventFilter(&filter);
    // The answer is stored as the number of the button, the form in which a remembered choice is
    // read back.
    ASSERT_TRUE(ui::common::KespUserPref::SetValue("Options", "ShowMatchClipDialog", int(QMessageBox::Yes)));
    const auto footage = Footage(3840, 2160, 25.0);
    // Would answer No if a box appeared. The width of 3840 can therefore only come from the stored
    // Yes, and the empty list of texts shows that no box was answered.
    zdtest::BoxAnswerer watch(QMessageBox::No);
    SequenceTools::InsertClips(model, footage, 0);
    qApp->removeEventFilter(&filter);
    EXPECT_TRUE(watch.texts.isEmpty());
    EXPECT_EQ(Settings().Width(), 3840);
}

} // namespace
