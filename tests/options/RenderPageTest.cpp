/*
 * Checks what the render page shows for the stored values, what OK writes back and which signals
 * go out. A test prepares QSettings and, where it matters, the graphics services or an open
 * project, then opens the page, works its widgets by object name, closes the dialog and reads the
 * settings again. The antialiasing row depends on the document's OpenGL information, so a test
 * that needs it visible calls WithGraphics before OpenPage.
 */
#include "OptionsPageFixture.h"
#include "engines/ledra/project/Project.h"
#include "options/RenderSettingsWidget.h"
#include "support/GLTestContext.h"
#include "widgets/AntialiasingModeComboBox.h"
#include "widgets/BitDepthComboBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>

using namespace kesp::ui::common;

namespace {

class RenderPage : public zdtest::OptionsPageTest {
protected:
    /// The document with its graphics services, as after the editor's start.
    void WithGraphics()
    {
        // The shared context is there before the document sets up its graphics.
        zdtest::SharedGLContext();
        document->InitializeGraphics();
        ASSERT_TRUE(document->OpenGLInfo());
    }

    // Hands out both objects: the page to find widgets in, the dialog for Close and
    // RestoreDefaults.
    RenderSettingsWidget* OpenPage(OptionsDialog*& dialog)
    {
        dialog = Open(OptionsDialog::Render);
        return PageOf<RenderSettingsWidget>(dialog, OptionsDialog::Render);
    }
};

TEST_F(RenderPage, ALinearFloatDepthIsStoredAsItsCodeAndFlag)
{
    WithGraphics();
    OptionsDialog* dialog = nullptr;
    RenderSettingsWidget* page = OpenPage(dialog);
    auto* depth = Child<BitDepthComboBox>(page, "comboBoxBitDepth");
    ASSERT_EQ(depth->count(), 5);
    EXPECT_EQ(depth->currentText(), "8-bit Integer");
    EXPECT_TRUE(depth->toolTip().startsWith("8-bit integer restricts colors between 0-255 values."));
    EXPECT_FALSE(Child<QComboBox>(page, "comboBoxAntialiasing")->isHidden());
    depth->setFocus();
    // Each key press moves one entry down. The second condition ends the loop at the last entry if
    // the text never appears, and the assertion after it then reports that.
    while (depth->currentText() != "16-bit Float - Linear Color" && depth->currentIndex() < depth->count() - 1)
        QTest::keyClick(depth, Qt::Key_Down);
    ASSERT_EQ(depth->currentText(), "16-bit Float - Linear Color");
    Close(dialog, true);
    // The one entry chosen is split over two keys, the code 1001 for the depth and a flag for
    // linear color.
    EXPECT_EQ(Stored("Options/RenderBitDepth").toInt(), 1001);
    EXPECT_EQ(Stored("Options/UseLinearColor").toBool(), true);
    EXPECT_EQ(Stored("Options/Antialiasing").toInt(), 1) << "a missing mode loads as 1";
    EXPECT_EQ(Stored("Options/ReflectionMapSize").toInt(), 512);
    EXPECT_EQ(Stored("Options/ShadowMapSize").toInt(), 2048);
    EXPECT_EQ(Stored("Options/ModelTextureMaxSize").toInt(), 4096);
}

TEST_F(RenderPage, StoredDepthsOutsideTheCodesLoadAsEightBit)
{
    // One code below 1000 and one above 1002, each with the linear flag set, so the fallback has
    // to hold whatever the flag says.
    for (int stored : {999, 1003}) {
        SCOPED_TRACE(stored);
        QSettings().setValue("Options/RenderBitDepth", stored);
        QSettings().setValue("Options/UseLinearColor", true);
        OptionsDialog* dialog = nullptr;
        RenderSettingsWidget* page = OpenPage(dialog);
        EXPECT_EQ(Child<BitDepthComboBox>(page, "comboBoxBitDepth")->CurrentBitDepth().depth, 1000);
        Close(dialog, true);
        // OK replaces the unusable code with the depth that was shown.
        EXPECT_EQ(Stored("Options/RenderBitDepth").toInt(), 1000);
    }
}

TEST_F(RenderPage, WithoutGraphicsTheAntialiasingRowIsHiddenAndItsValueWrittenBack)
{
    // The fixture's document has no graphics services until WithGraphics is called.
    ASSERT_FALSE(document->OpenGLInfo());
    // A missing mode loads as 1, so a 3 after OK shows that the hidden box took over the stored
    // value and not the default.
    QSettings().setValue("Options/Antialiasing", 3);
    OptionsDialog* dialog = nullptr;
    RenderSettingsWidget* page = OpenPage(dialog);
    EXPECT_TRUE(Child<QComboBox>(page, "comboBoxAntialiasing")->isHidden());
    for (QLabel* label : page->findChildren<QLabel*>()) {
        if (label->text() == "Default Antialiasing Mode:") {
            EXPECT_TRUE(label->isHidden());
        }
    }
    Close(dialog, true);
    EXPECT_EQ(Stored("Options/Antialiasing").toInt(), 3);
}

// Which signals a commit sends, by the switches changed on the page.
TEST_F(RenderPage, ChangedVideoSwitchesAreAnnouncedOnce)
{
    // Expected number of signals of each kind after one OK. Any of the three switches asks for one
    // render, but only the two hardware switches have a signal of their own.
    struct Case {
        const char* toggled; // nullptr: nothing changed
        int decoding;
        int encoding;
        int render;
    };
    const Case cases[] = {
        {nullptr, 0, 0, 0},
        {"checkBoxUseHardwareEncoding", 0, 1, 1},
        {"checkBoxUseHardwareDecoding", 1, 0, 1},
        {"checkBoxLimitVideoDecodingTo8bit", 0, 0, 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.toggled ? row.toggled : "nothing");
        // Each case starts from the defaults, so what an earlier case stored does not change the
        // direction of the click.
        QSettings().remove("Options");
        // The spies are made anew in each pass and before the page opens: they count from zero and
        // include what opening might send.
        QSignalSpy decoding(document->Signals().get(), &KespSignals::SetHardwareVideoDecodingEnabled);
        QSignalSpy encoding(document->Signals().get(), &KespSignals::SetHardwareVideoEncodingEnabled);
        QSignalSpy render(document->Signals().get(), &KespSignals::RequestRender);
        OptionsDialog* dialog = nullptr;
        RenderSettingsWidget* page = OpenPage(dialog);
        if (row.toggled)
            Child<QCheckBox>(page, row.toggled)->click();
        Close(dialog, true);
        EXPECT_EQ(decoding.count(), row.decoding);
        EXPECT_EQ(encoding.count(), row.encoding);
        EXPECT_EQ(render.count(), row.render);
        if (row.encoding) {
            // The box is checked by default, so the click switches encoding off and the signal
            // carries false.
            EXPECT_EQ(encoding.first().first().toBool(), false);
        }
        if (row.decoding) {
            EXPECT_EQ(decoding.first().first().toBool(), false);
        }
    }
}

TEST_F(RenderPage, TheEightBitLimitReachesTheOpenProject)
{
    kesp::ledra::AudioVideoSettings settings;
    const auto project = kesp::ledra::Project::Create(settings);
    document->SetProject(project);
    // Off at the start, so the true found after OK has to come from the page.
    ASSERT_FALSE(project->Settings().LimitVideoDecodingTo8bit());
    OptionsDialog* dialog = nullptr;
    RenderSettingsWidget* page = OpenPage(dialog);
    Child<QCheckBox>(page, "checkBoxLimitVideoDecodingTo8bit")->click();
    Close(dialog, true);
    EXPECT_TRUE(project->Settings().LimitVideoDecodingTo8bit());
    EXPECT_EQ(Stored("Options/LimitVideoDecodingTo8bit").toBool(), true);
    // Detaches the project from the document before the local variable goes out of scope.
    document->SetProject(nullptr);
}

TEST_F(RenderPage, ResetShowsTheDefaultsAndStoresThemOnlyAtOk)
{
    // All three values differ from the defaults (1000, 2048 and true), so the reset is visible in
    // each widget.
    QSettings().setValue("Options/RenderBitDepth", 1002);
    QSettings().setValue("Options/ShadowMapSize", 1024);
    QSettings().setValue("Options/HardwareVideoEncodingEnabled", false);
    OptionsDialog* dialog = nullptr;
    RenderSettingsWidget* page = OpenPage(dialog);
    EXPECT_EQ(Child<QSpinBox>(page, "spinBoxShadowMapSize")->value(), 1024);
    RestoreDefaults(dialog);
    EXPECT_EQ(Child<QSpinBox>(page, "spinBoxShadowMapSize")->value(), 2048);
    EXPECT_EQ(Child<BitDepthComboBox>(page, "comboBoxBitDepth")->currentText(), "8-bit Integer");
    EXPECT_TRUE(Child<QCheckBox>(page, "checkBoxUseHardwareEncoding")->isChecked());
    // The widgets already show 2048 here while the setting still holds 1024: the reset touches
    // only the page until OK.
    EXPECT_EQ(Stored("Options/ShadowMapSize").toInt(), 1024);
    Close(dialog, true);
    EXPECT_EQ(Stored("Options/ShadowMapSize").toInt(), 2048);
    EXPECT_EQ(Stored("Options/RenderBitDepth").toInt(), 1000);
    EXPECT_EQ(Stored("Options/HardwareVideoEncodingEnabled").toBool(), true);
}

} // namespace
