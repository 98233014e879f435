// What the in-place text editing control draws over the view, read back from an offscreen
// target: the caret's column, the selection's rectangle and its colour (halved while the input
// method composes), the paragraph frame stopping at the resize handle, and nothing for a
// paragraph box without a handle. Expected places come from the text layout's caret queries
// mapped into the view on the CPU (the shot's centre at the view's (400, 300), y up, zoom 0.5).

#include <GL/glew.h>

#include "ControlPaintFixture.h"
#include "TextEditFixture.h"

#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "engines/glarn/text/GlarnTextData.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "engines/ledra/text/TextTokenFormat.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/textcontrols/TextEditControl.h"
#include "viewer/textcontrols/TextResizeControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
using Point3 = qvtl::matl::QvPoint<3, float>;
using TokenPtr = std::shared_ptr<ledra::TextToken>;

namespace {

constexpr double kZoom = 0.5;
const Point3 kAt{-100, 50, 0};

class TextEditPaintTest : public zdtest::TextEditFixture<zdtest::ControlPaintFixture> {
protected:
    void SetUp() override
    {
        ControlPaintFixture::SetUp();
        AddText(L"HHHH HHHH", [](ledra::TextLayer& layer) {
            auto format = std::make_shared<ledra::TextTokenFormat>();
            format->SetFamilyName(L"DejaVu Sans");
            format->SetFaceName(L"DejaVu Sans");
            format->SetFaceKey(L"Book");
            format->SetSize(60);
            auto box = ledra::TextBox::Create(format);
            box->SetText(L"HHHH HHHH", box->GetTextFormats().front());
            layer.SetText(box);
            layer.Properties()->SetStaticValue("position", ledra::PropertyValue(kAt));
        });
        PaintInto(800, 600);
    }

    /// A point of the text box plane in the view (y down).
    static QPointF ToView(const QPointF& plane)
    {
        return {400.0 + kZoom * (kAt.x + plane.x()), 300.0 - kZoom * (kAt.y + plane.y())};
    }

    /// The caret after a token in the view: its bottom and top.
    std::pair<QPointF, QPointF> Caret(int token) const
    {
        QPointF bottom;
        QPointF top;
        int direction = 0;
        EXPECT_TRUE(document->TextData()->GetCursorPosition(box().get(), Token(token), bottom, top, direction));
        return {ToView(bottom), ToView(top)};
    }

    void Paint()
    {
        Clear();
        control->paintSelected();
    }

    static bool White(const Rgba& p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
    static bool Lit(const Rgba& p) { return p[3] > 8; }
    static bool Blue(const Rgba& p) { return p[3] > 60 && p[2] > p[0] + 40; }
};

TEST_F(TextEditPaintTest, TheCaretIsDrawnInItsColumnWhileItBlinksOn)
{
    ASSERT_NO_FATAL_FAILURE(StartEditing());
    ASSERT_TRUE(box()->IsEditingMode());
    // Tokens: 0 paragraph, 1-4 "HHHH", 5 space, 6-9 "HHHH".
    for (const int token : {0, 2, 5, 9}) {
        box()->SetCursor(Token(token), 0);
        Paint();
        const auto [bottom, top] = Caret(token);
        ASSERT_GT(bottom.y() - top.y(), 20.0) << "a line high";
        const double x = bottom.x();
        // Above the baseline, which the frame of point text underlines.
        for (const double f : {0.2, 0.45}) {
            const double y = top.y() + f * (bottom.y() - top.y());
            EXPECT_TRUE(Near(x, y, White)) << "token " << token << " at " << x << ", " << y;
            EXPECT_FALSE(Near(x - 5, y, Lit)) << "token " << token << ": left of the caret";
            EXPECT_FALSE(Near(x + 5, y, Lit)) << "token " << token << ": right of the caret";
        }
    }
    // Off for the second half second after the last press or key.
    const auto blinkStart = control->BlinkStart();
    EXPECT_TRUE(control->CaretVisibleAt(blinkStart + std::chrono::milliseconds(499)));
    EXPECT_FALSE(control->CaretVisibleAt(blinkStart + std::chrono::milliseconds(500)));
    EXPECT_TRUE(control->CaretVisibleAt(blinkStart + std::chrono::milliseconds(1000)));
}

TEST_F(TextEditPaintTest, TheSelectionFillsItsRunsLineHighAndHalvesWhileComposing)
{
    ASSERT_NO_FATAL_FAILURE(StartEditing());
    // The second word selected, the caret at its end.
    box()->SetSelectionStart(Token(6));
    box()->SetSelectionEnd(Token(9));
    box()->SetCursor(Token(9), 0);
    const auto [startBottom, startTop] = Caret(5);
    const auto [endBottom, endTop] = Caret(9);
    const QRectF selected(QPointF(startBottom.x(), startTop.y()), QPointF(endBottom.x(), startBottom.y()));
    ASSERT_GT(selected.width(), 40.0);

    // The fill (0.25, 0.5, 1, 0.5) blended by its alpha over the cleared target; o = 1, then 0.5.
    const auto expected = [](double o) {
        const double a = 0.5 * o;
        return Rgba{int(std::lround(255 * 0.25 * o * a)), int(std::lround(255 * 0.5 * o * a)),
                    int(std::lround(255 * o * a)), int(std::lround(255 * a * a))};
    };
    const auto inside = QPointF(selected.left() + 0.3 * selected.width(), selected.center().y() - 6);
    const auto close = [](const Rgba& p, const Rgba& q) {
        for (int i = 0; i < 4; ++i)
            if (std::abs(p[i] - q[i]) > 3)
                return false;
        return true;
    };
    for (const double o : {1.0, 0.5}) {
        SCOPED_TRACE(o == 1.0 ? "plain" : "composing");
        if (o != 1.0)
            box()->SetPreEdit(L"H", box()->GetTextFormats().front());
        Paint();
        const Rgba p = Pixel(int(inside.x()), int(inside.y()));
        EXPECT_TRUE(close(p, expected(o))) << p[0] << " " << p[1] << " " << p[2] << " " << p[3];
        // Within the rectangle's corners, filled; a few pixels beyond its ends, nothing.
        for (const QPointF& at : {selected.topLeft() + QPointF(2, 2), selected.bottomRight() - QPointF(4, 2)})
            EXPECT_TRUE(close(Pixel(int(at.x()), int(at.y())), expected(o))) << at.x() << ", " << at.y();
        EXPECT_FALSE(Near(selected.left() - 4, selected.center().y() - 6, Lit)) << "before the selection";
        EXPECT_FALSE(Near(selected.left() - 4, selected.top() - 4, Lit)) << "above the line";
    }

    // No fill without a selection.
    box()->ClearPreEdit();
    box()->ClearSelection();
    Paint();
    EXPECT_FALSE(Near(inside.x(), inside.y(), Lit));
}

TEST_F(TextEditPaintTest, AParagraphFrameStopsAtTheResizeHandleAndNeedsOne)
{
    box()->SetMode(ledra::TextBox::TextMode_Paragraph);
    box()->SetMinX(0);
    box()->SetMaxX(400);
    box()->SetMinY(-300);
    box()->SetMaxY(0);
    // The box fitted to its laid-out text, so that its lower-right corner, where the handle
    // stands, is the frame's.
    QPointF min;
    QPointF max;
    ASSERT_TRUE(document->TextData()->GetTextBoundingBox(box().get(), min, max));
    box()->SetMaxX(float(max.x()) + 0.5f);
    box()->SetMinY(float(min.y()));
    ASSERT_NO_FATAL_FAILURE(StartEditing());
    ASSERT_TRUE(document->TextData()->GetTextBoundingBox(box().get(), min, max));
    ASSERT_NEAR(max.x(), box()->MaxX(), 1.0);
    ASSERT_NEAR(min.y(), box()->MinY(), 1.0);
    const QPointF corner = ToView({box()->MaxX(), box()->MinY()}); // the handle's corner
    const QPointF far = ToView({min.x(), max.y()});
    box()->SetCursor(Token(3), 0); // the caret inside, away from the edges
    Paint();
    // The four edges, away from their ends.
    const double midX = (corner.x() + far.x()) / 2;
    const double midY = (corner.y() + far.y()) / 2;
    for (const QPointF& at :
         {QPointF(midX, corner.y()), QPointF(midX, far.y()), QPointF(corner.x(), midY), QPointF(far.x(), midY)})
        EXPECT_TRUE(Near(at.x(), at.y(), Blue)) << at.x() << ", " << at.y();
    // Inside the handle's square the edges have stopped (the handle itself is the child's).
    const int side = control->ResizeChild()->DrawnSize();
    ASSERT_GE(side, 4);
    const QPointF square(std::floor(corner.x()), std::floor(corner.y()));
    EXPECT_FALSE(Near(square.x(), square.y(), Lit)) << "the handle's centre";
    EXPECT_TRUE(Near(square.x() - side, square.y(), Blue)) << "just before the square";

    // The same box under a control without its handle: no frame at all.
    auto bare = std::make_shared<TextEditControl>(ObjectOf(text), manager);
    bare->updateSelection();
    ASSERT_FALSE(bare->ResizeChild());
    Clear();
    bare->paintSelected();
    for (const QPointF& at : {QPointF(midX, corner.y()), QPointF(far.x(), midY)})
        EXPECT_FALSE(Near(at.x(), at.y(), Lit)) << at.x() << ", " << at.y();
}

} // namespace
