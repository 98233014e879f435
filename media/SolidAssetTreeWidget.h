#pragma once

#include "engines/ledra/core/KespColor.h"
#include "media/AbstractMediaWidget.h"

#include <QImage>
#include <QSize>

#include <memory>
#include <optional>

namespace kesp::ledra {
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
    /// the colour filled over a checkerboard, which shows only for an alpha not fuzzily 1. The
    /// picture is opaque either way, so it is drawn without an alpha channel: a pixmap takes it as
    /// it is, with no look for transparent pixels and no converted copy.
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
    /// What the shown thumbnail was drawn from.
    struct Drawn {
        ledra::KespColor color;
        QSize size;
        double devicePixelRatio = 1.0;
    };

    std::shared_ptr<ledra::SolidAsset> m_asset;
    std::optional<Drawn> m_drawn;
};

} // namespace kesp::ui::media
