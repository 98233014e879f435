/*
 * Checks which form the dialog builds from the layer type, the kind and the number of layers, and
 * what it reports on OK. Each case opens a dialog, finds its widgets by object name, clicks them
 * and reads the result from the ConvertLayerToComp signal. Further tests cover the button texts,
 * the check of the name and cancelling.
 */
#include "dialogs/ConvertToCompositionDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kesp::ui::common;

namespace {

// One dialog setup with its expected outcome: clicks names the buttons pressed before OK, while
// from and attributes are the second and third arguments of the signal.
struct FormCase {
    const char* name;
    int firstLayerType;
    int kind;
    bool severalLayers;
    std::vector<const char*> clicks;
    bool shortForm;
    int from;
    int attributes;
};

// Gives null when the form has no such button, which the tests also use to tell the two forms
// apart.
QToolButton* Button(QWidget& dialog, const char* name)
{
    return dialog.findChild<QToolButton*>(QString::fromLatin1(name));
}

TEST(ConvertToCompositionDialogTest, EachFormReportsItsChoice)
{
    // Untouched, the full form reports 1000 and 1003; pressing Sequence and Move turns that into
    // 1001 and 1002. The short form, used for several layers or a plane, reports 1001 and 1002
    // without a click.
    const FormCase cases[] = {
        {"full form unchanged", 0, 1200, false, {}, false, 1000, 1003},
        {"sequence and move", 0, 1200, false, {"toolButtonSequence", "toolButtonMove"}, false, 1001, 1002},
        {"layer form unchanged", 0, 1404, false, {}, false, 1000, 1003},
        {"two layers", 0, 1404, true, {}, true, 1001, 1002},
        {"one plane layer", 3, 1404, false, {}, true, 1001, 1002},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertToCompositionDialog dialog(QStringLiteral("Clip Composite Shot"), c.firstLayerType, c.kind,
                                          c.severalLayers, nullptr);
        // The dialog is on the stack and is still read after OK closes it, so it must not delete
        // itself.
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Make Composite Shot"));
        QWidget* form = dialog.ContentWidget();
        EXPECT_EQ(form->objectName(),
                  c.shortForm ? QStringLiteral("ConvertToCompositionLayersDialog")
                              : QStringLiteral("ConvertToCompositionDialog"));
        EXPECT_EQ(Button(dialog, "toolButtonClip") == nullptr, c.shortForm);
        if (c.shortForm) {
            auto* message = dialog.findChild<QLabel*>(QStringLiteral("labelValueMessage"));
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(message->text(),
                      QStringLiteral("The composite shot properties will be taken from the current "
                                     "timeline and the selected layer(s) will be moved inside the new "
                                     "composite shot."));
        }
        // The short form lacks the Clip button, and its rows list no clicks; a name that isn't
        // found would give a null pointer here.
        for (const char* name : c.clicks)
            Button(dialog, name)->click();
        // The spy must be in place before OK is pressed, as the signal is sent during that click.
        QSignalSpy converted(&dialog, &ConvertToCompositionDialog::ConvertLayerToComp);
        Button(dialog, "toolButtonOK")->click();
        ASSERT_EQ(converted.count(), 1);
        EXPECT_EQ(converted.at(0).at(0).toString(), QStringLiteral("Clip Composite Shot"));
        EXPECT_EQ(converted.at(0).at(1).toInt(), c.from);
        EXPECT_EQ(converted.at(0).at(2).toInt(), c.attributes);
    }
}

// The kind changes three of the texts; the Leave button and the label above read the same for
// both.
TEST(ConvertToCompositionDialogTest, TheButtonsNameTheCallersModel)
{
    const struct {
        int kind;
        const char* clip;
        const char* sequence;
        const char* move;
    } cases[] = {{1200, "Selected Clip", "Editor Sequence", "Move with Clip"},
                 {1404, "Selected Layer", "Current Timeline", "Move with Layer"}};
    for (const auto& c : cases) {
        ConvertToCompositionDialog dialog(QStringLiteral("A"), 0, c.kind, false, nullptr);
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_EQ(Button(dialog, "toolButtonClip")->text(), QString::fromLatin1(c.clip));
        EXPECT_EQ(Button(dialog, "toolButtonSequence")->text(), QString::fromLatin1(c.sequence));
        EXPECT_EQ(Button(dialog, "toolButtonMove")->text(), QString::fromLatin1(c.move));
        EXPECT_EQ(Button(dialog, "toolButtonLeave")->text(), QStringLiteral("Leave Here"));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("labelDazezovTransformProps"))->text(),
                  QStringLiteral("Masks, effects and transform properties:"));
    }
}

TEST(ConvertToCompositionDialogTest, ANameOfSpacesDisablesOkAndCancelEmitsNothing)
{
    ConvertToCompositionDialog dialog(QStringLiteral("Clip Composite Shot"), 0, 1200, false, nullptr);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    QSignalSpy converted(&dialog, &ConvertToCompositionDialog::ConvertLayerToComp);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("lineEditName"));
    // The proposed name is selected at the start, so the spaces typed next replace it instead of
    // being added to it.
    EXPECT_EQ(name->selectedText(), QStringLiteral("Clip Composite Shot"));
    QToolButton* ok = Button(dialog, "toolButtonOK");
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("   "));
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(name->property("valid").toBool());
    ok->click();
    EXPECT_EQ(converted.count(), 0) << "a disabled OK does nothing";
    // The field now holds three spaces and an x; one character that isn't a space is enough to
    // make the name valid.
    QTest::keyClicks(name, QStringLiteral("x"));
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(name->property("valid").toBool());
    // The name is valid at this point, so it is cancelling, not a disabled OK, that keeps the
    // signal from being sent.
    Button(dialog, "toolButtonCancel")->click();
    EXPECT_EQ(converted.count(), 0);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
