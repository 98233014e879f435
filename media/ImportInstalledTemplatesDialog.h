#pragma once

#include "media/CompositeShotPackages.h"
#include "widgets/KespDialog.h"

#include <memory>
#include <vector>

class QListView;

namespace kesp::ui::media {

class InstalledTemplatesListModel;

/// "Installed Templates": the installed templates with their thumbnails, sorted by name with case
/// ignored ("listViewInstalledTemplates", a click toggles a row). "Import" (or a double click)
/// emits the picked ones with edit false, "Edit" with edit true; both stay disabled while nothing
/// is picked. The right-click menu offers them for one row, and "Uninstall".
class ImportInstalledTemplatesDialog : public common::KespDialog {
    Q_OBJECT

public:
    /// The result `done` receives for "Edit".
    static constexpr int EditResult = 2;

    ImportInstalledTemplatesDialog(QWidget* parent, std::vector<InstalledTemplateData> templates);
    ~ImportInstalledTemplatesDialog() override;

    QListView* List() const;
    InstalledTemplatesListModel* Model() const;

public slots:
    void done(int result) override;

signals:
    void ImportTemplates(std::vector<kesp::ui::media::InstalledTemplateData> compositions, bool edit);

private:
    void ShowContextMenu(const QPoint& point);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::media
