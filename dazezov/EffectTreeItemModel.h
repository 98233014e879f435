#pragma once

#include "inspector/PropertyTreeItemModel.h"

#include <QStringList>

namespace kesp::ui::effects {

/// The item model of the effects browser over `TreeItem` rows. Rows of the effect and preset
/// kinds can be dragged; their drag data travels under the effects-resource formats.
class EffectTreeItemModel : public common::PropertyTreeItemModel {
    Q_OBJECT

public:
    /// Row kinds (the `TreeItem` kind) of the browser's entries; folders use any other kind.
    enum RowKind : int { EffectRow = 15100, PresetRow = 15101 };

    EffectTreeItemModel();
    ~EffectTreeItemModel() override;

    /// "application/kesp-effects-resource-<kind>-<application version>" for a row kind; empty
    /// for a kind that carries no resource.
    static QString ResourceFormat(int rowKind);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    /// Null for an empty list; otherwise a new mime data object (owned by the caller) with one
    /// format per resource kind among the rows, each holding the rows' identifiers, one a line.
    /// Rows of other kinds add nothing, so the formats may be empty.
    QMimeData* mimeData(const QModelIndexList& rows) const override;
};

} // namespace kesp::ui::effects
