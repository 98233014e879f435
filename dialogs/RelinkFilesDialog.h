#pragma once

#include "widgets/KespDialog.h"

#include <memory>

class QListView;

namespace kesp::ui::common {

class CommonModel;
class RelinkFilesListModel;

/// "Relink Files": lists the project's offline files and relinks the one the user double-clicks
/// through a file dialog, with every other file that moved the same way; then gathers the list
/// again and closes itself, accepted, once nothing is missing. Cancel keeps the relinks made.
/// When nothing is missing at construction the dialog has already finished, accepted; the
/// caller runs it only when `FileCount()` is not 0.
class RelinkFilesDialog : public KespDialog {
    Q_OBJECT

public:
    RelinkFilesDialog(const std::shared_ptr<CommonModel>& model, QWidget* parent);
    ~RelinkFilesDialog() override;

    /// The number of listed files.
    int FileCount() const;
    QListView* ListView() const;
    RelinkFilesListModel* ListModel() const;

private:
    void Gather(const std::shared_ptr<CommonModel>& model);
    void Relink(const std::shared_ptr<CommonModel>& model, const QModelIndex& index);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
