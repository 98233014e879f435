// The camera button's menu and signals, and the coordinate read-out of a real view.

#include "ViewFixture.h"

#include "viewer/view/RenderViewOverlayWidget.h"
#include "viewer/view/ViewCameraButton.h"
#include "viewer/view/ViewCoordinateLabel.h"

#include <QAction>
#include <QActionGroup>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>

using namespace kesp::ui::viewer;
using ViewType = kesp::ledra::PanelRenderState::ViewType;

namespace {

// Compares the visible text exactly and returns the first match. A text that no entry carries
// gives nullptr, so a caller has to check the result before triggering or reading it.
QAction* Entry(ViewCameraButton& button, const QString& text)
{
    for (QAction* action : button.CameraMenu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

// The menu is flattened into two parallel lists, one of texts and one of view types, so that one
// comparison each covers the content, the order and the places of the separators.
TEST(ViewCameraButton, TheMenuListsTheCameraViewsThenTheReset)
{
    ViewCameraButton button(nullptr);
    QStringList texts;
    QList<int> types;
    for (QAction* action : button.CameraMenu()->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        // The short circuit keeps ViewTypeOfAction() to the entries that stand for a view;
        // separators and the reset entry are recorded as -1.
        types << (action->isSeparator() || action == button.ResetAction() ? -1 : ViewTypeOfAction(*action));
    }
    EXPECT_EQ(texts,
              (QStringList{"Active Camera", "Perspective", "-", "Front", "Back", "Left", "Right", "Top", "Bottom", "-",
                           "Reset Current View"}));
    // The numbers run from 1 to 8 in menu order. Type 0, the flat view, has no entry here.
    EXPECT_EQ(types, (QList<int>{1, 2, -1, 3, 4, 5, 6, 7, 8, -1, -1}));
    EXPECT_FALSE(button.ResetAction()->isCheckable());
    EXPECT_TRUE(button.ActionGroup()->isExclusive());
    EXPECT_EQ(button.property("special-style").toString(), QStringLiteral("camera-menu"));
}

TEST(ViewCameraButton, TheFlatViewReadsTwoDWithoutAMenu)
{
    ViewCameraButton button(nullptr);
    // A camera view comes first, so that the later change to type 0 has to take an attached menu
    // away again.
    button.SetViewType(2);
    EXPECT_EQ(button.menu(), button.CameraMenu());
    EXPECT_TRUE(button.property("has-menu").toBool());
    EXPECT_EQ(button.text(), QStringLiteral("Perspective"));
    button.SetViewType(0);
    EXPECT_EQ(button.text(), QStringLiteral("2D"));
    EXPECT_EQ(button.menu(), nullptr);
    EXPECT_FALSE(button.property("has-menu").toBool());
}

TEST(ViewCameraButton, ChoosingAnEntrySwitchesOnceAndTheResetCarriesTheShownType)
{
    ViewCameraButton button(nullptr);
    button.SetViewType(2);
    // The spies are attached after the initial SetViewType(2), so nothing from the set-up can
    // enter the counts.
    QSignalSpy changed(&button, &ViewCameraButton::ViewTypeChanged);
    QSignalSpy reset(&button, &ViewCameraButton::ResetView);
    QAction* front = Entry(button, QStringLiteral("Front"));
    ASSERT_TRUE(front);
    front->trigger();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<ViewType>(), kesp::ledra::PanelRenderState::ViewType_Front);
    EXPECT_TRUE(front->isChecked());
    EXPECT_FALSE(Entry(button, QStringLiteral("Perspective"))->isChecked());
    EXPECT_EQ(button.text(), QStringLiteral("Front"));
    // Front is the entry of type 3: the button's own type has to follow the menu choice, not just
    // its text.
    EXPECT_EQ(button.ViewType(), 3);
    front->trigger();
    EXPECT_EQ(changed.count(), 1) << "the entry already shown changes nothing";

    // The signal must carry the type shown now, Front, and not the type 2 that the button was set
    // up with.
    button.ResetAction()->trigger();
    ASSERT_EQ(reset.count(), 1);
    EXPECT_EQ(reset.at(0).at(0).value<ViewType>(), kesp::ledra::PanelRenderState::ViewType_Front);
}

TEST(ViewCoordinateLabel, TheValueColumnKeepsItsWidth)
{
    ViewCoordinateLabel label(nullptr);
    EXPECT_EQ(label.XValue()->text(), QStringLiteral("0.00"));
    EXPECT_TRUE(label.testAttribute(Qt::WA_TransparentForMouseEvents));
    label.show();
    // The width is read once the label is shown and serves as the reference for each later text.
    const int width = label.XValue()->width();
    // The two columns get opposite signs, so both meet the long text "-9999.99" as well as short
    // ones such as "0.00". Neither may grow nor shrink.
    for (const double value : {-9999.99, 9999.99, 0.0, -1.0}) {
        label.SetValues(value, -value);
        label.adjustSize();
        EXPECT_EQ(label.XValue()->width(), width);
        EXPECT_EQ(label.YValue()->width(), width);
        EXPECT_GE(width, QFontMetrics(label.XValue()->font()).horizontalAdvance(label.XValue()->text()));
    }
}

namespace {

class ViewCoordinateReadOutTest : public zdtest::ViewFixture { };

} // namespace

TEST_F(ViewCoordinateReadOutTest, TheReadOutIsTheCanvasPointFromTheCentreYUp)
{
    ShowPanel();
    auto& state = proxy->ActiveViewState();
    // Fitting is switched off so that it cannot replace the zoom. At zoom 1 a canvas unit is one
    // widget pixel, and rounding to a whole QPoint does not spoil the expected decimals.
    state.scaleToFit = false;
    state.zoom = 1.0;
    struct Case {
        double cx;
        double cy;
        const char* x;
        const char* y;
    };
    // The expected texts are the canvas point minus the centre (960, 540): for (1000, 500) that is
    // 1000 - 960 = 40 and 500 - 540 = -40.
    const Case cases[] = {
        {960, 540, "0.00", "0.00"},
        {959, 540, "-1.00", "0.00"},
        {960, 560, "0.00", "20.00"},
        {1000, 500, "40.00", "-40.00"},
    };
    for (const Case& c : cases) {
        const QPoint at = WidgetPointOf(c.cx, c.cy).toPoint();
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // sendEvent() delivers the move before it returns, so the labels can be read straight
        // away.
        QCoreApplication::sendEvent(view, &move);
        EXPECT_EQ(view->Overlay()->XLabel()->text().toStdString(), c.x) << c.cx << ", " << c.cy;
        EXPECT_EQ(view->Overlay()->YLabel()->text().toStdString(), c.y) << c.cx << ", " << c.cy;
    }
}
