#pragma once

#include "common/AssetInfo.h"
#include "widgets/KespDialog.h"

#include <memory>

namespace kesp::ledra {
class Project;
class SolidAsset;
} // namespace kesp::ledra

namespace kesp::ui::media {

class PARListModel;
class PlaneSettingsDialogModel;

/// The modal "Plane Properties" dialog: name, width, height, pixel aspect and colour of a new
/// plane (no plane given) or of an existing one. A new plane is offered "New Plane N", the
/// last plane colour the user chose and the size of the active timeline, or what was last
/// used on it. OK stores those defaults and emits `CommitData` (for an existing plane only when
/// something changed); Cancel emits nothing. The dialog changes no asset.
class PlaneSettingsDialog : public common::KespDialog {
    Q_OBJECT

public:
    PlaneSettingsDialog(const std::shared_ptr<ledra::Project>& project, const std::shared_ptr<ledra::SolidAsset>& plane,
                        QWidget* parent);
    ~PlaneSettingsDialog() override;

    PlaneSettingsDialogModel* Model() const;
    PARListModel* AspectList() const;

public slots:
    void done(int result) override;

signals:
    void CommitData(const kesp::ui::common::SolidAssetInfo& assetInfo);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::media
