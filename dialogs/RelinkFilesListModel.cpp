/*
 * Serves the offline files to a view. Reset swaps in a whole new set of entries, and data hands
 * out the path, the shared icon or the full entry according to the role.
 */
#include "dialogs/RelinkFilesListModel.h"

namespace kesp::ui::common {

RelinkFilesListModel::RelinkFilesListModel(QObject* parent)
    : QAbstractListModel(parent)
{
    qRegisterMetaType<RelinkFile>("kesp::ui::common::RelinkFile");
    // The bin's offline-file icons.
    const QPixmap normal(QStringLiteral(":/images/images/file-offline.png"));
    const QPixmap hover(QStringLiteral(":/images/images/file-offline-hover.png"));
    // Disabled gets a pixmap of its own because Qt otherwise derives a greyed one; On and Off
    // share the images, so both states look alike.
    for (QIcon::State state : {QIcon::On, QIcon::Off}) {
        m_icon.addPixmap(normal, QIcon::Normal, state);
        m_icon.addPixmap(normal, QIcon::Disabled, state);
        m_icon.addPixmap(hover, QIcon::Selected, state);
    }
}

int RelinkFilesListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_files.size());
}

QVariant RelinkFilesListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const RelinkFile& file = m_files[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole: return QString::fromStdWString(file.path.PathName());
    case Qt::DecorationRole: return m_icon;
    // The dialog reads this role to get the complete entry back for relinking.
    case Qt::UserRole: return QVariant::fromValue(file);
    default: return {};
    }
}

void RelinkFilesListModel::Reset(std::vector<RelinkFile> files)
{
    beginResetModel();
    m_files = std::move(files);
    endResetModel();
}

} // namespace kesp::ui::common
