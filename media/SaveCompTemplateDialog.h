#pragma once

#include "media/CompositeShotPackages.h"
#include "widgets/KespDialog.h"

#include <memory>

class QTreeView;

namespace kesp::ledra {
class CompositionAsset;
} // namespace kesp::ledra

namespace kesp::ui::media {

class CompositionTemplatePropertiesModel;

/// "Save Composite Shot Template": the package to write ("saveFilePathEdit", chosen with
/// "toolButtonFile"), an optional thumbnail ("labelPreview", "toolButtonThumbnailFile",
/// "toolButtonThumbnailClear") and the names of the composite shot's published properties
/// ("treeViewCompTemplateProperties"), edited on a copy of the shot's controls so the shot itself
/// keeps its own. "Save" remembers the folders and emits the record; the caller writes the
/// package.
class SaveCompTemplateDialog : public common::KespDialog {
    Q_OBJECT

public:
    SaveCompTemplateDialog(int edition, const std::shared_ptr<ledra::CompositionAsset>& composite,
                           const TemplateSaveInfo& info, QWidget* parent);
    ~SaveCompTemplateDialog() override;

    const TemplateSaveInfo& Info() const;
    CompositionTemplatePropertiesModel* Model() const;
    /// Whether a thumbnail browse started from the recent media folder.
    bool BrowsedFromRecentFolder() const;

    void SetSavePath(const QString& path);
    /// Shows the picture at `path` and keeps the path, or the default picture and no path when
    /// `path` names no readable image.
    void SetThumbnail(const QString& path);
    void BrowseSaveLocation();
    void BrowseThumbnail();

public slots:
    void done(int result) override;

signals:
    void SaveCompTemplate(kesp::ui::media::TemplateSaveInfo templateSaveInfo);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::media
