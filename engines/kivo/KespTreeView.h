#pragma once

#include <QTreeView>

namespace kesp::ui::kivo {

/// The tree view of the editor's panels: no frame, per-pixel scrolling, rows of one height and
/// alternating colours off; the style sheet gives it its look.
class KespTreeView : public QTreeView {
    Q_OBJECT

public:
    explicit KespTreeView(QWidget* parent = nullptr);
    ~KespTreeView() override;
};

} // namespace kesp::ui::kivo
