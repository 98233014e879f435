#include "text/TextOutlineListModel.h"

#include "text/TextOutlineStream.h"

#include <QDataStream>
#include <QMimeData>
#include <QSize>

#include <algorithm>
#include <exception>

namespace kesp::ui::common {

TextOutlineListModel::TextOutlineListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

TextOutlineListModel::~TextOutlineListModel() = default;

int TextOutlineListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_outlines.size());
}

Qt::ItemFlags TextOutlineListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QAbstractListModel::flags(index);
    if (index.isValid())
        return result | Qt::ItemIsDragEnabled;
    return result | Qt::ItemIsDropEnabled;
}

QVariant TextOutlineListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.row() >= rowCount())
        return {};
    if (role == Qt::SizeHintRole)
        return QSize(0, 30);
    if (index.column() != 0)
        return {};
    if (role == Qt::DisplayRole)
        return QStringLiteral("Outline");
    if (role == Qt::EditRole)
        return QVariant::fromValue(m_outlines[std::size_t(index.row())]);
    return {};
}

bool TextOutlineListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 0 || index.row() >= rowCount())
        return false;
    if (role == Qt::DisplayRole)
        return true;
    if (role != Qt::EditRole)
        return false;
    const Outline outline = value.value<Outline>();
    Outline& stored = m_outlines[std::size_t(index.row())];
    if (stored == outline)
        return true;
    stored = outline;
    emit dataChanged(index, index, {Qt::DisplayRole});
    return true;
}

bool TextOutlineListModel::insertRows(int row, int count, const QModelIndex& parent)
{
    beginInsertRows(parent, row, row + count - 1);
    // The new rows keep what stood there (the drop fills them); past the end they are default.
    const std::size_t at = std::size_t(row);
    const std::size_t oldSize = m_outlines.size();
    m_outlines.resize(oldSize + std::size_t(count));
    std::move_backward(m_outlines.begin() + std::ptrdiff_t(at), m_outlines.begin() + std::ptrdiff_t(oldSize),
                       m_outlines.end());
    endInsertRows();
    return true;
}

bool TextOutlineListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    beginRemoveRows(parent, row, row + count - 1);
    m_outlines.erase(m_outlines.begin() + row, m_outlines.begin() + row + count);
    endRemoveRows();
    return true;
}

Qt::DropActions TextOutlineListModel::supportedDropActions() const { return Qt::CopyAction | Qt::MoveAction; }

namespace {

/// One item of a list model's drag data, read as this list's own items are written: its row,
/// column and roles, each a variant holding a text, a size or an outline. Anything else is
/// refused before it is read: the data may come from any program on the display, and a variant
/// of a list kind would have Qt make room for whatever count it names.
bool ReadDroppedOutline(QDataStream& stream, TextOutlineListModel::Outline& outline)
{
    // Each role takes its key, its variant's type and its null flag at the least.
    constexpr qint64 kLeastRoleBytes = 4 + 4 + 1;
    qint32 sourceRow = 0, sourceColumn = 0;
    quint32 roleCount = 0;
    stream >> sourceRow >> sourceColumn >> roleCount;
    if (stream.status() != QDataStream::Ok || qint64(roleCount) * kLeastRoleBytes > stream.device()->bytesAvailable())
        return false;
    const QByteArray outlineType(QMetaType::typeName(qMetaTypeId<TextOutlineListModel::Outline>()));
    bool found = false;
    for (quint32 i = 0; i < roleCount; ++i) {
        qint32 role = 0;
        quint32 type = 0;
        qint8 isNull = 0;
        stream >> role >> type >> isNull;
        if (type == QMetaType::QString) {
            QString text;
            stream >> text;
        } else if (type == QMetaType::QSize) {
            QSize size;
            stream >> size;
        } else if (type == QMetaType::User) {
            QByteArray name;
            stream >> name;
            // The name is written with its closing null.
            if (stream.status() != QDataStream::Ok || QByteArray(name.constData()) != outlineType)
                return false;
            stream >> outline;
            found = found || role == Qt::EditRole;
        } else {
            return false;
        }
        if (stream.status() != QDataStream::Ok)
            return false;
    }
    return found;
}

} // namespace

bool TextOutlineListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                        const QModelIndex& parent)
{
    // Read the whole item list first; only a clean read inserts anything.
    const QString format = QStringLiteral("application/x-qabstractitemmodeldatalist");
    if (!data || !data->hasFormat(format) || action == Qt::IgnoreAction || parent.isValid())
        return false;
    QByteArray bytes = data->data(format);
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    std::vector<Outline> dropped;
    try {
        while (!stream.atEnd()) {
            Outline outline;
            if (!ReadDroppedOutline(stream, outline))
                return false;
            dropped.push_back(outline);
        }
    } catch (const std::exception&) {
        return false; // nothing from outside input leaves the drop handler
    }
    if (dropped.empty())
        return false;
    if (row < 0 || row > rowCount())
        row = rowCount();
    Q_UNUSED(column);
    insertRows(row, int(dropped.size()));
    for (std::size_t i = 0; i < dropped.size(); ++i)
        setData(index(row + int(i)), QVariant::fromValue(dropped[i]), Qt::EditRole);
    return true;
}

void TextOutlineListModel::SetOutlines(const std::vector<Outline>& outlines, bool incremental)
{
    if (outlines == m_outlines)
        return;
    if (!incremental) {
        beginResetModel();
        m_outlines = outlines;
        endResetModel();
        return;
    }
    const int oldSize = int(m_outlines.size());
    const int newSize = int(outlines.size());
    if (newSize < oldSize) {
        beginRemoveRows({}, newSize, oldSize - 1);
        m_outlines.resize(std::size_t(newSize));
        endRemoveRows();
    } else if (newSize > oldSize) {
        beginInsertRows({}, oldSize, newSize - 1);
        m_outlines.resize(std::size_t(newSize));
        endInsertRows();
    }
    for (int row = 0; row < newSize; ++row) {
        if (m_outlines[std::size_t(row)] == outlines[std::size_t(row)])
            continue;
        m_outlines[std::size_t(row)] = outlines[std::size_t(row)];
        emit dataChanged(index(row), index(row), {Qt::DisplayRole});
    }
}

} // namespace kesp::ui::common
