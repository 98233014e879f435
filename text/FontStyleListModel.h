#pragma once

#include "engines/ledra/text/FontCache.h"

#include <QAbstractListModel>
#include <QString>
#include <QVector>

#include <set>

namespace kesp::ui::common {

/// The faces of one font family for the text panel's face box: a label (unique, the list sorted
/// by it), the face name (user role) and the face key (user role + 1).
class FontStyleListModel : public QAbstractListModel {
    Q_OBJECT

public:
    static constexpr int FaceNameRole = Qt::UserRole;
    static constexpr int FaceKeyRole = Qt::UserRole + 1;

    explicit FontStyleListModel(QObject* parent = nullptr);
    ~FontStyleListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void Reload(const ledra::FontCache& cache, const QString& family);
    /// Labels: the style name, else the face name without the family in front, else "Regular";
    /// faces of an equal label fold into the first.
    void Reload(const std::set<ledra::FontCache::Font>& faces, const QString& family);

    /// The row labelled `label`, or -1.
    int IndexOfLabel(const QString& label) const;
    /// The family's regular face: the row labelled "Regular", else one labelled "Book" or
    /// "Normal", else the first upright face of normal weight; -1 when the family has none.
    int IndexOfRegular() const;
    /// The label at a row; empty outside the list.
    QString LabelAt(int row) const;

private:
    struct Face {
        QString label;
        QString faceName;
        QString faceKey;
        int weight = QFont::Normal;
        bool italic = false;
    };
    QVector<Face> m_faces;
};

} // namespace kesp::ui::common
