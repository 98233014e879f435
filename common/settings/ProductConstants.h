#pragma once

#include "engines/ledra/core/KespColor.h"
#include "qvtl/QvID.h"

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace kesp::ui::common {

// Identity values, the same in both editions.
constexpr char kOrganizationName[] = "Tessaro";
constexpr char kApplicationName[] = "Zavora Dazezov";
constexpr char kSingleInstanceKey[] = "KbjmscIzkgamk-9JGI04TZ-1P76-2B2F-U6S5-80FQ727U1088";
constexpr char kTranslationFilePrefix[] = "ZavoraDazezov_";
/// Settings group of the organisation-wide "AllowMultipleInstances".
constexpr char kMultipleInstancesGroup[] = "Corvel";
constexpr char kCrashReporterApplicationName[] = "Corvel";

/// Root element of composite-shot files, in both editions.
constexpr char kCompositeShotRootElement[] = "KespCompositeShot";

// Class names the docking framework compares with metaObject()->className(), exactly.
constexpr char kContainerClassName[] = "kesp::ui::Container";
constexpr char kContainerGroupClassName[] = "kesp::ui::ContainerGroup";
constexpr char kContainerSplitterClassName[] = "kesp::ui::ContainerSplitter";
constexpr char kTabClassName[] = "kesp::ui::Tab";
constexpr char kTabSpacerClassName[] = "kesp::ui::TabSpacer";
/// Class name of the panel base, for QObject::inherits.
constexpr char kAbstractPanelClassName[] = "kesp::ui::AbstractPanel";

constexpr std::array<const char*, 4> kQualityProfileKeys{"fastest", "quick", "draft", "final"};
/// The switches of the render profiles, in the order of the quality settings page.
constexpr std::array<const char*, 6> kRenderProfileSwitchKeys{
    "profile-2d-effects-rendering", "profile-lights",      "profile-shadows",
    "profile-reflections",          "profile-motion-blur", "profile-depth-of-field"};

/// Time-code texts of the default lengths of new composite shots and editing sequences.
constexpr char kDefaultCompositionLength[] = "00:00:30:00";
constexpr char kDefaultEditorSequenceLength[] = "00:05:00:00";

/// Time-code rate of the default lengths: AudioVideoSettings::FrameRateFromEnum(5), 30 fps.
double DefaultDurationFrameRate();
/// The longest default length in frames: the rate above times 36000 (ten hours), truncated.
std::int32_t LongestDefaultDurationFrames();

QColor DefaultBackgroundColor();
/// Text colour of a marked shortcut field.
QColor MarkedShortcutTextColor();

constexpr char kWorkspaceFileExtension[] = ".cvw";
/// "*" followed by the workspace file extension.
QString WorkspaceFileFilter();
constexpr char kExportPresetFileExtension[] = ".cvxp";

/// A built-in export preset; the extension and display name are translated.
struct BuiltInExportPreset {
    QString identifier;
    QString extension;
    QString displayName;
};

/// MP4, AVI, MOV and WAV, in this order, translated in the current language.
std::vector<BuiltInExportPreset> BuiltInExportPresets();

/// "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF": marks hidden items and skipped list entries in project files.
qvtl::QvID AllOnesId();
/// Identifier of the "Custom" entry of the template list.
qvtl::QvID CustomTemplateId();

constexpr char kModel3DMaterialTag[] = "Model3DMaterial";
constexpr char kColorOverlifeKind[] = "colorOverlife";
constexpr char kAlphaOverlifeKind[] = "alphaOverlife";
constexpr char kTrackingOptionsGroup[] = "TrackingOptions";

/// The zoom menu of the viewer's scale button, in menu order.
constexpr std::array<double, 14> kZoomFactors{64, 32, 16, 8, 4, 2, 1, 0.667, 0.5, 0.25, 0.125, 0.063, 0.031, 0.015};

constexpr wchar_t kTimeCodeBarFont[] = L"Trebuchet MS";

/// Colours of the on-canvas controls, the time-code bar and the frame cache's debug drawing.
namespace ProductColors {
extern const kesp::ledra::KespColor White;
extern const kesp::ledra::KespColor Red;
extern const kesp::ledra::KespColor Green;
extern const kesp::ledra::KespColor Blue;
extern const kesp::ledra::KespColor HighlightBlue;
extern const kesp::ledra::KespColor TranslucentWhite;
extern const kesp::ledra::KespColor LightRed;
extern const kesp::ledra::KespColor LightGreen;
extern const kesp::ledra::KespColor TimeCodeBarGrey;
extern const kesp::ledra::KespColor TimeCodeBarBlue;
/// The four squares of RenderDebugSquare, in order.
extern const std::array<kesp::ledra::KespColor, 4> RenderDebugSquare;
} // namespace ProductColors

} // namespace kesp::ui::common
