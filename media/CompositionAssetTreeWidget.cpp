/*
 * Shows one composite shot as a row and keeps it in step with the shot. The constructor builds the
 * indicators, then fills them with the same Update methods that OnFieldChanged calls later, so
 * first state and later changes follow one path. RequestPreview picks the picture: a stored
 * thumbnail wins, then a pre-render frame asked of the previewer, then the fixed picture. Clicks
 * leave as signals and change nothing on the shot here. The shot is held by a shared pointer but
 * the previewer only weakly, so a request has to allow for its absence.
 */
#include "media/CompositionAssetTreeWidget.h"

#include "common/DataField.h"
#include "common/DataType.h"
#include "common/application/KespApplication.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/PreRenders.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/TimeCode.h"
#include "media/MediaPreviewer.h"
#include "prerender/ProgressLabels.h"

#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QToolButton>

namespace kesp::ui::media {

// The asset must not be null: the base class initializer already reads its ID.
CompositionAssetTreeWidget::CompositionAssetTreeWidget(const std::shared_ptr<ledra::CompositionAsset>& asset,
                                                       const std::shared_ptr<MediaPreviewer>& previewer,
                                                       QWidget* parent)
    : AbstractMediaWidget(asset->ID(), common::TypeCompositionAsset, parent)
    , m_asset(asset)
    , m_previewer(previewer)
{
    setObjectName(QStringLiteral("CompositionAssetTreeWidget"));
    SetLayoutForm({"horizontalLayout", "verticalLayout", "horizontalLayout_2", 3, 40});
    AddPreviewParts();
    m_templateIcon = new QLabel(this);
    m_templateIcon->setObjectName(QStringLiteral("labelPublished"));
    m_templateIcon->setPixmap(
        common::KespApplication::LoadPixmap(QStringLiteral(":/images/images/publish.png"), devicePixelRatioF()));
    m_templateIcon->setToolTip(tr("Composite Shot Template"));
    AddIndicator(m_templateIcon);

    m_preRender = new prerender::PreRenderProgressLabel(this);
    m_preRender->setObjectName(QStringLiteral("labelPreRenderProgress"));
    m_preRender->setMinimumSize(16, 16);
    m_preRender->setProperty("icon-only", true);
    AddIndicator(m_preRender);

    m_primary = new QToolButton(this);
    m_primary->setObjectName(QStringLiteral("toolButtonPrimary"));
    m_primary->setFocusPolicy(Qt::NoFocus);
    m_primary->setContextMenuPolicy(Qt::NoContextMenu);
    m_primary->setCheckable(true);
    m_primary->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_primary->setArrowType(Qt::LeftArrow);
    m_primary->setProperty("icon-only", true);
    m_primary->setProperty("special-style", QStringLiteral("primary-comp"));
    m_primary->setToolTip(tr("Set primary composite shot for Zavora integration"));
    AddIndicator(m_primary);

    m_properties = AddPropertiesButton(m_asset);

    // These three calls dereference the icon, the ring and the switch without a check, so they
    // have to come after all of them are created.
    UpdatePublishedIndicator();
    UpdatePrimary();
    UpdatePreRender();
    // A shot of a locked template has no settings to show.
    if (!m_asset->Template().IsEditable()) {
        m_properties->hide();
        m_properties->setEnabled(false);
    }
    // The clicked signal comes from user action only, not from setChecked, so UpdatePrimary cannot
    // send a change back as a request.
    connect(m_primary, &QToolButton::clicked, this, [this](bool checked) { emit SetPrimary(m_asset, checked); });
}

void CompositionAssetTreeWidget::UpdatePrimary()
{
    // setChecked would still emit toggled; blocking it keeps a mere refresh from reaching
    // listeners as a choice.
    const QSignalBlocker quiet(m_primary);
    m_primary->setChecked(m_asset->IsPrimary());
}

// Hands the ring the present pre-render, null included, so it does not go on following an earlier
// one; without a pre-render the ring is hidden.
void CompositionAssetTreeWidget::UpdatePreRender()
{
    const auto preRender = ledra::PreRenderOf(*m_asset);
    m_preRender->SetPreRender(preRender);
    m_preRender->setVisible(preRender != nullptr);
}

void CompositionAssetTreeWidget::UpdatePublishedIndicator()
{
    m_templateIcon->setVisible(m_asset->Template().HasPublishedProperties());
}

// The indicators are updated in every display mode, the description and the picture only in
// preview mode. A progress change just moves the percentage, while a state change gives the ring
// its pre-render anew. Other fields are ignored.
void CompositionAssetTreeWidget::OnFieldChanged(int field)
{
    // The field that tells a new thumbnail file.
    constexpr int thumbnailField = 2627;
    // The field that tells a change of the published properties.
    constexpr int publishedField = 2623;
    // The fields of the shot's pre-render: its state and its progress.
    constexpr int preRenderStateField = 2625;
    constexpr int preRenderProgressField = 2626;
    switch (field) {
    case common::FieldAssetWidth:
    case common::FieldAssetHeight:
    case common::FieldCompositeShotDuration:
    case common::FieldCompositeShotAssetFrameRate:
    case common::FieldCompositeShotAudioSampleRate:
        if (DisplayMode() == PreviewMode && Description())
            Description()->setText(DescriptionText());
        break;
    case publishedField: UpdatePublishedIndicator(); break;
    case common::FieldCompositeShotAssetPrimary: UpdatePrimary(); break;
    case preRenderStateField: UpdatePreRender(); break;
    case preRenderProgressField:
        if (const auto preRender = ledra::PreRenderOf(*m_asset))
            m_preRender->SetPercentage(preRender->Progress());
        break;
    case thumbnailField:
        if (DisplayMode() == PreviewMode)
            RequestPreview();
        break;
    default: break;
    }
}

CompositionAssetTreeWidget::~CompositionAssetTreeWidget() = default;

QString CompositionAssetTreeWidget::StoredName() const { return QString::fromStdWString(m_asset->Name()); }

QString CompositionAssetTreeWidget::Describe(const ledra::CompositionAsset& asset)
{
    // The rate is normalized once and used for both the time code and the shown figure, so the two
    // cannot disagree.
    const ledra::AudioVideoSettings& settings = asset.Settings();
    const double rate = ledra::AudioVideoSettings::NormalizeFrameRate(settings.FrameRate());
    const QString duration =
        QString::fromStdString(ledra::TimeCode::FromFrame(ledra::FrameNumber(settings.FrameCount()), rate).ToString());
    // Rounding through text and back drops the trailing zeros: 24000/1001 becomes "23.976" and
    // shows as 23.976, while 25 becomes "25.000" and shows as 25.
    const double shown = QString::number(rate, 'f', 3).toDouble();
    return tr("%1 x %2 pixels\n%3 @ %4fps, stereo @ %5Hz")
        .arg(settings.Width())
        .arg(settings.Height())
        .arg(duration)
        .arg(shown)
        .arg(ledra::AudioVideoSettings::AudioSampleRateValue(settings.AudioSampleRate()));
}

QString CompositionAssetTreeWidget::DescriptionText() const { return Describe(*m_asset); }

// The base class gets the event in every case, so other buttons and locked templates keep the
// ordinary handling.
void CompositionAssetTreeWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_asset->Template().IsEditable())
        emit OpenComposition(ID(), -100.0);
    AbstractMediaWidget::mouseDoubleClickEvent(event);
}

void CompositionAssetTreeWidget::ShowDefaultPreview()
{
    // Loading has to end here, because RequestPreview sends no new frame request while it is still
    // on.
    SetLoadingPreview(false);
    if (Thumbnail())
        Thumbnail()->setPixmap(common::KespApplication::LoadPixmap(
            QStringLiteral(":/images/images/file-comp-preview.png"), devicePixelRatioF()));
    UpdateAnimation();
}

void CompositionAssetTreeWidget::ShowErrorPreview() { ShowDefaultPreview(); }

void CompositionAssetTreeWidget::RequestPreview()
{
    if (!Thumbnail())
        return;
    const double ratio = devicePixelRatioF();
    const auto previewer = m_previewer.lock();
    if (const QString path = QString::fromStdWString(m_asset->ThumbnailPath()); !path.isEmpty()) {
        // The stored thumbnail, scaled to the preview box's height; it never animates.
        const QImage stored(path);
        if (stored.isNull()) {
            // Calls the base version by name: an unreadable thumbnail file gets the general error
            // picture, whereas this class's override would show the composite-shot picture.
            AbstractMediaWidget::ShowErrorPreview();
            return;
        }
        // The height is in device pixels: a box of 60 at ratio 2 gives a 120 pixel image, which
        // the ratio set below draws 60 high. Without a previewer the fixed height stands in.
        const int box = previewer ? previewer->PreviewSize().height() : ThumbnailHeight;
        QImage scaled = stored.scaledToHeight(int(box * ratio), Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(ratio);
        ShowPreview(scaled);
        return;
    }
    const auto preRender = ledra::PreRenderOf(*m_asset);
    if (!previewer || !preRender || !preRender->HasVideo()) {
        ShowDefaultPreview();
        return;
    }
    // Frame 0 of the pre-render; the shot's picture waits, animated, until it comes.
    if (IsLoadingPreview())
        return;
    Thumbnail()->setPixmap(
        common::KespApplication::LoadPixmap(QStringLiteral(":/images/images/file-comp-preview.png"), ratio));
    // Turned on before the request goes out, so that an answer arriving during the call already
    // finds the loading state.
    SetLoadingPreview(true);
    previewer->RequestCompositionFrame(m_asset, ratio);
}

} // namespace kesp::ui::media
