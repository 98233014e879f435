/*
 * Shows a plane asset with its stored name, its size as description text and a thumbnail painted
 * from its colour, not read from a file. RequestPreview compares colour, size and pixel ratio with
 * what it drew last and calls ColourThumbnail only when one of them differs. The asset must not be
 * null, since the constructor dereferences it before its body runs.
 */
#include "media/SolidAssetTreeWidget.h"

#include "common/DataType.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/KespColor.h"

#include <QPainter>
#include <QtGlobal>

#include <cmath>

namespace kesp::ui::media {

SolidAssetTreeWidget::SolidAssetTreeWidget(const std::shared_ptr<ledra::SolidAsset>& asset, QWidget* parent)
    : AbstractMediaWidget(asset->ID(), common::TypeSolidAsset, parent)
    , m_asset(asset)
{
    setObjectName(QStringLiteral("SolidAssetTreeWidget"));
    SetLayoutForm({"horizontalLayout_2", "verticalLayout", "horizontalLayout", 4, 40});
    AddPreviewParts(false);
    AddPropertiesButton(m_asset);
}

SolidAssetTreeWidget::~SolidAssetTreeWidget() = default;

QString SolidAssetTreeWidget::StoredName() const { return QString::fromStdWString(m_asset->Name()); }

QString SolidAssetTreeWidget::DescriptionText() const
{
    return tr("%1 x %2 pixels").arg(m_asset->Width()).arg(m_asset->Height());
}

QImage SolidAssetTreeWidget::ColourThumbnail(const ledra::KespColor& color, const QSize& size, double devicePixelRatio)
{
    // Device pixels here, logical ones below: 40 x 30 at ratio 1.5 gives a 60 x 45 image, while
    // the painter goes on working in 40 x 30. An empty size gives a null image, handed back before
    // any painting.
    const QSize pixels(int(std::lround(size.width() * devicePixelRatio)),
                       int(std::lround(size.height() * devicePixelRatio)));
    QImage image(pixels, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::black);
    const double alpha = color.A();
    // An alpha within a hair of 1 counts as opaque: no checkerboard.
    const bool opaque = qFuzzyCompare(float(alpha), 1.0f);
    QPainter painter(&image);
    if (!opaque) {
        // Squares may overhang the right and bottom edges, where the painter clips them.
        for (int y = 0; y * CheckerSquare < size.height(); ++y)
            for (int x = 0; x * CheckerSquare < size.width(); ++x)
                painter.fillRect(QRect(x * CheckerSquare, y * CheckerSquare, CheckerSquare, CheckerSquare),
                                 (x + y) % 2 == 0 ? CheckerLight() : CheckerDark());
    }
    // A translucent colour blends over the squares. Channels are clamped, so 1.5 is painted as
    // 1.0.
    painter.fillRect(
        QRect(QPoint(0, 0), size),
        QColor::fromRgbF(qBound(0.0, double(color.R(false)), 1.0), qBound(0.0, double(color.G(false)), 1.0),
                         qBound(0.0, double(color.B(false)), 1.0), opaque ? 1.0 : qBound(0.0, alpha, 1.0)));
    return image;
}

void SolidAssetTreeWidget::RequestPreview()
{
    auto* thumbnail = Thumbnail();
    if (!thumbnail)
        return;
    // The bin refreshes a row as it files it and again as it sets the row's mode: a thumbnail of
    // the same colour at the same size stays as it is.
    Drawn wanted{m_asset->Color(), thumbnail->size(), devicePixelRatioF()};
    if (m_drawn && m_drawn->color == wanted.color && m_drawn->size == wanted.size
        && m_drawn->devicePixelRatio == wanted.devicePixelRatio)
        return;
    ShowPreview(ColourThumbnail(wanted.color, wanted.size, wanted.devicePixelRatio));
    // Comes last because it moves from wanted. The early return for a missing thumbnail records
    // nothing, so a later call still draws.
    m_drawn = std::move(wanted);
}

} // namespace kesp::ui::media
