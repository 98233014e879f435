// The composite-shot settings rows: how they fill from the project and its assets, what they
// derive and refuse, and the record and remembered settings they give.

#include "support/QtTestEnvironment.h"

#include "common/AssetInfo.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "media/CompositionSettingsDialogModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace kesp::ui::common;
using namespace kesp::ui::media;
using namespace kesp::ledra;
using Model = CompositionSettingsDialogModel;

namespace {

// The sequence's rate, length and size are what a model filled with no asset falls back on, so a
// case passes only the values it checks; 1280 x 720 stands in when size does not matter.
std::shared_ptr<Project> MakeProject(double rate, int frames, int width = 1280, int height = 720)
{
    AudioVideoSettings settings;
    settings.SetFrameRate(rate);
    settings.SetFrameCount(frames);
    settings.SetWidth(width);
    settings.SetHeight(height);
    return Project::Create(settings);
}

// Fixed at 640 x 480, a size unlike MakeProject's, so a check on the width tells whether a value
// came from the shot or the sequence. The shot belongs to no project yet: a case that counts shots
// or finds one by ID has to push it into the project's assets itself.
std::shared_ptr<CompositionAsset> Shot(const wchar_t* name, double rate, int frames, PAR par = PAR_Square,
                                       double custom = 1.0)
{
    AudioVideoSettings settings;
    settings.SetFrameRate(rate);
    settings.SetFrameCount(frames);
    settings.SetWidth(640);
    settings.SetHeight(480);
    settings.SetPixelAspectRatio(par);
    settings.SetCustomPixelAspectRatio(custom);
    return CompositionAsset::Create(name, settings);
}

class CompositionSettingsModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default length is read from the user's preferences, so it is set before each test;
        // otherwise the durations below would depend on what was stored there. Ten seconds gives
        // 250 frames at 25 fps and 500 at 50.
        KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("CompositionLength"),
                               QStringLiteral("00:00:10:00"));
    }
    QVariant Row(const Model& model, int row) { return model.data(model.index(row), Qt::DisplayRole); }
};

// Each case fills a model and checks the rows it names.
struct FillCase {
    const char* what;
    // Receives a fresh model that has not been initialized, so each fill has to call Initialize
    // itself.
    std::function<void(Model&)> fill;
    // Runs after fill has returned and its local project and asset pointers are gone, so it can
    // judge only what the model reports.
    std::function<void(const Model&)> check;
};

TEST_F(CompositionSettingsModelTest, FillsFromEachSourceWithinItsLimits)
{
    const std::vector<FillCase> cases = {
        {"a new shot is numbered after the project's shots",
         [](Model& m) {
             // Two shots are already in the project, so the new one is number 3. Their names, x
             // and y, play no part, which shows that the number comes from a count and not from
             // parsing names.
             auto project = MakeProject(25.0, 100);
             project->Assets().All().PushBack(Shot(L"x", 25, 10));
             project->Assets().All().PushBack(Shot(L"y", 25, 10));
             m.Initialize(project, nullptr);
         },
         [](const Model& m) {
             EXPECT_EQ(m.Value(Model::RowName).toString(), QStringLiteral("Composite Shot 3"));
             EXPECT_FALSE(m.Value(Model::RowFromAsset).toBool());
             EXPECT_TRUE(m.Value(Model::RowInitialDurationText).toString().isEmpty());
         }},
        {"120 fps is held at 100", [](Model& m) { m.Initialize(MakeProject(120.0, 100), nullptr); },
         [](const Model& m) { EXPECT_DOUBLE_EQ(m.Value(Model::RowFrameRate).toDouble(), 100.0); }},
        {"0.5 fps is raised to 1", [](Model& m) { m.Initialize(MakeProject(0.5, 100), nullptr); },
         [](const Model& m) { EXPECT_DOUBLE_EQ(m.Value(Model::RowFrameRate).toDouble(), 1.0); }},
        {"the default length is counted at the sequence's rate",
         [](Model& m) { m.Initialize(MakeProject(25.0, 100), nullptr); },
         [](const Model& m) {
             // 10 s x 25 fps = 250 frames. The sequence's own 100 frames are not used as the
             // length of a new shot.
             EXPECT_EQ(m.Value(Model::RowDuration).toInt(), 250);
             EXPECT_EQ(m.Value(Model::RowFrameRateText).toString(), QStringLiteral("25"));
             // Compared with the model's own numeric row, so the test holds whatever the default
             // sample rate is.
             EXPECT_EQ(m.Value(Model::RowSampleRateText).toString(),
                       QStringLiteral("%1 Hz").arg(m.Value(Model::RowSampleRateValue).toInt()));
         }},
        {"a 12-hour sequence matched gives ten hours",
         [](Model& m) {
             // 12 x 3600 x 30 = 1,296,000 frames, above the limit of 10 x 3600 x 30 = 1,080,000
             // that the check expects.
             auto project = MakeProject(30.0, 12 * 3600 * 30);
             m.Initialize(project, nullptr);
             // Has to follow Initialize, which by itself gives a new shot the ten-second default;
             // matching then replaces that with the sequence's length.
             m.MatchTimeline(project);
         },
         [](const Model& m) { EXPECT_EQ(m.Value(Model::RowDuration).toInt(), 1080000); }},
        {"media with a custom aspect gives square pixels",
         [](Model& m) {
             auto media = MediaAsset::Create(L"/nowhere/clip.mp4");
             // 1.2345 is the pixel aspect. The rate of 24 differs from the project's 25 so that
             // the duration text shows which of them was used.
             media->SetMediaInfo(true, false, 1920, 1080, 24.0, 48, 1.2345);
             m.Initialize(MakeProject(25.0, 100), media);
         },
         [](const Model& m) {
             EXPECT_EQ(m.Value(Model::RowPixelAspect).toInt(), int(PAR_Square));
             EXPECT_DOUBLE_EQ(m.Value(Model::RowPixelAspectValue).toDouble(), 1.0);
             EXPECT_EQ(m.Value(Model::RowWidth).toInt(), 1920);
             EXPECT_EQ(m.Value(Model::RowDuration).toInt(), 48);
             // 48 frames at the clip's 24 fps are exactly two seconds; counted at the project's 25
             // they would read 00:00:01:23.
             EXPECT_EQ(m.Value(Model::RowInitialDurationText).toString(), QStringLiteral("00:00:02:00"));
         }},
        {"audio-only media keeps the sequence's size",
         [](Model& m) {
             auto media = MediaAsset::Create(L"/nowhere/voice.wav");
             // With no picture the clip reports 0 x 0, so the size has to come from the sequence,
             // while the 75 frames still come from the clip.
             media->SetMediaInfo(false, true, 0, 0, 25.0, 75);
             m.Initialize(MakeProject(25.0, 100, 1024, 576), media);
         },
         [](const Model& m) {
             EXPECT_EQ(m.Value(Model::RowWidth).toInt(), 1024);
             EXPECT_EQ(m.Value(Model::RowHeight).toInt(), 576);
             EXPECT_EQ(m.Value(Model::RowDuration).toInt(), 75);
         }},
        {"a shot with a custom aspect keeps it",
         [](Model& m) { m.Initialize(MakeProject(25.0, 100), Shot(L"c", 25, 50, PAR_Custom, 1.7)); },
         [](const Model& m) {
             // Unlike media, whose custom aspect is dropped for square pixels, an existing shot
             // keeps both the kind and its value.
             EXPECT_EQ(m.Value(Model::RowPixelAspect).toInt(), int(PAR_Custom));
             EXPECT_DOUBLE_EQ(m.Value(Model::RowPixelAspectValue).toDouble(), 1.7);
             EXPECT_TRUE(m.Value(Model::RowFromAsset).toBool());
         }},
        {"a 10000 x 5000 plane fits 8192 keeping its shape",
         [](Model& m) {
             m.Initialize(MakeProject(25.0, 100), SolidAsset::Create(L"p", KespColor(), 10000, 5000, 1.0));
         },
         [](const Model& m) {
             // The longer side sets the scale: 8192 / 10000 = 0.8192, and 5000 x 0.8192 = 4096.
             // Limiting each side separately would have left the height at 5000 and stretched the
             // plane.
             EXPECT_EQ(m.Value(Model::RowWidth).toInt(), 8192);
             EXPECT_EQ(m.Value(Model::RowHeight).toInt(), 4096);
         }},
        {"a zero-width plane becomes one pixel wide",
         [](Model& m) { m.Initialize(MakeProject(25.0, 100), SolidAsset::Create(L"p", KespColor(), 0, 50, 1.0)); },
         [](const Model& m) { EXPECT_EQ(m.Value(Model::RowWidth).toInt(), 1); }},
        {"a remembered 29.97 shows as 29.97",
         [](Model& m) {
             auto project = MakeProject(25.0, 100);
             // Remembered values are kept under the sequence's ID and win over the sequence's own
             // settings. The rate is stored as a float, which widens to about 29.9699993, so the
             // text row has to round it.
             project->Metadata().SetFloatValue(project->Sequence()->ID(), 5002, 29.97f);
             project->Metadata().SetIntegerValue(project->Sequence()->ID(), 5000, 720);
             m.Initialize(project, nullptr);
         },
         [](const Model& m) {
             EXPECT_EQ(m.Value(Model::RowFrameRateText).toString(), QStringLiteral("29.97"));
             EXPECT_EQ(m.Value(Model::RowWidth).toInt(), 720);
         }},
        {"remembered values that are not finite are skipped",
         [](Model& m) {
             auto project = MakeProject(25.0, 100);
             // NaN fails every ordered comparison, so a plain range check can let it through; the
             // model has to test for finite values before using one.
             project->Metadata().SetFloatValue(project->Sequence()->ID(), 5002,
                                               std::numeric_limits<float>::quiet_NaN());
             project->Metadata().SetFloatValue(project->Sequence()->ID(), 5011, std::numeric_limits<float>::infinity());
             m.Initialize(project, nullptr);
         },
         [](const Model& m) {
             // The skipped rate falls back to the sequence's 25. For the shutter angle only
             // finiteness is required, so its default can change without breaking this case.
             EXPECT_DOUBLE_EQ(m.Value(Model::RowFrameRate).toDouble(), 25.0);
             EXPECT_TRUE(std::isfinite(m.Value(Model::RowShutterAngle).toDouble()));
         }},
        {"an active composite shot lends its settings to a new one",
         [](Model& m) {
             auto project = MakeProject(25.0, 100);
             auto shot = Shot(L"active", 50.0, 400);
             // The active shot is recorded only by its ID, so it must also be among the project's
             // assets to be found.
             project->Assets().All().PushBack(shot);
             project->Metadata().SetIntegerValue(project->ID(), 11000, 1404);
             project->Metadata().SetQvIDValue(project->ID(), 11001, shot->ID());
             m.Initialize(project, nullptr);
         },
         [](const Model& m) {
             EXPECT_DOUBLE_EQ(m.Value(Model::RowFrameRate).toDouble(), 50.0);
             // The length is borrowed too: the ten-second default at 50 fps would have given 500
             // frames.
             EXPECT_EQ(m.Value(Model::RowDuration).toInt(), 400);
             EXPECT_EQ(m.Value(Model::RowWidth).toInt(), 640);
         }},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.what);
        Model model;
        // Both spies are attached before the fill, or its signals would be missed.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        c.fill(model);
        // At least one and not exactly one, because a case may fill twice, as Initialize followed
        // by MatchTimeline does.
        EXPECT_GE(resets.count(), 1);
        // A fill announces itself by reset alone; a view rereads everything on a reset, so
        // row-by-row changes would be redundant.
        EXPECT_EQ(changes.count(), 0);
        EXPECT_EQ(model.rowCount(), 25);
        c.check(model);
    }
}

TEST_F(CompositionSettingsModelTest, FrameRateTextParsesItsNumberAndRefusesOtherText)
{
    struct Case {
        const char* text;
        bool accepted;
        double rate;
        const char* shown;
    };
    const Case cases[] = {
        {"29.97", true, 29.97, "29.97"},
        {"25 (PAL)", true, 25.0, "25"},
        {"29.97 (NTSC)", true, 29.97, "29.97"},
        {"23.976023976", true, 23.976023976, "23.976"},
        {"abc", false, 30.0, "30"},
        {"", false, 30.0, "30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Model model;
        // Starts at 30, a rate no accepted case uses, so a refused text is seen to leave both the
        // rate and its text as they were.
        model.Initialize(MakeProject(30.0, 100), nullptr);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        EXPECT_EQ(model.setData(model.index(Model::RowFrameRateText), QString::fromUtf8(c.text), Qt::EditRole),
                  c.accepted);
        // The rate keeps full precision while the text is shortened: 23.976023976 stays whole here
        // but shows as 23.976.
        EXPECT_DOUBLE_EQ(model.Value(Model::RowFrameRate).toDouble(), c.rate);
        EXPECT_EQ(model.Value(Model::RowFrameRateText).toString(), QString::fromUtf8(c.shown));
        if (c.accepted) {
            // An assertion, since the next lines index into the recorded signals and would run
            // past the end if fewer had arrived. One edit touches two rows: the text first, then
            // the number derived from it.
            ASSERT_EQ(changes.count(), 2);
            EXPECT_EQ(changes.at(0).at(0).toModelIndex().row(), int(Model::RowFrameRateText));
            EXPECT_EQ(changes.at(1).at(0).toModelIndex().row(), int(Model::RowFrameRate));
        } else {
            EXPECT_EQ(changes.count(), 0);
        }
    }
    Model model;
    // These rows are derived by the model, so editing them is refused whatever the value.
    EXPECT_FALSE(model.setData(model.index(Model::RowSampleRateText), QStringLiteral("1 Hz"), Qt::EditRole));
    EXPECT_FALSE(model.setData(model.index(Model::RowFromAsset), true, Qt::EditRole));
    // The 25 rows run from 0 to 24, so row 25 is the first one past the end and yields an invalid
    // variant.
    EXPECT_FALSE(model.data(model.index(25), Qt::DisplayRole).isValid());
}

TEST_F(CompositionSettingsModelTest, TemplateWithoutLengthKeepsAShotsLengthInTime)
{
    Model model;
    model.Initialize(MakeProject(30.0, 100), Shot(L"ten seconds", 25.0, 250));
    // Its duration is left unset, which is what makes the model work out a length instead of
    // taking the template's.
    AVData fifty;
    fifty.width = 1920;
    fifty.height = 1080;
    fifty.frameRate = 50.0;
    fifty.audioSampleRate = 48000;
    model.ApplyTemplate(fifty, true);
    // 250 frames at 25 fps last ten seconds, and ten seconds at the template's 50 fps are 500
    // frames. Keeping the frame count would have halved the shot's running time.
    EXPECT_EQ(model.Value(Model::RowDuration).toInt(), 500);
    EXPECT_EQ(model.Value(Model::RowWidth).toInt(), 1920);
    // Reflects the second argument of ApplyTemplate.
    EXPECT_TRUE(model.Value(Model::RowTemplateDeletable).toBool());
    EXPECT_EQ(model.Value(Model::RowSampleRateValue).toInt(), 48000);

    // A new shot takes the default length at the template's rate; a template's own length wins.
    Model fresh;
    fresh.Initialize(MakeProject(25.0, 100), nullptr);
    fresh.ApplyTemplate(fifty, false);
    EXPECT_EQ(fresh.Value(Model::RowDuration).toInt(), 500);
    fifty.duration = QStringLiteral("00:00:01:00");
    fresh.ApplyTemplate(fifty, false);
    // One second at 50 fps. The template's own length replaces the 500 frames left by the previous
    // call.
    EXPECT_EQ(fresh.Value(Model::RowDuration).toInt(), 50);
}

TEST(CompositionAssetInfoTest, EqualityHonoursEachFieldsTolerance)
{
    CompositionAssetInfo base;
    EXPECT_DOUBLE_EQ(base.frameRate, 30.0);
    EXPECT_TRUE(base.fogEnabled);
    EXPECT_EQ(base.maxNumOfSamples, 20);
    // Moved off the default once that has been checked, so that the first case differs from it by
    // only about 1e-12.
    base.frameRate = 29.97;
    struct Case {
        const char* what;
        std::function<void(CompositionAssetInfo&)> change;
        bool equal;
    };
    // Tolerance differs by field: a rate off by 1e-12 is equal, but an aspect value off by 1e-7 is
    // not. The fog distance of 1e-20 must still count as a change, which a fixed slack around zero
    // would swallow.
    const Case cases[] = {
        {"rate 29.97 against 29.970000000001", [](CompositionAssetInfo& i) { i.frameRate = 29.970000000001; }, true},
        {"shutter angle 180.0001", [](CompositionAssetInfo& i) { i.shutterAngle = 180.0001f; }, false},
        {"fog density within a float step", [](CompositionAssetInfo& i) { i.fogDensity = 1.000001f; }, true},
        {"fog near 0 against a little", [](CompositionAssetInfo& i) { i.fogNearDistance = 1e-20f; }, false},
        {"custom aspect value", [](CompositionAssetInfo& i) { i.pixelAspectRatioValue = 1.0000001; }, false},
        {"name", [](CompositionAssetInfo& i) { i.name = L"x"; }, false},
        {"duration", [](CompositionAssetInfo& i) { i.duration = 1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Copied anew for each case, so exactly one field differs from base.
        CompositionAssetInfo changed = base;
        c.change(changed);
        EXPECT_EQ(base == changed, c.equal);
    }
}

TEST_F(CompositionSettingsModelTest, RememberedSettingsGoUnderTheActiveTimeline)
{
    auto project = MakeProject(25.0, 100);
    CompositionAssetInfo info;
    info.width = 800;
    info.frameRate = 29.97;
    StoreRememberedSettings(project, info);
    // No composite shot is active yet, so the sequence's ID is where the values are expected.
    const auto& sequenceId = project->Sequence()->ID();
    EXPECT_EQ(project->Metadata().IntegerValue(sequenceId, 5000), 800);
    // Compared as floats, because the double 29.97 loses precision when it is stored.
    EXPECT_FLOAT_EQ(project->Metadata().FloatValue(sequenceId, 5002), 29.97f);
    // Each key is looked up by the type it is stored as, and a fill reads it back the same way:
    // 5000 as an integer, 5002 as a float. Changing the type on one side would lose the remembered
    // value.
    for (int key : {5001, 5003, 5009, 5017})
        EXPECT_TRUE(project->Metadata().HasIntegerValue(sequenceId, key)) << key;
    for (int key : {5006, 5007, 5008, 5011, 5012, 5014, 5015, 5016})
        EXPECT_TRUE(project->Metadata().HasFloatValue(sequenceId, key)) << key;
    for (int key : {5005, 5010, 5018})
        EXPECT_TRUE(project->Metadata().HasBooleanValue(sequenceId, key)) << key;
    EXPECT_FALSE(project->Metadata().HasIntegerValue(sequenceId, 5004));

    auto shot = Shot(L"active", 25, 10);
    project->Assets().All().PushBack(shot);
    // From here on the shot counts as the active timeline, so the next store goes under its ID.
    project->Metadata().SetQvIDValue(project->ID(), 11001, shot->ID());
    info.width = 333;
    StoreRememberedSettings(project, info);
    EXPECT_EQ(project->Metadata().IntegerValue(shot->ID(), 5000), 333);
    // Still 800: storing for the shot leaves what the sequence remembers untouched.
    EXPECT_EQ(project->Metadata().IntegerValue(sequenceId, 5000), 800);
}

} // namespace
