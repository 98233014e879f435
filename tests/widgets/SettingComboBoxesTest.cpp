/*
 * Checks the combo boxes that edit project settings, and the stored values that a new project
 * starts from. The combo box tests build a box without a parent, write a value through a setter or
 * property, then read back the row, its text or the value. The last one compares painted images
 * instead. The tests of stored values share a fixture that clears the "Editor" settings group
 * around each test, so nothing written by one reaches the next.
 */
#include "dialogs/EditorSettings.h"
#include "widgets/AntialiasingModeComboBox.h"
#include "widgets/BitDepthComboBox.h"
#include "widgets/PARComboBox.h"
#include "widgets/SampleRateComboBox.h"

#include "ShownWindow.h"
#include "app/ScopedApplicationNames.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "support/GLTestContext.h"

#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <gtest/gtest.h>

using namespace kesp::ui::common;
namespace ledra = kesp::ledra;

namespace {

TEST(SettingComboBoxes, ACustomRatioAddsAndRemovesItsRow)
{
    PARComboBox box(nullptr);
    QSignalSpy changed(&box, QOverload<int>::of(&QComboBox::currentIndexChanged));
    EXPECT_EQ(box.count(), 8);
    // 1.25 is none of the eight listed ratios, so a ninth row is appended at index 8 and selected.
    // The property reads the ratio back from it.
    box.setProperty("parValue", 1.25);
    EXPECT_EQ(box.count(), 9);
    EXPECT_EQ(box.currentIndex(), 8);
    EXPECT_EQ(box.currentText(), "Custom (1.25)");
    EXPECT_DOUBLE_EQ(box.property("parValue").toDouble(), 1.25);
    // A listed ratio takes the extra row away again, so the count returns from 9 to 8.
    box.setProperty("parValue", ledra::AudioVideoSettings::PARValue(ledra::PAR_DVPAL));
    EXPECT_EQ(box.count(), 8);
    EXPECT_EQ(box.currentIndex(), 3);
    // The spy has watched both writes, including the row that came and went, so code that sets the
    // property gets no echo.
    EXPECT_EQ(changed.count(), 0) << "writing the property emits nothing";
}

TEST(SettingComboBoxes, AnUnlistedSampleRateSelectsNoRow)
{
    SampleRateComboBox box(nullptr);
    ASSERT_EQ(box.count(), 9);
    EXPECT_EQ(box.itemText(5), "44100 Hz");
    box.SetSampleRate(ledra::AudioSamplingRate_44100);
    EXPECT_EQ(box.currentText(), "44100 Hz");
    EXPECT_EQ(box.property("sampleRate").value<ledra::AudioSamplingRate>(), ledra::AudioSamplingRate_44100);
    // A value outside the list clears the selection instead of leaving the 44100 Hz row current.
    box.SetSampleRate(static_cast<ledra::AudioSamplingRate>(42));
    EXPECT_EQ(box.currentIndex(), -1);
}

TEST(SettingComboBoxes, BitDepthsWithAndWithoutLinearColour)
{
    BitDepthComboBox box(nullptr);
    box.SetBitDepths({}, false);
    EXPECT_EQ(box.count(), 3);
    box.SetCurrentBitDepth(BitDepthComboBox::BitDepth("", 1001, true));
    EXPECT_EQ(box.currentIndex(), -1) << "no linear rows to pick";
    // The linear variants add two rows to the three plain ones. Passing only 1000 does not shorten
    // the list; it decides which rows are enabled.
    box.SetBitDepths({1000}, true);
    EXPECT_EQ(box.count(), 5);
    // The row is found by the code and the linear flag. The name passed in is ignored, and the
    // text shown is the row's own.
    box.SetCurrentBitDepth(BitDepthComboBox::BitDepth("any name", 1002, true));
    EXPECT_EQ(box.currentText(), "32-bit Float - Linear Color");
    const auto* model = box.model();
    EXPECT_TRUE(model->flags(model->index(0, 0)).testFlag(Qt::ItemIsEnabled));
    EXPECT_FALSE(model->flags(model->index(1, 0)).testFlag(Qt::ItemIsEnabled)) << "float is shown, not offered";
    EXPECT_TRUE(box.toolTip().startsWith("8-bit integer restricts colors between 0-255 values."));
}

TEST(SettingComboBoxes, AntialiasingModesByName)
{
    AntialiasingModeComboBox box(nullptr);
    EXPECT_EQ(box.count(), 0);
    box.ListModel()->SetModes({qvtl::gl::QvAntialiasingMode::MSAA4x, qvtl::gl::QvAntialiasingMode::MSAA8x,
                               static_cast<qvtl::gl::QvAntialiasingMode>(12)});
    EXPECT_EQ(box.itemText(0), "4x MSAA");
    // The missing space is what tells the fallback from the real "4x MSAA" in row 0.
    EXPECT_EQ(box.itemText(2), "4xMSAA") << "an unknown code gets the fallback name";
    box.SetMode(qvtl::gl::QvAntialiasingMode::MSAA8x);
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(box.Mode(), qvtl::gl::QvAntialiasingMode::MSAA8x);
}

TEST(SettingComboBoxes, ClosedBoxesShowEmptyAndInvalid)
{
    // On the heap because the window's layout makes the box a child, which the window deletes.
    auto* box = new AntialiasingModeComboBox(nullptr);
    zdtest::ShownWindow window(box, QSize(200, 24));
    ASSERT_TRUE(window.Exposed());
    const QImage empty = box->grab().toImage();
    box->ListModel()->SetModes({qvtl::gl::QvAntialiasingMode::MSAA4x});
    // Clears the selection explicitly, so the second image shows a filled list with no current
    // row.
    box->setCurrentIndex(-1);
    const QImage invalid = box->grab().toImage();
    EXPECT_NE(empty, invalid) << "\"<EMPTY>\" and \"<INVALID>\" differ";
}

class NewProjectDefaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings().remove("Editor");
        zdtest::SharedGLContext();
    }
    void TearDown() override { QSettings().remove("Editor"); }
    ScopedApplicationNames m_names;
};

TEST_F(NewProjectDefaults, MissingKeysGiveTheDefaults)
{
    EXPECT_EQ(EditorSettings::Width(), 1920);
    EXPECT_EQ(EditorSettings::Height(), 1080);
    EXPECT_DOUBLE_EQ(EditorSettings::FrameRate(), 25.0);
    EXPECT_EQ(EditorSettings::PixelAspectRatio(), ledra::PAR_Square);
    EXPECT_EQ(EditorSettings::AudioSampleRate(), ledra::AudioSamplingRate_48000);
}

TEST_F(NewProjectDefaults, StoredValuesAreKeptUsable)
{
    // Numbers are clamped to 1..8192. Text that is no number also ends at 1, not at the default of
    // 1920.
    const std::pair<QVariant, int> widths[] = {{10000, 8192}, {0, 1}, {-5, 1}, {"abc", 1}, {1280, 1280}};
    for (const auto& [stored, read] : widths) {
        QSettings().setValue("Editor/Width", stored);
        EXPECT_EQ(EditorSettings::Width(), read) << stored.toString().toStdString();
    }
    QSettings().setValue("Editor/FrameRate", "fast");
    EXPECT_DOUBLE_EQ(EditorSettings::FrameRate(), 25.0) << "no rate: the default";
    // A rounded rate is snapped to the exact fraction: 29.97 reads as 30000/1001, about 29.97003.
    QSettings().setValue("Editor/FrameRate", 29.97);
    EXPECT_DOUBLE_EQ(EditorSettings::FrameRate(), 30000.0 / 1001.0);
    QSettings().setValue("Editor/PixelAspectRatio", 3);
    EXPECT_EQ(EditorSettings::PixelAspectRatio(), ledra::PAR_DVPAL);
    QSettings().setValue("Editor/AudioSampleRate", 44100);
    EXPECT_EQ(EditorSettings::AudioSampleRate(), ledra::AudioSamplingRate_44100);
}

} // namespace
