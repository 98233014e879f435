#pragma once

#include <QMap>
#include <QPersistentModelIndex>
#include <QSortFilterProxyModel>
#include <QString>

/// Shows each distinct row text once across the whole tree: the first row that shows a text (in
/// the order the proxy visits rows) is accepted, a later row with the same text is hidden, and
/// the accepted row keeps its place when it is filtered again. Top-level rows without children
/// are hidden; only column 0 is shown. What was seen is forgotten when the source model resets.
class FilterDuplicatesProxyModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    FilterDuplicatesProxyModel();
    ~FilterDuplicatesProxyModel() override;

    void setSourceModel(QAbstractItemModel* source) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex& sourceParent) const override;

private:
    /// Display text (as the source shows it, elided) to the source row that first showed it.
    mutable QMap<QString, QPersistentModelIndex> m_seenTexts;
};
