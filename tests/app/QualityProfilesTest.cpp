#include "common/settings/KespUserPref.h"
#include "tests/app/UserPrefTestFixture.h"

using kesp::ui::common::KespUserPref;
using kesp::ui::common::RenderQualityProfile;

namespace {

using Switches = std::array<bool, 6>;

Switches SwitchesOf(const RenderQualityProfile& p)
{
    return {p.twoDDazezov, p.lights, p.shadows, p.reflections, p.motionBlur, p.depthOfField};
}

const QString kProfiles = QStringLiteral("Options/Profiles");

struct BuiltInRow {
    RenderQualityProfile (*make)();
    const char* id;
    const char* key;
    const char* name;
    Switches switches;
};

void PrintTo(const BuiltInRow& row, std::ostream* os) { *os << row.key; }

class BuiltInProfiles : public ::testing::TestWithParam<BuiltInRow> { };

TEST_P(BuiltInProfiles, HaveTheirConstantIdentifierKeyNameAndSwitches)
{
    const BuiltInRow& row = GetParam();
    const RenderQualityProfile profile = row.make();
    EXPECT_EQ(profile.id, qvtl::QvID(row.id));
    EXPECT_EQ(profile.key, QLatin1String(row.key));
    EXPECT_EQ(profile.name, QLatin1String(row.name));
    EXPECT_EQ(SwitchesOf(profile), row.switches);
}

INSTANTIATE_TEST_SUITE_P(Table, BuiltInProfiles,
                         ::testing::Values(BuiltInRow{&RenderQualityProfile::Fastest,
                                                      "3372E10A-F85D-4711-8012-20E83328C4E6",
                                                      "fastest",
                                                      "Fastest",
                                                      {false, false, false, false, false, false}},
                                           BuiltInRow{&RenderQualityProfile::Quick,
                                                      "D18B9FF1-1A38-46AC-A90A-EA954118CED8",
                                                      "quick",
                                                      "Quick",
                                                      {true, false, false, false, false, false}},
                                           BuiltInRow{&RenderQualityProfile::Draft,
                                                      "51317187-4EF6-4277-A102-3B0EF56B1E85",
                                                      "draft",
                                                      "Draft",
                                                      {true, true, true, false, false, false}},
                                           BuiltInRow{&RenderQualityProfile::Final,
                                                      "0C88D65E-403E-4CCF-9B63-3B4D844DFB31",
                                                      "final",
                                                      "Final",
                                                      {true, true, true, true, true, true}}));

TEST(RenderQualityProfileRecord, MadeWithoutABuiltInIsNullAndAllOn)
{
    const RenderQualityProfile profile;
    EXPECT_TRUE(profile.id.IsNull());
    EXPECT_TRUE(profile.key.isEmpty());
    EXPECT_TRUE(profile.name.isEmpty());
    EXPECT_EQ(SwitchesOf(profile), (Switches{true, true, true, true, true, true}));
}

using QualityProfiles = zdtest::UserPrefTest;

TEST_F(QualityProfiles, FreshStorePlaysDraftAndPausesFinalAtFullResolution)
{
    EXPECT_EQ(KespUserPref::QualityProfile(0).key, QLatin1String("draft"));
    EXPECT_EQ(SwitchesOf(KespUserPref::QualityProfile(0)), SwitchesOf(RenderQualityProfile::Draft()));
    EXPECT_EQ(KespUserPref::QualityProfile(1).key, QLatin1String("final"));
    EXPECT_EQ(SwitchesOf(KespUserPref::QualityProfile(1)), SwitchesOf(RenderQualityProfile::Final()));
    EXPECT_EQ(KespUserPref::DownsampleMode(0), 2);
    EXPECT_EQ(KespUserPref::DownsampleMode(1), 2);
}

TEST_F(QualityProfiles, StoredChoiceAppliesTheUsersSwitches)
{
    Store(QStringLiteral("PlaybackQualityProfile"), QStringLiteral("quick"), kProfiles);
    Store(QStringLiteral("lights"), true, kProfiles + QStringLiteral("/quick"));
    const RenderQualityProfile playback = KespUserPref::QualityProfile(0);
    EXPECT_EQ(playback.id, RenderQualityProfile::Quick().id);
    EXPECT_EQ(SwitchesOf(playback), (Switches{true, true, false, false, false, false}));
}

TEST_F(QualityProfiles, AnAbsentChoiceIgnoresTheStoredSwitches)
{
    Store(QStringLiteral("shadows"), false, kProfiles + QStringLiteral("/draft"));
    EXPECT_TRUE(KespUserPref::QualityProfile(0).shadows);
    Store(QStringLiteral("PlaybackQualityProfile"), QStringLiteral("draft"), kProfiles);
    EXPECT_FALSE(KespUserPref::QualityProfile(0).shadows);
}

TEST_F(QualityProfiles, UnknownOrMiscasedChoiceGivesFinal)
{
    Store(QStringLiteral("PausedQualityProfile"), QStringLiteral("Draft"), kProfiles);
    EXPECT_EQ(KespUserPref::QualityProfile(1).key, QLatin1String("final"));
    Store(QStringLiteral("PausedQualityProfile"), QStringList{QStringLiteral("a"), QStringLiteral("b")}, kProfiles);
    EXPECT_EQ(KespUserPref::QualityProfile(1).key, QLatin1String("final"));
    // An unknown text takes the switches stored under that text.
    Store(QStringLiteral("PausedQualityProfile"), QStringLiteral("mine"), kProfiles);
    Store(QStringLiteral("reflections"), false, kProfiles + QStringLiteral("/mine"));
    EXPECT_EQ(SwitchesOf(KespUserPref::QualityProfile(1)), (Switches{true, true, true, false, true, true}));
    EXPECT_EQ(KespUserPref::QualityProfile(7).key, QLatin1String("final"));
}

TEST_F(QualityProfiles, StoredSwitchesKeepTheBuiltInIdentity)
{
    for (const char* name : {"2d-effects", "lights", "shadows", "reflections", "motion-blur", "depth-of-field"})
        Store(QString::fromLatin1(name), true, kProfiles + QStringLiteral("/fastest"));
    const RenderQualityProfile fastest = KespUserPref::RenderProfileSettings(0, QStringLiteral("fastest"));
    EXPECT_EQ(fastest.id, RenderQualityProfile::Fastest().id);
    EXPECT_EQ(fastest.name, QLatin1String("Fastest"));
    EXPECT_EQ(SwitchesOf(fastest), (Switches{true, true, true, true, true, true}));
    EXPECT_EQ(SwitchesOf(KespUserPref::RenderProfileSettings(1, QStringLiteral("fastest"))), SwitchesOf(fastest))
        << "the mode does not change the result";
}

TEST_F(QualityProfiles, SetRenderProfileSettingsRoundTrips)
{
    RenderQualityProfile draft = RenderQualityProfile::Draft();
    draft.lights = false;
    draft.depthOfField = true;
    KespUserPref::SetRenderProfileSettings(draft);
    for (const char* name : {"2d-effects", "lights", "shadows", "reflections", "motion-blur", "depth-of-field"})
        EXPECT_TRUE(IsStored(QString::fromLatin1(name), kProfiles + QStringLiteral("/draft"))) << name;
    EXPECT_EQ(SwitchesOf(KespUserPref::RenderProfileSettings(0, QStringLiteral("draft"))), SwitchesOf(draft));
    EXPECT_EQ(SwitchesOf(KespUserPref::RenderProfileSettings(0, QStringLiteral("quick"))),
              SwitchesOf(RenderQualityProfile::Quick()))
        << "other profiles untouched";
}

TEST_F(QualityProfiles, SwitchThatCannotBeConvertedReadsOff)
{
    Store(QStringLiteral("2d-effects"), QStringList{QStringLiteral("x"), QStringLiteral("y")},
          kProfiles + QStringLiteral("/final"));
    EXPECT_FALSE(KespUserPref::RenderProfileSettings(1, QStringLiteral("final")).twoDDazezov);
}

TEST_F(QualityProfiles, DownsampleModeIsReadPerRenderModeWithoutRangeCheck)
{
    Store(QStringLiteral("PlaybackDownsampleMode"), 0, kProfiles);
    Store(QStringLiteral("PausedDownsampleMode"), 9, kProfiles);
    EXPECT_EQ(KespUserPref::DownsampleMode(0), 0);
    EXPECT_EQ(KespUserPref::DownsampleMode(1), 9);
    EXPECT_EQ(KespUserPref::DownsampleMode(2), 2);
    EXPECT_EQ(KespUserPref::DownsampleMode(-1), 2);
}

TEST_F(QualityProfiles, EachDownsampleModeRendersAtItsOwnFactor)
{
    // Views, renders and the frame cache take the factor: the same mode gives the same factor
    // while playing and paused, so that frames cached at playback quality are found when paused.
    const struct {
        int mode;
        int factor;
    } cases[] = {{0, 4}, {1, 2}, {2, 1}, {3, 1}, {9, 1}, {-1, 1}};
    for (const auto& c : cases) {
        Store(QStringLiteral("PlaybackDownsampleMode"), c.mode, kProfiles);
        Store(QStringLiteral("PausedDownsampleMode"), c.mode, kProfiles);
        EXPECT_EQ(KespUserPref::DownsampleFactorOfMode(c.mode), c.factor) << c.mode;
        EXPECT_EQ(KespUserPref::DownsampleFactor(0), c.factor) << c.mode;
        EXPECT_EQ(KespUserPref::DownsampleFactor(1), c.factor) << c.mode;
    }
}

} // namespace
