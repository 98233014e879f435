/*
 * Checks a preferences class against a settings file on disk, mostly through static getters and
 * setters, with objects adding change signals and a restart flag. A table lists keys with their
 * default, a valid value and a bad one, and CheckRow runs each row twice: with a store opened per
 * call and inside a shared store. Further tests cover setters that act only on a change, the order
 * of storing, signalling and flagging, damaged or unwritable files, and reads from other threads.
 * The fixture's Store, Stored and IsStored reach the settings without going through the getter
 * under test.
 */
#include "common/settings/KespUserPref.h"
#include "tests/app/UserPrefTestFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtConcurrent>

#include <atomic>

#include <functional>

using kesp::ui::common::KespUserPref;
using kesp::ui::common::TimeDisplayFormat;

namespace {

// One preference: its key, its getter, the value read from a fresh store, a stored value that is
// read back as it is, and a bad stored value with what it reads as.
struct PrefRow {
    // The same key may stand in several rows, one for each bad value or bound worth checking.
    const char* key;
    std::function<QVariant()> read;
    QVariant fresh;
    QVariant good;
    // Differs from `good` where the getter converts: a stored 40 for MergeAudioVideoMinCorrelation
    // reads as 0.4.
    QVariant goodReadsAs;
    QVariant bad;
    QVariant badReadsAs;
    bool badIsRepaired; // the getter writes `badReadsAs` back into the store
};

// Wraps a typed getter so that bool, int, text and colour getters fit one table column. The getter
// is captured by value and called anew on each read, so the result follows the store.
template <typename F>
std::function<QVariant()> Get(F getter)
{
    return [getter] { return QVariant::fromValue(getter()); };
}

// Plain text would not do as a bad bool, since Qt converts any text other than empty, "0" or
// "false" to true. The list has two entries because Qt can turn a list of one string into that
// string.
const QVariant kNotBool = QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")});
const QVariant kNotNumber = QVariant(QStringLiteral("abc"));

// The valid value is the opposite of the default, so a getter that ignored the store would be
// caught. The bad value reads as false even where the default is true, as with AutoSave.
PrefRow Bool(const char* key, bool (*getter)(), bool fresh)
{
    return {key, Get(getter), fresh, !fresh, !fresh, kNotBool, false, false};
}

// For keys without a range check. Text that is no number reads as 0 and not as the default: "abc"
// under ReflectionMapSize gives 0, although a fresh store gives 512.
PrefRow Int(const char* key, int (*getter)(), int fresh, int good)
{
    return {key, Get(getter), fresh, good, good, kNotNumber, 0, false};
}

// For keys with a range check. A number outside the range reads as the default and is not clamped:
// MaxUndo takes 300, but 301 reads as 30.
PrefRow Ranged(const char* key, int (*getter)(), int fresh, int good, int bad)
{
    return {key, Get(getter), fresh, good, good, bad, fresh, false};
}

// Rows come in pairs where both ends of a range matter: for MaxUndo, 1 and 300 are accepted while
// 0 and 301 are not. The percentage is clamped instead, so 250 reads as 1.0 and -5 as 0.0. Ten
// hours at 30 fps are 10 * 3600 * 30 = 1,080,000 frames; one frame more falls back to the default.
// "00:00:10:30" is refused because the frame field runs from 0 to 29. A text key returns whatever
// converts to text, so 42.5 reads as "42.5".
std::vector<PrefRow> Rows()
{
    using P = KespUserPref;
    return {
        // Ranged ints: an out-of-range value reads as the default, the store is left alone.
        Ranged("MaxUndo", &P::MaxUndo, 30, 300, 301),
        Ranged("MaxUndo", &P::MaxUndo, 30, 1, 0),
        {"MaxUndo", Get(&P::MaxUndo), 30, 300, 300, kNotNumber, 30, false},
        Ranged("SequenceObjectDefaultImageLength", &P::SequenceObjectDefaultImageLength, 150, 1000, 1001),
        Ranged("AutoSaveFrequency", &P::AutoSaveFrequency, 10, 30, 31),
        Ranged("RenderBitDepth", &P::RenderBitDepth, 1000, 1002, 1003),
        Ranged("RenderBitDepth", &P::RenderBitDepth, 1000, 1001, 999),
        Ranged("Antialiasing", &P::Antialiasing, 1, 9, 10),
        Ranged("Antialiasing", &P::Antialiasing, 1, 9, 0),
        Ranged("MotionPathKeyFrames", &P::MotionPathKeyFrames, 100, 1000, 1001),
        // The one scalar key that repairs the store.
        {"AutoCacheRenderDelaySeconds", Get(&P::AutoCacheRenderDelaySeconds), 5, 300, 300, 0, 5, true},
        {"AutoCacheRenderDelaySeconds", Get(&P::AutoCacheRenderDelaySeconds), 5, 1, 1, 301, 5, true},
        {"AutoCacheRenderDelaySeconds", Get(&P::AutoCacheRenderDelaySeconds), 5, 17, 17, kNotNumber, 5, true},
        // A fraction of a clamped percentage.
        {"MergeAudioVideoMinCorrelation", Get(&P::MergeAudioVideoMinCorrelation), 0.25, 100, 1.0, 250, 1.0, false},
        {"MergeAudioVideoMinCorrelation", Get(&P::MergeAudioVideoMinCorrelation), 0.25, 40, 0.4, -5, 0.0, false},
        // Ints without a range: anything that is a number is returned, anything else reads 0.
        Int("ReflectionMapSize", &P::ReflectionMapSize, 512, 128),
        Int("ShadowMapSize", &P::ShadowMapSize, 2048, -7),
        Int("ModelTextureMaxSize", &P::ModelTextureMaxSize, 4096, 1024),
        Int("FullScreenPreviewScreen", &P::FullScreenPreviewScreen, -1, 2),
        Int("DefaultVideoTrackSize", &P::DefaultVideoTrackSize, 1002, 1000),
        Int("DefaultAudioTrackSize", &P::DefaultAudioTrackSize, 1002, 1001),
        Int("DefaultTrackPreviewMode", &P::DefaultTrackPreviewMode, 1002, 1000),
        Int("DefaultMediaPanelDisplayMode", &P::DefaultMediaPanelDisplayMode, 1001, 1000),
        Int("DefaultMediaPanelArrangeByMode", &P::DefaultMediaPanelArrangeByMode, 1000, 1003),
        Int("DefaultMediaPanelGroupByMode", &P::DefaultMediaPanelGroupByMode, 1001, 1002),
        Int("AudioWaveformStyle", &P::AudioWaveformStyle, 2, 0),
        Int("WaveformScaleType", &P::WaveformScaleType, 1, 0),
        Int("ProxyMediaQuality", &P::ProxyMediaQuality, 0, 3),
        Int("ExportTimeDisplayFormat", &P::ExportTimeDisplayFormat, 2, 3),
        Int("StylingTheme", &P::StylingTheme, 5000, 5001),
        // Bools: a value that cannot be converted reads as false.
        Bool("AutoSleepWakeAssets", &P::AutoSleepWakeAssets, false),
        Bool("SavePathsAsRelative", &P::SavePathsAsRelative, false),
        Bool("SerializeScreenLayout", &P::SerializeScreenLayout, false),
        Bool("PlayAudioDuringScrub", &P::PlayAudioDuringScrub, true),
        Bool("EditingViewerActivated", &P::EditingViewerActivated, true),
        Bool("RefreshPropertiesDuringPlayback", &P::RefreshPropertiesDuringPlayback, false),
        Bool("AutoExpandControlPanelItems", &P::AutoExpandControlPanelItems, true),
        Bool("AutoSave", &P::AutoSave, true),
        Bool("EnableEffectPresetCreation", &P::EnableEffectPresetCreation, false),
        Bool("ShowRenderTimings", &P::ShowRenderTimings, false),
        Bool("UseLinearColor", &P::UseLinearColor, false),
        Bool("LimitVideoDecodingTo8bit", &P::LimitVideoDecodingTo8bit, false),
        Bool("ShowCheckerboard2D", &P::ShowCheckerboard2D, false),
        Bool("ShowCheckerboard3D", &P::ShowCheckerboard3D, false),
        Bool("ShowFloorPlane", &P::ShowFloorPlane, true),
        Bool("ShowMotionPath", &P::ShowMotionPath, true),
        Bool("ShowEffectControls", &P::ShowEffectControls, true),
        Bool("ShowMouseCoordinates", &P::ShowMouseCoordinates, false),
        Bool("ShowControlDuringPlayback", &P::ShowControlDuringPlayback, false),
        Bool("HideFullScreenPreview", &P::HideFullScreenPreview, true),
        Bool("FullScreenPreviewEnabled", &P::FullScreenPreviewEnabled, false),
        Bool("AutoCacheRenderEnabled", &P::AutoCacheRenderEnabled, true),
        Bool("ProxyPreferIntegratedGPU", &P::ProxyPreferIntegratedGPU, true),
        Bool("RemoveExtensionsFromExportNames", &P::RemoveExtensionsFromExportNames, true),
        Bool("BeepSpeakerOnExport", &P::BeepSpeakerOnExport, true),
        Bool("EnableHighDpiScaling", &P::EnableHighDpiScaling, true),
        Bool("UseNativeColorPicker", &P::UseNativeColorPicker, false),
        Bool("EnableComboBoxScroll", &P::EnableComboBoxScroll, false),
        Bool("ShowMenuBarQuickActions", &P::ShowMenuBarQuickActions, false),
        Bool("ShowQuickTimeDialog", &P::ShowQuickTimeDialog, true),
        Bool("ShowProjectSettingsDialog", &P::ShowProjectSettingsDialog, true),
        Bool("EnableRenderClientStdoutLog", &P::EnableRenderClientStdoutLog, false),
        // Texts and colours: a value that cannot be converted reads as empty.
        {"OverrideLanguage", Get(&P::OverrideLanguage), QString(), QStringLiteral("de_DE"), QStringLiteral("de_DE"),
         QVariant(42.5), QStringLiteral("42.5"), false},
        {"OverrideLanguage", Get(&P::OverrideLanguage), QString(), QStringLiteral("fr"), QStringLiteral("fr"), kNotBool,
         QString(), false},
        // Durations: a time code of 1 frame to ten hours at 30 fps, else the default; never repaired.
        {"CompositionLength", Get(&P::CompositionLength), QStringLiteral("00:00:30:00"), QStringLiteral("10:00:00:00"),
         QStringLiteral("10:00:00:00"), QStringLiteral("10:00:00:01"), QStringLiteral("00:00:30:00"), false},
        {"CompositionLength", Get(&P::CompositionLength), QStringLiteral("00:00:30:00"), QStringLiteral("00:00:00:01"),
         QStringLiteral("00:00:00:01"), QStringLiteral("00:00:00:00"), QStringLiteral("00:00:30:00"), false},
        {"CompositionLength", Get(&P::CompositionLength), QStringLiteral("00:00:30:00"), QStringLiteral("01:02:03:29"),
         QStringLiteral("01:02:03:29"), QStringLiteral("one minute"), QStringLiteral("00:00:30:00"), false},
        {"EditorSequenceLength", Get(&P::EditorSequenceLength), QStringLiteral("00:05:00:00"),
         QStringLiteral("00:00:10:00"), QStringLiteral("00:00:10:00"), QStringLiteral("00:00:10:30"),
         QStringLiteral("00:05:00:00"), false},
        {"EditorSequenceLength", Get(&P::EditorSequenceLength), QStringLiteral("00:05:00:00"),
         QStringLiteral("09:59:59:29"), QStringLiteral("09:59:59:29"), QStringLiteral("-00:00:01:00"),
         QStringLiteral("00:05:00:00"), false},
        {"EditorSequenceLength", Get(&P::EditorSequenceLength), QStringLiteral("00:05:00:00"),
         QStringLiteral("00:00:01:00"), QStringLiteral("00:00:01:00"), kNotBool, QStringLiteral("00:05:00:00"), false},
        {"BackgroundColor", Get(&P::BackgroundColor), QColor(Qt::black), QColor(10, 20, 30, 40), QColor(10, 20, 30, 40),
         QStringLiteral("no colour"), QColor(), false},
    };
}

// The test framework finds this by argument-dependent lookup, so it has to stay in the same
// namespace as PrefRow. Failure messages then show the key instead of raw bytes.
void PrintTo(const PrefRow& row, std::ostream* os) { *os << row.key; }

class PreferenceTable : public zdtest::UserPrefTest, public ::testing::WithParamInterface<PrefRow> { };

// Takes the store access as callbacks because it is a free function, while the helpers are reached
// from within the fixture. The order of steps matters: the fresh read needs an untouched store,
// and the repair happens inside the getter, so the store may be inspected only after the bad value
// has been read.
void CheckRow(const PrefRow& row, const std::function<bool(const QString&)>& IsStored,
              const std::function<void(const QString&, const QVariant&)>& Store,
              const std::function<QVariant(const QString&)>& Stored)
{
    const QString key = QString::fromLatin1(row.key);

    EXPECT_EQ(row.read(), row.fresh) << "fresh store";
    // Catches a getter that writes its default into the store as a side effect of reading.
    EXPECT_FALSE(IsStored(key)) << "reading a fresh store writes nothing";

    Store(key, row.good);
    EXPECT_EQ(row.read(), row.goodReadsAs) << "valid stored value";

    Store(key, row.bad);
    EXPECT_EQ(row.read(), row.badReadsAs) << "bad stored value";
    if (row.badIsRepaired) {
        // Compared as integers because a number read back from a settings file may come back as
        // text.
        EXPECT_EQ(Stored(key).toInt(), row.badReadsAs.toInt()) << "the store holds the repaired value";
    } else {
        EXPECT_EQ(Stored(key), row.bad) << "the store is left alone";
    }
}

TEST_P(PreferenceTable, DefaultValidValueAndRepair)
{
    CheckRow(
        GetParam(), [](const QString& key) { return IsStored(key); },
        [](const QString& key, const QVariant& value) { Store(key, value); },
        [](const QString& key) { return Stored(key); });
}

// Every getter reads the same through a shared store as through one opened per key, also what was
// written behind its back while it is open, and a repair it writes is in the store at once.
TEST_P(PreferenceTable, TheSameThroughASharedStore)
{
    // Has to be a named object: a temporary would be destroyed at the end of its own statement,
    // and the checks below would run without a shared store.
    const KespUserPref::SharedStore store;
    CheckRow(
        GetParam(), [](const QString& key) { return IsStored(key); },
        [](const QString& key, const QVariant& value) { Store(key, value); },
        [](const QString& key) { return Stored(key); });
}

// The index keeps names unique, which the framework requires. MaxUndo fills the first three rows,
// so they become MaxUndo_0, MaxUndo_1 and MaxUndo_2.
std::string RowName(const ::testing::TestParamInfo<PrefRow>& info)
{
    return std::string(info.param.key) + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(EveryGetterFamily, PreferenceTable, ::testing::ValuesIn(Rows()), RowName);

using UserPrefs = zdtest::UserPrefTest;

TEST_F(UserPrefs, AccessFunctionsWorkInNestedGroups)
{
    EXPECT_FALSE(KespUserPref::Contains(QStringLiteral("Options/Profiles/draft"), QStringLiteral("lights")));
    // The fallback 7 is returned for a missing key.
    EXPECT_EQ(KespUserPref::Value(QStringLiteral("Options/Profiles/draft"), QStringLiteral("lights"), 7), QVariant(7));
    EXPECT_TRUE(KespUserPref::SetValue(QStringLiteral("Options/Profiles/draft"), QStringLiteral("lights"), false));
    // The stored value is false, so this shows that Contains() asks whether the key exists and not
    // what it holds.
    EXPECT_TRUE(KespUserPref::Contains(QStringLiteral("Options/Profiles/draft"), QStringLiteral("lights")));
    // The fixture's helpers work relative to the "Options" group, so the nested group appears here
    // without that prefix.
    EXPECT_EQ(Stored(QStringLiteral("Profiles/draft/lights")).toBool(), false);
}

TEST_F(UserPrefs, EveryInstanceSeesAWriteAtOnce)
{
    // Both objects exist before the write, so the reader cannot have picked up the new value while
    // being constructed.
    KespUserPref writer;
    KespUserPref reader;
    writer.SetExportTimeDisplayFormat(0);
    EXPECT_EQ(reader.ExportTimeDisplayFormat(), 0);
    // A write behind the object's back is seen too: nothing is cached.
    Store(QStringLiteral("ExportTimeDisplayFormat"), 3);
    EXPECT_EQ(reader.ExportTimeDisplayFormat(), 3);
}

// A write through a shared store reaches the file at once, the store a scope opened stays open
// until the outermost scope ends, and another thread keeps opening its own.
TEST_F(UserPrefs, ASharedStoreWritesThroughAndNests)
{
    // Reads the file's text directly, past the settings class, so data that is still held in
    // memory does not count as written. A file that cannot be opened gives an empty string, which
    // fails the contains() checks.
    const auto fileText = [this] {
        QFile file(SettingsFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    {
        const KespUserPref::SharedStore outer;
        KespUserPref::SetPlayAudioDuringScrub(false);
        // Checked while the scope is still open: waiting for its end to write would fail here.
        EXPECT_TRUE(fileText().contains(QStringLiteral("PlayAudioDuringScrub=false"))) << fileText().toStdString();
        {
            const KespUserPref::SharedStore inner;
            // Writes to another group than the outer scope's setter did, so a group left selected
            // by mistake would show in the reads that follow.
            EXPECT_TRUE(KespUserPref::SetValue(QStringLiteral("Options/Profiles/draft"), QStringLiteral("lights"), 3));
        }
        // The inner scope's end left the outer one's store in use, in the right group.
        EXPECT_EQ(KespUserPref::Value(QStringLiteral("Options/Profiles/draft"), QStringLiteral("lights")).toInt(), 3);
        EXPECT_FALSE(KespUserPref::PlayAudioDuringScrub());
        EXPECT_TRUE(fileText().contains(QStringLiteral("lights=3"))) << fileText().toStdString();
        int fromAnotherThread = 0;
        // waitForFinished() makes the worker's write to the local variable complete before it is
        // read below, and keeps the captured reference valid while the worker runs.
        QtConcurrent::run([&] {
            KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("MaxUndo"), 77);
            fromAnotherThread = KespUserPref::MaxUndo();
        }).waitForFinished();
        EXPECT_EQ(fromAnotherThread, 77);
        EXPECT_EQ(KespUserPref::MaxUndo(), 77) << "a write from another thread is seen through the shared store";
    }
    // Read again after the outer scope has ended, to show that closing the shared store loses
    // neither the other thread's value nor the nested one.
    EXPECT_EQ(Stored(QStringLiteral("MaxUndo")).toInt(), 77);
    EXPECT_EQ(Stored(QStringLiteral("Profiles/draft/lights")).toInt(), 3);
}

TEST_F(UserPrefs, PlainSettersWriteThrough)
{
    KespUserPref::SetSerializeScreenLayout(true);
    KespUserPref::SetPlayAudioDuringScrub(false);
    KespUserPref::SetOpenOnboardingProject(true);
    EXPECT_TRUE(Stored(QStringLiteral("SerializeScreenLayout")).toBool());
    EXPECT_FALSE(KespUserPref::PlayAudioDuringScrub());
    EXPECT_TRUE(Stored(QStringLiteral("OpenOnboardingProject")).toBool());
}

// Two conditions must hold together: the stored flag and the argument 6000. The first check shows
// that the argument is not enough on a fresh store, and 5000 and 7000 show that the flag is not
// enough either.
TEST_F(UserPrefs, OnboardingProjectOnlyForTheSiblingEdition)
{
    EXPECT_FALSE(KespUserPref::OpenOnboardingProject(6000));
    Store(QStringLiteral("OpenOnboardingProject"), true);
    EXPECT_FALSE(KespUserPref::OpenOnboardingProject(5000));
    EXPECT_FALSE(KespUserPref::OpenOnboardingProject(7000));
    EXPECT_TRUE(KespUserPref::OpenOnboardingProject(6000));
}

// The accepted range is 1 to 300, the same as the getter's. An out-of-range value is dropped, not
// clamped: on an empty store 301 leaves no key behind, where clamping would have stored 300.
TEST_F(UserPrefs, AutoCacheRenderDelaySetterRefusesOutOfRange)
{
    for (int refused : {0, 301, -1}) {
        KespUserPref::SetAutoCacheRenderDelaySeconds(refused);
        EXPECT_FALSE(IsStored(QStringLiteral("AutoCacheRenderDelaySeconds"))) << refused;
    }
    KespUserPref::SetAutoCacheRenderDelaySeconds(300);
    // A refused value must also leave an earlier valid one in place, neither removed nor replaced.
    KespUserPref::SetAutoCacheRenderDelaySeconds(301);
    EXPECT_EQ(Stored(QStringLiteral("AutoCacheRenderDelaySeconds")).toInt(), 300);
}

// Setters that act only on a change: same value -> no write, no signal, restart flag untouched.
struct ChangeRow {
    const char* key;
    QVariant fresh;
    QVariant other;
    // Unpacks the variant into the setter's own parameter type, so that setters for bool, int and
    // text share one test.
    std::function<void(KespUserPref&, const QVariant&)> set;
    // Holds the text made by the SIGNAL() macro, which lets signals with different parameter types
    // share one column.
    const char* signal; // nullptr: none
    bool setsRestartFlag;
};

class OnChangeSetters : public zdtest::UserPrefTest, public ::testing::WithParamInterface<ChangeRow> { };

// Three steps: set the current value, set another one, then set that other one again. Only the
// middle step may write, signal or raise the flag.
TEST_P(OnChangeSetters, ActOnlyOnChange)
{
    const ChangeRow& row = GetParam();
    KespUserPref pref;
    // Created only for rows that name a signal. It is attached before the first setter call, so an
    // unwanted signal in that step is counted too.
    std::unique_ptr<QSignalSpy> spy;
    if (row.signal)
        spy = std::make_unique<QSignalSpy>(&pref, row.signal);

    // Nothing is stored yet, so the setter has to compare with the value the getter would return
    // and not with the presence of the key.
    row.set(pref, row.fresh);
    EXPECT_FALSE(IsStored(QString::fromLatin1(row.key))) << "setting the current value writes nothing";
    EXPECT_FALSE(pref.RestartRequired());
    if (spy) {
        EXPECT_EQ(spy->count(), 0);
    }

    row.set(pref, row.other);
    // Compared as text because a settings file may give a bool or a number back as a string.
    EXPECT_EQ(Stored(QString::fromLatin1(row.key)).toString(), row.other.toString());
    EXPECT_EQ(pref.RestartRequired(), row.setsRestartFlag);
    if (spy) {
        // An ASSERT because the next line reads the first recorded signal, which must exist.
        ASSERT_EQ(spy->count(), 1);
        EXPECT_EQ(spy->at(0).at(0).toInt(), row.other.toInt()) << "the signal carries the new value";
    }

    // Lowered by hand, so that a flag seen after the repeated call could only come from that call.
    pref.SetRestartRequired(false);
    row.set(pref, row.other);
    EXPECT_FALSE(pref.RestartRequired());
    if (spy) {
        EXPECT_EQ(spy->count(), 1);
    }
}

void PrintTo(const ChangeRow& row, std::ostream* os) { *os << row.key; }

// The key alone is enough as a name here, since each key stands in just one row.
std::string ChangeRowName(const ::testing::TestParamInfo<ChangeRow>& info) { return info.param.key; }

// The flag goes up for high DPI scaling, the styling theme and the language; the last two send no
// signal. In the SIGNAL() text the format type is fully qualified, because this form of connection
// matches signatures by their text.
INSTANTIATE_TEST_SUITE_P(
    Setters, OnChangeSetters,
    ::testing::Values(ChangeRow{"EnableHighDpiScaling", true, false,
                                [](KespUserPref& p, const QVariant& v) { p.SetEnableHighDpiScaling(v.toBool()); },
                                SIGNAL(HighDpiScalingIsEnabledWasChanged(bool)), true},
                      ChangeRow{"HideFullScreenPreview", true, false,
                                [](KespUserPref& p, const QVariant& v) { p.SetHideFullScreenPreview(v.toBool()); },
                                SIGNAL(HideFullScreenPreviewWhenAppInactiveWasChanged(bool)), false},
                      ChangeRow{"ShowMenuBarQuickActions", false, true,
                                [](KespUserPref& p, const QVariant& v) { p.SetShowMenuBarQuickActions(v.toBool()); },
                                SIGNAL(ShowMenuBarQuickActionsWasChanged(bool)), false},
                      ChangeRow{"ExportTimeDisplayFormat", 2, 0,
                                [](KespUserPref& p, const QVariant& v) { p.SetExportTimeDisplayFormat(v.toInt()); },
                                SIGNAL(ExportTimeDisplayFormatWasChanged(kesp::ui::common::TimeDisplayFormat)), false},
                      ChangeRow{"StylingTheme", 5000, 5001,
                                [](KespUserPref& p, const QVariant& v) { p.SetStylingTheme(v.toInt()); }, nullptr,
                                true},
                      ChangeRow{"OverrideLanguage", QString(), QStringLiteral("de"),
                                [](KespUserPref& p, const QVariant& v) { p.SetOverrideLanguage(v.toString()); },
                                nullptr, true}),
    ChangeRowName);

// Pins the order inside the setter: store the value, emit the signal, then raise the flag. A slot
// can therefore read the new value already but cannot yet rely on the flag.
TEST_F(UserPrefs, HighDpiSignalComesBeforeTheRestartFlag)
{
    KespUserPref pref;
    // Starts as true so that the test also fails if the signal is never emitted.
    bool flagWhenSignalled = true;
    QObject::connect(&pref, &KespUserPref::HighDpiScalingIsEnabledWasChanged, [&](bool enable) {
        flagWhenSignalled = pref.RestartRequired();
        EXPECT_FALSE(enable);
        EXPECT_FALSE(KespUserPref::EnableHighDpiScaling()) << "the value is stored before the signal";
    });
    pref.SetEnableHighDpiScaling(false);
    EXPECT_FALSE(flagWhenSignalled);
    EXPECT_TRUE(pref.RestartRequired());
}

// The setter takes an int, but the signal carries the enum: 3 arrives as TimeDisplaySeconds.
TEST_F(UserPrefs, ExportFormatSignalCarriesTheFormatType)
{
    KespUserPref pref;
    QSignalSpy spy(&pref, &KespUserPref::ExportTimeDisplayFormatWasChanged);
    pref.SetExportTimeDisplayFormat(3);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<TimeDisplayFormat>(), kesp::ui::common::TimeDisplaySeconds);
}

TEST_F(UserPrefs, EmptyLanguageRemovesTheKey)
{
    KespUserPref pref;
    // A language has to be stored first, since an empty one on a fresh store would be no change
    // and the setter would do nothing.
    pref.SetOverrideLanguage(QStringLiteral("de"));
    // Clears the flag raised by the line above, so the last check speaks for the removal alone.
    pref.SetRestartRequired(false);
    pref.SetOverrideLanguage(QString());
    EXPECT_FALSE(IsStored(QStringLiteral("OverrideLanguage")));
    EXPECT_TRUE(KespUserPref::OverrideLanguage().isEmpty());
    EXPECT_TRUE(pref.RestartRequired());
}

TEST_F(UserPrefs, InterfaceSwitchesAreStoredAndApplied)
{
    // Records every call in order, tagged 'c' for the colour picker and 's' for combo box
    // scrolling, so one comparison covers the values, the order and the number of calls.
    std::vector<std::pair<char, bool>> applied;
    KespUserPref::SetNativeColorPickerApplier([&](bool on) { applied.push_back({'c', on}); });
    KespUserPref::SetComboBoxScrollApplier([&](bool on) { applied.push_back({'s', on}); });
    KespUserPref::SetUseNativeColorPicker(true);
    KespUserPref::SetEnableComboBoxScroll(false); // stored and applied even when unchanged
    // The appliers are set through static functions and so outlast this test, while the lambdas
    // refer to the local vector. They have to be cleared before it goes out of scope.
    KespUserPref::SetNativeColorPickerApplier({});
    KespUserPref::SetComboBoxScrollApplier({});
    EXPECT_TRUE(KespUserPref::UseNativeColorPicker());
    EXPECT_TRUE(IsStored(QStringLiteral("EnableComboBoxScroll")));
    EXPECT_EQ(applied, (std::vector<std::pair<char, bool>>{{'c', true}, {'s', false}}));
}

// The test emits the signal itself, so it covers only that the signal exists and carries an int;
// it says nothing about when a setter would send it.
TEST_F(UserPrefs, MotionPathSignalIsDeclaredForTheOptionsPage)
{
    KespUserPref pref;
    QSignalSpy spy(&pref, &KespUserPref::MotionPathMaxKeyFramesWasChanged);
    emit pref.MotionPathMaxKeyFramesWasChanged(250);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 250);
}

// The stored theme is common to all objects, but the flag is not: only the object whose setter
// made the change reports that a restart is needed.
TEST_F(UserPrefs, RestartFlagBelongsToTheObject)
{
    KespUserPref a;
    KespUserPref b;
    EXPECT_FALSE(a.RestartRequired());
    a.SetStylingTheme(5001);
    EXPECT_TRUE(a.RestartRequired());
    EXPECT_FALSE(b.RestartRequired());
}

TEST_F(UserPrefs, CorruptFileKeepsReadableKeysAndFallsBackForTheRest)
{
    // Valid values that differ from the defaults, 30 and true, so reading them back proves that
    // they came from the damaged file.
    Store(QStringLiteral("MaxUndo"), 77);
    Store(QStringLiteral("ShowFloorPlane"), false);
    {
        QFile file(SettingsFile());
        // Appending keeps the valid lines and puts the damage after them. The text also names two
        // real keys, one without a value and one with a broken value, and both must read as their
        // defaults, 1 and 10.
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("\n\x01\x02[[[garbage\n[Opt\n=== \xff\xfe\nAntialiasing\nAutoSaveFrequency=@Variant(\\0\\0\\x1\n");
    }
    EXPECT_EQ(KespUserPref::MaxUndo(), 77);
    EXPECT_FALSE(KespUserPref::ShowFloorPlane());
    EXPECT_EQ(KespUserPref::Antialiasing(), 1);
    EXPECT_EQ(KespUserPref::AutoSaveFrequency(), 10);
    EXPECT_EQ(KespUserPref::RenderBitDepth(), 1000);

    KespUserPref pref;
    EXPECT_TRUE(KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("AutoSave"), false))
        << "a file that could not be parsed is still written";
    // Read back after the write, which shows that saving into the damaged file keeps the earlier
    // valid keys as well as the new one.
    EXPECT_FALSE(KespUserPref::AutoSave());
    EXPECT_EQ(KespUserPref::MaxUndo(), 77) << "other settings untouched";
    EXPECT_FALSE(KespUserPref::ShowFloorPlane());
}

TEST_F(UserPrefs, BinaryGarbageFileReadsDefaults)
{
    // Nothing has been stored yet, so the settings folder may not exist, and opening a file for
    // writing does not create it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(SettingsFile()).path()));
    {
        QFile file(SettingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray junk;
        // A fixed formula makes the junk the same on every run: it starts 7, 138, 13. As 131 is
        // odd, each run of 256 steps yields every byte value once, so the 4096 bytes hold each
        // value 16 times, zero bytes and line breaks included.
        for (int i = 0; i < 4096; ++i)
            junk.append(char((i * 131 + 7) % 256));
        file.write(junk);
    }
    EXPECT_EQ(KespUserPref::MaxUndo(), 30);
    EXPECT_TRUE(KespUserPref::ShowFloorPlane());
    EXPECT_EQ(KespUserPref::BackgroundColor(), QColor(Qt::black));
    EXPECT_TRUE(KespUserPref::RecentProjects().isEmpty());
    // The unreadable file must not block later use: a write has to succeed and be read back.
    KespUserPref::SetPlayAudioDuringScrub(false);
    EXPECT_FALSE(KespUserPref::PlayAudioDuringScrub());
}

TEST_F(UserPrefs, UnwritableStoreReportsTheFailedWrite)
{
    // Makes sure there is a file, so that the remove() below has something to delete.
    Store(QStringLiteral("MaxUndo"), 50);
    const QString file = SettingsFile();
    // A folder where the settings file should be: no write can replace it, whatever our rights.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
    // The result is kept and checked only after the folder has been removed again.
    const bool written = KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("MaxUndo"), 60);
    KespUserPref pref;
    pref.SetStylingTheme(5001); // a setter ignores the failure
    ASSERT_TRUE(QDir(file).removeRecursively());
    EXPECT_FALSE(written);
}

// Three readers run while this thread writes 100 times. A half-written or missing value would show
// as a number that was never stored, or as an empty text.
TEST_F(UserPrefs, GettersMayRunOnOtherThreadsWhileTheGuiThreadWrites)
{
    // Atomic because the readers and this thread use these variables at the same time without a
    // lock.
    std::atomic<bool> stop{false};
    std::atomic<int> badReads{0};
    std::atomic<int> reads{0};
    const auto reader = [&] {
        while (!stop) {
            const int maxUndo = KespUserPref::MaxUndo();
            // 30 is both the default and the value written on even turns, and 120 is written on
            // odd ones, so no other number may be seen.
            if (maxUndo != 30 && maxUndo != 120)
                ++badReads;
            // This key is never written here, so its default must be readable throughout; an empty
            // text would mean that the read was disturbed.
            if (KespUserPref::CompositionLength().isEmpty())
                ++badReads;
            ++reads;
        }
    };
    QList<QFuture<void>> readers;
    for (int i = 0; i < 3; ++i)
        readers << QtConcurrent::run(reader);
    for (int i = 0; i < 100; ++i)
        KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("MaxUndo"), i % 2 ? 120 : 30);
    // Keeps the test from passing without any reads. The 30 are counted over all readers, so one
    // running reader is enough if the thread pool has few threads; a reader that starts after the
    // stop flag is set leaves at once.
    while (reads < 30)
        QThread::yieldCurrentThread();
    stop = true;
    // The readers hold references to this function's local variables, so all of them must have
    // ended before it returns.
    for (auto& f : readers)
        f.waitForFinished();
    EXPECT_EQ(badReads, 0);
    // The last turn is i = 99, which is odd, so 120 is the value that must remain.
    EXPECT_EQ(KespUserPref::MaxUndo(), 120);
}

} // namespace

// Reads the option defaults twice, first from a fresh store and then after all three preferences
// have been changed, so each field is seen with two different values.
TEST_F(UserPrefs, ViewRenderOptionsDefaultsFollowTheStoredPreferences)
{
    auto defaults = KespUserPref::RenderOptionsDefaults();
    EXPECT_FALSE(defaults.showCheckerboard2D);
    EXPECT_TRUE(defaults.showFloorPlane);
    EXPECT_EQ(defaults.backgroundColor, kesp::ledra::KespColor(0.0f, 0.0f, 0.0f, 1.0f, false));

    Store(QStringLiteral("ShowCheckerboard2D"), true);
    Store(QStringLiteral("ShowFloorPlane"), false);
    // Channels of 0 to 255 become fractions: 255 gives 1.0 and 51 / 255 gives 0.2. No alpha is
    // passed, so QColor uses 255, which becomes 1.0.
    Store(QStringLiteral("BackgroundColor"), QColor(255, 0, 51));
    defaults = KespUserPref::ViewRenderOptionsDefaults();
    EXPECT_TRUE(defaults.showCheckerboard2D);
    EXPECT_FALSE(defaults.showFloorPlane);
    EXPECT_EQ(defaults.backgroundColor, kesp::ledra::KespColor(1.0f, 0.0f, 0.2f, 1.0f, false));
}
