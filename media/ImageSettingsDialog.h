#pragma once

#include "common/AssetInfo.h"
#include "widgets/KespDialog.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace kesp::ledra {
class ImageAsset;
}

namespace kesp::ui::media {

class ImageSettingsDialogModel;

/// "Image Properties" of one still image: its name ("lineEditName"), path, pixel aspect
/// ("comboBoxAspectRatio" with "checkBoxFromFile") and alpha ("comboBoxAlpha" with
/// "checkBoxAlphaFromFile", shown only for pixels with an alpha channel), resolution and bit
/// depth; "groupBoxRelink" with "toolButtonRelink" (emits `Relink`) for a missing file and
/// "groupBoxInvalid" for one no reader takes. OK emits `CommitData` only when the record differs
/// from the asset's; Cancel, Escape and the title bar emit nothing. `Reload` refills the form.
class ImageSettingsDialog : public common::KespDialog {
    Q_OBJECT

public:
    ImageSettingsDialog(const std::shared_ptr<ledra::ImageAsset>& asset, QWidget* parent);
    ~ImageSettingsDialog() override;

    ImageSettingsDialogModel* Model() const;

    void done(int result) override;

signals:
    void Relink();
    void Reload();
    void CommitData(const common::ImageAssetInfo& assetInfo);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::media
