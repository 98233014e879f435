#pragma once

#include "media/AbstractMediaWidget.h"

#include <memory>

namespace kesp::ledra {
class ImageAsset;
}

namespace kesp::ui::media {

class MediaPreviewer;

/// The row widget of a still image: the scaled image and "%1 x %2 pixels".
class ImageAssetTreeWidget : public AbstractMediaWidget {
    Q_OBJECT

public:
    ImageAssetTreeWidget(const std::shared_ptr<ledra::ImageAsset>& asset,
                         const std::shared_ptr<MediaPreviewer>& previewer, QWidget* parent);
    ~ImageAssetTreeWidget() override;

protected:
    QString StoredName() const override;
    QString DescriptionText() const override;
    void RequestPreview() override;

private:
    std::shared_ptr<ledra::ImageAsset> m_asset;
    std::weak_ptr<MediaPreviewer> m_previewer;
};

} // namespace kesp::ui::media
