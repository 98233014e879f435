#pragma once

#include "common/TimeDisplayFormat.h"
#include "common/settings/ProjectFileInfo.h"
#include "common/settings/RenderQualityProfile.h"
#include "engines/ledra/view/PanelRenderState.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>

namespace kesp::ui::common {

/// The user's persistent preferences. Nothing is cached: every getter opens the settings store
/// (QSettings with the application's organisation and application names), or uses the one a
/// `SharedStore` holds open on the calling thread, reads its key and applies the key's default
/// and range rule; every setter writes and flushes at once. Getters never fail: a value of the
/// wrong type reads as false, 0 or empty text. Getters and the access functions may be called
/// from any thread; the restart flag and the signals belong to the GUI thread.
class KespUserPref : public QObject {
    Q_OBJECT

public:
    KespUserPref();
    ~KespUserPref() override;
    KespUserPref(const KespUserPref&) = delete;
    KespUserPref& operator=(const KespUserPref&) = delete;

    // Access functions; `group` may be a path of nested groups ("Options/Profiles").
    static bool Contains(const QString& group, const QString& key);
    static QVariant Value(const QString& group, const QString& key, const QVariant& defaultValue = QVariant());
    /// Writes and flushes; true when the store reports no write failure.
    static bool SetValue(const QString& group, const QString& key, const QVariant& value);

    /// While one is alive, the getters, setters and access functions called on its thread share
    /// one opened store instead of opening it for every key: a form reading a dozen keys opens it
    /// once. What they read and write is the same (writes still flush at once); scopes nest.
    class SharedStore {
    public:
        SharedStore();
        ~SharedStore();
        SharedStore(const SharedStore&) = delete;
        SharedStore& operator=(const SharedStore&) = delete;

    private:
        struct Store;
        std::unique_ptr<Store> m_store;
    };

    /// Set when a changed value takes effect only at the next start; the options dialog clears it.
    bool RestartRequired() const;
    void SetRestartRequired(bool required);

    // Editing and new-project defaults.
    static int MaxUndo();
    static int SequenceObjectDefaultImageLength();
    /// Default duration of new composite shots as a time code text (30 fps, up to ten hours).
    static QString CompositionLength();
    /// Default duration of new editing sequences as a time code text (30 fps, up to ten hours).
    static QString EditorSequenceLength();
    static bool AutoSleepWakeAssets();
    static bool SavePathsAsRelative();
    static bool SerializeScreenLayout();
    static void SetSerializeScreenLayout(bool serialize);
    static bool PlayAudioDuringScrub();
    /// Whether the setting was written.
    static bool SetPlayAudioDuringScrub(bool play);
    static bool EditingViewerActivated();
    static bool RefreshPropertiesDuringPlayback();
    static bool AutoExpandControlPanelItems();
    /// The stored percentage clamped to 0..100, as a fraction between 0 and 1.
    static double MergeAudioVideoMinCorrelation();
    static bool AutoSave();
    /// Minutes.
    static int AutoSaveFrequency();
    /// Always false for an edition code other than 6000.
    static bool OpenOnboardingProject(int editionCode);
    static void SetOpenOnboardingProject(bool open);
    static bool EnableEffectPresetCreation();
    static bool ShowRenderTimings();
    /// The user's consent to usage analytics ("Options", default true).
    static bool AnalyticsReportingEnabled();
    static void SetAnalyticsReportingEnabled(bool enabled);

    // Render defaults of new projects and video decoding.
    static int RenderBitDepth();
    static bool UseLinearColor();
    static int Antialiasing();
    static int ReflectionMapSize();
    static int ShadowMapSize();
    static int ModelTextureMaxSize();
    static bool LimitVideoDecodingTo8bit();
    /// False whenever the GPU of the current OpenGL context is refused for hardware video.
    static bool HardwareVideoDecodingEnabled();
    /// False whenever the GPU of the current OpenGL context is refused for hardware video.
    static bool HardwareVideoEncodingEnabled();

    // Viewer.
    static bool ShowCheckerboard2D();
    static bool ShowCheckerboard3D();
    static bool ShowFloorPlane();
    static bool ShowMotionPath();
    static bool ShowEffectControls();
    static QColor BackgroundColor();
    /// The defaults of a new view state, read from the preferences above on every call.
    static ledra::PanelRenderState::RenderOptionsDefaults ViewRenderOptionsDefaults();
    static ledra::PanelRenderState::RenderOptionsDefaults RenderOptionsDefaults()
    {
        return ViewRenderOptionsDefaults();
    }
    static bool ShowMouseCoordinates();
    static bool ShowControlDuringPlayback();
    static int MotionPathKeyFrames();
    static bool HideFullScreenPreview();
    void SetHideFullScreenPreview(bool hide);
    static bool FullScreenPreviewEnabled();
    static int FullScreenPreviewScreen();

    // Timelines and media panel (codes of those views).
    static int DefaultVideoTrackSize();
    static int DefaultAudioTrackSize();
    static int DefaultTrackPreviewMode();
    static int DefaultMediaPanelDisplayMode();
    static int DefaultMediaPanelArrangeByMode();
    static int DefaultMediaPanelGroupByMode();
    static int AudioWaveformStyle();
    static int WaveformScaleType();

    // Caching, proxies and export.
    static bool AutoCacheRenderEnabled();
    /// 1..300; an out-of-range stored value is replaced in the store by 5.
    static int AutoCacheRenderDelaySeconds();
    /// Stores only 1..300.
    static void SetAutoCacheRenderDelaySeconds(int seconds);
    static int ProxyMediaQuality();
    static bool ProxyPreferIntegratedGPU();
    static bool RemoveExtensionsFromExportNames();
    static int ExportTimeDisplayFormat();
    void SetExportTimeDisplayFormat(int format);
    static bool BeepSpeakerOnExport();

    // Interface.
    static bool EnableHighDpiScaling();
    void SetEnableHighDpiScaling(bool enable);
    static bool UseNativeColorPicker();
    static void SetUseNativeColorPicker(bool use);
    static bool EnableComboBoxScroll();
    static void SetEnableComboBoxScroll(bool enable);
    static bool ShowMenuBarQuickActions();
    void SetShowMenuBarQuickActions(bool show);
    /// Empty: the system language.
    static QString OverrideLanguage();
    /// An empty text removes the key.
    void SetOverrideLanguage(const QString& language);
    static int StylingTheme();
    void SetStylingTheme(int theme);

    /// Receivers of the two interface switches that take effect at once: the widget library's
    /// native colour picker switch and the application style's combo-box wheel-scrolling switch.
    static void SetNativeColorPickerApplier(std::function<void(bool)> apply);
    static void SetComboBoxScrollApplier(std::function<void(bool)> apply);

    // Prompts.
    static bool ShowQuickTimeDialog();
    static bool ShowProjectSettingsDialog();

    // Render client.
    static bool EnableRenderClientStdoutLog();

    // Quality profiles; render mode 0 is playback, 1 paused viewing.
    static RenderQualityProfile QualityProfile(int mode);
    /// The built-in profile named by `key` ("final" for an unknown key) with the user's switches.
    static RenderQualityProfile RenderProfileSettings(int mode, const QString& key);
    /// The same for either use: the stored switches do not depend on the render mode.
    static RenderProfile RenderProfileSettings(const QString& key) { return RenderProfileSettings(0, key); }
    static void SetRenderProfileSettings(const RenderQualityProfile& profile);
    /// 0 quarter, 1 half, 2 full resolution, 3 full resolution antialiased; not range-checked.
    static int DownsampleMode(int mode);
    /// The render downsample factor of the mode in force for the render mode (views, renders and
    /// the frame cache use the factor): 4 for quarter, 2 for half, else 1 (full size).
    static int DownsampleFactor(int mode);
    /// The factor of a downsample mode, as above.
    static int DownsampleFactorOfMode(int downsampleMode);

    // Folders and caches. The "Default" functions create the folder they name (the export
    // directory excepted) and return native separators.
    static QString DefaultAutoSavePath();
    static QString DefaultVoiceoverPath();
    static QString DefaultDocumentsSubfolder(const QString& name);
    static QString DefaultMediaCacheDB();
    static QString DefaultMediaCacheFiles();
    static QString DefaultTimelineCacheDB();
    static QString DefaultTimelineCacheFiles();
    static QString DefaultExportDirectory();
    static QString DefaultSnapshotDirectory();

    /// A stored folder that is missing, not a folder or not writable is replaced in the store
    /// by the default.
    static QString AutoSavePath();
    static void SetAutoSavePath(const QString& path);
    /// Falls back to the default without storing it.
    static QString VoiceoverPath();
    static QString PresetsPath();
    static QString TutorialsPath();
    static QString LibraryMediaPath();
    static QString LibraryTemplatePath();
    static QString PreRenderDirectoryPath();
    static QString ProxyDirectoryPath();
    /// The cache paths are replaced in the store by their default when the folder that holds
    /// them has gone.
    static QString MediaCacheDB();
    static void SetMediaCacheDB(const QString& path);
    static QString MediaCacheFiles();
    static void SetMediaCacheFiles(const QString& path);
    static QString TimelineCacheDB();
    static void SetTimelineCacheDB(const QString& path);
    static QString TimelineCacheFiles();
    static void SetTimelineCacheFiles(const QString& path);
    static QString ExportDirectory();
    static void SetExportDirectory(const QString& path);
    static QString SnapshotDirectory();
    /// Days, 0..365; other stored values are replaced in the store by 30.
    static int DaysToKeepMediaCacheFiles();
    static void SetDaysToKeepMediaCacheFiles(int days);
    static int DaysToKeepTimelineCacheFiles();
    static void SetDaysToKeepTimelineCacheFiles(int days);

    // Recent projects: at most 6, newest first, only files that still exist.
    static ProjectFileInfoList RecentProjects();
    /// Puts an existing project file at the head of the list and emits
    /// `RecentProjectsListWasChanged`; false, with nothing changed, for anything but an existing file.
    bool AddRecentProject(const QString& path);

signals:
    void MotionPathMaxKeyFramesWasChanged(int32_t motionPathKeyFrames);
    void HighDpiScalingIsEnabledWasChanged(bool enableHighDpiScaling);
    void HideFullScreenPreviewWhenAppInactiveWasChanged(bool hide);
    void ExportTimeDisplayFormatWasChanged(kesp::ui::common::TimeDisplayFormat timeDisplayFormat);
    void UseNativeMenuBarWasChanged(bool useNativeMenuBar);
    void ShowMenuBarQuickActionsWasChanged(bool showQuickActions);
    void RecentProjectsListWasChanged(kesp::ui::common::ProjectFileInfoList recentProjects);

private:
    bool m_restartRequired = false;
};

} // namespace kesp::ui::common
