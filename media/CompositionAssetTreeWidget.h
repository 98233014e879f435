#pragma once

#include "media/AbstractMediaWidget.h"

#include <memory>

class QToolButton;

namespace kesp::ledra {
class AbstractAsset;
class CompositionAsset;
} // namespace kesp::ledra

namespace kesp::ui::prerender {
class PreRenderProgressLabel;
}

namespace kesp::ui::media {

class MediaPreviewer;

/// The row widget of a composite shot: its stored thumbnail file scaled to the preview height,
/// else frame 0 of its pre-render through the previewer, else the composite-shot picture; and
/// "%1 x %2 pixels\n%3 @ %4fps, stereo @ %5Hz" as description. Beside the name: the template
/// icon, the ring of the shot's pre-render, the switch that makes it the project's primary shot
/// and, for a shot whose template may be edited, the properties button. A left double click on
/// such a shot asks for it to open.
class CompositionAssetTreeWidget : public AbstractMediaWidget {
    Q_OBJECT

public:
    CompositionAssetTreeWidget(const std::shared_ptr<ledra::CompositionAsset>& asset,
                               const std::shared_ptr<MediaPreviewer>& previewer, QWidget* parent);
    ~CompositionAssetTreeWidget() override;

    /// The description of the shot's settings: size, length as a time code at its rate, the rate
    /// to three decimals in its shortest form and the sample rate.
    static QString Describe(const ledra::CompositionAsset& asset);
    /// A previewer error shows the composite-shot picture.
    void ShowErrorPreview() override;
    /// Follows a change of one of the shot's fields: its size, length, rate and sample rate
    /// (the description, in preview mode), its published properties (the template icon), its
    /// primary flag (the switch), its pre-render's state and progress (the ring) and its
    /// thumbnail file (the preview, in preview mode).
    void OnFieldChanged(int field);
    /// Shown while the shot's template publishes properties.
    QLabel* TemplateIcon() const { return m_templateIcon; }

signals:
    /// The primary switch was clicked to `isPrimary`; the bin makes the change.
    void SetPrimary(std::shared_ptr<kesp::ledra::CompositionAsset> compAsset, bool isPrimary);
    /// The shot is to open in its editor at the default position (-100 sub-frames).
    void OpenComposition(qvtl::QvID id, double ctiSubFrames);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    QString StoredName() const override;
    QString DescriptionText() const override;
    void RequestPreview() override;

private:
    void ShowDefaultPreview();
    void UpdatePublishedIndicator();
    void UpdatePrimary();
    void UpdatePreRender();

    std::shared_ptr<ledra::CompositionAsset> m_asset;
    std::weak_ptr<MediaPreviewer> m_previewer;
    QLabel* m_templateIcon = nullptr;
    prerender::PreRenderProgressLabel* m_preRender = nullptr;
    QToolButton* m_primary = nullptr;
    QToolButton* m_properties = nullptr;
};

} // namespace kesp::ui::media
