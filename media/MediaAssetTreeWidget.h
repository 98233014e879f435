#pragma once

#include "engines/tovel/WaveformPreview.h"
#include "media/AbstractMediaWidget.h"

#include <memory>

namespace kesp::ledra {
class MediaAsset;
}

namespace kesp::ui::proxy {
class ProxyProgressLabel;
}

namespace kesp::ui::media {

class MediaPreviewer;

/// The row widget of an audio or video asset (an image sequence included): frame 0 of the
/// video as thumbnail, for audio alone its waveform once the peak file is there (a drawn sound
/// picture until then), and the stream facts.
class MediaAssetTreeWidget : public AbstractMediaWidget {
    Q_OBJECT

public:
    MediaAssetTreeWidget(const std::shared_ptr<ledra::MediaAsset>& asset,
                         const std::shared_ptr<MediaPreviewer>& previewer, QWidget* parent);
    ~MediaAssetTreeWidget() override;

    /// The description of the asset's facts: "Loading...", the text of a file or load status, or "%1 x %2 pixels\n%3 @
    /// %4fps" for video and "<channels> @ %1Hz" for sound, or "Load Error".
    static QString Describe(const ledra::MediaAsset& asset);
    /// The warnings of the asset's media: a variable frame rate, and HEVC video when no HEVC
    /// decoder is there.
    static QStringList Warnings(const ledra::MediaAsset& asset, bool hevcAvailable);
    /// The warning of an audio conform that failed; none while it has not failed.
    static QStringList AudioWarnings(const ledra::MediaAsset& asset);
    /// True while the asset's audio waits for its conformed samples.
    static bool IsConformingAudio(const ledra::MediaAsset& asset);
    /// Shows the warnings; a proxy that failed shows its own and hides the row's.
    void UpdateWarnings();
    /// Follows a change of the asset's proxy: its record or state (the ring, shown exactly while
    /// the asset has a proxy, and the warnings) and its progress (the ring's percentage).
    void OnFieldChanged(int field);
    void Refresh() override;

    /// A waveform answer: shown in preview mode when style and scale are the current preferences,
    /// over the ground colour at a quarter opacity; an answer for older preferences is dropped.
    void SetWaveformPreview(tovel::WaveformPreview::Style style, tovel::WaveformPreview::Scale scale,
                            const QImage& image);
    /// The ground the waveform is laid on.
    static QColor WaveformGround() { return QColor(37, 75, 52); }

protected:
    QString StoredName() const override;
    QString DescriptionText() const override;
    void RequestPreview() override;
    /// Also while the media is still loading.
    bool Animates() const override;

private:
    void UpdateProxy();

    std::shared_ptr<ledra::MediaAsset> m_asset;
    std::weak_ptr<MediaPreviewer> m_previewer;
    /// The preferences of the waveform request on its way.
    int m_askedStyle = -1;
    int m_askedScale = -1;
    proxy::ProxyProgressLabel* m_proxy = nullptr;
};

} // namespace kesp::ui::media
