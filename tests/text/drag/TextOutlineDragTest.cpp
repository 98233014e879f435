// A real drag in the Text panel's outline list, through the window system: dragging the first
// outline below the third reorders the list of the selected text, as one undo step.

#include "../../commands/CommandFixture.h"
#include "../../widgets/WindowInput.h"

#include "common/SelectionChangedMsg.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "engines/ledra/text/TextTokenFormat.h"
#include "text/TextOutlineListModel.h"
#include "text/TextOutlineListView.h"
#include "text/TextPanelWidget.h"
#include "text/commands/TextParagraphCmd.h"

#include "support/GLTestContext.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

using namespace kesp::ui::common;
using kesp::ledra::KespColor;
using kesp::ledra::TextLayer;
using kesp::ledra::TextTokenFormat;

namespace {

// Moves the first of three outlines to the end of the panel's list with synthetic mouse input,
// then checks the list model, the text's token format and the undo stack. The fixture builds one
// text layer whose format carries outlines of widths 1, 2 and 3, and announces it to the model.
// The test then selects the layer and its tokens, since the list shows the outlines of the
// selected text. Input comes from two places: the test body presses and starts the drag, and a
// timer finishes it.
class TextOutlineDragTest : public zdtest::CommandFixture {
protected:
    void SetUp() override
    {
        zdtest::SharedGLContext();
        CommandFixture::SetUp();
        document->InitializeGraphics();
        auto format = std::make_shared<TextTokenFormat>();
        format->SetFamilyName(L"DejaVu Sans");
        format->SetFaceName(L"DejaVu Sans");
        format->SetFaceKey(L"Book");
        format->SetSize(24);
        std::vector<TextTokenFormat::Outline> outlines;
        // The widths differ so that each outline can be recognised by its size after the reorder.
        for (float width : {1.0f, 2.0f, 3.0f})
            outlines.push_back({width, KespColor(width / 3.0f, 0, 0, 1, false)});
        format->SetOutlines(outlines);
        text = TextLayer::Create(L"Text", 400, 100, 0, 250);
        text->Text()->SetText(L"Outlined", format);
        text->SetParentComposition(composition->ID(),
                                   std::static_pointer_cast<kesp::ledra::LayerContainer>(composition));
        composition->Layers().PushBack(text);
        // The layer is already in the composition, so its index is the new size less one.
        InsertMsg insert(1506, std::shared_ptr<kesp::ledra::AbstractLayer>(text), composition->ID(),
                         int(composition->Layers().size()) - 1);
        model->Notify(insert);
    }

    std::shared_ptr<TextLayer> text;
};

} // namespace

TEST_F(TextOutlineDragTest, DraggingTheFirstOutlineBelowTheThirdIsOneStep)
{
    TextPanelWidget panel(nullptr);
    panel.SetModel(model);
    // The drop target is found by the X server, which the other GUI test programs share: keep
    // to a corner where their windows seldom are, and on top.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // On a 1920 x 1080 screen at the origin the panel runs from (1279, 139) to (1878, 1038),
    // inside the corner.
    panel.setGeometry(QRect(screen.bottomRight() - QPoint(640, 940), QSize(600, 900)));
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    panel.raise();
    SelectionChangedMsg select({{1506, {text->ID()}}}, 1000, qvtl::QvID::Null(), 0, 0);
    model->Notify(select);
    const auto box = text->Text();
    box->SetSelectionStart(box->Tokens().Head()->Next());
    box->SetSelectionEnd(box->Tokens().Tail());
    NotifyTextBoxField(model, box, 3400);

    auto* view = panel.findChild<TextOutlineListView*>(QStringLiteral("listViewOutlines"));
    auto* outlines = panel.findChild<TextOutlineListModel*>();
    ASSERT_TRUE(view && outlines);
    ASSERT_EQ(outlines->rowCount(), 3);
    // Row rectangles are only usable once the view is laid out, and the drag's points are computed
    // from them.
    QTRY_VERIFY(view->isVisible() && view->visualRect(outlines->index(2)).height() > 0);
    const int before = Stack().count();

    // From the left margin of row 0 (beside its editor's controls) to the lower part of row 2.
    QWidget* viewport = view->viewport();
    const QRect first = view->visualRect(outlines->index(0));
    const QRect third = view->visualRect(outlines->index(2));
    const QPoint from(first.left() + 1, first.center().y());
    const QPoint to(third.left() + 1, third.bottom() - 2);
    bool dropped = false;
    // A Qt drag runs its own event loop, so the move that starts it may not return before the
    // drop. The timer is therefore set before the press, and fires inside that loop.
    QTimer::singleShot(100, &panel, [&] {
        for (int i = 1; i <= 6; ++i) {
            // Step 6 lands exactly on the release point.
            zdtest::Move(viewport, from + (to - from) * i / 6);
            QTest::qWait(30);
        }
        zdtest::Release(viewport, to);
        dropped = true;
    });
    zdtest::Press(viewport, from);
    for (int i = 1; i <= 3; ++i) {
        // Moves of 4, 8 and 12 pixels: the last exceeds Qt's default drag distance of 10.
        zdtest::Move(viewport, from + QPoint(0, 4 * i));
        QTest::qWait(20);
    }
    ASSERT_TRUE(zdtest::WaitFor([&] { return dropped; }, 20000));
    QTest::qWait(50);

    ASSERT_EQ(outlines->rowCount(), 3);
    const auto& order = outlines->Outlines();
    EXPECT_FLOAT_EQ(order[0].size, 2.0f);
    EXPECT_FLOAT_EQ(order[1].size, 3.0f);
    EXPECT_FLOAT_EQ(order[2].size, 1.0f);
    // The reorder must reach the token's format, not just the list: 1, 2, 3 becomes 2, 3, 1.
    const auto tokenOutlines = box->Tokens().Tail()->Format()->Outlines();
    ASSERT_EQ(tokenOutlines.size(), 3u);
    EXPECT_FLOAT_EQ(tokenOutlines[0].size, 2.0f);
    EXPECT_FLOAT_EQ(tokenOutlines[2].size, 1.0f);
    EXPECT_EQ(Stack().count(), before + 1) << "the drag is one step";
    Stack().undo();
    // The format is fetched again, because the earlier variable holds the outlines from before the
    // undo.
    EXPECT_FLOAT_EQ(box->Tokens().Tail()->Format()->Outlines()[0].size, 1.0f);
}
