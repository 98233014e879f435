/*
 * Drives the real dialog through its child widgets, found by object name, and reads back what it
 * shows, signals and stores. A given text box's size must appear within 1 to 8192, cancelling must
 * leave the project's metadata empty, and an accepted size must be the starting size of a later
 * dialog, even after the project has gone through XML. Each test makes its own project, since the
 * accepted size is kept there.
 */
#include "dialogs/TextSettingsDialog.h"

#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/xml/XmlDocument.h"

#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kesp::ui::common;
namespace ledra = kesp::ledra;

namespace {

struct Dialog {
    TextSettingsDialog dialog;
    Dialog(const std::shared_ptr<ledra::Project>& project, const std::shared_ptr<ledra::TextBox>& box)
        : dialog(project, box, nullptr)
    {
        // The dialog is a member and not a heap object of its own, so Qt must not delete it on
        // close; the tests still use it after it has been accepted or cancelled.
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    }
    // Found by object name, so a widget renamed in the dialog must be renamed here too.
    QDoubleSpinBox* Width() { return dialog.findChild<QDoubleSpinBox*>(QStringLiteral("doubleSpinBoxWidth")); }
    QDoubleSpinBox* Height() { return dialog.findChild<QDoubleSpinBox*>(QStringLiteral("doubleSpinBoxHeight")); }
    QToolButton* Button(const char* name) { return dialog.findChild<QToolButton*>(QString::fromLatin1(name)); }
};

std::shared_ptr<ledra::TextBox> Box(float width, float height)
{
    // Both minimums are 0, so the maximums are the width and the height themselves.
    auto box = ledra::TextBox::Create();
    box->SetMinX(0.0f);
    box->SetMaxX(width);
    box->SetMinY(0.0f);
    box->SetMaxY(height);
    return box;
}

TEST(TextSettingsDialogTest, ATextBoxOpensWithItsSizeClampedToTheRange)
{
    const auto project = ledra::Project::Create(ledra::AudioVideoSettings());
    // 10000 comes down to 8192 and 0.5 goes up to 1, while 360.5 keeps its fraction. The two sides
    // are clamped apart: 300 stays 300 beside the 10000.
    const struct {
        float width, height;
        double shownWidth, shownHeight;
    } cases[] = {{10000.0f, 300.0f, 8192.0, 300.0}, {0.5f, 20000.0f, 1.0, 8192.0}, {640.0f, 360.5f, 640.0, 360.5}};
    for (const auto& c : cases) {
        Dialog d(project, Box(c.width, c.height));
        EXPECT_EQ(d.Width()->value(), c.shownWidth) << c.width;
        EXPECT_EQ(d.Height()->value(), c.shownHeight) << c.height;
    }
    Dialog none(project, nullptr);
    EXPECT_EQ(none.Width()->value(), 400.0) << "no text box and nothing accepted before";
    EXPECT_EQ(none.Height()->value(), 400.0);
}

TEST(TextSettingsDialogTest, CancelStoresNothingAndSendsNothing)
{
    const auto project = ledra::Project::Create(ledra::AudioVideoSettings());
    Dialog d(project, Box(100.0f, 100.0f));
    QSignalSpy finished(&d.dialog, &TextSettingsDialog::SignalFinished);
    d.Width()->setValue(640.0);
    d.Button("toolButtonCancel")->click();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(project->Metadata().Count(), 0u);
}

TEST(TextSettingsDialogTest, AnAcceptedSizeIsTheNextDefaultAndIsSavedWithTheProject)
{
    const auto project = ledra::Project::Create(ledra::AudioVideoSettings());
    {
        Dialog d(project, Box(100.0f, 100.0f));
        QSignalSpy finished(&d.dialog, &TextSettingsDialog::SignalFinished);
        d.dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d.dialog));
        d.Width()->setValue(640.0);
        d.Height()->setValue(360.0);
        // Return in the height field accepts the dialog, so both values have to be set before it.
        QTest::keyClick(d.Height(), Qt::Key_Return);
        QTRY_COMPARE(finished.count(), 1);
        const auto info = finished.at(0).at(0).value<TextBoxInfo>();
        EXPECT_EQ(info.width, 640.0f);
        EXPECT_EQ(info.height, 360.0f);
    }
    ledra::XmlDocument document;
    ledra::XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    const ledra::XmlNode element = project->Serialize(document, root);
    const auto read = ledra::Project::CreateFromXml(element, std::make_shared<ledra::testkit::TestPluginManager>(),
                                                    nullptr, ledra::CreationOption_OpenProject);
    // With no text box given, 640 x 360 instead of the plain 400 x 400 can only come from what the
    // XML carried over.
    Dialog next(read, nullptr);
    EXPECT_EQ(next.Width()->value(), 640.0);
    EXPECT_EQ(next.Height()->value(), 360.0);
}

} // namespace
