/*
 * Holds the editable values of a plane as six variants and fills them from a project, a timeline
 * or an existing plane. Load builds them in layers, later writes replacing earlier ones, and
 * MatchTimeline puts back the bare timeline size. Both write through Set, which sends no signal,
 * so they wrap the work in a model reset; setData signals the one row it changes. SaveDefaults
 * writes under the same keys that Load reads, so one plane's settings become the next one's offer.
 */
#include "media/PlaneSettingsDialogModel.h"

#include "common/DataType.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "engines/ledra/sequence/EditorSequence.h"

#include <QColor>

namespace kesp::ui::media {

namespace {

QString OptionsGroup() { return QStringLiteral("Options"); }
QString PlaneColorKey() { return QStringLiteral("PlaneColor"); }

/// The composite shot the project names as its active timeline, if it still exists.
std::shared_ptr<ledra::CompositionAsset> ActiveShot(const ledra::Project& project)
{
    const ledra::ProjectMetadata& metadata = project.Metadata();
    if (!metadata.HasQvIDValue(project.ID(), PlaneSettingsDialogModel::kActiveTimelineId))
        return nullptr;
    const qvtl::QvID id = metadata.QvIDValue(project.ID(), PlaneSettingsDialogModel::kActiveTimelineId);
    if (id.IsNull())
        return nullptr;
    // The stored identifier can outlive its asset or name another kind. The type test has to stay
    // ahead of the static cast below, which checks nothing itself.
    const auto asset = project.Assets().GetByID(id);
    if (!asset || asset->Type() != ledra::AssetType_Composition)
        return nullptr;
    return std::static_pointer_cast<ledra::CompositionAsset>(asset);
}

} // namespace

PlaneSettingsDialogModel::PlaneSettingsDialogModel(QObject* parent)
    : QAbstractListModel(parent)
{
    m_rows[RowName] = QString();
    m_rows[RowWidth] = 0;
    m_rows[RowHeight] = 0;
    m_rows[RowPixelAspect] = 0;
    m_rows[RowPixelAspectValue] = 1.0;
    m_rows[RowColor] = QColor();
}

PlaneSettingsDialogModel::~PlaneSettingsDialogModel() = default;

int PlaneSettingsDialogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : RowCount; }

QVariant PlaneSettingsDialogModel::data(const QModelIndex& index, int /*role*/) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= RowCount)
        return {};
    return m_rows[index.row()];
}

// Stores the value converted to the row's type, so the text "1920" becomes the number 1920 and
// text that is no number becomes 0. Rows don't follow one another: writing the aspect index leaves
// the ratio row alone.
bool PlaneSettingsDialogModel::setData(const QModelIndex& index, const QVariant& value, int /*role*/)
{
    if (!index.isValid())
        return false;
    switch (index.row()) {
    case RowName: m_rows[RowName] = value.toString(); break;
    case RowWidth:
    case RowHeight:
    case RowPixelAspect: m_rows[index.row()] = value.toInt(); break;
    case RowPixelAspectValue: m_rows[RowPixelAspectValue] = value.toDouble(); break;
    case RowColor: m_rows[RowColor] = value.value<QColor>(); break;
    default: return false;
    }
    emit dataChanged(index, index);
    return true;
}

// Emits nothing and checks no bounds: call it with a valid Row and between beginResetModel and
// endResetModel, or views keep showing old values.
void PlaneSettingsDialogModel::Set(int row, const QVariant& value) { m_rows[row] = value; }

void PlaneSettingsDialogModel::TakeSize(int width, int height, int index, bool customToSquare)
{
    // The swap comes before the ratio lookup so that index and ratio agree: a custom aspect taken
    // from a timeline is offered as square in both rows. An existing plane passes false and keeps
    // its custom index.
    if (customToSquare && index == ledra::PAR_Custom)
        index = ledra::PAR_Square;
    Set(RowWidth, width);
    Set(RowHeight, height);
    Set(RowPixelAspect, index);
    Set(RowPixelAspectValue, ledra::AudioVideoSettings::PARValue(static_cast<ledra::PAR>(index)));
}

void PlaneSettingsDialogModel::TakeRemembered(const std::shared_ptr<ledra::Project>& project,
                                              const qvtl::QvID& timeline)
{
    // Each key is optional and replaces only its own values, so this has to run after TakeSize.
    // With a 1920 x 1080 timeline and only a width of 1280 remembered, the offer is 1280 x 1080.
    const ledra::ProjectMetadata& metadata = project->Metadata();
    if (metadata.HasIntegerValue(timeline, kLastWidth))
        Set(RowWidth, metadata.IntegerValue(timeline, kLastWidth));
    if (metadata.HasIntegerValue(timeline, kLastHeight))
        Set(RowHeight, metadata.IntegerValue(timeline, kLastHeight));
    if (metadata.HasIntegerValue(timeline, kLastPixelAspect)) {
        const int index = metadata.IntegerValue(timeline, kLastPixelAspect);
        Set(RowPixelAspect, index);
        Set(RowPixelAspectValue, ledra::AudioVideoSettings::PARValue(static_cast<ledra::PAR>(index)));
    }
}

void PlaneSettingsDialogModel::Load(const std::shared_ptr<ledra::Project>& project,
                                    const std::shared_ptr<ledra::SolidAsset>& plane)
{
    beginResetModel();
    const int planes = project ? int(project->Assets().GetByType(ledra::AssetType_Solid).size()) : 0;
    // The number comes from the count of solids, not from their names: three solids give "New
    // Plane 4", no project gives "New Plane 1".
    Set(RowName, QStringLiteral("%1 %2").arg(tr("New Plane")).arg(planes + 1));
    Set(RowColor, common::KespUserPref::Value(OptionsGroup(), PlaneColorKey(), QColor(0, 0, 0, 255)).value<QColor>());
    // The sequence is the baseline for a new plane, and stays the offer when the active composite
    // shot can't be found further down.
    if (project && project->Sequence()) {
        const ledra::AudioVideoSettings& settings = project->Sequence()->Settings();
        TakeSize(settings.Width(), settings.Height(), settings.PixelAspectRatio(), true);
        TakeRemembered(project, project->Sequence()->ID());
    }
    if (plane) {
        Set(RowName, QString::fromStdWString(plane->Name()));
        TakeSize(plane->Width(), plane->Height(), plane->PixelAspectRatio(), false);
        const ledra::KespColor& color = plane->Color();
        Set(RowColor, QColor::fromRgbF(color.R(false), color.G(false), color.B(false), color.A()));
    } else if (project && project->Metadata().HasIntegerValue(project->ID(), kActiveTimelineKind)
               && project->Metadata().IntegerValue(project->ID(), kActiveTimelineKind)
                   == common::TypeCompositionAsset) {
        if (const auto shot = ActiveShot(*project)) {
            const ledra::AudioVideoSettings& settings = shot->Settings();
            // TakeSize overwrites all four size and aspect rows, so nothing remembered for the
            // sequence leaks into the shot's offer.
            TakeSize(settings.Width(), settings.Height(), settings.PixelAspectRatio(), true);
            TakeRemembered(project, shot->ID());
        }
    }
    endResetModel();
}

void PlaneSettingsDialogModel::MatchTimeline(const std::shared_ptr<ledra::Project>& project)
{
    beginResetModel();
    if (project) {
        const ledra::ProjectMetadata& metadata = project->Metadata();
        // A project that records no kind is treated as showing its sequence. Remembered sizes
        // aren't applied here, so a width of 1280 offered by Load goes back to the timeline's
        // 1920. Name and colour stay.
        const int kind = metadata.HasIntegerValue(project->ID(), kActiveTimelineKind)
            ? metadata.IntegerValue(project->ID(), kActiveTimelineKind)
            : common::TypeSequence;
        if (kind == common::TypeSequence) {
            if (project->Sequence()) {
                const ledra::AudioVideoSettings& settings = project->Sequence()->Settings();
                TakeSize(settings.Width(), settings.Height(), settings.PixelAspectRatio(), true);
            }
        } else if (kind == common::TypeCompositionAsset) {
            if (const auto shot = ActiveShot(*project)) {
                const ledra::AudioVideoSettings& settings = shot->Settings();
                TakeSize(settings.Width(), settings.Height(), settings.PixelAspectRatio(), true);
            }
        }
    }
    endResetModel();
}

void PlaneSettingsDialogModel::SaveDefaults(const std::shared_ptr<ledra::Project>& project) const
{
    common::KespUserPref::SetValue(OptionsGroup(), PlaneColorKey(), m_rows[RowColor].value<QColor>());
    if (!project)
        return;
    ledra::ProjectMetadata& metadata = project->Metadata();
    qvtl::QvID timeline = qvtl::QvID::Null();
    if (metadata.HasQvIDValue(project->ID(), kActiveTimelineId))
        timeline = metadata.QvIDValue(project->ID(), kActiveTimelineId);
    // Falls back to the sequence when no active timeline is recorded. The identifier must match
    // the one Load hands to TakeRemembered, or the sizes are not offered again.
    if (timeline.IsNull() && project->Sequence())
        timeline = project->Sequence()->ID();
    if (timeline.IsNull())
        return;
    metadata.SetIntegerValue(timeline, kLastWidth, m_rows[RowWidth].toInt());
    metadata.SetIntegerValue(timeline, kLastHeight, m_rows[RowHeight].toInt());
    metadata.SetIntegerValue(timeline, kLastPixelAspect, m_rows[RowPixelAspect].toInt());
}

} // namespace kesp::ui::media
