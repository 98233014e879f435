/*
 * Turns the faces of one font family into a sorted list of distinct labels, each with its face
 * name and key behind user roles. Reload derives the labels, folds duplicates and sorts, all
 * inside one model reset. The label lookups scan the finished list, so a row number they return
 * holds only until the next Reload.
 */
#include "text/FontStyleListModel.h"

#include <algorithm>

namespace kesp::ui::common {

FontStyleListModel::FontStyleListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

FontStyleListModel::~FontStyleListModel() = default;

int FontStyleListModel::rowCount(const QModelIndex&) const { return m_faces.size(); }

QVariant FontStyleListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.row() >= m_faces.size())
        return {};
    const Face& face = m_faces.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return face.label;
    case FaceNameRole: return face.faceName;
    case FaceKeyRole: return face.faceKey;
    default: return {};
    }
}

void FontStyleListModel::Reload(const ledra::FontCache& cache, const QString& family)
{
    Reload(cache.FontStyles(family.toStdWString()), family);
}

void FontStyleListModel::Reload(const std::set<ledra::FontCache::Font>& faces, const QString& family)
{
    beginResetModel();
    m_faces.clear();
    for (const ledra::FontCache::Font& font : faces) {
        const QString faceName = QString::fromStdWString(font.faceName);
        QString label = QString::fromStdWString(font.styleName);
        // Cuts by the family's length without comparing the text: family "Arial" and face "Arial
        // Bold" leave " Bold", trimmed to "Bold". A face named exactly like its family leaves
        // nothing and falls through to "Regular".
        if (label.isEmpty())
            label = faceName.mid(family.size()).trimmed();
        if (label.isEmpty())
            label = QStringLiteral("Regular");
        // Searches the rows appended so far, so the first face in set order keeps the label, and
        // the face name and key of a later one are dropped.
        if (IndexOfLabel(label) >= 0)
            continue;
        m_faces.append({label, faceName, QString::fromStdWString(font.faceKey), font.weight, font.italic});
    }
    // Must stay before endResetModel(), as views read the rows once the reset ends.
    std::stable_sort(m_faces.begin(), m_faces.end(), [](const Face& a, const Face& b) { return a.label < b.label; });
    endResetModel();
}

int FontStyleListModel::IndexOfLabel(const QString& label) const
{
    for (int row = 0; row < m_faces.size(); ++row)
        if (m_faces.at(row).label == label)
            return row;
    return -1;
}

int FontStyleListModel::IndexOfRegular() const
{
    // Many families call their regular face otherwise ("Book"); the sorted list often starts
    // with "Bold", which is no default for a family just chosen.
    for (const QString& label : {QStringLiteral("Regular"), QStringLiteral("Book"), QStringLiteral("Normal")}) {
        // The order of the names decides, not the row: with "Bold", "Normal", "Regular" the result
        // is row 2.
        if (const int row = IndexOfLabel(label); row >= 0)
            return row;
    }
    for (int row = 0; row < m_faces.size(); ++row)
        if (!m_faces.at(row).italic && m_faces.at(row).weight == QFont::Normal)
            return row;
    return -1;
}

QString FontStyleListModel::LabelAt(int row) const
{
    return row >= 0 && row < m_faces.size() ? m_faces.at(row).label : QString();
}

} // namespace kesp::ui::common
