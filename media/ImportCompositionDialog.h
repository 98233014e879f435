#pragma once

#include "projectio/CompositeShotImport.h"
#include "widgets/KespDialog.h"

#include <vector>

class QListWidget;
class QLineEdit;

namespace kesp::ui::media {

/// "Import Composite Shot": the composite shots of another project file, sorted by name with
/// case ignored, each with a tick ("listViewCompositeShots"); "Import" emits the ticked ones in
/// list order, "Cancel" nothing.
class ImportCompositionDialog : public common::KespDialog {
    Q_OBJECT

public:
    ImportCompositionDialog(const QString& fileName, std::vector<common::ProjectIO::CompositeShotData> compositions,
                            QWidget* parent);
    ~ImportCompositionDialog() override;

    QListWidget* List() const { return m_list; }

public slots:
    void done(int result) override;

signals:
    void ImportCompositions(std::vector<kesp::ui::common::ProjectIO::CompositeShotData> compositions);

private:
    std::vector<common::ProjectIO::CompositeShotData> m_compositions;
    QLineEdit* m_name = nullptr;
    QListWidget* m_list = nullptr;
};

} // namespace kesp::ui::media
