#pragma once

// The editing sequence widget as the timeline tests show it.

#include "sequence/EditorSequenceWidget.h"
#include "sequence/SequenceModel.h"

#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace zdtest {

/// Makes `widget` over `model`, `width` × 800 pixels with both timelines 400 pixels high, shows it
/// and waits until it is exposed.
inline void ShowSequenceWidget(std::unique_ptr<kesp::ui::sequence::EditorSequenceWidget>& widget,
                               const std::shared_ptr<kesp::ui::sequence::SequenceModel>& model, int width)
{
    widget = std::make_unique<kesp::ui::sequence::EditorSequenceWidget>(model, nullptr);
    widget->resize(width, 800);
    widget->Splitter()->setSizes({400, 400});
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
}

} // namespace zdtest
