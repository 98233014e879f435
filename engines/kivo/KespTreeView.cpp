#include "engines/kivo/KespTreeView.h"

namespace kesp::ui::kivo {

KespTreeView::KespTreeView(QWidget* parent)
    : QTreeView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformRowHeights(true);
    setAlternatingRowColors(false);
}

KespTreeView::~KespTreeView() = default;

} // namespace kesp::ui::kivo
