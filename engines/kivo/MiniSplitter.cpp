#include "engines/kivo/MiniSplitter.h"

#include <QPaintEvent>
#include <QPainter>
#include <QSplitterHandle>

namespace kesp::ui::kivo {

namespace {

/// A handle that paints nothing but a line in the palette's dark colour, so that the panes keep
/// their own backgrounds right up to the split.
class MiniSplitterHandle : public QSplitterHandle {
public:
    MiniSplitterHandle(Qt::Orientation orientation, QSplitter* parent)
        : QSplitterHandle(orientation, parent)
    {
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().color(QPalette::Dark));
    }
};

} // namespace

MiniSplitter::MiniSplitter(QWidget* parent)
    : MiniSplitter(Qt::Horizontal, parent)
{
}

MiniSplitter::MiniSplitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{
    setHandleWidth(1);
    setChildrenCollapsible(false);
}

MiniSplitter::~MiniSplitter() = default;

QSplitterHandle* MiniSplitter::createHandle() { return new MiniSplitterHandle(orientation(), this); }

} // namespace kesp::ui::kivo
