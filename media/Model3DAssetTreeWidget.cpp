/*
 * Supplies the name, description and thumbnail that the rows of 3D models and 3D animations show.
 * The constructors hand the asset's ID and type to the base widget and add the preview parts and a
 * properties button, while the overridden StoredName, DescriptionText and RequestPreview deliver
 * the content from the asset held by the row. Each static Describe builds its text without needing
 * a widget.
 */
#include "media/Model3DAssetTreeWidget.h"

#include "common/DataType.h"
#include "common/application/KespApplication.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DGroup.h"
#include "engines/ledra/core/TimeCode.h"
#include "engines/ledra/model3d/Model3DGeometry.h"

namespace kesp::ui::media {

namespace {

QPixmap ModelPicture(double ratio)
{
    // A fixed picture from the resources, not a rendering, so all models look alike; `ratio` is
    // the device pixel ratio of the widget that shows it.
    return common::KespApplication::LoadPixmap(QStringLiteral(":/images/images/preset-3d.png"), ratio);
}

} // namespace

// `asset` must not be null: its ID is read before the body runs.
Model3DAssetTreeWidget::Model3DAssetTreeWidget(const std::shared_ptr<ledra::Model3DAsset>& asset, QWidget* parent)
    : AbstractMediaWidget(asset->ID(), common::TypeModel3DAsset, parent)
    , m_asset(asset)
{
    setObjectName(QStringLiteral("Model3DAssetTreeWidget"));
    AddPreviewParts();
    AddPropertiesButton(m_asset);
}

Model3DAssetTreeWidget::~Model3DAssetTreeWidget() = default;

QString Model3DAssetTreeWidget::StoredName() const { return QString::fromStdWString(m_asset->Name()); }

QString Model3DAssetTreeWidget::Describe(const ledra::Model3DAsset& asset)
{
    const auto& geometry = asset.Geometry();
    const qulonglong faces = geometry ? qulonglong(geometry->TriangleCount()) : 0;
    int groups = 0;
    // Only the root's own children count; groups deeper down move with their parent.
    if (const auto& root = asset.RootGroup())
        for (const auto& child : root->ChildGroups())
            if (child && child->UseIndividualTransform())
                ++groups;
    // A cube of 12 triangles whose root has three child groups, two of them with their own
    // transform, gives 12 faces and 2 transform groups.
    return QObject::tr("%1 face(s)\n%2 transform group(s)").arg(faces).arg(groups);
}

QString Model3DAssetTreeWidget::DescriptionText() const { return Describe(*m_asset); }

void Model3DAssetTreeWidget::RequestPreview()
{
    if (Thumbnail())
        Thumbnail()->setPixmap(ModelPicture(devicePixelRatioF()));
}

Model3DAnimationAssetTreeWidget::Model3DAnimationAssetTreeWidget(
    const std::shared_ptr<ledra::Model3DAnimationAsset>& asset, QWidget* parent)
    : AbstractMediaWidget(asset->ID(), common::TypeModel3DAnimationAsset, parent)
    , m_asset(asset)
{
    setObjectName(QStringLiteral("Model3DAnimationAssetTreeWidget"));
    AddPreviewParts(true);
    AddPropertiesButton(m_asset);
}

Model3DAnimationAssetTreeWidget::~Model3DAnimationAssetTreeWidget() = default;

QString Model3DAnimationAssetTreeWidget::StoredName() const { return QString::fromStdWString(m_asset->Name()); }

QString Model3DAnimationAssetTreeWidget::Describe(int status, int frameCount, double frameRate)
{
    switch (status) {
    case ledra::Model3DAnimationAsset::Status_Found:
        // The rate goes through text and back to a number to round it to three decimals without
        // trailing zeros: 29.97003 becomes "29.970" and shows as 29.97, and 25 shows as 25.
        return QObject::tr("%1 @ %2fps")
            .arg(QString::fromStdString(ledra::TimeCode::FromFrame(frameCount, frameRate).ToString()))
            .arg(QString::number(frameRate, 'f', 3).toDouble());
    case ledra::Model3DAnimationAsset::Status_Missing: return QObject::tr("File Not Found");
    case ledra::Model3DAnimationAsset::Status_NotImportable: return QObject::tr("File Error");
    default: return QString();
    }
}

QString Model3DAnimationAssetTreeWidget::DescriptionText() const
{
    // Length and rate are passed whatever the status is, but Describe uses them only for a file
    // that was found.
    return Describe(m_asset->Status(), m_asset->FrameCount(), m_asset->FrameRate());
}

void Model3DAnimationAssetTreeWidget::RequestPreview()
{
    if (!Thumbnail())
        return;
    // Either sign of trouble is enough for the error picture: an asset marked offline, or a status
    // other than found.
    if (m_asset->IsOffline() || m_asset->Status() != ledra::Model3DAnimationAsset::Status_Found)
        ShowErrorPreview();
    else
        Thumbnail()->setPixmap(ModelPicture(devicePixelRatioF()));
}

} // namespace kesp::ui::media
