#pragma once

#include "common/AssetInfo.h"
#include "widgets/KespDialog.h"

#include <memory>

namespace kesp::ledra {
class AbstractAsset;
class Project;
} // namespace kesp::ledra

namespace kesp::ui::common {
class TemplateManager;
}

namespace kesp::ui::media {

class CompositionSettingsDialogModel;

/// The modal "Composite Shot Properties" dialog: name, template, duration; on the tab
/// "Standard" size, frame rate, pixel aspect and sample rate with "Match Timeline"; on the tab
/// "Advanced" fog and motion blur. It edits a new composite shot (no asset), one made from
/// `asset` (`makeFromAsset`), or an existing shot's properties. OK stores the settings the
/// project remembers for new shots and emits `CommitData` (for an existing shot only when
/// something changed); Cancel emits nothing. Made with `new` and run with `exec()`; it deletes
/// itself when it closes. The project and the asset are held weakly.
class CompositionSettingsDialog : public common::KespDialog {
    Q_OBJECT

public:
    CompositionSettingsDialog(const std::shared_ptr<ledra::Project>& project,
                              const std::shared_ptr<ledra::AbstractAsset>& asset, bool makeFromAsset, QWidget* parent);
    ~CompositionSettingsDialog() override;

    CompositionSettingsDialogModel* Model() const;
    common::TemplateManager* Templates() const;

signals:
    void CommitData(const kesp::ui::common::CompositionAssetInfo& assetInfo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::media
