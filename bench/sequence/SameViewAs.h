// A bare graphics view shown over the same frames and rows as a timeline view of the panel.
#pragma once

#include "timeline/AbstractTimelineGpxView.h"

#include <QApplication>
#include <QGraphicsView>
#include <QScrollBar>
#include <QTransform>

namespace zdbench {

/// Shows `bare`, whose scene holds items at the timeline's 40 units a frame, at the viewport
/// size, horizontal scale and scroll position of the shown `timeline`, so that both paint the same
/// frames of the same rows (the timeline opens at the sequence's stored zoom, scrolled to its
/// lowest rows).
inline void ShowSameViewAs(QGraphicsView& bare, const kesp::ui::common::AbstractTimelineGpxView& timeline)
{
    const double scale = timeline.HorizontalScale();
    const QRectF rect = timeline.sceneRect();
    bare.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bare.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bare.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    bare.setSceneRect(0, 0, rect.width() / scale, rect.height());
    bare.setTransform(QTransform::fromScale(scale, 1));
    bare.resize(timeline.viewport()->size() + QSize(bare.frameWidth() * 2, bare.frameWidth() * 2));
    bare.show();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    bare.horizontalScrollBar()->setValue(timeline.horizontalScrollBar()->value());
    bare.verticalScrollBar()->setValue(timeline.verticalScrollBar()->value());
    QApplication::processEvents();
}

} // namespace zdbench
