#pragma once

#include "sequence/timeline/SequenceTimelineGpxView.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cmath>

namespace zdtest {

/// Zooms the timeline to `scale` (view pixels per scene unit) with its start at the left edge.
inline void ZoomTo(kesp::ui::sequence::SequenceTimelineGpxView* view, double scale)
{
    // The zoom law: scale = fit + (1 - fit) (10000^power - 1) / 9999.
    const double fit = (view->viewport()->width() - 20.0) / (view->FrameCount() * 40.0);
    ASSERT_LT(fit, scale);
    const double k = (scale - fit) / (1.0 - fit);
    view->SetScalePower(std::log10(k * 9999.0 + 1.0) / 4.0, false);
    view->SetScrollPosition(0);
    QApplication::processEvents();
    ASSERT_NEAR(view->HorizontalScale(), scale, 1e-6);
}

} // namespace zdtest
