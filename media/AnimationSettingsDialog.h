#pragma once

#include "common/AssetInfo.h"
#include "widgets/KespDialog.h"

#include <memory>

namespace kesp::ledra {
class Model3DAnimationAsset;
}

namespace kesp::ui::media {

class AnimationSettingsDialogModel;

/// The modal "3D Model Animation Properties" dialog: the animation's name, its file, its frame
/// rate (the file's own with "From File", or a chosen one) and the duration at that rate. A
/// missing file shows the relink group ("Relink" emits `Relink`; the opener emits `Reload` after
/// a successful relink and the dialog reads the asset again), a file that failed to import the
/// invalid group. OK emits `CommitData` when name, override or rate changed. The dialog changes
/// no asset.
class AnimationSettingsDialog : public common::KespDialog {
    Q_OBJECT

public:
    AnimationSettingsDialog(const std::shared_ptr<ledra::Model3DAnimationAsset>& asset, QWidget* parent);
    ~AnimationSettingsDialog() override;

    AnimationSettingsDialogModel* Model() const;

public slots:
    void done(int result) override;

signals:
    void Relink();
    void Reload();
    void CommitData(const kesp::ui::common::AnimationAssetInfo& assetInfo);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::media
