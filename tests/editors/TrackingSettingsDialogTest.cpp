/*
 * Drives a real TrackingSettingsDialog through its child widgets, found by object name, and checks
 * what it shows, what it hands back and how it takes the keyboard. A small holder owns the dialog
 * together with a spy on its SetTrackingOptions signal, so a test can set fields, click a button
 * and then read the options that were emitted. The dialog has to outlive its own closing, because
 * its result is read after OK or Cancel. Tolerance changes unit on the way: a float fraction in
 * the options, whole percent in the spin box.
 */
#include "editors/TrackingSettingsDialog.h"

#include "engines/kivo/IntegerComboBox.h"

#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <vector>

using kesp::ledra::TrackingOptions;
using kesp::ui::composition::TrackingSettingsDialog;

namespace {

struct Dialog {
    explicit Dialog(const TrackingOptions& options = TrackingOptions())
        : dialog(new TrackingSettingsDialog(options, nullptr))
        , spy(dialog, &TrackingSettingsDialog::SetTrackingOptions)
    {
        // With delete-on-close set, closing would free the dialog while the test still reads it,
        // and the destructor would then delete it a second time.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->show();
    }
    ~Dialog() { delete dialog; }
    // Searches the whole child tree by object name and type. The result is null if either does not
    // match, so renaming a widget in the dialog breaks these lookups.
    template <class W>
    W* Child(const char* name) const
    {
        return dialog->findChild<W*>(QString::fromLatin1(name));
    }
    QSpinBox* Tolerance() const { return Child<QSpinBox>("spinBoxErrorTolerance"); }
    QSpinBox* Iterations() const { return Child<QSpinBox>("spinBoxIterations"); }
    kesp::ui::kivo::IntegerComboBox* Channels() const
    {
        return Child<kesp::ui::kivo::IntegerComboBox>("comboBoxChannels");
    }
    kesp::ui::kivo::IntegerComboBox* Comparison() const
    {
        return Child<kesp::ui::kivo::IntegerComboBox>("comboBoxComparisonMethod");
    }
    // Unpacks the first argument of each recorded signal, oldest first. An empty vector means the
    // dialog handed nothing back.
    std::vector<TrackingOptions> Emitted() const
    {
        std::vector<TrackingOptions> all;
        for (const auto& call : spy)
            all.push_back(call.at(0).value<TrackingOptions>());
        return all;
    }

    // Must stay declared before spy: members are initialised in declaration order, and the spy
    // connects to this pointer.
    TrackingSettingsDialog* dialog;
    QSignalSpy spy;
};

} // namespace

TEST(TrackingSettingsDialogTest, OpensWithTheOptionsAndResetShowsTheDefaults)
{
    {
        Dialog shown;
        EXPECT_EQ(QString("Track & Stabilize Options"), shown.dialog->windowTitle());
        // Compares the displayed text, so the " %" suffix is covered as well as the number.
        EXPECT_EQ(QString("25 %"), shown.Tolerance()->text());
        EXPECT_EQ(15, shown.Iterations()->value());
        EXPECT_EQ(QString("Luminance"), shown.Channels()->currentText());
        EXPECT_EQ(QString("Normalized Correlation Coefficient"), shown.Comparison()->currentText());
    }
    TrackingOptions edited;
    // The float 0.53f is slightly less than 0.53, so cutting off the exact product with 100 would
    // give 52. The 53 expected below needs rounding.
    edited.errorTolerance = 0.53f;
    edited.iterations = 3;
    edited.trackImageChannels = 1;
    edited.comparisonMethod = 2;
    Dialog again(edited);
    EXPECT_EQ(53, again.Tolerance()->value());
    EXPECT_EQ(3, again.Iterations()->value());
    EXPECT_EQ(QString("RGB"), again.Channels()->currentText());
    EXPECT_EQ(QString("Cross Correlation"), again.Comparison()->currentText());
    // Reset then Cancel: nothing is handed back.
    again.Child<QToolButton>("toolButtonReset")->click();
    EXPECT_EQ(25, again.Tolerance()->value());
    EXPECT_EQ(15, again.Iterations()->value());
    // These are the stored numbers behind the default texts seen above: 0 for Luminance, 5 for
    // Normalized Correlation Coefficient.
    EXPECT_EQ(0, again.Channels()->Value());
    EXPECT_EQ(5, again.Comparison()->Value());
    again.Child<QToolButton>("toolButtonCancel")->click();
    EXPECT_EQ(QDialog::Rejected, again.dialog->result());
    EXPECT_TRUE(again.Emitted().empty());
}

TEST(TrackingSettingsDialogTest, AcceptHandsBackTheOptionsOnce)
{
    struct Case {
        int percent;
        float tolerance;
    };
    // Takes in both ends of the percent range and two values between. The tolerance is compared
    // exactly further down: 53 / 100.0f rounds to the same float as the literal 0.53f, while
    // multiplying by a rounded 0.01f need not.
    for (const Case c : {Case{40, 0.4f}, Case{53, 0.53f}, Case{100, 1.0f}, Case{0, 0.0f}}) {
        Dialog shown;
        shown.Tolerance()->setValue(c.percent);
        shown.Iterations()->setValue(50);
        shown.Comparison()->SetValue(1);
        shown.Child<QToolButton>("toolButtonOK")->click();
        const auto emitted = shown.Emitted();
        // Stops the test here on a wrong count, since the lines below index element 0.
        ASSERT_EQ(1u, emitted.size()) << c.percent;
        EXPECT_EQ(c.tolerance, emitted[0].errorTolerance) << c.percent;
        EXPECT_EQ(50, emitted[0].iterations);
        // Channels was not touched, so its default has to come through next to the edited fields.
        EXPECT_EQ(0, emitted[0].trackImageChannels);
        EXPECT_EQ(1, emitted[0].comparisonMethod);
        // What was accepted shows again unchanged.
        Dialog reopened(emitted[0]);
        EXPECT_EQ(c.percent, reopened.Tolerance()->value());
    }
}

TEST(TrackingSettingsDialogTest, ReturnAndEnterAccept)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        Dialog shown;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.dialog));
        // The key goes to a spin box and not to the dialog itself, so accepting has to work while
        // a field is being edited. Key_Enter is the one on the numeric keypad.
        QTest::keyClick(shown.Iterations(), key);
        // Waits for the signal in steps of 20 ms, at most 100 of them (about 2 s), and leaves as
        // soon as one has arrived.
        for (int i = 0; i < 100 && shown.spy.count() == 0; ++i)
            QTest::qWait(20);
        EXPECT_EQ(1, shown.spy.count()) << key;
        EXPECT_EQ(QDialog::Accepted, shown.dialog->result());
    }
}

TEST(TrackingSettingsDialogTest, BoundsNamesAndTabOrder)
{
    Dialog shown;
    // QSpinBox::setValue clamps to the range, so writing just past a bound and reading back shows
    // where the bound is.
    shown.Tolerance()->setValue(150);
    EXPECT_EQ(100, shown.Tolerance()->value());
    shown.Iterations()->setValue(51);
    EXPECT_EQ(50, shown.Iterations()->value());
    shown.Iterations()->setValue(-1);
    EXPECT_EQ(0, shown.Iterations()->value());
    struct Text {
        const char* name;
        const char* text;
    };
    for (const Text t : {Text{"labelErrorTolerance", "Error Tolerance:"}, Text{"labelIterations", "Iterations:"},
                         Text{"labelChannels", "Channels:"}, Text{"labelComparisonMethod", "Comparison Method:"},
                         Text{"labelGeneral", "General"}, Text{"labelOpticalFlow", "Optical Flow"},
                         Text{"labelTemplateMatch", "Template Match"}}) {
        auto* label = shown.Child<QLabel>(t.name);
        ASSERT_NE(nullptr, label) << t.name;
        EXPECT_EQ(QString(t.text), label->text());
    }
    for (const Text t :
         {Text{"toolButtonReset", "Reset"}, Text{"toolButtonCancel", "Cancel"}, Text{"toolButtonOK", "OK"}}) {
        auto* button = shown.Child<QToolButton>(t.name);
        ASSERT_NE(nullptr, button) << t.name;
        EXPECT_EQ(QString(t.text), button->text());
        // Without a focus policy the buttons are left out of tabbing, and a click on one does not
        // take the focus from a field.
        EXPECT_EQ(Qt::NoFocus, button->focusPolicy());
    }
    const char* const order[] = {"spinBoxErrorTolerance", "spinBoxIterations", "comboBoxChannels",
                                 "comboBoxComparisonMethod"};
    // The next of the four along the focus chain (which also passes the spin boxes' own fields).
    const auto next = [&](QWidget* from) {
        // The focus chain is a ring, so the walk ends when it is back at its start. An empty
        // string then means that none of the other three was met.
        for (QWidget* w = from->nextInFocusChain(); w != from; w = w->nextInFocusChain()) {
            for (const char* name : order) {
                if (w->objectName() == QLatin1String(name))
                    return w->objectName();
            }
        }
        return QString();
    };
    // Checks the three neighbouring pairs; the step from the last field back to the first is not
    // compared.
    for (int i = 0; i + 1 < 4; ++i)
        EXPECT_EQ(QString(order[i + 1]), next(shown.Child<QWidget>(order[i]))) << order[i];
}
