/*
 * Fills in the still-image parts of a media row: its name, its size text and the request for its
 * thumbnail. The row shares ownership of the asset but holds the previewer weakly, so it does not
 * keep it alive.
 */
#include "media/ImageAssetTreeWidget.h"

#include "common/DataType.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "media/MediaPreviewer.h"

namespace kesp::ui::media {

ImageAssetTreeWidget::ImageAssetTreeWidget(const std::shared_ptr<ledra::ImageAsset>& asset,
                                           const std::shared_ptr<MediaPreviewer>& previewer, QWidget* parent)
    : AbstractMediaWidget(asset->ID(), common::TypeImageAsset, parent)
    , m_asset(asset)
    , m_previewer(previewer)
{
    setObjectName(QStringLiteral("ImageAssetTreeWidget"));
    SetLayoutForm({"horizontalLayout_3", "verticalLayout_2", "horizontalLayout_2", 4, 40});
    AddPreviewParts(true);
    AddPropertiesButton(m_asset);
}

ImageAssetTreeWidget::~ImageAssetTreeWidget() = default;

QString ImageAssetTreeWidget::StoredName() const { return QString::fromStdWString(m_asset->Name()); }

QString ImageAssetTreeWidget::DescriptionText() const
{
    // A found image without a positive width also counts as a load error, which keeps "0 x 0
    // pixels" off the row.
    if (m_asset->Status() != ledra::ImageAsset::Status_Found || m_asset->Width() <= 0)
        return tr("Load Error");
    return tr("%1 x %2 pixels").arg(m_asset->Width()).arg(m_asset->Height());
}

void ImageAssetTreeWidget::RequestPreview()
{
    const auto previewer = m_previewer.lock();
    if (!previewer || !Thumbnail() || IsLoadingPreview())
        return;
    if (m_asset->Status() != ledra::ImageAsset::Status_Found) {
        ShowErrorPreview();
        return;
    }
    // Set before the request, so a repeated call returns above while the flag is on.
    SetLoadingPreview(true);
    previewer->RequestImage(m_asset, devicePixelRatioF());
}

} // namespace kesp::ui::media
