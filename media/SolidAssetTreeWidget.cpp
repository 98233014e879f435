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
    const QSize pixels(int(std::lround(size.width() * devicePixelRatio)),
                       int(std::lround(size.height() * devicePixelRatio)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    const double alpha = color.A();
    QPainter painter(&image);
    // An alpha within a hair of 1 counts as opaque: no checkerboard.
    if (!qFuzzyCompare(float(alpha), 1.0f)) {
        for (int y = 0; y * CheckerSquare < size.height(); ++y)
            for (int x = 0; x * CheckerSquare < size.width(); ++x)
                painter.fillRect(QRect(x * CheckerSquare, y * CheckerSquare, CheckerSquare, CheckerSquare),
                                 (x + y) % 2 == 0 ? CheckerLight() : CheckerDark());
    }
    painter.fillRect(QRect(QPoint(0, 0), size),
                     QColor::fromRgbF(qBound(0.0, double(color.R(false)), 1.0),
                                      qBound(0.0, double(color.G(false)), 1.0),
                                      qBound(0.0, double(color.B(false)), 1.0), qBound(0.0, alpha, 1.0)));
    return image;
}

void SolidAssetTreeWidget::RequestPreview()
{
    auto* thumbnail = Thumbnail();
    if (!thumbnail)
        return;
    ShowPreview(ColourThumbnail(m_asset->Color(), thumbnail->size(), devicePixelRatioF()));
}

} // namespace kesp::ui::media
