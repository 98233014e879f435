// The full-screen preview on the second screen of a two-screen X server: it mirrors the canvas
// of the view that painted last, scaled to fit; Escape, the main window moving onto its screen,
// a screen index past the screens and an empty view.

#include "../ViewFixture.h"

#include "common/KespSignals.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "viewer/FullScreenPreviewWidget.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QScreen>
#include <QWindow>

using kesp::ui::common::FullScreenPreviewWidget;
using kesp::ui::common::KespUserPref;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

class FullScreenPreviewTest : public zdtest::ViewFixture {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::screens().size(), 2) << "the program's own server has two screens";
        KespUserPref::SetValue("Options", "FullScreenPreviewScreen", -1);
        KespUserPref::SetValue("Options", "FullScreenPreviewEnabled", false);
        ViewFixture::SetUp();
        mainWindow = std::make_unique<QWidget>();
        mainWindow->resize(200, 150);
        preview = new FullScreenPreviewWidget(document, mainWindow.get());
        document->SetFullScreenPreview(preview);
    }

    void TearDown() override
    {
        document->SetFullScreenPreview(nullptr);
        mainWindow.reset();
        ViewFixture::TearDown();
    }

    /// Shows the preview on screen 1 and waits for it.
    void SwitchOn()
    {
        preview->SetScreen(1);
        preview->SetFeatureEnabled(true, true);
        QTRY_VERIFY(preview->isVisible());
        QTRY_VERIFY(preview->windowHandle()->screen() == QGuiApplication::screens()[1]);
        QTRY_COMPARE(preview->geometry(), QGuiApplication::screens()[1]->geometry());
    }

    /// Whether the preview's window is exposed on its screen, so that updates paint it. Made again
    /// on the server's second X screen, the window is mapped but never exposed under Xvfb, and
    /// only a grab paints it.
    bool PreviewExposed() const { return preview->windowHandle() && preview->windowHandle()->isExposed(); }

    /// Puts a top-level widget on a screen and tells it it moved.
    static void PutOn(QWidget* widget, int screen)
    {
        QScreen* target = QGuiApplication::screens()[screen];
        widget->windowHandle()->setScreen(target);
        widget->move(target->geometry().topLeft() + QPoint(10, 10));
        QMoveEvent moved(widget->pos(), widget->pos());
        QCoreApplication::sendEvent(widget, &moved);
    }

    std::unique_ptr<QWidget> mainWindow;
    FullScreenPreviewWidget* preview = nullptr;
};

} // namespace

TEST_F(FullScreenPreviewTest, ItMirrorsTheActiveViewsCanvasScaledToFit)
{
    layer->Properties()->SetStaticValue("position", Point3{400, 200, 0});
    ShowPanel();
    SwitchOn();
    Render();
    const int paints = preview->PaintCount();
    view->update();
    QTRY_VERIFY(preview->ShownView() == proxy->View());
    QTRY_VERIFY(preview->PaintCount() > paints);
    const QImage frame = preview->grabFramebuffer();
    ASSERT_EQ(frame.size(), QSize(1280, 1024));
    // 1920 x 1080 at two thirds: 1280 x 720 from row 152 down.
    EXPECT_TRUE(Near(frame.pixelColor(640, 20), Qt::black)) << "the bar above";
    EXPECT_TRUE(Near(frame.pixelColor(640, 1010), Qt::black)) << "the bar below";
    // The plane's centre: canvas (1360, 740), y up; on the preview (906.7, 152 + 720 - 493.3).
    const QPoint centre(int(1360 * 2.0 / 3.0), int(152 + 720 - 740 * 2.0 / 3.0));
    EXPECT_TRUE(Near(frame.pixelColor(centre), Qt::red)) << frame.pixelColor(centre).name().toStdString();
    EXPECT_TRUE(Near(frame.pixelColor(centre + QPoint(-100, 0)), Qt::black));
}

TEST_F(FullScreenPreviewTest, BurstsOfFramesRepaintOnce)
{
    // An engine view of its own: no panel paints in between.
    auto own = kesp::ui::viewer::MakeCompositionProxy(model, 0, nullptr);
    own->RecreateView(64, 48, 1);
    SwitchOn();
    emit document->Signals()->ActiveViewChanged(own->View());
    QTRY_VERIFY(preview->PaintCount() > 0);
    QTest::qWait(100);
    if (!PreviewExposed())
        GTEST_SKIP() << "the preview's window is not exposed on this server's second screen";
    const int paints = preview->PaintCount();
    for (int i = 0; i < 10; ++i)
        emit document->Signals()->ActiveViewChanged(own->View());
    QTRY_VERIFY(preview->PaintCount() > paints);
    QTest::qWait(100);
    EXPECT_EQ(preview->PaintCount(), paints + 1);
}

TEST_F(FullScreenPreviewTest, EscapeInThePreviewSwitchesItOffAndStoresOff)
{
    SwitchOn();
    EXPECT_TRUE(KespUserPref::FullScreenPreviewEnabled());
    QSignalSpy changed(preview, &FullScreenPreviewWidget::FeatureEnabledChanged);
    QTest::keyClick(preview, Qt::Key_Escape);
    EXPECT_FALSE(preview->IsEnabled());
    EXPECT_FALSE(preview->isVisible());
    EXPECT_FALSE(KespUserPref::FullScreenPreviewEnabled());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_FALSE(changed[0][0].toBool());
}

TEST_F(FullScreenPreviewTest, EscapeInTheEditorOnAnotherScreenDoesNothing)
{
    mainWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow.get()));
    PutOn(mainWindow.get(), 0);
    SwitchOn();
    QTest::keyClick(mainWindow.get(), Qt::Key_Escape);
    EXPECT_TRUE(preview->IsEnabled());
    // On the preview's screen it switches the preview off (the move itself did already).
    PutOn(mainWindow.get(), 1);
    EXPECT_FALSE(preview->IsEnabled());
    mainWindow->hide();
}

TEST_F(FullScreenPreviewTest, TheMainWindowOnItsScreenSwitchesItOffAndBackOn)
{
    mainWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow.get()));
    PutOn(mainWindow.get(), 0);
    SwitchOn();
    PutOn(mainWindow.get(), 1);
    EXPECT_FALSE(preview->IsEnabled());
    EXPECT_FALSE(preview->isVisible());
    EXPECT_EQ(preview->HideReason(), 2);
    EXPECT_FALSE(KespUserPref::FullScreenPreviewEnabled());
    PutOn(mainWindow.get(), 0);
    EXPECT_TRUE(preview->IsEnabled());
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->HideReason(), 0);
    preview->SetFeatureEnabled(false, true);
    mainWindow->hide();
}

TEST_F(FullScreenPreviewTest, AScreenIndexPastTheScreensSwitchesItOffWithoutStoring)
{
    SwitchOn();
    preview->SetScreen(2);
    EXPECT_FALSE(preview->IsEnabled());
    EXPECT_FALSE(preview->isVisible());
    EXPECT_TRUE(KespUserPref::FullScreenPreviewEnabled()) << "the preference still asks for it";
    preview->SetFeatureEnabled(true, false);
    EXPECT_FALSE(preview->IsEnabled()) << "no such screen";

    preview->SetScreen(-1);
    EXPECT_FALSE(KespUserPref::FullScreenPreviewEnabled()) << "a negative index stores off";
}

TEST_F(FullScreenPreviewTest, TheHomeScreenHidesItAndTheEditingScreenShowsItAgain)
{
    SwitchOn();
    emit document->Signals()->ScreenChanged(0);
    EXPECT_FALSE(preview->isVisible());
    EXPECT_EQ(preview->HideReason(), 1);
    EXPECT_TRUE(preview->IsEnabled());
    emit document->Signals()->ScreenChanged(2);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->HideReason(), 0);
    preview->SetFeatureEnabled(false, true);
}

TEST_F(FullScreenPreviewTest, AnEmptyViewClearsItToBlack)
{
    ShowPanel();
    SwitchOn();
    Render();
    view->update();
    QTRY_VERIFY(preview->ShownView() == proxy->View());
    // The panel's view would make itself the active view again at its next paint.
    panel->hide();
    emit document->Signals()->ActiveViewChanged(nullptr);
    EXPECT_FALSE(preview->ShownView());
    QTRY_VERIFY(!preview->isVisible()); // nothing to show at the next paint
}

TEST(FitContentMatrix, Table)
{
    struct Case {
        int cw, ch, w, h;
        float scale, ox, oy;
    };
    const Case cases[] = {
        {1920, 1080, 1280, 1024, 1280.0f / 1920.0f, 0.0f, 152.0f},
        {1080, 1920, 1920, 1080, 607.0f / 1080.0f, 656.25f, 0.0f},
        {1920, 1080, 960, 540, 0.5f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const auto m = FullScreenPreviewWidget::FitContentMatrix(c.cw, c.ch, c.w, c.h);
        EXPECT_FLOAT_EQ(m[0], c.scale) << c.cw << "x" << c.ch;
        EXPECT_FLOAT_EQ(m[5], c.scale);
        EXPECT_FLOAT_EQ(m[12], c.ox);
        EXPECT_FLOAT_EQ(m[13], c.oy);
    }
}

// The pointer of this program's own X server may be moved: a camera drag that reaches the top
// row of the screen continues from the bottom row without a jump.
TEST_F(FullScreenPreviewTest, ACameraDragWrapsAtTheTopOfTheScreenWithoutAJump)
{
    ShowPanel();
    panel->move(0, 0);
    QTRY_COMPARE(view->mapToGlobal(QPoint(0, 0)), QPoint(0, 0));
    const QRect area = QGuiApplication::screens()[0]->availableGeometry();
    auto move = [&](const QPoint& global) {
        const QPoint local = view->mapFromGlobal(global);
        QMouseEvent event(QEvent::MouseMove, QPointF(local), QPointF(global), Qt::NoButton, Qt::RightButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(view, &event);
    };
    QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, QPoint(200, 200));
    ASSERT_EQ(view->CurrentToolMode()->Mode(), 1002);
    move(QPoint(200, 190));
    QCursor::setPos(QGuiApplication::screens()[0], QPoint(200, area.top()));
    move(QPoint(200, area.top()));
    QTRY_COMPARE(QCursor::pos(QGuiApplication::screens()[0]), QPoint(200, area.bottom() - 1));
    const double panY = proxy->ActiveViewStateConst().panY;
    move(QPoint(200, area.bottom() - 4));
    EXPECT_NEAR(proxy->ActiveViewStateConst().panY, panY + 3, 1e-9) << "three rows up, no jump";
    QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, QPoint(200, 200));
    EXPECT_EQ(view->CurrentToolMode()->Mode(), 1001);
}

TEST_F(FullScreenPreviewTest, AnInactiveApplicationHidesItWhenThePreferenceAsks)
{
    auto announce = [](Qt::ApplicationState state) {
        QApplicationStateChangeEvent event(state);
        QCoreApplication::sendEvent(qApp, &event);
    };
    SwitchOn();
    announce(Qt::ApplicationInactive);
    EXPECT_FALSE(preview->isVisible());
    EXPECT_EQ(preview->HideReason(), 3);
    announce(Qt::ApplicationActive);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->HideReason(), 0);

    KespUserPref::SetValue("Options", "HideFullScreenPreview", false);
    announce(Qt::ApplicationInactive);
    EXPECT_TRUE(preview->isVisible()) << "the user wants it kept";
    KespUserPref::SetValue("Options", "HideFullScreenPreview", true);
    preview->SetFeatureEnabled(false, true);
}
