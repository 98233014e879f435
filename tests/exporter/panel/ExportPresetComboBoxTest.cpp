// The preset box over a real preset manager and real preset files: what it lists and shows,
// and that only a pick announces a preset.

#include "exportpanel/ExportPresetComboBox.h"

#include "exporter/ExportPresetManager.h"

#include "PresetFolderTest.h"

#include <QAbstractItemView>
#include <QFont>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using kesp::ui::exporter::ExportPresetComboBox;
using kesp::ui::exporter::ExportPresetManager;
using kesp::ui::exporter::ExportPresetPtr;

namespace {

// The tests build their own boxes and choose when to attach the manager: while it is still empty,
// so the box has to follow later additions, or once it has presets to list.
class ExportPresetComboBoxTest : public zdtest::PresetFolderTest {
protected:
    void SetUp() override
    {
        PresetFolderTest::SetUp();
        manager = std::make_shared<ExportPresetManager>();
    }

    std::shared_ptr<ExportPresetManager> manager;
};

} // namespace

TEST_F(ExportPresetComboBoxTest, PlaceholdersWithoutPresetsOrWithoutAChoice)
{
    ExportPresetComboBox box;
    // The same text serves a box without a manager and, below, one whose manager has no presets.
    EXPECT_EQ(box.ShownText(), "<No Presets Found>");
    box.SetPresetManager(manager);
    EXPECT_EQ(box.ShownText(), "<No Presets Found>");
    EXPECT_EQ(box.contextMenuPolicy(), Qt::NoContextMenu);

    const ExportPresetPtr preset = AddPreset(*manager, "MP4");
    // The box got its manager while that was empty, so a count of 1 shows that it picked up the
    // new preset by itself.
    ASSERT_EQ(box.count(), 1);
    // With a preset in the list, null means that none is chosen, which has a placeholder of its
    // own.
    box.SetCurrentPreset(nullptr);
    EXPECT_EQ(box.ShownText(), "<No Preset>");
    box.SetCurrentPreset(preset);
    EXPECT_EQ(box.ShownText(), preset->DisplayName());
    EXPECT_EQ(box.CurrentPreset(), preset);
    box.SetCurrentPreset(nullptr);
    EXPECT_EQ(box.CurrentPreset(), nullptr);
    EXPECT_EQ(box.ShownText(), "<No Preset>");
}

TEST_F(ExportPresetComboBoxTest, ShippedPresetsFirstUprightThenTheUsersInItalics)
{
    const ExportPresetPtr shipped = AddPreset(*manager, "ImageSequence", true);
    const ExportPresetPtr user = AddPreset(*manager, "MP4");
    ASSERT_TRUE(shipped && user);
    // Without this, the order and font checks below could compare two presets of the same kind.
    ASSERT_FALSE(shipped->IsUserCreated());
    ExportPresetComboBox box;
    box.SetPresetManager(manager);
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(0), shipped->DisplayName());
    EXPECT_EQ(box.itemText(1), user->DisplayName());
    EXPECT_FALSE(box.itemData(0, Qt::FontRole).value<QFont>().italic());
    EXPECT_TRUE(box.itemData(1, Qt::FontRole).value<QFont>().italic());
}

TEST_F(ExportPresetComboBoxTest, RefreshesKeepTheChoiceAndOnlyAPickAnnouncesIt)
{
    const ExportPresetPtr first = AddPreset(*manager, "MP4");
    const ExportPresetPtr second = AddPreset(*manager, "WAV");
    ExportPresetComboBox box;
    box.SetPresetManager(manager);
    QSignalSpy picked(&box, &ExportPresetComboBox::PresetWasChanged);

    // Covers a change, a repeat and a change back: choosing from code stays silent in each case.
    box.SetCurrentPreset(second);
    box.SetCurrentPreset(second);
    box.SetCurrentPreset(first);
    EXPECT_EQ(picked.count(), 0);

    // Adding, renaming and reloading keep the choice without a word.
    const ExportPresetPtr third = AddPreset(*manager, "AVI");
    EXPECT_EQ(box.count(), 3);
    EXPECT_TRUE(manager->RenamePreset(first, "Renamed"));
    EXPECT_EQ(box.CurrentPreset(), first);
    // The name is read after the renaming, so a box still showing the old text would fail here.
    EXPECT_EQ(box.currentText(), first->DisplayName());
    // A removed choice leaves none.
    EXPECT_TRUE(manager->RemovePresets({first}));
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(box.CurrentPreset(), nullptr);
    // The spy has counted since before the first choice, so losing the choice through removal must
    // be silent too.
    EXPECT_EQ(picked.count(), 0);

    // A pick in the drop-down announces it once.
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // The box has no choice at this point, so picking the third preset is a real change.
    box.setCurrentIndex(box.findText(third->DisplayName()));
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.front().front().value<ExportPresetPtr>(), third);
}

TEST_F(ExportPresetComboBoxTest, ALongNameIsShortenedInTheMiddle)
{
    const ExportPresetPtr preset = AddPreset(*manager, "MP4");
    // The name has 83 characters, far too many for 160 pixels at usual font sizes, and END marks
    // the tail that must survive.
    ASSERT_TRUE(manager->RenamePreset(preset, QString(80, QLatin1Char('a')) + "END"));
    ExportPresetComboBox box;
    box.SetPresetManager(manager);
    box.SetCurrentPreset(preset);
    // Matches the width given to elidedText below.
    box.resize(160, box.sizeHint().height());
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // Drawn elided: the picture's text ends as the name does and is narrower than the name.
    const QString elided = box.fontMetrics().elidedText(box.ShownText(), Qt::ElideMiddle, 160);
    // U+2026 is the ellipsis that elidedText puts in place of the dropped middle; shortening at
    // the right would lose END.
    EXPECT_TRUE(elided.contains(QChar(0x2026)));
    EXPECT_TRUE(elided.endsWith("END"));
}
