/*
 * Reads and writes the user's settings through QSettings. Getters pass through the typed readers
 * to Value and setters end in SetValue; both take their store from WithStore, which is the
 * thread's shared store or one opened for the call. Missing values give a default, and some
 * getters also reject values out of range. Several folder, cache and retention getters write a
 * repaired value back, so reading can change the store. Setters that affect the running interface
 * also emit a signal, call a registered applier or raise the restart flag.
 */
#include "common/settings/KespUserPref.h"

#include "common/graphics/HardwareVideoGpuCheck.h"
#include "common/settings/EditionConstants.h"
#include "common/settings/ProductConstants.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/TimeCode.h"
#include "platform/KnownFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>

namespace kesp::ui::common {
namespace {

// QSettings treats "/" as a group separator, so the profiles group lies inside "Options" and its
// keys do not mix with the plain options.
const QString kOptions = QStringLiteral("Options");
const QString kProfiles = QStringLiteral("Options/Profiles");

constexpr int kMaxRecentProjects = 6;

template <typename T>
T Convert(const QVariant& value)
{
    // A value that already has the right type skips the conversion. Text-based stores hand numbers
    // and switches back as text, so the conversion below is an ordinary path too.
    if (value.userType() == qMetaTypeId<T>())
        return value.value<T>();
    // convert() changes the variant in place, hence the copy. When it fails the result is T(),
    // such as 0 or an empty text, and not the default the caller gave to the reader.
    QVariant converted = value;
    if (!converted.convert(qMetaTypeId<T>()))
        return T();
    return converted.value<T>();
}

bool ReadBool(const QString& key, bool defaultValue)
{
    return Convert<bool>(KespUserPref::Value(kOptions, key, defaultValue));
}

int ReadInt(const QString& key, int defaultValue)
{
    return Convert<int>(KespUserPref::Value(kOptions, key, defaultValue));
}

QString ReadGroupText(const QString& group, const QString& key, const QString& defaultValue = QString())
{
    return Convert<QString>(KespUserPref::Value(group, key, defaultValue));
}

QString ReadText(const QString& key, const QString& defaultValue = QString())
{
    return ReadGroupText(kOptions, key, defaultValue);
}

// Values outside the limits give the default and are not clamped: with limits 1 to 1000 and
// default 150, a stored 1200 gives 150, not 1000. A text that is no number converts to 0 and is
// caught the same way when `low` is above 0. The stored value stays as it is.
int ReadIntInRange(const QString& key, int defaultValue, int low, int high)
{
    const int value = ReadInt(key, defaultValue);
    return value >= low && value <= high ? value : defaultValue;
}

// The store a `KespUserPref::SharedStore` opened on this thread, if any.
thread_local QSettings* t_sharedStore = nullptr;

/// Calls `use` with the thread's shared store, or with one opened for the call.
template <typename Use>
auto WithStore(Use&& use)
{
    // The same store serves later calls, so `use` must close each group it opens; a group left
    // open would become a prefix of every later key.
    if (t_sharedStore)
        return use(*t_sharedStore);
    // A default-constructed QSettings finds its place from the organisation and application names
    // of QCoreApplication, so those must be set before the first access.
    QSettings settings;
    return use(settings);
}

void RemoveKey(const QString& group, const QString& key)
{
    WithStore([&](QSettings& settings) {
        settings.beginGroup(group);
        settings.remove(key);
        settings.endGroup();
        // Writes the removal out at once instead of leaving it to a later event-loop pass or the
        // destructor.
        settings.sync();
    });
}

QString DurationOrDefault(const QString& key, const QString& defaultText)
{
    if (!KespUserPref::Contains(kOptions, key))
        return defaultText;
    const QString text = ReadText(key);
    // Thirty frames per second; ten hours at most.
    static const double rate = ledra::AudioVideoSettings::FrameRateFromEnum(5);
    // At thirty frames per second this is 30 * 36000 = 1,080,000 frames.
    static const auto maxFrames = static_cast<int32_t>(rate * 36000.0);
    ledra::TimeCode timeCode(rate);
    if (!ledra::TimeCode::FromString(text.toStdWString(), rate, timeCode))
        return defaultText;
    const auto frames = timeCode.ToFrame();
    // A length of zero or beyond the limit gives the default. A valid text is returned exactly as
    // stored, not rebuilt from the frame count.
    return frames > 0 && frames <= maxFrames ? text : defaultText;
}

// --- interface switches ---

QMutex g_applierMutex;
// Returns a reference to state shared between threads; hold g_applierMutex while reading or
// assigning it.
std::function<void(bool)>& NativeColorPickerApplier()
{
    static std::function<void(bool)> apply;
    return apply;
}
std::function<void(bool)>& ComboBoxScrollApplier()
{
    static std::function<void(bool)> apply;
    return apply;
}
// Takes the accessor rather than the function it returns, so that the shared function is reached
// only once the lock is held.
void Apply(std::function<void(bool)>& (*applier)(), bool value)
{
    std::function<void(bool)> apply;
    {
        QMutexLocker lock(&g_applierMutex);
        apply = applier();
    }
    // Called on the copy after the lock is released, so an applier may register another one
    // without a deadlock. It runs on the thread of the setter, and a replaced applier can still
    // finish a call that has begun.
    if (apply)
        apply(value);
}

// --- folders ---

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

QString OrganisationAndApplication()
{
    return QStringLiteral("./%1/%2").arg(QCoreApplication::organizationName(), QCoreApplication::applicationName());
}

// Creates `relative` below `base` (with its parents) and returns its absolute path, native separators.
QString MakeFolder(const QString& base, const QString& relative)
{
    // cleanPath removes the "./" of the relative part: "/home/ana/Documents" and
    // "./Org/App/AutoSave" give "/home/ana/Documents/Org/App/AutoSave".
    const QString path = QDir::cleanPath(QDir(base).absoluteFilePath(relative));
    // mkpath also succeeds when the folder is already there, so repeated calls do no harm. The
    // path is returned whether or not the folder could be made.
    QDir().mkpath(path);
    return Native(QFileInfo(path).absoluteFilePath());
}

QString Location(platform::KnownFolder folder) { return platform::KnownFolders::Path(folder); }

bool IsWritableFolder(const QString& path)
{
    // A setting that is missing reads as an empty text and so counts as not usable.
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isDir() && info.isWritable();
}

// Keys whose stored folder must exist and be writable.
QString CheckedFolder(const QString& key, const std::function<QString()>& makeDefault, bool storeRepair)
{
    const QString stored = ReadText(key);
    if (IsWritableFolder(stored))
        return Native(stored);
    // The default is built only when it is needed, because the default functions create folders on
    // disk.
    const QString fallback = Native(makeDefault());
    // With storeRepair the fallback replaces the stored path for good. Without it the stored path
    // stays, so a folder on a drive that is absent for now is used again once the drive is back.
    if (storeRepair)
        KespUserPref::SetValue(kOptions, key, fallback);
    return fallback;
}

// Cache keys: the folder that holds the stored file or folder must exist.
QString CachePath(const QString& key, const std::function<QString()>& makeDefault)
{
    // The first read stores the default, so the key exists from then on.
    if (!KespUserPref::Contains(kOptions, key))
        KespUserPref::SetValue(kOptions, key, makeDefault());
    QString stored = ReadText(key);
    // Tests the parent, because the database file itself may not exist yet: "/c/Media/cache.db"
    // needs "/c/Media". cleanPath drops a trailing slash first; otherwise "/c/Media/Files/" would
    // test "/c/Media/Files" instead of "/c/Media".
    const bool holderExists = !stored.isEmpty()
        && QFileInfo(QFileInfo(QDir::cleanPath(QDir::fromNativeSeparators(stored))).absolutePath()).isDir();
    if (!holderExists) {
        // The default functions passed in create the folders they name, so the replacement
        // normally passes the test above on the next read.
        stored = makeDefault();
        KespUserPref::SetValue(kOptions, key, stored);
    }
    return Native(stored);
}

int RetentionDays(const QString& key)
{
    constexpr int fallback = 30;
    // A missing key gives the fallback without being written, unlike a stored value out of range,
    // which is replaced below.
    if (!KespUserPref::Contains(kOptions, key))
        return fallback;
    const int days = ReadInt(key, fallback);
    // Both ends are valid, so 0 days is a real choice; 366 is replaced by 30 in the store and in
    // the result.
    if (days >= 0 && days <= 365)
        return days;
    KespUserPref::SetValue(kOptions, key, fallback);
    return fallback;
}

void SetRetentionDays(const QString& key, int days)
{
    // A value outside the range is ignored, and the earlier setting stays.
    if (days >= 0 && days <= 365)
        KespUserPref::SetValue(kOptions, key, days);
}

// --- recent projects ---
//
// "RecentProjects" holds one text per project, newest first:
//   <format 0> <path, "/" separators, spaces as ">"> <ISO 8601 local time>
//   0 /home/ana/My>Shots/intro.zdproj 2026-03-14T09:26:53

QStringList EncodeRecent(const ProjectFileInfoList& list)
{
    QStringList texts;
    for (const ProjectFileInfo& info : list) {
        QString path = info.path;
        // Reading splits the text at whitespace, so a space left in the path would shift the time
        // into the wrong field.
        path.replace(QLatin1Char(' '), QLatin1Char('>'));
        // The two-argument arg() fills both places in one pass, so a "%2" inside a path is not
        // taken for the place of the time.
        texts << QStringLiteral("0 %1 %2").arg(path, info.time.toString(Qt::ISODate));
    }
    return texts;
}

bool IsExistingFile(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && info.isFile();
}

} // namespace

// Registers the types so that they can travel as arguments of queued signals.
KespUserPref::KespUserPref()
{
    qRegisterMetaType<int32_t>("int32_t");
    qRegisterMetaType<TimeDisplayFormat>();
    qRegisterMetaType<ProjectFileInfo>();
    qRegisterMetaType<ProjectFileInfoList>();
}

KespUserPref::~KespUserPref() = default;

// ---------------------------------------------------------------- access

bool KespUserPref::Contains(const QString& group, const QString& key)
{
    // Opens and closes the group within the call, as a shared store requires.
    return WithStore([&](QSettings& settings) {
        settings.beginGroup(group);
        const bool contained = settings.contains(key);
        settings.endGroup();
        return contained;
    });
}

// Returns the raw variant, whose type depends on the store; the typed readers above do the
// conversion.
QVariant KespUserPref::Value(const QString& group, const QString& key, const QVariant& defaultValue)
{
    return WithStore([&](QSettings& settings) {
        settings.beginGroup(group);
        QVariant value = settings.value(key, defaultValue);
        settings.endGroup();
        return value;
    });
}

bool KespUserPref::SetValue(const QString& group, const QString& key, const QVariant& value)
{
    return WithStore([&](QSettings& settings) {
        settings.beginGroup(group);
        settings.setValue(key, value);
        settings.endGroup();
        // Forces the write now, so that the status below reflects it. Without it the change would
        // stay in memory and a failure would go unseen here.
        settings.sync();
        // A store that could not be parsed when it was opened reports a format error even though
        // the write went through (the readable keys are kept); only an access error is a failure.
        return settings.status() != QSettings::AccessError;
    });
}

// Owns the settings object that t_sharedStore points to while the outermost scope lives.
struct KespUserPref::SharedStore::Store {
    QSettings settings;
};

// While this object lives, every access on its thread uses one open store instead of opening one
// per call. The pointer belongs to the thread, so the object must be destroyed on the thread that
// made it.
KespUserPref::SharedStore::SharedStore()
{
    if (t_sharedStore)
        return; // an outer scope's store serves
    m_store = std::make_unique<Store>();
    t_sharedStore = &m_store->settings;
}

KespUserPref::SharedStore::~SharedStore()
{
    // A nested scope has no store of its own and leaves the pointer alone, so the outer scope goes
    // on working. The owner clears it here, before its store is destroyed with the members.
    if (m_store)
        t_sharedStore = nullptr;
}

// This flag is not written to the settings. The setters for scaling, language and theme raise it,
// and SetRestartRequired can also lower it.
bool KespUserPref::RestartRequired() const { return m_restartRequired; }

void KespUserPref::SetRestartRequired(bool required) { m_restartRequired = required; }

// ---------------------------------------------------------------- editing

int KespUserPref::MaxUndo() { return ReadIntInRange(QStringLiteral("MaxUndo"), 30, 1, 300); }

// A stored 0 or 1200 gives 150.
int KespUserPref::SequenceObjectDefaultImageLength()
{
    return ReadIntInRange(QStringLiteral("SequenceObjectDefaultImageLength"), 150, 1, 1000);
}

QString KespUserPref::CompositionLength()
{
    return DurationOrDefault(QStringLiteral("CompositionLength"), QString::fromLatin1(kDefaultCompositionLength));
}

QString KespUserPref::EditorSequenceLength()
{
    return DurationOrDefault(QStringLiteral("EditorSequenceLength"), QString::fromLatin1(kDefaultEditorSequenceLength));
}

bool KespUserPref::AutoSleepWakeAssets() { return ReadBool(QStringLiteral("AutoSleepWakeAssets"), false); }
bool KespUserPref::SavePathsAsRelative() { return ReadBool(QStringLiteral("SavePathsAsRelative"), false); }
bool KespUserPref::SerializeScreenLayout() { return ReadBool(QStringLiteral("SerializeScreenLayout"), false); }

void KespUserPref::SetSerializeScreenLayout(bool serialize)
{
    SetValue(kOptions, QStringLiteral("SerializeScreenLayout"), serialize);
}

bool KespUserPref::PlayAudioDuringScrub() { return ReadBool(QStringLiteral("PlayAudioDuringScrub"), true); }

bool KespUserPref::SetPlayAudioDuringScrub(bool play)
{
    return SetValue(kOptions, QStringLiteral("PlayAudioDuringScrub"), play);
}

bool KespUserPref::EditingViewerActivated() { return ReadBool(QStringLiteral("EditingViewerActivated"), true); }

bool KespUserPref::RefreshPropertiesDuringPlayback()
{
    return ReadBool(QStringLiteral("RefreshPropertiesDuringPlayback"), false);
}

bool KespUserPref::AutoExpandControlPanelItems()
{
    return ReadBool(QStringLiteral("AutoExpandControlPanelItems"), true);
}

double KespUserPref::MergeAudioVideoMinCorrelation()
{
    // Clamped rather than replaced by the default: a stored 130 counts as 100 and gives 1.0, and
    // -5 gives 0.0. With nothing stored the result is 0.25.
    const int percent = std::clamp(ReadInt(QStringLiteral("MergeAudioVideoMinCorrelation"), 25), 0, 100);
    return percent / 100.0;
}

bool KespUserPref::AutoSave() { return ReadBool(QStringLiteral("AutoSave"), true); }
int KespUserPref::AutoSaveFrequency() { return ReadIntInRange(QStringLiteral("AutoSaveFrequency"), 10, 1, 30); }

bool KespUserPref::OpenOnboardingProject(int editionCode)
{
    // The edition is tested first, so for an edition without an onboarding project the stored
    // switch is not even read.
    return EditionConstants::HasOnboardingProject(editionCode)
        && ReadBool(QStringLiteral("OpenOnboardingProject"), false);
}

void KespUserPref::SetOpenOnboardingProject(bool open)
{
    SetValue(kOptions, QStringLiteral("OpenOnboardingProject"), open);
}

bool KespUserPref::EnableEffectPresetCreation()
{
    return ReadBool(QStringLiteral("EnableEffectPresetCreation"), false);
}
bool KespUserPref::ShowRenderTimings() { return ReadBool(QStringLiteral("ShowRenderTimings"), false); }

bool KespUserPref::AnalyticsReportingEnabled() { return ReadBool(QStringLiteral("AnalyticsReportingEnabled"), true); }

void KespUserPref::SetAnalyticsReportingEnabled(bool enabled)
{
    SetValue(kOptions, QStringLiteral("AnalyticsReportingEnabled"), enabled);
}

// ---------------------------------------------------------------- render defaults

int KespUserPref::RenderBitDepth() { return ReadIntInRange(QStringLiteral("RenderBitDepth"), 1000, 1000, 1002); }
bool KespUserPref::UseLinearColor() { return ReadBool(QStringLiteral("UseLinearColor"), false); }
int KespUserPref::Antialiasing() { return ReadIntInRange(QStringLiteral("Antialiasing"), 1, 1, 9); }
// This size and the two after it come back as stored, without a range check.
int KespUserPref::ReflectionMapSize() { return ReadInt(QStringLiteral("ReflectionMapSize"), 512); }
int KespUserPref::ShadowMapSize() { return ReadInt(QStringLiteral("ShadowMapSize"), 2048); }
int KespUserPref::ModelTextureMaxSize() { return ReadInt(QStringLiteral("ModelTextureMaxSize"), 4096); }
bool KespUserPref::LimitVideoDecodingTo8bit() { return ReadBool(QStringLiteral("LimitVideoDecodingTo8bit"), false); }

bool KespUserPref::HardwareVideoDecodingEnabled()
{
    // The graphics check overrules the setting but does not change it, so the user's choice counts
    // again on a suitable device. The encoding switch below works the same way.
    return HardwareVideoGpuCheck::CurrentGpuIsSuitable()
        && ReadBool(QStringLiteral("HardwareVideoDecodingEnabled"), true);
}

bool KespUserPref::HardwareVideoEncodingEnabled()
{
    return HardwareVideoGpuCheck::CurrentGpuIsSuitable()
        && ReadBool(QStringLiteral("HardwareVideoEncodingEnabled"), true);
}

// ---------------------------------------------------------------- viewer

bool KespUserPref::ShowCheckerboard2D() { return ReadBool(QStringLiteral("ShowCheckerboard2D"), false); }
bool KespUserPref::ShowCheckerboard3D() { return ReadBool(QStringLiteral("ShowCheckerboard3D"), false); }
bool KespUserPref::ShowFloorPlane() { return ReadBool(QStringLiteral("ShowFloorPlane"), true); }
bool KespUserPref::ShowMotionPath() { return ReadBool(QStringLiteral("ShowMotionPath"), true); }
bool KespUserPref::ShowEffectControls() { return ReadBool(QStringLiteral("ShowEffectControls"), true); }

QColor KespUserPref::BackgroundColor()
{
    // A stored colour text such as "#336699" converts as well as a stored QColor does.
    return Convert<QColor>(Value(kOptions, QStringLiteral("BackgroundColor"), DefaultBackgroundColor()));
}

ledra::PanelRenderState::RenderOptionsDefaults KespUserPref::ViewRenderOptionsDefaults()
{
    const QColor c = BackgroundColor();
    ledra::PanelRenderState::RenderOptionsDefaults defaults;
    defaults.showCheckerboard2D = ShowCheckerboard2D();
    defaults.showCheckerboard3D = ShowCheckerboard3D();
    defaults.showFloorPlane = ShowFloorPlane();
    defaults.showMotionPath = ShowMotionPath();
    defaults.showEffectControls = ShowEffectControls();
    // redF() and its siblings give channels from 0.0 to 1.0, so a red of 51 out of 255 arrives as
    // 0.2.
    defaults.backgroundColor =
        ledra::KespColor(float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF()), false);
    return defaults;
}

bool KespUserPref::ShowMouseCoordinates() { return ReadBool(QStringLiteral("ShowMouseCoordinates"), false); }
bool KespUserPref::ShowControlDuringPlayback() { return ReadBool(QStringLiteral("ShowControlDuringPlayback"), false); }
int KespUserPref::MotionPathKeyFrames() { return ReadIntInRange(QStringLiteral("MotionPathKeyFrames"), 100, 1, 1000); }
bool KespUserPref::HideFullScreenPreview() { return ReadBool(QStringLiteral("HideFullScreenPreview"), true); }

void KespUserPref::SetHideFullScreenPreview(bool hide)
{
    // Compares with the effective value, default included: setting true while nothing is stored
    // writes no key and emits nothing. Leaving out the check would announce changes that did not
    // happen.
    if (HideFullScreenPreview() == hide)
        return;
    SetValue(kOptions, QStringLiteral("HideFullScreenPreview"), hide);
    // Emitted after the write, so a slot that reads the setting back gets the new value.
    emit HideFullScreenPreviewWhenAppInactiveWasChanged(hide);
}

bool KespUserPref::FullScreenPreviewEnabled() { return ReadBool(QStringLiteral("FullScreenPreviewEnabled"), false); }
int KespUserPref::FullScreenPreviewScreen() { return ReadInt(QStringLiteral("FullScreenPreviewScreen"), -1); }

// ---------------------------------------------------------------- timelines and media panel

int KespUserPref::DefaultVideoTrackSize() { return ReadInt(QStringLiteral("DefaultVideoTrackSize"), 1002); }
int KespUserPref::DefaultAudioTrackSize() { return ReadInt(QStringLiteral("DefaultAudioTrackSize"), 1002); }
int KespUserPref::DefaultTrackPreviewMode() { return ReadInt(QStringLiteral("DefaultTrackPreviewMode"), 1002); }
int KespUserPref::DefaultMediaPanelDisplayMode()
{
    return ReadInt(QStringLiteral("DefaultMediaPanelDisplayMode"), 1001);
}

int KespUserPref::DefaultMediaPanelArrangeByMode()
{
    return ReadInt(QStringLiteral("DefaultMediaPanelArrangeByMode"), 1000);
}

int KespUserPref::DefaultMediaPanelGroupByMode()
{
    return ReadInt(QStringLiteral("DefaultMediaPanelGroupByMode"), 1001);
}
int KespUserPref::AudioWaveformStyle() { return ReadInt(QStringLiteral("AudioWaveformStyle"), 2); }
int KespUserPref::WaveformScaleType() { return ReadInt(QStringLiteral("WaveformScaleType"), 1); }

// ---------------------------------------------------------------- caching, proxies and export

bool KespUserPref::AutoCacheRenderEnabled() { return ReadBool(QStringLiteral("AutoCacheRenderEnabled"), true); }

int KespUserPref::AutoCacheRenderDelaySeconds()
{
    constexpr int fallback = 5;
    const QString key = QStringLiteral("AutoCacheRenderDelaySeconds");
    // A missing key is not written here, so a user who has chosen nothing keeps following the
    // built-in delay.
    if (!Contains(kOptions, key))
        return fallback;
    const int seconds = ReadInt(key, fallback);
    if (seconds >= 1 && seconds <= 300)
        return seconds;
    // Repairs the store as well as the result: a stored 0 or 301 becomes 5, and later reads no
    // longer come this far.
    SetValue(kOptions, key, fallback);
    return fallback;
}

void KespUserPref::SetAutoCacheRenderDelaySeconds(int seconds)
{
    // Uses the same limits as the getter; a wider range here would store values that the getter
    // then resets to 5.
    if (seconds >= 1 && seconds <= 300)
        SetValue(kOptions, QStringLiteral("AutoCacheRenderDelaySeconds"), seconds);
}

int KespUserPref::ProxyMediaQuality() { return ReadInt(QStringLiteral("ProxyMediaQuality"), 0); }
bool KespUserPref::ProxyPreferIntegratedGPU() { return ReadBool(QStringLiteral("ProxyPreferIntegratedGPU"), true); }

bool KespUserPref::RemoveExtensionsFromExportNames()
{
    return ReadBool(QStringLiteral("RemoveExtensionsFromExportNames"), true);
}

int KespUserPref::ExportTimeDisplayFormat() { return ReadInt(QStringLiteral("ExportTimeDisplayFormat"), 2); }

void KespUserPref::SetExportTimeDisplayFormat(int format)
{
    if (ExportTimeDisplayFormat() == format)
        return;
    SetValue(kOptions, QStringLiteral("ExportTimeDisplayFormat"), format);
    // Stored as a plain number and cast to the enumeration only for the signal.
    emit ExportTimeDisplayFormatWasChanged(static_cast<TimeDisplayFormat>(format));
}

bool KespUserPref::BeepSpeakerOnExport() { return ReadBool(QStringLiteral("BeepSpeakerOnExport"), true); }

// ---------------------------------------------------------------- interface

bool KespUserPref::EnableHighDpiScaling() { return ReadBool(QStringLiteral("EnableHighDpiScaling"), true); }

void KespUserPref::SetEnableHighDpiScaling(bool enable)
{
    if (EnableHighDpiScaling() == enable)
        return;
    SetValue(kOptions, QStringLiteral("EnableHighDpiScaling"), enable);
    emit HighDpiScalingIsEnabledWasChanged(enable);
    // Raised after the signal, so a directly connected slot runs before the flag is set.
    m_restartRequired = true;
}

bool KespUserPref::UseNativeColorPicker() { return ReadBool(QStringLiteral("UseNativeColorPicker"), false); }

void KespUserPref::SetUseNativeColorPicker(bool use)
{
    // There is no comparison with the current value, so setting the same value again writes it and
    // runs the applier again.
    SetValue(kOptions, QStringLiteral("UseNativeColorPicker"), use);
    Apply(NativeColorPickerApplier, use);
}

bool KespUserPref::EnableComboBoxScroll() { return ReadBool(QStringLiteral("EnableComboBoxScroll"), false); }

void KespUserPref::SetEnableComboBoxScroll(bool enable)
{
    SetValue(kOptions, QStringLiteral("EnableComboBoxScroll"), enable);
    Apply(ComboBoxScrollApplier, enable);
}

// Registering does not run the applier with the current setting; it waits for the next
// SetUseNativeColorPicker. An empty function unregisters it.
void KespUserPref::SetNativeColorPickerApplier(std::function<void(bool)> apply)
{
    QMutexLocker lock(&g_applierMutex);
    NativeColorPickerApplier() = std::move(apply);
}

void KespUserPref::SetComboBoxScrollApplier(std::function<void(bool)> apply)
{
    QMutexLocker lock(&g_applierMutex);
    ComboBoxScrollApplier() = std::move(apply);
}

bool KespUserPref::ShowMenuBarQuickActions() { return ReadBool(QStringLiteral("ShowMenuBarQuickActions"), false); }

void KespUserPref::SetShowMenuBarQuickActions(bool show)
{
    if (ShowMenuBarQuickActions() == show)
        return;
    SetValue(kOptions, QStringLiteral("ShowMenuBarQuickActions"), show);
    emit ShowMenuBarQuickActionsWasChanged(show);
}

QString KespUserPref::OverrideLanguage() { return ReadText(QStringLiteral("OverrideLanguage")); }

void KespUserPref::SetOverrideLanguage(const QString& language)
{
    // Choosing the current language again neither writes nor asks for a restart.
    if (OverrideLanguage() == language)
        return;
    const QString key = QStringLiteral("OverrideLanguage");
    SetValue(kOptions, key, language);
    // An empty language means no override, and removing the key leaves the store as if none had
    // been chosen.
    if (language.isEmpty())
        RemoveKey(kOptions, key);
    m_restartRequired = true;
}

int KespUserPref::StylingTheme() { return ReadInt(QStringLiteral("StylingTheme"), 5000); }

void KespUserPref::SetStylingTheme(int theme)
{
    if (StylingTheme() == theme)
        return;
    SetValue(kOptions, QStringLiteral("StylingTheme"), theme);
    // The theme has no signal here; the restart flag alone tells that the change is still to take
    // effect.
    m_restartRequired = true;
}

// ---------------------------------------------------------------- prompts, render client

bool KespUserPref::ShowQuickTimeDialog() { return ReadBool(QStringLiteral("ShowQuickTimeDialog"), true); }
bool KespUserPref::ShowProjectSettingsDialog() { return ReadBool(QStringLiteral("ShowProjectSettingsDialog"), true); }
bool KespUserPref::EnableRenderClientStdoutLog()
{
    return ReadBool(QStringLiteral("EnableRenderClientStdoutLog"), false);
}

// ---------------------------------------------------------------- quality profiles

RenderQualityProfile KespUserPref::QualityProfile(int mode)
{
    // Modes 0 and 1 each store the key of a profile, not its switches; RenderProfileSettings turns
    // that key into a profile. With no key stored, mode 0 gets the built-in draft profile and mode
    // 1 the final one.
    if (mode == 0 || mode == 1) {
        const QString key =
            mode == 0 ? QStringLiteral("PlaybackQualityProfile") : QStringLiteral("PausedQualityProfile");
        if (!Contains(kProfiles, key))
            return mode == 0 ? RenderQualityProfile::Draft() : RenderQualityProfile::Final();
        return RenderProfileSettings(mode, ReadGroupText(kProfiles, key));
    }
    return RenderProfileSettings(mode, QString());
}

RenderQualityProfile KespUserPref::RenderProfileSettings(int /*mode*/, const QString& key)
{
    // Each profile has its own subgroup, so changing the switches of one leaves the others alone.
    const QString group = QStringLiteral("Options/Profiles/%1").arg(key);
    // Starts from the built-in profile the key names, with Final() for a key that matches none of
    // the three, and then lays the stored switches over it.
    RenderQualityProfile profile;
    if (key == QLatin1String(kQualityProfileKeys[0]))
        profile = RenderQualityProfile::Fastest();
    else if (key == QLatin1String(kQualityProfileKeys[1]))
        profile = RenderQualityProfile::Quick();
    else if (key == QLatin1String(kQualityProfileKeys[2]))
        profile = RenderQualityProfile::Draft();
    else
        profile = RenderQualityProfile::Final();

    // Pairs each stored name with a field of the local profile, so that the loop below can fill
    // the fields in place.
    const std::pair<const char*, bool*> switches[] = {
        {"2d-effects", &profile.twoDDazezov}, {"lights", &profile.lights},
        {"shadows", &profile.shadows},        {"reflections", &profile.reflections},
        {"motion-blur", &profile.motionBlur}, {"depth-of-field", &profile.depthOfField},
    };
    // Switches are taken over one by one, and those not stored keep their built-in value. If only
    // "shadows" is stored for the draft profile, the other five stay as Draft() sets them.
    for (const auto& [name, value] : switches) {
        const QString switchKey = QString::fromLatin1(name);
        if (Contains(group, switchKey))
            *value = Convert<bool>(Value(group, switchKey));
    }
    return profile;
}

void KespUserPref::SetRenderProfileSettings(const RenderQualityProfile& profile)
{
    // profile.key selects the subgroup, so it must be set before the call. The six names below
    // must equal those in RenderProfileSettings, or a saved switch would not be read back.
    const QString group = QStringLiteral("Options/Profiles/%1").arg(profile.key);
    SetValue(group, QStringLiteral("2d-effects"), profile.twoDDazezov);
    SetValue(group, QStringLiteral("lights"), profile.lights);
    SetValue(group, QStringLiteral("shadows"), profile.shadows);
    SetValue(group, QStringLiteral("reflections"), profile.reflections);
    SetValue(group, QStringLiteral("motion-blur"), profile.motionBlur);
    SetValue(group, QStringLiteral("depth-of-field"), profile.depthOfField);
}

int KespUserPref::DownsampleMode(int mode)
{
    // Other modes have no stored choice and get 2, which DownsampleFactorOfMode turns into factor
    // 1.
    if (mode != 0 && mode != 1)
        return 2;
    const QString key = mode == 0 ? QStringLiteral("PlaybackDownsampleMode") : QStringLiteral("PausedDownsampleMode");
    return Convert<int>(Value(kProfiles, key, 2));
}

int KespUserPref::DownsampleFactorOfMode(int downsampleMode)
{
    // Mode 0 gives 4, mode 1 gives 2 and any other number gives 1, so the factor is never zero and
    // can serve as a divisor. With nothing stored the mode is 2 and the factor 1.
    switch (downsampleMode) {
    case 0: return 4;
    case 1: return 2;
    default: return 1;
    }
}

int KespUserPref::DownsampleFactor(int mode) { return DownsampleFactorOfMode(DownsampleMode(mode)); }

// ---------------------------------------------------------------- folders and caches

QString KespUserPref::DefaultAutoSavePath()
{
    // Asking for this default creates the folder, as do the other defaults built with MakeFolder.
    return MakeFolder(Location(platform::KnownFolder::Documents),
                      OrganisationAndApplication() + QStringLiteral("/AutoSave"));
}

QString KespUserPref::DefaultVoiceoverPath()
{
    return MakeFolder(Location(platform::KnownFolder::Documents),
                      OrganisationAndApplication() + QStringLiteral("/Voiceover"));
}

QString KespUserPref::DefaultDocumentsSubfolder(const QString& name)
{
    return MakeFolder(Location(platform::KnownFolder::Documents),
                      OrganisationAndApplication() + QLatin1Char('/') + name);
}

QString KespUserPref::DefaultMediaCacheDB()
{
    // Only the folder is created; the database file is left to whoever opens it.
    const QString folder = MakeFolder(Location(platform::KnownFolder::AppCache), QStringLiteral("Media"));
    return Native(QDir(folder).filePath(QStringLiteral("cache.db")));
}

QString KespUserPref::DefaultMediaCacheFiles()
{
    return MakeFolder(Location(platform::KnownFolder::AppCache), QStringLiteral("Media/Files"));
}

QString KespUserPref::DefaultTimelineCacheDB()
{
    const QString folder = MakeFolder(Location(platform::KnownFolder::AppCache), QStringLiteral("Timeline"));
    return Native(QDir(folder).filePath(QStringLiteral("cache.db")));
}

QString KespUserPref::DefaultTimelineCacheFiles()
{
    return MakeFolder(Location(platform::KnownFolder::AppCache), QStringLiteral("Timeline/Files"));
}

QString KespUserPref::DefaultExportDirectory()
{
    // Unlike the MakeFolder defaults, this only builds a text: no folder is created and the
    // separators stay as they are.
    return QStringLiteral("%1/%2").arg(Location(platform::KnownFolder::Desktop), QCoreApplication::applicationName());
}

QString KespUserPref::DefaultSnapshotDirectory()
{
    return MakeFolder(Location(platform::KnownFolder::AppLocalData), QStringLiteral("./ExportSnapshots"));
}

QString KespUserPref::AutoSavePath()
{
    // Passes true, so an unusable stored folder is replaced in the settings too.
    return CheckedFolder(QStringLiteral("AutoSavePath"), &DefaultAutoSavePath, true);
}

void KespUserPref::SetAutoSavePath(const QString& path)
{
    SetValue(kOptions, QStringLiteral("AutoSavePath"), Native(path));
}

QString KespUserPref::VoiceoverPath()
{
    // Passes false, so the fallback serves this call and the stored folder is tried again on the
    // next one.
    return CheckedFolder(QStringLiteral("VoiceoverPath"), &DefaultVoiceoverPath, false);
}

QString KespUserPref::PresetsPath()
{
    // A lambda supplies the subfolder name, because CheckedFolder calls its default without
    // arguments.
    return CheckedFolder(
        QStringLiteral("PresetsPath"), [] { return DefaultDocumentsSubfolder(QStringLiteral("Presets")); }, true);
}

QString KespUserPref::TutorialsPath()
{
    return CheckedFolder(
        QStringLiteral("TutorialsPath"), [] { return DefaultDocumentsSubfolder(QStringLiteral("Tutorials")); }, true);
}

QString KespUserPref::LibraryMediaPath()
{
    // Only "Library" is created; "Media" is appended as text. As long as that subfolder does not
    // exist, each call takes the fallback again. The templates path works alike.
    return CheckedFolder(
        QStringLiteral("LibraryMediaPath"),
        [] { return DefaultDocumentsSubfolder(QStringLiteral("Library")) + Native(QStringLiteral("/Media")); }, true);
}

QString KespUserPref::LibraryTemplatePath()
{
    return CheckedFolder(
        QStringLiteral("LibraryTemplatePath"),
        [] { return DefaultDocumentsSubfolder(QStringLiteral("Library")) + Native(QStringLiteral("/Templates")); },
        true);
}

QString KespUserPref::PreRenderDirectoryPath()
{
    // Returned as stored, with no check that the folder exists and nothing created; the proxy
    // folder is handled the same way.
    return ReadText(QStringLiteral("PreRenderDirectoryPath"),
                    Location(platform::KnownFolder::AppLocalData) + QStringLiteral("/Pre-Renders"));
}

QString KespUserPref::ProxyDirectoryPath()
{
    return ReadText(QStringLiteral("ProxyDirectoryPath"),
                    Location(platform::KnownFolder::AppLocalData) + QStringLiteral("/Proxies"));
}

QString KespUserPref::MediaCacheDB() { return CachePath(QStringLiteral("MediaCacheDB"), &DefaultMediaCacheDB); }
// Stores the path unchecked; the getter tests it on the next read and goes back to the default if
// its parent folder is missing.
void KespUserPref::SetMediaCacheDB(const QString& path) { SetValue(kOptions, QStringLiteral("MediaCacheDB"), path); }
QString KespUserPref::MediaCacheFiles()
{
    return CachePath(QStringLiteral("MediaCacheFiles"), &DefaultMediaCacheFiles);
}
void KespUserPref::SetMediaCacheFiles(const QString& path)
{
    SetValue(kOptions, QStringLiteral("MediaCacheFiles"), path);
}
QString KespUserPref::TimelineCacheDB()
{
    return CachePath(QStringLiteral("TimelineCacheDB"), &DefaultTimelineCacheDB);
}
void KespUserPref::SetTimelineCacheDB(const QString& path)
{
    SetValue(kOptions, QStringLiteral("TimelineCacheDB"), path);
}

QString KespUserPref::TimelineCacheFiles()
{
    return CachePath(QStringLiteral("TimelineCacheFiles"), &DefaultTimelineCacheFiles);
}

void KespUserPref::SetTimelineCacheFiles(const QString& path)
{
    SetValue(kOptions, QStringLiteral("TimelineCacheFiles"), path);
}

QString KespUserPref::ExportDirectory()
{
    return ReadText(QStringLiteral("ExportDirectory"), DefaultExportDirectory());
}
void KespUserPref::SetExportDirectory(const QString& path)
{
    SetValue(kOptions, QStringLiteral("ExportDirectory"), path);
}

QString KespUserPref::SnapshotDirectory()
{
    // The default is evaluated before the setting is read, so the default folder is created even
    // when another one is stored.
    return Native(ReadText(QStringLiteral("SnapshotDirectory"), DefaultSnapshotDirectory()));
}

int KespUserPref::DaysToKeepMediaCacheFiles() { return RetentionDays(QStringLiteral("DaysToKeepMediaCacheFiles")); }
void KespUserPref::SetDaysToKeepMediaCacheFiles(int days)
{
    SetRetentionDays(QStringLiteral("DaysToKeepMediaCacheFiles"), days);
}
int KespUserPref::DaysToKeepTimelineCacheFiles()
{
    return RetentionDays(QStringLiteral("DaysToKeepTimelineCacheFiles"));
}

void KespUserPref::SetDaysToKeepTimelineCacheFiles(int days)
{
    SetRetentionDays(QStringLiteral("DaysToKeepTimelineCacheFiles"), days);
}

// ---------------------------------------------------------------- recent projects

ProjectFileInfoList KespUserPref::RecentProjects()
{
    const QString key = QStringLiteral("RecentProjects");
    if (!Contains(kOptions, key))
        return {};
    const QVariant stored = Value(kOptions, key);
    // The settings file keeps a one-element list as a plain text.
    const QStringList texts =
        stored.userType() == QMetaType::QString ? QStringList{stored.toString()} : Convert<QStringList>(stored);
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    ProjectFileInfoList list;
    for (const QString& text : texts) {
        const QStringList tokens = text.split(whitespace, Qt::SkipEmptyParts);
        bool isNumber = false;
        // A first token that is not a number leaves isNumber false, and such a text is still tried
        // as an ordinary entry.
        const uint format = tokens.isEmpty() ? 0 : tokens[0].toUInt(&isNumber, 10);
        // Any number but 0 marks a format this code does not read. Reading stops there, and the
        // entries gathered so far are returned in stored order, without the sort below.
        if (isNumber && format != 0)
            return list;
        if (tokens.size() < 3)
            continue;
        QString path = tokens[1];
        path.replace(QLatin1Char('>'), QLatin1Char(' '));
        const QDateTime time = QDateTime::fromString(tokens[2], Qt::ISODate);
        // Entries with an unreadable time or a file that is gone are left out of the result. The
        // store keeps them until AddRecentProject next writes the list.
        if (!time.isValid() || !IsExistingFile(path))
            continue;
        list.append({path, time});
    }
    // Times are stored in whole seconds, so two projects can have equal times; the stable sort
    // keeps those in stored order, which is newest first.
    std::stable_sort(list.begin(), list.end(),
                     [](const ProjectFileInfo& a, const ProjectFileInfo& b) { return a.time > b.time; });
    return list;
}

bool KespUserPref::AddRecentProject(const QString& path)
{
    if (!IsExistingFile(path))
        return false;
    // Starts from the filtered list, so the write below also clears entries whose files no longer
    // exist.
    ProjectFileInfoList list = RecentProjects();
    // Stored paths use "/", so the new path must be brought to that form first, or the comparison
    // below would miss it on Windows.
    const QString slashed = QDir::fromNativeSeparators(path);
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].path == slashed) {
            // Taking the old entry out before the new one is put in front moves a reopened project
            // to the top instead of listing it twice.
            list.removeAt(i);
            break;
        }
    }
    list.prepend({slashed, QDateTime::currentDateTime()});
    // With six projects listed and a seventh opened, the oldest, at the end, drops out.
    while (list.size() > kMaxRecentProjects)
        list.removeLast();
    SetValue(kOptions, QStringLiteral("RecentProjects"), EncodeRecent(list));
    // Passes the shortened list along, so slots need not read the settings again.
    emit RecentProjectsListWasChanged(list);
    return true;
}

} // namespace kesp::ui::common
