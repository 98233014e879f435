#pragma once

#include "common/RelinkFile.h"

#include <QAbstractListModel>
#include <QIcon>

#include <vector>

namespace kesp::ui::common {

/// The offline files shown by the "Relink Files" dialog: the path as text, the offline icon, and
/// the whole entry under Qt::UserRole.
class RelinkFilesListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit RelinkFilesListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    /// Replaces the entries between a reset's begin and end.
    void Reset(std::vector<RelinkFile> files);
    const std::vector<RelinkFile>& Files() const { return m_files; }

private:
    std::vector<RelinkFile> m_files;
    QIcon m_icon;
};

} // namespace kesp::ui::common
