#pragma once

#include "media/CompositeShotPackages.h"
#include "widgets/KespDialog.h"

#include <memory>

class QLineEdit;
class QTreeWidget;
class QToolButton;

namespace kesp::ledra {
class CompositionAsset;
} // namespace kesp::ledra

namespace kesp::ui::media {

/// "Save Composite Shot Template": the package to write ("saveFilePathEdit", chosen with
/// "toolButtonFile"), an optional thumbnail ("toolButtonThumbnailFile", "toolButtonThumbnailClear")
/// and the composite shot's published properties ("treeViewCompTemplateProperties"). "Save"
/// emits the record; the caller writes the package.
class SaveCompTemplateDialog : public common::KespDialog {
    Q_OBJECT

public:
    SaveCompTemplateDialog(int edition, const std::shared_ptr<ledra::CompositionAsset>& composite,
                           const TemplateSaveInfo& info, QWidget* parent);
    ~SaveCompTemplateDialog() override;

    const TemplateSaveInfo& Info() const { return m_info; }
    void SetFilePath(const QString& path);
    void SetThumbnailPath(const QString& path);

public slots:
    void done(int result) override;

signals:
    void SaveCompTemplate(kesp::ui::media::TemplateSaveInfo templateSaveInfo);

private:
    int m_edition = 0;
    TemplateSaveInfo m_info;
    QLineEdit* m_path = nullptr;
    QLineEdit* m_thumbnail = nullptr;
    QTreeWidget* m_properties = nullptr;
};

} // namespace kesp::ui::media
