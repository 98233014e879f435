#include "widgets/TrimmerSlider.h"

#include "ShownWindow.h"
#include "WindowInput.h"

#include <QStyleOptionSlider>
#include <gtest/gtest.h>

using kesp::ui::common::TrimmerSlider;

namespace {

class Trimmer : public ::testing::Test {
protected:
    void SetUp() override
    {
        slider = new TrimmerSlider;
        shown = std::make_unique<zdtest::ShownWindow>(slider, QSize(300, 24));
        ASSERT_TRUE(shown->Exposed());
        slider->setRange(0, 100);
        slider->setValue(50);
    }

    QList<QRect> Paint()
    {
        slider->repaint();
        return slider->PaintedBands();
    }

    QStyleOptionSlider Option() const
    {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = Qt::Horizontal;
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->value();
        option.sliderValue = slider->value();
        return option;
    }

    TrimmerSlider* slider = nullptr;
    std::unique_ptr<zdtest::ShownWindow> shown;
};

TEST_F(Trimmer, BandsFollowTheMarkedRangeAndTheCurrentFrame)
{
    const struct {
        int in;
        int out;
        int bands;
    } rows[] = {{10, 19, 2}, {-1, 19, 1}, {10, -1, 1}, {-1, -1, 1}};
    for (const auto& row : rows) {
        slider->SetInPoint(row.in);
        slider->SetOutPoint(row.out);
        EXPECT_EQ(Paint().size(), row.bands) << row.in << " " << row.out;
    }
}

TEST_F(Trimmer, ARangeEndingAtTheMaximumStopsThere)
{
    const auto atMax = slider->BandRect(Option(), 90, 100);
    const auto beforeMax = slider->BandRect(Option(), 90, 99);
    ASSERT_TRUE(atMax && beforeMax);
    EXPECT_EQ(atMax->right(), beforeMax->right());
    const auto shorter = slider->BandRect(Option(), 90, 98);
    EXPECT_LT(shorter->right(), beforeMax->right());

    slider->setValue(100);
    slider->SetInPoint(-1);
    const QList<QRect> bands = Paint();
    ASSERT_EQ(bands.size(), 1) << "the frame band at the maximum is drawn";
    EXPECT_EQ(bands.at(0).right(), atMax->right());
}

TEST_F(Trimmer, ADisabledSliderShowsTheGrooveOnly)
{
    slider->SetInPoint(10);
    slider->SetOutPoint(20);
    slider->setEnabled(false);
    EXPECT_TRUE(Paint().isEmpty());
}

TEST_F(Trimmer, AnEmptyRangeDoesNotDivideByZero)
{
    slider->setRange(5, 5);
    slider->SetInPoint(5);
    slider->SetOutPoint(5);
    const QList<QRect> bands = Paint();
    ASSERT_EQ(bands.size(), 2);
    EXPECT_LE(bands.at(0).left(), bands.at(0).right());
    EXPECT_LT(bands.at(0).right(), slider->width() + 20);
}

TEST_F(Trimmer, ToolTipShowsTimecodesOnlyWhenAskedFor)
{
    slider->SetInPoint(10);
    slider->SetOutPoint(19);
    slider->SetFrameRate(25);
    zdtest::Move(slider, QPoint(20, 10));
    EXPECT_TRUE(slider->toolTip().isEmpty());

    slider->SetShowToolTip(true);
    zdtest::Move(slider, QPoint(30, 10));
    EXPECT_EQ(slider->toolTip(), "In Point: 00:00:00:10\nOut Point: 00:00:00:19\nDuration: 00:00:00:10");
}

} // namespace
