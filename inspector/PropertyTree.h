#pragma once

#include "engines/kivo/KespTreeView.h"

namespace kesp::ui::common {

/// The property-inspector tree view over `TreeItem` rows: one column, no header, rows picked
/// one by one or with Ctrl and Shift.
class PropertyTree : public kivo::KespTreeView {
    Q_OBJECT

public:
    explicit PropertyTree(QWidget* parent = nullptr);
    ~PropertyTree() override;
};

} // namespace kesp::ui::common
