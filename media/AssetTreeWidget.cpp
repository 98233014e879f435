/*
 * Shows an asset's name and its pixel size as a media row, reading both from the shared asset on
 * request.
 */
#include "media/AssetTreeWidget.h"

#include "engines/ledra/assets/AbstractAsset.h"

namespace kesp::ui::media {

AssetTreeWidget::AssetTreeWidget(const std::shared_ptr<ledra::AbstractAsset>& asset, int kind, QWidget* parent)
    : AbstractMediaWidget(asset->ID(), kind, parent)
    , m_asset(asset)
{
    setObjectName(QStringLiteral("AssetTreeWidget"));
    // Called once m_asset is set, because StoredName and DescriptionText dereference it; a base
    // constructor could not reach these overrides.
    AddPreviewParts();
}

AssetTreeWidget::~AssetTreeWidget() = default;

QString AssetTreeWidget::StoredName() const { return QString::fromStdWString(m_asset->Name()); }

QString AssetTreeWidget::DescriptionText() const
{
    if (m_asset->Width() <= 0 || m_asset->Height() <= 0)
        return QString();
    return tr("%1 x %2 pixels").arg(m_asset->Width()).arg(m_asset->Height());
}

} // namespace kesp::ui::media
