#pragma once

#include "text/TextOutlineStream.h"

#include <QAbstractListModel>

#include <vector>

namespace kesp::ui::common {

/// The outlines of the text panel, one row each (the edit role carries the outline). Rows can be
/// dragged between rows but not dropped onto one.
class TextOutlineListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using Outline = ledra::TextTokenFormat::Outline;

    explicit TextOutlineListModel(QObject* parent = nullptr);
    ~TextOutlineListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    /// The edit role stores an outline that differs (sizes nearly equal and colours equal do
    /// not) and reports it with the display role.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::DropActions supportedDropActions() const override;
    /// Drops from another client are read defensively: a damaged stream inserts nothing.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    /// Makes the list equal to `outlines`: in one reset, or (incremental) by removing or
    /// appending rows at the end and reporting each row that changed.
    void SetOutlines(const std::vector<Outline>& outlines, bool incremental);
    const std::vector<Outline>& Outlines() const { return m_outlines; }

private:
    std::vector<Outline> m_outlines;
};

} // namespace kesp::ui::common
