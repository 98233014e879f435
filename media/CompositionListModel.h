#pragma once

#include "projectio/CompositeShotImport.h"

#include <QAbstractListModel>

#include <vector>

namespace kesp::ui::media {

/// The composite shots of a source file, each with a tick: the display role is the name, the
/// check-state role whether the shot is to be imported. Rows are ticked, never selected.
class CompositionListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit CompositionListModel(QObject* parent = nullptr);
    ~CompositionListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /// Takes the shots, sorted by their lower-case names, inside one reset.
    void SetCompositions(std::vector<common::CompositeShotData> compositions);
    const std::vector<common::CompositeShotData>& Compositions() const { return m_compositions; }

private:
    std::vector<common::CompositeShotData> m_compositions;
};

} // namespace kesp::ui::media
