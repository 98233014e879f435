// The value editors of property rows, each alone through the setters and signals its row's
// delegate uses: setters never emit, each user change emits once.

#include "common/WheelEventSteps.h"
#include "engines/kivo/DoubleEditorWidget.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/kivo/IntegerEditorWidget.h"
#include "engines/kivo/IntegerScrubberSpinBox.h"
#include "inspector/editors/AudioBalanceEditorWidget.h"
#include "inspector/editors/AudioLevelEditorWidget.h"
#include "inspector/editors/AudioLevelSlider.h"
#include "inspector/editors/BitRateEditorWidget.h"
#include "inspector/editors/ChannelEditorWidget.h"
#include "inspector/editors/DimensionsEditorWidget.h"
#include "inspector/editors/DirectionWidget.h"
#include "inspector/editors/Orientation3DEditorWidget.h"
#include "inspector/editors/Scale3DEditorWidget.h"
#include "inspector/editors/Vector3DEditorWidget.h"
#include "support/SentMouse.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kesp::ui;
using namespace kesp::ui::common;
namespace ledra = kesp::ledra;

namespace {

// Builds a parentless widget, shows it at the given width and waits until the window system has
// exposed it, so geometry, painting and mouse events are real. The caller owns the result, and
// letting the pointer go destroys the window. The wait is checked with EXPECT because gtest's
// ASSERT macros need a function returning void.
template <typename W, typename... Args>
std::unique_ptr<W> Shown(int width, Args&&... args)
{
    auto widget = std::make_unique<W>(std::forward<Args>(args)...);
    // The height is at least 30: a widget 22 high becomes 30, one 172 high stays as it is.
    widget->resize(width, widget->height() > 0 ? std::max(widget->height(), 30) : 30);
    widget->show();
    QApplication::setActiveWindow(widget.get());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    return widget;
}

/// Types `text` over a spin box's text and commits it with Return.
void Type(QAbstractSpinBox* box, const QString& text)
{
    // Selecting everything first makes the typed text replace the old text together with any
    // suffix. Return is needed as well, because an editor may hold its signal back until the text
    // is committed.
    box->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

/// Scrubs a spin box without arrows sideways by `pixels` (one single step each).
void Scrub(QAbstractSpinBox* box, int pixels)
{
    // The drag goes to the inner line edit, since that is the child under the pointer when a user
    // presses on the number. It starts at the middle of the text and moves only sideways; negative
    // `pixels` go left and lower the value.
    QLineEdit* text = box->findChild<QLineEdit*>();
    const QPoint start(text->width() / 2, text->height() / 2);
    zdtest::SendDrag(text, start, start + QPoint(pixels, 0));
}

} // namespace

// ---- channel -----------------------------------------------------------------------------

TEST(ChannelEditorWidget, ShowsTheWholeNumberFaceFirstWithItsSlider)
{
    // isHidden() reads a widget's own hidden state, while isVisible() also depends on its
    // ancestors. That lets the slider be checked separately from the face that holds it.
    auto editor = Shown<ChannelEditorWidget>(340);
    EXPECT_FALSE(editor->IntegerEditor()->isHidden());
    EXPECT_TRUE(editor->DoubleEditor()->isHidden());
    EXPECT_FALSE(editor->IntegerEditor()->Slider()->isHidden());
    // The whole-number face runs from 0 to 255 while the channel value itself runs from 0 to 1, so
    // a slider position n stands for n / 255.
    EXPECT_EQ(editor->IntegerEditor()->Slider()->maximum(), 255);
    EXPECT_EQ(editor->IntegerEditor()->Slider()->property("fill-background").toString(), "alpha-gradient");
    EXPECT_EQ(editor->DoubleEditor()->objectName(), "widgetDouble");
}

// The two faces are views of one float. An edit on either must update the value and the other face
// with a single emission, and switching faces must not push a rounded view back into the value.
TEST(ChannelEditorWidget, EachFaceEditsTheSameValueAndEmitsOnce)
{
    auto editor = Shown<ChannelEditorWidget>(340);
    std::vector<float> emitted;
    QObject::connect(editor.get(), &ChannelEditorWidget::ChannelValueChanged, [&](float v) { emitted.push_back(v); });

    // Moving the inner slider from code counts as a user change here: the editor hears the
    // slider's own signal, unlike a call to the editor's SetValue.
    editor->IntegerEditor()->Slider()->setValue(128);
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0], 128.0f / 255.0f) << "single precision, not rounded to the places shown";

    editor->SetFloatingPoint(true);
    // The hidden face follows the edit too: 0.5 x 255 is 127.5, which the whole-number face holds
    // as 127.
    Type(editor->DoubleEditor()->SpinBox(), "0.5");
    ASSERT_EQ(emitted.size(), 2u);
    EXPECT_EQ(emitted[1], 0.5f);
    EXPECT_EQ(editor->IntegerEditor()->Value(), 127) << "127.5 truncated";

    // The face now shown holds 127. Were it read back on the switch, the value would become 127 /
    // 255, about 0.498, and the typed 0.5 would be lost.
    editor->SetFloatingPoint(false);
    EXPECT_EQ(editor->Value(), 0.5f) << "switching faces keeps the value";
    editor->SetFloatingPoint(true);
    EXPECT_EQ(editor->Value(), 0.5f);
    // Still the two emissions of the two edits, so none of the face switches emitted.
    EXPECT_EQ(emitted.size(), 2u);
}

TEST(ChannelEditorWidget, OwnerValuesAreSilentAndCompactRowsHideTheSliders)
{
    auto editor = Shown<ChannelEditorWidget>(340);
    QSignalSpy changed(editor.get(), &ChannelEditorWidget::ChannelValueChanged);
    // 0.25 x 255 is 63.75, shown as 63 on the whole-number face, while the other face keeps the
    // exact 0.25.
    editor->SetValue(0.25f);
    EXPECT_EQ(editor->IntegerEditor()->Value(), 63);
    EXPECT_DOUBLE_EQ(editor->DoubleEditor()->Value(), 0.25);
    // An equal value changes nothing, not even a face the user moved without committing.
    editor->IntegerEditor()->SetValue(7);
    // The editor still stores 0.25, so this call stops at the comparison and the 7 stays on the
    // face.
    editor->SetValue(0.25f);
    EXPECT_EQ(editor->IntegerEditor()->Value(), 7);
    EXPECT_EQ(changed.count(), 0);

    // The choice to hide sliders belongs to the whole editor: it has to reach both faces and
    // survive switching between them in either direction.
    editor->SetShowSlider(false);
    EXPECT_TRUE(editor->IntegerEditor()->Slider()->isHidden());
    editor->SetFloatingPoint(true);
    EXPECT_TRUE(editor->DoubleEditor()->Slider()->isHidden());
    editor->SetFloatingPoint(false);
    EXPECT_TRUE(editor->IntegerEditor()->Slider()->isHidden());
}

// ---- 3D scale, orientation, vector ---------------------------------------------------------

TEST(Scale3DEditorWidget, LinkedAxesFollowTheEditedOneFromWhereTheEditBegan)
{
    // `pixels` is how far the box of `axis` is scrubbed from its value in `start`; one pixel is
    // one step of 1 percent.
    struct Case {
        ledra::Scale3D start;
        int axis;
        int pixels;
        ledra::Scale3D expected;
    };
    // The other axes are scaled by new / start of the edited one. In the first row X goes from 100
    // to 200, a factor of 2, so Y goes from 50 to 100. In the third, Y goes from 200 to 100, so X
    // and Z are halved. In the last, the factor is 0 and every axis ends at 0. A start of 0 has no
    // ratio, hence the second row's equal values.
    const Case cases[] = {
        {{100, 50, 0}, 0, 100, {200, 100, 0}}, // Z at 0 keeps its value
        {{0, 40, 70}, 0, 30, {30, 30, 30}}, // from 0 the others take the new value
        {{100, 200, 50}, 1, -100, {50, 100, 25}},
        {{10, 20, 40}, 2, -40, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        auto editor = Shown<Scale3DEditorWidget>(500);
        // The start is set before the signal is connected, so `emitted` holds only what the scrub
        // causes.
        editor->SetValue({c.start, true});
        std::vector<Scale3DLinked> emitted;
        QObject::connect(editor.get(), &Scale3DEditorWidget::Scale3DChanged,
                         [&](Scale3DLinked v) { emitted.push_back(v); });
        Scrub(editor->SpinBox(c.axis), c.pixels);
        // A drag may emit at several points on its way, so only the last emission is compared. It
        // must match the full distance from the start, with no rounding gathered from the values
        // in between.
        ASSERT_FALSE(emitted.empty());
        EXPECT_EQ(emitted.back().scale, c.expected);
        EXPECT_TRUE(emitted.back().linked);
        EXPECT_EQ(editor->Value().scale, c.expected);
        // The boxes are checked as well as the value, because the linked axes have to be shown,
        // not just stored.
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_DOUBLE_EQ(editor->SpinBox(axis)->value(),
                             axis == 0       ? c.expected.x
                                 : axis == 1 ? c.expected.y
                                             : c.expected.z);
    }
}

TEST(Scale3DEditorWidget, UnlinkedEditsOneAxisAndTheLinkButtonEmits)
{
    auto editor = Shown<Scale3DEditorWidget>(500);
    std::vector<Scale3DLinked> emitted;
    QObject::connect(editor.get(), &Scale3DEditorWidget::Scale3DChanged,
                     [&](Scale3DLinked v) { emitted.push_back(v); });
    // SetValue carries the link state along with the scale, and the button has to follow it
    // without a signal.
    editor->SetValue({{100, 100, 100}, false});
    EXPECT_FALSE(editor->LinkButton()->isChecked());
    EXPECT_TRUE(emitted.empty());

    // With the link off, 20 pixels take Y from 100 to 120 and leave X and Z at 100.
    Scrub(editor->SpinBox(1), 20);
    ASSERT_FALSE(emitted.empty());
    EXPECT_EQ(emitted.back().scale, ledra::Scale3D(100, 120, 100));
    EXPECT_FALSE(emitted.back().linked);

    // Emptied so that the count below covers the button click alone.
    emitted.clear();
    // The link state is part of the emitted value, so toggling it is a change of its own. Linking
    // does not rescale anything: the unequal 100, 120, 100 stays.
    QTest::mouseClick(editor->LinkButton(), Qt::LeftButton);
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0].scale, ledra::Scale3D(100, 120, 100));
    EXPECT_TRUE(emitted[0].linked);
}

// Two comparisons are covered: SetValue against the stored value, and a box's new value against
// the stored axis with a tolerance.
TEST(Scale3DEditorWidget, TheStoredValueTouchesNothingAndTinyChangesEmitNothing)
{
    auto editor = Shown<Scale3DEditorWidget>(500);
    int changes = 0;
    QObject::connect(editor.get(), &Scale3DEditorWidget::Scale3DChanged, [&] { ++changes; });
    editor->SetValue({{100, 100, 100}, true});
    EXPECT_EQ(editor->SpinBox(0)->suffix(), "%");
    {
        // With its signals blocked, the box moves to 55 without the editor noticing, so the box
        // and the stored 100 now differ. That makes a redundant refresh visible.
        const QSignalBlocker blocker(editor->SpinBox(0));
        editor->SpinBox(0)->setValue(55);
    }
    // This equals the stored value, so SetValue must leave the boxes alone. Writing them again
    // would turn the 55 back into 100.
    editor->SetValue({{100, 100, 100}, true});
    EXPECT_DOUBLE_EQ(editor->SpinBox(0)->value(), 55) << "the stored value is not shown again";

    editor->SetValue({{10, 20, 30}, false});
    // The difference from the stored 10 is about 1e-13, far too small to be reported as an edit.
    editor->SpinBox(0)->setValue(10.0000000000001);
    EXPECT_EQ(changes, 0);
    editor->SetZVisible(false);
    EXPECT_TRUE(editor->SpinBox(2)->isHidden());
}

// Angles stop at the end of their range instead of wrapping round, and each emission carries all
// three, not just the edited one.
TEST(Orientation3DEditorWidget, ClampsAt360AndEmitsTheThreeAngles)
{
    auto editor = Shown<Orientation3DEditorWidget>(400);
    std::vector<ledra::Orientation3D> emitted;
    QObject::connect(editor.get(), &Orientation3DEditorWidget::OrientationChanged,
                     [&](ledra::Orientation3D v) { emitted.push_back(v); });
    editor->SetValue({350, 10, 20});
    EXPECT_TRUE(emitted.empty());
    EXPECT_EQ(editor->SpinBox(0)->suffix(), "\u00b0");
    // 350 plus 40 steps would be 390. The box stops at 360 and does not go on to 30.
    Scrub(editor->SpinBox(0), 40);
    ASSERT_FALSE(emitted.empty());
    EXPECT_EQ(emitted.back(), ledra::Orientation3D(360, 10, 20));
    EXPECT_EQ(editor->Value(), ledra::Orientation3D(360, 10, 20));

    emitted.clear();
    // Y is stored as 10, so this differs by 0.00001. The comparison tolerates that much and
    // nothing is emitted.
    editor->SpinBox(1)->setValue(10.00001);
    EXPECT_TRUE(emitted.empty()) << "within the tolerance";
}

TEST(Vector3DEditorWidget, EmitsOnceForATypedComponent)
{
    auto editor = Shown<Vector3DEditorWidget>(400);
    // The range is set here so that -7.5 can be typed at all; a spin box refuses input outside its
    // limits.
    for (int axis = 0; axis < 3; ++axis)
        editor->SpinBox(axis)->setRange(-10, 10);
    std::vector<qvtl::matl::QvVector3_32f> emitted;
    QObject::connect(editor.get(), &Vector3DEditorWidget::VectorChanged,
                     [&](qvtl::matl::QvVector3_32f v) { emitted.push_back(v); });
    editor->SetValue({1, 2, 3});
    // Four characters are typed but one emission is expected, so the values passed through on the
    // way to -7.5 are not reported.
    Type(editor->SpinBox(2), "-7.5");
    ASSERT_EQ(emitted.size(), 1u);
    // Exact comparison works because -7.5 has an exact binary representation, so going from double
    // to float loses nothing.
    EXPECT_EQ(emitted[0], (qvtl::matl::QvVector3_32f{1, 2, -7.5f}));
    // The owner writing back the value it has just received must not start another round of
    // signals.
    editor->SetValue({1, 2, -7.5f});
    EXPECT_EQ(emitted.size(), 1u);
}

// ---- bit rate and dimensions ---------------------------------------------------------------

TEST(BitRateEditorWidget, ShowsMegabitsAndCommitsTruncatedBits)
{
    // The editor's interface is in bits per second, the visible spin box in megabits per second.
    // The factor of 1000000 is applied on the way in and on the way out.
    auto editor = Shown<BitRateEditorWidget>(300);
    std::vector<int> emitted;
    QObject::connect(editor.get(), &BitRateEditorWidget::BitRangeChanged, [&](int bps) { emitted.push_back(bps); });
    // The limits are converted like the value: 1000000 to 50000000 bits become 1 to 50 on the box.
    editor->SetRange(1000000, 50000000);
    EXPECT_DOUBLE_EQ(editor->DoubleEditor()->SpinBox()->minimum(), 1);
    EXPECT_DOUBLE_EQ(editor->DoubleEditor()->SpinBox()->maximum(), 50);
    editor->SetValue(2500000);
    // Three decimals are shown even when they are zeros, followed by the unit as a suffix.
    EXPECT_EQ(editor->DoubleEditor()->SpinBox()->text(), "2.500 Mbps");
    EXPECT_TRUE(editor->IntegerEditor()->isHidden());
    EXPECT_EQ(editor->Value(), 2500000);
    EXPECT_TRUE(emitted.empty());

    // The typed text replaces the suffix as well, so the box has to accept a plain number.
    Type(editor->DoubleEditor()->SpinBox(), "8.2");
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0], 8199999) << "8.2 x 1000000 falls just below 8200000 in double precision";
    EXPECT_EQ(editor->Value(), 8199999);
}

TEST(DimensionsEditorWidget, LinkedSidesKeepTheStartingAspect)
{
    // `typed` goes into the width box when `editWidth` is set and into the height box otherwise.
    // `expected` is the pair after the commit.
    struct Case {
        QSize start;
        bool linked;
        bool editWidth;
        int typed;
        QSize expected;
    };
    // The untyped side follows the aspect of `start`. 1280 x 1080 / 1920 gives exactly 720, 1000 x
    // 1081 / 1920 gives 563.02 and so 563, and a height of 540 gives 540 x 1920 / 1080 = 960.
    // Without the link the height stays at 1080.
    const Case cases[] = {
        {{1920, 1080}, true, true, 1280, {1280, 720}},
        {{1920, 1081}, true, true, 1000, {1000, 563}},
        {{1920, 1080}, true, false, 540, {960, 540}},
        {{1920, 1080}, false, true, 1280, {1280, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto editor = Shown<DimensionsEditorWidget>(300);
        // The ranges have to come before the dimensions: the width box starts with a maximum of
        // 1024, which could not hold 1920.
        editor->SetRanges(1, 8192, 1, 8192);
        editor->SetDimensions(c.start);
        editor->SetLinked(c.linked);
        std::vector<QSize> emitted;
        QObject::connect(editor.get(), &DimensionsEditorWidget::DimensionsChanged,
                         [&](QSize s) { emitted.push_back(s); });
        Type(c.editWidth ? editor->WidthSpinBox() : editor->HeightSpinBox(), QString::number(c.typed));
        // The last emission counts, since what matters is the pair the owner ends up with.
        ASSERT_FALSE(emitted.empty());
        EXPECT_EQ(emitted.back(), c.expected);
        EXPECT_EQ(editor->Dimensions(), c.expected);
        // Editing a side must leave the link state as it was, in both directions.
        EXPECT_EQ(editor->IsLinked(), c.linked);
    }
}

TEST(DimensionsEditorWidget, SettersAreSilentAndTheLinkButtonEmits)
{
    auto editor = Shown<DimensionsEditorWidget>(300);
    QSignalSpy changed(editor.get(), &DimensionsEditorWidget::DimensionsChanged);
    // Before an owner has set anything the size is -1 by -1, the same as a default QSize, which
    // tells it apart from a real size.
    EXPECT_EQ(editor->Dimensions(), QSize(-1, -1));
    EXPECT_EQ(editor->WidthSpinBox()->maximum(), 1024);
    // The arguments are the width's minimum and maximum, then the height's. Both sides of 1920 x
    // 1080 lie inside these limits.
    editor->SetRanges(16, 4096, 16, 2160);
    editor->SetDimensions(QSize(1920, 1080));
    editor->SetLinked(true);
    EXPECT_EQ(editor->HeightSpinBox()->value(), 1080);
    EXPECT_EQ(changed.count(), 0);
    // The link is on, so this click turns it off. The signal has no field for the link, so it
    // carries the unchanged size and the owner reads the new state from IsLinked().
    QTest::mouseClick(editor->LinkButton(), Qt::LeftButton);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toSize(), QSize(1920, 1080));
    EXPECT_FALSE(editor->IsLinked());
}

// ---- direction -----------------------------------------------------------------------------

TEST(DirectionWidget, ButtonsAndPropertyWritesEmit)
{
    // A new widget points to the centre and its centre button is already checked, without any call
    // from the owner.
    auto widget = Shown<DirectionWidget>(117);
    EXPECT_EQ(widget->CurrentDirection(), DirectionWidget::Center);
    auto* center = widget->findChild<QToolButton*>("toolButtonDirectionCenter");
    ASSERT_NE(center, nullptr);
    EXPECT_TRUE(center->isChecked());
    // A click on a button must not take the keyboard focus away from whatever had it.
    for (QToolButton* button : widget->findChildren<QToolButton*>())
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);

    std::vector<int> emitted;
    QObject::connect(widget.get(), &DirectionWidget::DirectionChanged,
                     [&](DirectionWidget::Direction d) { emitted.push_back(d); });
    // Pairs a button's tooltip with the number its direction has in the enum. Fixing the numbers
    // catches a reordered enum or a button connected to the wrong entry.
    struct Case {
        const char* tip;
        int value;
    };
    for (const Case& c : {Case{"Top Left", 0}, Case{"Left", 8}, Case{"Bottom Right", 5}}) {
        QToolButton* button = nullptr;
        // Buttons are looked up by tooltip, the text a user sees, so the tooltip and the direction
        // behind it are tested together.
        for (QToolButton* b : widget->findChildren<QToolButton*>())
            if (b->toolTip() == QLatin1String(c.tip))
                button = b;
        ASSERT_NE(button, nullptr) << c.tip;
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_FALSE(emitted.empty());
        EXPECT_EQ(emitted.back(), c.value) << c.tip;
        // The stored direction must agree with the emitted one after each click.
        EXPECT_EQ(widget->CurrentDirection(), c.value);
    }
    emitted.clear();
    // The user property, as a widget mapper writes it: even an unchanged value emits.
    const QMetaProperty user = widget->metaObject()->userProperty();
    // A widget mapper finds the property through the USER flag, not by name, so the flag has to
    // sit on this property.
    ASSERT_STREQ(user.name(), "direction");
    // The qualified type name matters because a property write goes through QVariant, which has to
    // recognise the enum type.
    EXPECT_STREQ(QMetaType::typeName(user.userType()), "kesp::ui::common::DirectionWidget::Direction");
    // The loop ended on Bottom Right, so this writes the current value again and must still emit
    // its 5. The next write brings 2 for Top.
    user.write(widget.get(), QVariant::fromValue(DirectionWidget::BottomRight));
    user.write(widget.get(), QVariant::fromValue(DirectionWidget::Top));
    EXPECT_EQ(emitted, (std::vector<int>{5, 2}));
    // A property write has to move the checked state too, just as a click does.
    EXPECT_TRUE(widget->findChild<QToolButton*>("toolButtonDirectionN")->isChecked());
}

// ---- audio level and balance ---------------------------------------------------------------

TEST(AudioLevelEditorWidget, OwnerValuesAreSilentAndTruncatedOnTheSlider)
{
    auto editor = Shown<AudioLevelEditorWidget>(97);
    QSignalSpy changed(editor.get(), &AudioLevelEditorWidget::ValueChanged);
    // The slider holds whole numbers and the cut is toward zero: -3.7 gives -3, not -4. The field
    // and the property keep the fraction, so the slider is never the source of the value.
    editor->SetValue(-3.7);
    EXPECT_EQ(editor->Field()->text(), "-3.7");
    EXPECT_EQ(editor->Slider()->value(), -3);
    EXPECT_DOUBLE_EQ(editor->property("value").toDouble(), -3.7);
    EXPECT_EQ(changed.count(), 0);
    // Neither part accepts the focus by policy, so clicking in the editor leaves the keyboard
    // where it was.
    EXPECT_EQ(editor->Slider()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(editor->Field()->focusPolicy(), Qt::NoFocus);
    // False covers both a property set to false and one never set, since an invalid QVariant
    // converts to false.
    EXPECT_FALSE(editor->Field()->property("stop-playback").toBool());
    EXPECT_EQ(editor->toolTip(), "Audio Level");
}

TEST(AudioLevelEditorWidget, TypingEmitsOnceAtTheEndAndScrubbingAtOnce)
{
    auto editor = Shown<AudioLevelEditorWidget>(97);
    std::vector<double> emitted;
    QObject::connect(editor.get(), &AudioLevelEditorWidget::ValueChanged, [&](double v) { emitted.push_back(v); });
    // With keyboard tracking on, a spin box reports each intermediate number, such as -1 and -12.
    // The editor has to hold these back by itself until the edit ends.
    editor->Field()->setKeyboardTracking(true);
    editor->Field()->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(editor->Field(), "-12.5");
    EXPECT_TRUE(emitted.empty()) << "nothing while typing";
    QTest::keyClick(editor->Field(), Qt::Key_Return);
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_DOUBLE_EQ(emitted[0], -12.5);
    // The slider follows the committed value, again cut toward zero: -12.5 gives -12.
    EXPECT_EQ(editor->Slider()->value(), -12);

    emitted.clear();
    // Scrubbing starts from the committed -12.5, and ten steps of 0.1 lead to -11.5. The tolerance
    // is there because 0.1 is not exact in binary and the steps add up.
    Scrub(editor->Field(), 10);
    ASSERT_FALSE(emitted.empty());
    EXPECT_NEAR(emitted.back(), -11.5, 1e-9) << "ten steps of 0.1";
    const size_t scrubSteps = emitted.size();
    EXPECT_LE(scrubSteps, 4u) << "one per move, none repeated at the end";

    emitted.clear();
    // Moving the slider updates the field, and that update must not come back as a second
    // emission.
    editor->Slider()->setValue(6);
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_DOUBLE_EQ(editor->Field()->value(), 6);
}

TEST(AudioLevelSlider, ScaleMarksSitAtTheTopASixthDownAndTheBottom)
{
    auto editor = Shown<AudioLevelEditorWidget>(97);
    editor->resize(97, 172);
    AudioLevelSlider* slider = editor->Slider();
    // The arguments are a level and the length of the scale in pixels; the result is counted from
    // the top. On a linear scale from 12 down to -60, level 0 lies 12 of 72 units below the top, a
    // sixth of the way: 20 of 120.
    EXPECT_EQ(slider->MarkOffset(12, 120), 0);
    EXPECT_EQ(slider->MarkOffset(0, 120), 20);
    EXPECT_EQ(slider->MarkOffset(-60, 120), 120);
    EXPECT_EQ(slider->MarkOffset(0, 125), 20) << "20.83 truncated";

    // The painted ticks sit left of the groove at each mark (the handle, drawn over them, is
    // moved away from all three).
    editor->SetValue(-30);
    // The style option is filled in by hand because QSlider::initStyleOption is protected. It
    // needs the same range, position and ticks as the slider, or the style could return a groove
    // other than the painted one.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = Qt::Vertical;
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->value();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
    const QImage image = slider->grab().toImage();
    // The scale is shorter than the groove, so this length, not the widget's height, goes into
    // MarkOffset. The 6 added below moves the marks down to where they are painted.
    const int height = groove.bottom() - groove.top() - 10;
    for (int mark : {12, 0, -60}) {
        SCOPED_TRACE(mark);
        const QPoint tick(groove.left() - 4, slider->MarkOffset(mark, height) + 6);
        // A point outside the image has no valid colour, so the position is checked first and a
        // layout problem fails here with a clear cause.
        ASSERT_TRUE(image.rect().contains(tick));
        EXPECT_EQ(image.pixelColor(tick), QColor(0x4d, 0x4d, 0x4d));
    }
    // Marks outside the slider's range are held at the nearer end, so an offset stays between 0
    // and the length. Level 0 is above -10 and lands at the top; with a range from 5 to 12 it
    // lands at the bottom.
    slider->setRange(-80, -10);
    EXPECT_EQ(slider->MarkOffset(0, 120), 0) << "a maximum below the mark";
    slider->setRange(5, 12);
    EXPECT_EQ(slider->MarkOffset(0, 120), 120) << "a minimum above the mark";
    // Painting must also work while two of the three marks lie outside the range.
    EXPECT_FALSE(slider->grab().isNull());
}

TEST(AudioBalanceEditorWidget, ShowsHundredthsAndEmitsTheBalance)
{
    auto editor = Shown<AudioBalanceEditorWidget>(160);
    std::vector<double> emitted;
    QObject::connect(editor.get(), &AudioBalanceEditorWidget::ValueChanged, [&](double v) { emitted.push_back(v); });
    // The balance runs from -1 to 1 and both controls show it in hundredths: 0.5 appears as 50,
    // while Value() and the signal stay in the unscaled unit.
    editor->SetValue(0.5);
    EXPECT_DOUBLE_EQ(editor->Field()->value(), 50);
    EXPECT_EQ(editor->Slider()->value(), 50);
    EXPECT_DOUBLE_EQ(editor->Value(), 0.5);
    EXPECT_TRUE(emitted.empty());
    EXPECT_TRUE(editor->Field()->IsFlipEnabled());
    EXPECT_DOUBLE_EQ(editor->Field()->SnappingIncrement(), 10);
    // The three preset buttons exist but are hidden, so they can be reached only from code.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(editor->Button(i)->isHidden());

    // The slider's change reaches the field and is emitted once, divided by 100: 25 gives 0.25.
    editor->Slider()->setValue(25);
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_DOUBLE_EQ(emitted[0], 0.25);
    EXPECT_DOUBLE_EQ(editor->Field()->value(), 25);

    Type(editor->Field(), "-40");
    ASSERT_EQ(emitted.size(), 2u);
    EXPECT_DOUBLE_EQ(emitted[1], -0.4);
    EXPECT_EQ(editor->Slider()->value(), -40);

    // Flipping negates the field's value, -40 to 40, and goes through the same path as any other
    // user change, with one emission.
    editor->Field()->Flip();
    ASSERT_EQ(emitted.size(), 3u);
    EXPECT_DOUBLE_EQ(emitted[2], 0.4) << "flipping swaps the sides";

    // The hidden buttons still work; the one matching the balance does nothing.
    editor->Button(1)->click();
    ASSERT_EQ(emitted.size(), 4u);
    EXPECT_DOUBLE_EQ(emitted[3], 0.0);
    // The balance is already 0, so a second click on the same button emits nothing.
    editor->Button(1)->click();
    EXPECT_EQ(emitted.size(), 4u);
    // Button 0 goes to the far negative end, -1.0, just as button 1 goes to the centre.
    editor->Button(0)->click();
    EXPECT_DOUBLE_EQ(editor->Value(), -1.0);
}

// ---- wheel steps ---------------------------------------------------------------------------

TEST(WheelEventSteps, NotchesHalfNotchesPixelsAndAlt)
{
    // One wheel event with the step count it should return and the remainder it should leave for
    // the next one.
    struct Event {
        QPoint pixel;
        QPoint angle;
        Qt::KeyboardModifiers modifiers;
        int steps;
        int remainderAfter;
    };
    struct Case {
        const char* name;
        std::vector<Event> events;
    };
    // Qt gives wheel angles in eighths of a degree, with 15 degrees to a usual notch, so 120 is
    // one step with nothing over. Half a notch is 7.5 degrees and is kept as 8; the second half
    // makes 16, which is one step and 1 left. Negative turns mirror this. Alt makes the horizontal
    // angle count, which is otherwise ignored.
    const Case cases[] = {
        {"one notch", {{{}, {0, 120}, Qt::NoModifier, 1, 0}}},
        {"a negative notch", {{{}, {0, -120}, Qt::NoModifier, -1, 0}}},
        {"two half notches", {{{}, {0, 60}, Qt::NoModifier, 0, 8}, {{}, {0, 60}, Qt::NoModifier, 1, 1}}},
        {"two negative half notches", {{{}, {0, -60}, Qt::NoModifier, 0, -8}, {{}, {0, -60}, Qt::NoModifier, -1, -1}}},
        {"five pixels", {{{0, 5}, {}, Qt::NoModifier, 1, 1}}},
        {"Alt takes the horizontal", {{{}, {120, 0}, Qt::AltModifier, 1, 0}}},
        {"horizontal without Alt", {{{}, {120, 0}, Qt::NoModifier, 0, 0}}},
        {"nothing", {{{}, {}, Qt::NoModifier, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The remainder lives with the caller and is shared by the events of one case; starting at
        // 0 keeps the cases independent.
        int remainder = 0;
        for (const Event& e : c.events) {
            QWheelEvent event(QPointF(), QPointF(), e.pixel, e.angle, Qt::NoButton, e.modifiers, Qt::NoScrollPhase,
                              false);
            EXPECT_EQ(WheelEventSteps(&remainder, &event), e.steps);
            EXPECT_EQ(remainder, e.remainderAfter);
        }
    }
    // Null for both the remainder and the event gives no steps.
    EXPECT_EQ(WheelEventSteps(nullptr, nullptr), 0);
}
