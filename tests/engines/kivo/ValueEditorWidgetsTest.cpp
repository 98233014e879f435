// The value editors of property rows: the scrub spin boxes and the editors built on them.
// Values set by the owner never emit; each user change emits once.

#include "engines/kivo/AngleEditorWidget.h"
#include "engines/kivo/ColorBlockWidget.h"
#include "engines/kivo/ColorEditorWidget.h"
#include "engines/kivo/DoubleEditorWidget.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/kivo/ElidedLineEdit.h"
#include "engines/kivo/IntegerEditorWidget.h"
#include "engines/kivo/IntegerScrubberSpinBox.h"
#include "engines/kivo/Point3DEditorWidget.h"
#include "support/SentMouse.h"

#include <QApplication>
#include <QColorDialog>
#include <QDial>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kesp::ui::kivo;

namespace {

/// Shows a widget in its own window for real input.
template <typename W>
std::unique_ptr<W> Shown(int width = 300)
{
    auto widget = std::make_unique<W>();
    widget->resize(width, 30);
    widget->show();
    QApplication::setActiveWindow(widget.get());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    return widget;
}

/// Types `text` into a spin box and commits it with Return.
void Type(QAbstractSpinBox* box, const QString& text)
{
    box->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

TEST(DoubleScrubberSpinBox, ShowsTheDisplayPlacesButKeepsTheValue)
{
    DoubleScrubberSpinBox box;
    box.setRange(0, 100);
    box.setValue(2.34567);
    EXPECT_EQ(box.DisplayDecimals(), 2);
    EXPECT_EQ(box.text(), "2.35");
    box.SetDisplayDecimals(3);
    EXPECT_EQ(box.text(), "2.346");
    EXPECT_DOUBLE_EQ(box.value(), 2.34567);
    box.setDecimals(1);
    EXPECT_EQ(box.text(), "2.3") << "never more places than the value keeps";
}

TEST(DoubleScrubberSpinBox, ScrubbingTheTextMovesOneStepPerPixelAsOneEdit)
{
    auto box = Shown<DoubleScrubberSpinBox>(200);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setRange(-100, 100);
    box->setSingleStep(0.5);
    box->setValue(10);
    QSignalSpy started(box.get(), &DoubleScrubberSpinBox::EditingStarted);
    QSignalSpy finished(box.get(), &QAbstractSpinBox::editingFinished);
    int changes = 0, readOnlyChanges = 0;
    QObject::connect(box.get(), qOverload<double>(&QDoubleSpinBox::valueChanged), [&] {
        ++changes;
        readOnlyChanges += box->isReadOnly() ? 1 : 0;
    });
    QLineEdit* text = box->findChild<QLineEdit*>();
    zdtest::SendDrag(text, QPoint(50, 10), QPoint(90, 10));
    EXPECT_DOUBLE_EQ(box->value(), 30.0) << "40 pixels of 0.5";
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_GT(changes, 0);
    EXPECT_EQ(readOnlyChanges, changes) << "scrub values arrive while the box reads as read-only";
    EXPECT_FALSE(box->isReadOnly());

    // Shift snaps to the increment; dragging left goes down and stops at the minimum.
    box->SetSnappingIncrement(4);
    zdtest::SendDrag(text, QPoint(50, 10), QPoint(55, 10), Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(box->value(), 32.0) << "32.5 lands on 32";
    zdtest::SendDrag(text, QPoint(150, 10), QPoint(0, 10));
    EXPECT_DOUBLE_EQ(box->value(), -43.0);
    box->setValue(-90);
    zdtest::SendDrag(text, QPoint(150, 10), QPoint(0, 10));
    EXPECT_DOUBLE_EQ(box->value(), -100.0);
}

TEST(DoubleScrubberSpinBox, AClickOnTheTextIsNoScrub)
{
    auto box = Shown<DoubleScrubberSpinBox>(200);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setValue(5);
    QSignalSpy started(box.get(), &DoubleScrubberSpinBox::EditingStarted);
    QSignalSpy changed(box.get(), qOverload<double>(&QDoubleSpinBox::valueChanged));
    QLineEdit* text = box->findChild<QLineEdit*>();
    zdtest::SendDrag(text, QPoint(50, 10), QPoint(52, 10));
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(box->IsScrubbing());
}

TEST(DoubleScrubberSpinBox, TypingStartsOneEditAndCommitsOnce)
{
    auto box = Shown<DoubleScrubberSpinBox>(200);
    box->setKeyboardTracking(false);
    box->setRange(0, 100);
    QSignalSpy started(box.get(), &DoubleScrubberSpinBox::EditingStarted);
    QSignalSpy changed(box.get(), qOverload<double>(&QDoubleSpinBox::valueChanged));
    Type(box.get(), "12.5");
    EXPECT_EQ(started.count(), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_DOUBLE_EQ(changed.at(0).at(0).toDouble(), 12.5);
    Type(box.get(), "13");
    EXPECT_EQ(started.count(), 2) << "the next edit after a commit starts again";
}

TEST(DoubleScrubberSpinBox, ShiftArrowsLandOnTheSnappingIncrement)
{
    DoubleScrubberSpinBox box;
    box.setRange(-100, 100);
    box.SetSnappingIncrement(10);
    box.setValue(23);
    QTest::keyClick(&box, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(box.value(), 30);
    QTest::keyClick(&box, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(box.value(), 40);
    QTest::keyClick(&box, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_DOUBLE_EQ(box.value(), 29) << "without Shift one single step";
}

TEST(DoubleScrubberSpinBox, FlipNegatesOnlyWhenEnabled)
{
    DoubleScrubberSpinBox box;
    box.setRange(-50, 100);
    box.setValue(80);
    QSignalSpy changed(&box, qOverload<double>(&QDoubleSpinBox::valueChanged));
    box.Flip();
    EXPECT_DOUBLE_EQ(box.value(), 80);
    box.SetFlipEnabled(true);
    box.Flip();
    EXPECT_DOUBLE_EQ(box.value(), -50) << "within the range";
    box.setValue(20);
    changed.clear();
    QSignalSpy started(&box, &DoubleScrubberSpinBox::EditingStarted);
    box.Flip();
    EXPECT_DOUBLE_EQ(box.value(), -20);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(started.count(), 1);
}

TEST(DoubleScrubberSpinBox, TheContextMenuOffersFlipWhenEnabled)
{
    auto box = Shown<DoubleScrubberSpinBox>(200);
    box->SetFlipEnabled(true);
    box->setRange(-10, 10);
    box->setValue(4);
    QMenu* shown = nullptr;
    QTimer::singleShot(0, [&] {
        shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!shown)
            return;
        QAction* flip = shown->findChild<QAction*>("actionFlip");
        if (flip)
            flip->trigger();
        shown->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), box->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(box.get(), &event);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown != nullptr; }, 20000));
    EXPECT_DOUBLE_EQ(box->value(), -4);
}

TEST(IntegerScrubberSpinBox, ScrubsItsTextWithoutArrowsAsOneEdit)
{
    auto box = Shown<IntegerScrubberSpinBox>(200);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setRange(1, 4096);
    box->setValue(100);
    QSignalSpy started(box.get(), &IntegerScrubberSpinBox::EditingStarted);
    QSignalSpy finished(box.get(), &QAbstractSpinBox::editingFinished);
    zdtest::SendDrag(box->findChild<QLineEdit*>(), QPoint(100, 10), QPoint(60, 10));
    EXPECT_EQ(box->value(), 60);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished.count(), 1);

    started.clear();
    Type(box.get(), "640");
    EXPECT_EQ(box->value(), 640);
    EXPECT_EQ(started.count(), 1) << "a typed edit starts at its first key";
    box->setValue(7);
    EXPECT_EQ(started.count(), 1) << "setValue starts nothing";
}

/// Both scrub spin boxes as a property row shows them: no arrows, focus by click, the value
/// taken when it is committed.
template <typename Box>
class ScrubberClick : public ::testing::Test {
protected:
    void SetUp() override
    {
        box = Shown<Box>(200);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        box->setFocusPolicy(Qt::ClickFocus);
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box->setKeyboardTracking(false);
        box->setRange(0, 1000);
        box->setValue(100);
        text = box->template findChild<QLineEdit*>();
        ASSERT_TRUE(text);
    }
    double Value() const { return double(box->value()); }
    /// Keys go where the window system sends them: to the widget with the focus.
    static void TypeKeys(const QString& keys)
    {
        ASSERT_TRUE(QApplication::focusWidget());
        QTest::keyClicks(QApplication::focusWidget(), keys);
    }
    static void TypeKeys(Qt::Key key)
    {
        ASSERT_TRUE(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), key);
    }

    std::unique_ptr<Box> box;
    QLineEdit* text = nullptr;
};
using ScrubberBoxes = ::testing::Types<DoubleScrubberSpinBox, IntegerScrubberSpinBox>;
TYPED_TEST_SUITE(ScrubberClick, ScrubberBoxes);

TYPED_TEST(ScrubberClick, AClickOnTheTextOpensAnEditThatTheTypedKeysReplaceAndReturnCommits)
{
    QSignalSpy started(this->box.get(), &TypeParam::EditingStarted);
    QSignalSpy finished(this->box.get(), &QAbstractSpinBox::editingFinished);
    std::vector<double> changes;
    QObject::connect(this->box.get(), qOverload<decltype(this->box->value())>(&TypeParam::valueChanged),
                     [&](auto value) { changes.push_back(double(value)); });
    const QPoint middle = this->text->rect().center();
    QTest::mouseClick(this->text, Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_TRUE(this->box->hasFocus());
    EXPECT_EQ(this->text->selectedText(), this->text->text()) << "the whole value, to be typed over";
    EXPECT_EQ(started.count(), 0) << "a click alone changes nothing";
    this->TypeKeys("0");
    this->TypeKeys(Qt::Key_Return);
    EXPECT_EQ(this->Value(), 0.0);
    EXPECT_EQ(changes, std::vector<double>{0.0}) << "one change, at the commit";
    EXPECT_EQ(started.count(), 1);

    // After the commit the next click opens a new edit over the whole value.
    QTest::mouseClick(this->text, Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_EQ(this->text->selectedText(), this->text->text());
    this->TypeKeys("42");
    this->TypeKeys(Qt::Key_Enter);
    EXPECT_EQ(this->Value(), 42.0);
    EXPECT_EQ(started.count(), 2);

    // While an edit is open, a click places the cursor: here before the first digit.
    QTest::mouseClick(this->text, Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseClick(this->text, Qt::LeftButton, Qt::NoModifier, QPoint(1, middle.y()));
    EXPECT_FALSE(this->text->hasSelectedText());
    EXPECT_EQ(this->text->cursorPosition(), 0);
    this->TypeKeys("1");
    this->TypeKeys(Qt::Key_Return);
    EXPECT_EQ(this->Value(), 142.0);
    EXPECT_EQ(changes, (std::vector<double>{0.0, 42.0, 142.0}));
    EXPECT_EQ(finished.count(), 3);

    // A value set from outside while an untyped edit is open (the playhead moved): the next
    // click opens the edit over the new value.
    QTest::mouseClick(this->text, Qt::LeftButton, Qt::NoModifier, middle);
    {
        const QSignalBlocker quiet(this->box.get());
        this->box->setValue(7);
    }
    QTest::mouseClick(this->text, Qt::LeftButton, Qt::NoModifier, QPoint(1, middle.y()));
    EXPECT_EQ(this->text->selectedText(), this->text->text());
    this->TypeKeys("9");
    this->TypeKeys(Qt::Key_Return);
    EXPECT_EQ(this->Value(), 9.0);
}

TEST(IntegerEditorWidget, OwnerValuesAreSilentAndUserChangesEmitOnce)
{
    auto editor = Shown<IntegerEditorWidget>();
    editor->SetRange(0, 1000, 0, 100);
    QSignalSpy changed(editor.get(), &IntegerEditorWidget::ValueChanged);
    editor->SetValue(40);
    EXPECT_EQ(editor->Value(), 40);
    EXPECT_EQ(editor->Slider()->value(), 40);
    editor->SetValue(5000);
    EXPECT_EQ(editor->Value(), 1000) << "clamped to the range";
    EXPECT_EQ(editor->Slider()->maximum(), 100) << "the slider covers the display range";
    EXPECT_EQ(changed.count(), 0);

    editor->Slider()->triggerAction(QSlider::SliderToMinimum);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 0);
    EXPECT_EQ(editor->Value(), 0);

    Type(editor->SpinBox(), "640");
    ASSERT_EQ(changed.count(), 2) << "a typed value emits once, when committed";
    EXPECT_EQ(changed.at(1).at(0).toInt(), 640);
    EXPECT_EQ(editor->Slider()->value(), 100);

    editor->SetValue(12, IntegerEditorWidget::SetAndNotify);
    EXPECT_EQ(changed.count(), 3);
}

TEST(DoubleEditorWidget, KeepsTheExactValueAndFollowsTheSlider)
{
    auto editor = Shown<DoubleEditorWidget>();
    editor->SetRange(0, 1);
    QSignalSpy changed(editor.get(), &DoubleEditorWidget::ValueChanged);
    editor->SetValue(128.0f / 255.0f);
    EXPECT_EQ(editor->Value(), double(128.0f / 255.0f)) << "not rounded to the shown places";
    EXPECT_EQ(editor->Slider()->value(), 502);
    EXPECT_EQ(changed.count(), 0);

    editor->Slider()->setValue(250);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_DOUBLE_EQ(editor->Value(), 0.25);
    EXPECT_DOUBLE_EQ(editor->SpinBox()->value(), 0.25);

    editor->SetDisplayPrecision(3);
    editor->SetRange(1, 50);
    editor->SetValue(2.5);
    EXPECT_EQ(editor->SpinBox()->text(), "2.500");
    Type(editor->SpinBox(), "8.2");
    ASSERT_EQ(changed.count(), 2);
    EXPECT_DOUBLE_EQ(editor->Value(), 8.2);
}

TEST(AngleEditorWidget, ShowsTurnsAndDegreesOfOneAngle)
{
    auto editor = Shown<AngleEditorWidget>(400);
    editor->SetRange(-3600, 3600);
    QSignalSpy changed(editor.get(), &AngleEditorWidget::AngleChanged);
    struct Case {
        double angle;
        int turns;
        double degrees;
        int dial;
    };
    for (const Case& c :
         {Case{765, 2, 45, 45}, Case{-100, 0, -100, 260}, Case{-450, -1, -90, 270}, Case{9999, 10, 0, 0}}) {
        SCOPED_TRACE(c.angle);
        editor->SetAngle(c.angle);
        EXPECT_EQ(editor->TurnsSpinBox()->value(), c.turns);
        EXPECT_DOUBLE_EQ(editor->DegreesSpinBox()->value(), c.degrees);
        EXPECT_EQ(editor->Dial()->value(), c.dial);
    }
    EXPECT_EQ(changed.count(), 0);

    editor->SetAngle(765);
    Type(editor->DegreesSpinBox(), "90");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_DOUBLE_EQ(changed.at(0).at(0).toDouble(), 810);
    Type(editor->TurnsSpinBox(), "-1");
    ASSERT_EQ(changed.count(), 2);
    EXPECT_DOUBLE_EQ(editor->Angle(), -270);

    editor->SetTurnsVisible(false);
    EXPECT_TRUE(editor->TurnsSpinBox()->isHidden());
    EXPECT_DOUBLE_EQ(editor->DegreesSpinBox()->value(), -270);
    EXPECT_TRUE(editor->Dial()->isHidden());
    editor->SetExtended(true);
    EXPECT_FALSE(editor->Dial()->isHidden());
    editor->Dial()->setValue(30);
    ASSERT_EQ(changed.count(), 3);
    EXPECT_DOUBLE_EQ(editor->Angle(), -330) << "the dial keeps the turn and the sign";
}

TEST(Point3DEditorWidget, EmitsTheWholePointForOneComponent)
{
    auto editor = Shown<Point3DEditorWidget>(400);
    editor->SetRange(QVector3D(-10, -10, 0), QVector3D(10, 10, 5));
    QSignalSpy changed(editor.get(), &Point3DEditorWidget::PointChanged);
    editor->SetPoint3D(QVector3D(1.5f, 20, -3));
    EXPECT_EQ(editor->Point3D(), QVector3D(1.5f, 10, 0)) << "each component clamped";
    EXPECT_EQ(changed.count(), 0);
    Type(editor->SpinBoxY(), "-4");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QVector3D>(), QVector3D(1.5f, -4, 0));

    editor->SetRange(QPointF(0, 0), QPointF(1, 1));
    EXPECT_EQ(editor->SpinBoxX()->maximum(), 1);
    EXPECT_EQ(editor->SpinBoxZ()->maximum(), 5) << "the 2D range leaves Z alone";
}

TEST(ColorEditorWidget, ChannelsFollowTheModeAndUserEditsEmitOnce)
{
    auto editor = Shown<ColorEditorWidget>(500);
    QSignalSpy changed(editor.get(), &ColorEditorWidget::ColorChanged);
    editor->SetColor(QColor(255, 128, 0, 64));
    EXPECT_DOUBLE_EQ(editor->ChannelSpinBox(1)->value(), 128);
    EXPECT_TRUE(editor->ChannelSpinBox(3)->isHidden());
    EXPECT_EQ(editor->Swatch()->Color(), QColor(255, 128, 0, 64));
    EXPECT_EQ(changed.count(), 0);

    Type(editor->ChannelSpinBox(2), "51");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(editor->Color(), QColor(255, 128, 51, 64)) << "the hidden alpha is kept";

    editor->SetFloatingPoint(true);
    EXPECT_DOUBLE_EQ(editor->ChannelSpinBox(2)->value(), 0.2);
    EXPECT_EQ(editor->ChannelSpinBox(0)->text(), "R 1.000");
    editor->SetShowAlpha(true);
    Type(editor->ChannelSpinBox(3), "0.5");
    ASSERT_EQ(changed.count(), 2);
    EXPECT_NEAR(editor->Color().alphaF(), 0.5, 1.0 / 65535) << "QColor keeps 16 bits a channel";
    EXPECT_EQ(changed.count(), 2);

    editor->SetOnlyShowPipette(true);
    EXPECT_TRUE(editor->Swatch()->isHidden());
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_TRUE(editor->ChannelSpinBox(channel)->isHidden());
}

TEST(ElidedLineEdit, ElidesTheMiddleOnlyWhenPainted)
{
    auto edit = Shown<ElidedLineEdit>(260);
    const QString path = "/home/someone/Footage/" + QString(60, QChar('x')) + "/Shot1.mov";
    edit->setReadOnly(true);
    edit->setText(path);
    EXPECT_EQ(edit->text(), path);
    const QString shown = edit->ElidedText();
    EXPECT_TRUE(shown.startsWith("/home")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("1.mov")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_EQ(edit->grab().size(), edit->size()) << "painting the shortened text works";
    edit->resize(2000, 30);
    EXPECT_EQ(edit->ElidedText(), path) << "a wide field shows all of it";
    edit->SetElideMode(Qt::ElideRight);
    edit->resize(160, 30);
    EXPECT_TRUE(edit->ElidedText().startsWith("/home"));
    EXPECT_TRUE(edit->ElidedText().endsWith(QChar(0x2026)));
}

TEST(IntegerScrubberSpinBox, WheelAndArrowStepsStartTheirEditBeforeTheValueMoves)
{
    auto box = Shown<IntegerScrubberSpinBox>(200);
    box->setRange(0, 100);
    box->setValue(10);
    std::vector<int> valuesAtStart;
    QObject::connect(box.get(), &IntegerScrubberSpinBox::EditingStarted,
                     [&] { valuesAtStart.push_back(box->value()); });
    QWheelEvent wheel(QPointF(20, 10), box->mapToGlobal(QPoint(20, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box.get(), &wheel);
    EXPECT_EQ(box->value(), 11);
    QTest::keyClick(box.get(), Qt::Key_Up);
    EXPECT_EQ(box->value(), 12);
    EXPECT_EQ(valuesAtStart, (std::vector<int>{10, 11}));
}

TEST(ColorEditorWidget, AColourChosenInTheSwatchDialogEmitsOnceAndKeepsTheHiddenAlpha)
{
    auto editor = Shown<ColorEditorWidget>(500);
    editor->SetColor(QColor(10, 20, 30, 128));
    std::vector<QColor> emitted;
    QObject::connect(editor.get(), &ColorEditorWidget::ColorChanged, [&](QColor c) { emitted.push_back(c); });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
            return;
        poll.stop();
        dialog->setCurrentColor(QColor(200, 100, 50));
        dialog->accept();
    });
    poll.start(20);
    QTest::mouseClick(editor->Swatch(), Qt::LeftButton, {}, QPoint(5, 5));
    poll.stop();
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0], QColor(200, 100, 50, 128));
    EXPECT_DOUBLE_EQ(editor->ChannelSpinBox(0)->value(), 200);
}
