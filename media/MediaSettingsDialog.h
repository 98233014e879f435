#pragma once

#include "common/AssetInfo.h"
#include "widgets/KespDialog.h"

#include <memory>

namespace kesp::ledra {
class MediaAsset;
}

namespace kesp::ui::common {
class KespDocument;
}

namespace kesp::ui::media {

class MediaSettingsDialogModel;

/// "Media Properties" of one audio/video asset: its name and the file's facts (path, last path
/// of a range, container, duration, resolution, bit depth, video codec, audio format, sample
/// rate and codec, merged audio path), the interpretation of its video (frame rate, pixel
/// aspect, alpha, colour levels and space, each with "From File" where the file gives one), the
/// audio stream in use when there are several, and hardware decoding. "groupBoxRelink" (its
/// "toolButtonRelink" emits `Relink`) shows for a missing file, "groupBoxInvalid" for one that
/// cannot be used and "groupBoxCodec" for HEVC video this system cannot decode.
///
/// OK emits `CommitData` only when the record differs from the asset's own (frame rates within
/// a relative 1e-12 are equal); Cancel, Escape and the title bar emit nothing. `Reload` refills
/// the form from the asset. The document is read (weakly) only for its edition's help link.
class MediaSettingsDialog : public common::KespDialog {
    Q_OBJECT

public:
    MediaSettingsDialog(const std::shared_ptr<ledra::MediaAsset>& asset,
                        const std::shared_ptr<common::KespDocument>& product, QWidget* parent);
    ~MediaSettingsDialog() override;

    MediaSettingsDialogModel* Model() const;

    void done(int result) override;
    /// Fills the codec warning: the help text for HEVC video without a decoder, else nothing.
    void UpdateCodecWarning();

signals:
    void Relink();
    void Reload();
    void CommitData(const common::MediaAssetInfo& assetInfo);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

/// Whether two records differ in anything a commit changes (frame rates within a relative
/// 1e-12 are equal).
bool Differ(const common::MediaAssetInfo& a, const common::MediaAssetInfo& b);

} // namespace kesp::ui::media
