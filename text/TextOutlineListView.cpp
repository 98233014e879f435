/*
 * Sizes an outline list to its rows, up to a maximum, and brackets each drag with a flag and a
 * closing signal.
 */
#include "text/TextOutlineListView.h"

#include <algorithm>

namespace kesp::ui::common {

TextOutlineListView::TextOutlineListView(QWidget* parent)
    : QListView(parent)
{
}

TextOutlineListView::~TextOutlineListView() = default;

int TextOutlineListView::HintHeight() const
{
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    if (rows == 0)
        return 0;
    // Row 0's height stands for each row: at 30 pixels, two rows give 62 and six give 122.
    return sizeHintForRow(0) * std::min(m_maximumVisibleRows, rows) + 2;
}

QSize TextOutlineListView::sizeHint() const { return {width(), HintHeight()}; }

QSize TextOutlineListView::minimumSizeHint() const { return {0, HintHeight()}; }

void TextOutlineListView::startDrag(Qt::DropActions supportedActions)
{
    m_dragging = true;
    QListView::startDrag(supportedActions);
    m_dragging = false;
    // The flag drops first, so slots that ask IsDragging see the move as over.
    emit DragFinished();
}

void TextOutlineListView::UpdateScrollBarPolicy()
{
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    setVerticalScrollBarPolicy(rows <= m_maximumVisibleRows ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    updateGeometry();
}

} // namespace kesp::ui::common
