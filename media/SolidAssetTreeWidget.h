#pragma once

#include "media/AbstractMediaWidget.h"

#include <QImage>

#include <memory>

namespace kesp::ledra {
class KespColor;
class SolidAsset;
} // namespace kesp::ledra

namespace kesp::ui::media {

/// The row widget of a plane: its size as description and a thumbnail drawn here from its
/// colour, over a checkerboard when the colour is not opaque. A click on the thumbnail does
/// nothing.
class SolidAssetTreeWidget : public AbstractMediaWidget {
    Q_OBJECT

public:
    SolidAssetTreeWidget(const std::shared_ptr<ledra::SolidAsset>& asset, QWidget* parent);
    ~SolidAssetTreeWidget() override;

    /// The thumbnail of a plane colour, `size` device-independent pixels at `devicePixelRatio`:
    /// the colour filled over a checkerboard, which shows only for an alpha not fuzzily 1.
    static QImage ColourThumbnail(const ledra::KespColor& color, const QSize& size, double devicePixelRatio);
    /// The checkerboard's squares, in device-independent pixels, and its two greys.
    static constexpr int CheckerSquare = 8;
    static QColor CheckerLight() { return QColor(204, 204, 204); }
    static QColor CheckerDark() { return QColor(153, 153, 153); }

protected:
    QString StoredName() const override;
    QString DescriptionText() const override;
    void RequestPreview() override;

private:
    std::shared_ptr<ledra::SolidAsset> m_asset;
};

} // namespace kesp::ui::media
