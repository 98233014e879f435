#pragma once

#include "projectio/CompositeShotImport.h"
#include "widgets/KespDialog.h"

#include <memory>
#include <vector>

class QListView;

namespace kesp::ui::media {

class CompositionListModel;

/// "Import Composite Shot": the composite shots of another project file, sorted by name with
/// case ignored, each with a tick ("listViewCompositeShots"); "Import" emits the ticked ones in
/// list order (possibly none), "Cancel" nothing. The dialog reads no file.
class ImportCompositionDialog : public common::KespDialog {
    Q_OBJECT

public:
    ImportCompositionDialog(const QString& fileName, std::vector<common::CompositeShotData> compositions,
                            QWidget* parent);
    ~ImportCompositionDialog() override;

    QListView* List() const;
    CompositionListModel* Model() const;

public slots:
    void done(int result) override;

signals:
    void ImportCompositions(std::vector<kesp::ui::common::CompositeShotData> compositions);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::media
