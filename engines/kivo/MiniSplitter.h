#pragma once

#include <QSplitter>

namespace kesp::ui::kivo {

/// A splitter whose handles are one-pixel lines (a style sheet may set the width to 0): the
/// panes sit edge to edge and none of them collapses when the handle is dragged against it.
class MiniSplitter : public QSplitter {
    Q_OBJECT

public:
    explicit MiniSplitter(QWidget* parent = nullptr);
    explicit MiniSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~MiniSplitter() override;

protected:
    QSplitterHandle* createHandle() override;
};

} // namespace kesp::ui::kivo
