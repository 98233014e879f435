#pragma once

#include "media/CompositeShotPackages.h"
#include "widgets/KespDialog.h"

#include <vector>

class QListWidget;
class QToolButton;

namespace kesp::ui::media {

/// "Installed Templates": the installed templates with their thumbnails, sorted by name with case
/// ignored ("listViewInstalledTemplates", a click toggles a row). "Import" emits the picked ones
/// with edit false, "Edit" with edit true; both stay disabled while nothing is picked.
class ImportInstalledTemplatesDialog : public common::KespDialog {
    Q_OBJECT

public:
    ImportInstalledTemplatesDialog(QWidget* parent, std::vector<InstalledTemplateData> templates);
    ~ImportInstalledTemplatesDialog() override;

    QListWidget* List() const { return m_list; }
    /// The templates in the order the list shows them.
    const std::vector<InstalledTemplateData>& Templates() const { return m_templates; }

public slots:
    void done(int result) override;

signals:
    void ImportTemplates(std::vector<kesp::ui::media::InstalledTemplateData> compositions, bool edit);

private:
    std::vector<InstalledTemplateData> m_templates;
    QListWidget* m_list = nullptr;
    QToolButton* m_import = nullptr;
    QToolButton* m_edit = nullptr;
};

} // namespace kesp::ui::media
