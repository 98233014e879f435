// The preset editor (names read from the plug-in at every opening, the save and delete buttons)
// and the texture combo box (the particle engine's lists read from a folder of images).

#include "engines/kivo/IntegerComboBox.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/testing/TestCustomControlPlugin.h"
#include "engines/pyxa/Pyxa.h"
#include "inspector/editors/ElidedComboBoxPainter.h"
#include "inspector/editors/PresetEditorWidget.h"
#include "inspector/editors/TextureComboBox.h"
#include "tests/inspector/ComboTestSupport.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace kesp;
using kesp::ledra::testkit::TestCustomControlPlugin;
using kesp::ui::common::PresetEditorWidget;
using kesp::ui::common::TextureComboBox;

namespace {

using Plugin = TestCustomControlPlugin;

// Builds an effect instance with the plug-in attached. The test keeps its own pointer to the
// plug-in, so it can change the preset list and read the recorded calls later.
std::shared_ptr<ledra::EffectInstance> EffectWith(const std::shared_ptr<Plugin>& plugin)
{
    auto effect = ledra::EffectInstance::Create(qvtl::QvID::Generate(), 0, 1, L"Effect");
    effect->SetPluginObject(plugin);
    return effect;
}

// Writes the list straight into the plug-in's property and tells no widget. A widget picks it up
// at its next RefreshPresets or when its popup opens.
void SetList(const Plugin& plugin, const std::wstring& list)
{
    plugin.Properties()->SetStaticValue(Plugin::PresetsKey, ledra::PropertyValue(list));
}

} // namespace

TEST(PresetEditorWidget, ButtonsOnlyForKeysThatAreGiven)
{
    struct Case {
        const char* save;
        const char* remove;
    };
    // The four cases cover both keys independently: an empty key hides its own button and leaves
    // the other alone.
    for (const Case& c : {Case{"", ""}, Case{"save", ""}, Case{"", "delete"}, Case{"save", "delete"}}) {
        PresetEditorWidget widget(Plugin::PresetsKey, c.save, c.remove);
        // A child widget reports isVisible() as false until its parent is shown, so the checks
        // below need this call.
        widget.show();
        // The first character decides: "" starts with the terminating zero and expects a hidden
        // button, "save" starts with 's' and expects a visible one.
        EXPECT_EQ(widget.SaveButton()->isVisible(), *c.save != 0);
        EXPECT_EQ(widget.DeleteButton()->isVisible(), *c.remove != 0);
        // Holds in all four cases, because no preset away from the first has been chosen yet.
        EXPECT_FALSE(widget.DeleteButton()->isEnabled());
        EXPECT_EQ(widget.objectName(), "PresetEditorWidget");
        EXPECT_EQ(widget.ComboBox()->objectName(), "comboBoxPreset");
        EXPECT_EQ(widget.SaveButton()->toolTip(), "Save Preset");
        EXPECT_EQ(widget.DeleteButton()->property("icon-image").toString(), "delete-trash");
    }
}

TEST(PresetEditorWidget, TheListIsSplitAtBarsDroppingEmptyParts)
{
    struct Case {
        std::wstring list;
        QStringList names;
        std::vector<int> values;
    };
    auto plugin = std::make_shared<Plugin>();
    auto effect = EffectWith(plugin);
    // "a||b|" splits into "a", "", "b" and "". The values number the names that are kept, so "b"
    // gets 1 and not its position 2 in the split text.
    for (const Case& c : {Case{L"a||b|", {"a", "b"}, {0, 1}}, Case{L"", {}, {}}, Case{L"|||", {}, {}},
                          Case{L"Default|Warm|Cold", {"Default", "Warm", "Cold"}, {0, 1, 2}}}) {
        SetList(*plugin, c.list);
        PresetEditorWidget widget(Plugin::PresetsKey, "", "");
        widget.SetEffectInstance(effect);
        widget.RefreshPresets();
        EXPECT_EQ(zdtest::RowTexts(*widget.ComboBox()), c.names);
        for (int i = 0; i < widget.ComboBox()->count(); ++i)
            EXPECT_EQ(widget.ComboBox()->itemData(i).toInt(), c.values[std::size_t(i)]);
    }
}

TEST(PresetEditorWidget, ChoicesEmitOnceAndEnableDeleteExactlyAwayFromTheFirst)
{
    auto plugin = std::make_shared<Plugin>();
    auto effect = EffectWith(plugin);
    PresetEditorWidget widget(Plugin::PresetsKey, Plugin::SaveKey, Plugin::DeleteKey);
    widget.resize(200, 22);
    widget.SetEffectInstance(effect);
    widget.RefreshPresets();
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    // The spy starts after the list is filled, so it records only what the steps below cause.
    QSignalSpy changed(&widget, &PresetEditorWidget::PresetChanged);
    // Setting a value from code must stay silent. It also moves the combo box to row 2, so
    // choosing row 1 next is a real change.
    widget.ComboBox()->SetValue(2);
    EXPECT_EQ(changed.count(), 0);
    zdtest::ChooseRow(*widget.ComboBox(), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
    EXPECT_TRUE(widget.DeleteButton()->isEnabled());
    // Going back to row 0 is a choice like any other and emits a second time, but the first preset
    // cannot be deleted, so the button goes off again.
    zdtest::ChooseRow(*widget.ComboBox(), 0);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 0);
    EXPECT_FALSE(widget.DeleteButton()->isEnabled());
}

TEST(PresetEditorWidget, SaveAndDeleteTriggerThePluginAndTheNextOpeningShowsTheNewList)
{
    auto plugin = std::make_shared<Plugin>();
    auto effect = EffectWith(plugin);
    PresetEditorWidget widget(Plugin::PresetsKey, Plugin::SaveKey, Plugin::DeleteKey);
    widget.resize(200, 22);
    widget.SetEffectInstance(effect);
    widget.RefreshPresets();
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QTest::mouseClick(widget.SaveButton(), Qt::LeftButton);
    ASSERT_EQ(plugin->CallsOf(Plugin::Call::Trigger).size(), 1u);
    EXPECT_EQ(plugin->CallsOf(Plugin::Call::Trigger)[0].text, Plugin::SaveKey);
    // The trigger has to carry the very instance the widget was given, hence the comparison of
    // pointers.
    EXPECT_EQ(plugin->CallsOf(Plugin::Call::Trigger)[0].instance, effect.get());
    // Saving does not re-read the names: the combo box still holds the three old rows until its
    // popup opens.
    EXPECT_EQ(widget.ComboBox()->count(), 3);
    widget.ComboBox()->showPopup();
    EXPECT_EQ(zdtest::RowTexts(*widget.ComboBox()), (QStringList{"Default", "Warm", "Cold", "Preset 1"}));
    widget.ComboBox()->hidePopup();

    // Delete is enabled only away from row 0, and a disabled button ignores clicks, so another row
    // has to be chosen first.
    zdtest::ChooseRow(*widget.ComboBox(), 1);
    QTest::mouseClick(widget.DeleteButton(), Qt::LeftButton);
    ASSERT_EQ(plugin->CallsOf(Plugin::Call::Trigger).size(), 2u);
    EXPECT_EQ(plugin->CallsOf(Plugin::Call::Trigger)[1].text, Plugin::DeleteKey);
    widget.ComboBox()->showPopup();
    // Row 1 was "Warm", yet "Preset 1" is the entry that goes. The widget only triggers the key;
    // which preset is removed is up to the plug-in.
    EXPECT_EQ(zdtest::RowTexts(*widget.ComboBox()), (QStringList{"Default", "Warm", "Cold"}));
    widget.ComboBox()->hidePopup();
}

TEST(PresetEditorWidget, NoInstanceOrAListThatIsNotTextGivesAnEmptyListAndButtonsThatDoNothing)
{
    PresetEditorWidget widget(Plugin::PresetsKey, Plugin::SaveKey, Plugin::DeleteKey);
    widget.RefreshPresets();
    EXPECT_EQ(widget.ComboBox()->count(), 0);
    // Called directly, these skip the enabled state of the buttons, so the methods themselves have
    // to cope with having no instance.
    widget.TriggerSave();
    widget.TriggerDelete();

    auto plugin = std::make_shared<Plugin>();
    // Puts an int under the presets key, so the widget finds a value it cannot split into names.
    plugin->Properties()->CreateProperty(Plugin::PresetsKey, ledra::PropertyValue(3), 0);
    auto effect = EffectWith(plugin);
    widget.SetEffectInstance(effect);
    widget.RefreshPresets();
    EXPECT_EQ(widget.ComboBox()->count(), 0);
    // Drops the test's pointer to the instance while the widget still has it set. The save that
    // follows must not reach the plug-in, whose own pointer stays alive for the last check.
    effect.reset();
    widget.TriggerSave();
    EXPECT_TRUE(plugin->Calls().empty());
}

namespace {

// Creates the missing parent folders and then an empty file; only the name matters to these tests.
// A failed ASSERT leaves just this helper: the failure is recorded, but the calling test runs on.
void MakeFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// Each call creates a separate engine over the folder, limited to .png files. The tests create
// their files before calling it.
std::shared_ptr<pyxa::Pyxa> Engine(const zdtest::TempFolder& folder)
{
    return pyxa::Pyxa::Create({L"*.png"}, folder.Path().toStdWString());
}

} // namespace

TEST(TextureComboBox, ListsTheEngineTexturesOfTheModeAndNoneForAnEmptyList)
{
    zdtest::TempFolder folder;
    for (const char* name : {"Particles/Dust.png", "Particles/Spark.png", "Particles/Smoke.png"})
        MakeFile(folder.Path(name));
    TextureComboBox combo;
    QSignalSpy changed(&combo, &TextureComboBox::ValueChanged);
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.ShownText(), "<EMPTY>");
    combo.SetSourceMode(0);
    combo.SetParticleEngine(Engine(folder));
    // The files were created as Dust, Spark, Smoke; the rows come sorted by name and without the
    // extension.
    EXPECT_EQ(zdtest::RowTexts(combo), (QStringList{"Dust", "Smoke", "Spark"}));
    for (int row = 0; row < combo.count(); ++row)
        EXPECT_EQ(combo.itemData(row).toInt(), row);

    // The folder holds nothing for mode 1, so a single "None" row with the value -10 stands in for
    // the empty list.
    combo.SetSourceMode(1);
    EXPECT_EQ(zdtest::RowTexts(combo), QStringList{"None"});
    EXPECT_EQ(combo.itemData(0).toInt(), -10);

    // Here the mode is set before the engine arrives, and the "None" row must end up selected
    // without any choice being made.
    TextureComboBox muzzle;
    muzzle.SetSourceMode(1);
    muzzle.SetParticleEngine(Engine(folder));
    EXPECT_EQ(muzzle.currentIndex(), 0);
    EXPECT_EQ(muzzle.CurrentValue(), -10);
    EXPECT_EQ(changed.count(), 0);
}

TEST(TextureComboBox, SwitchingTheModeKeepsAValueBothListsHold)
{
    zdtest::TempFolder folder;
    for (const char* name :
         {"Particles/A.png", "Particles/B.png", "Particles/C.png", "MuzzleFlash/X.png", "MuzzleFlash/Y.png"})
        MakeFile(folder.Path(name));
    TextureComboBox combo;
    QSignalSpy changed(&combo, &TextureComboBox::ValueChanged);
    combo.SetParticleEngine(Engine(folder));
    combo.setCurrentIndex(1);
    // Discards whatever setCurrentIndex emitted, so the final count covers the mode switches
    // alone.
    changed.clear();
    // The selection is carried over by value, not by name: value 1 is "B" among the particles and
    // "Y" among the muzzle flashes.
    combo.SetSourceMode(1);
    EXPECT_EQ(combo.currentText(), "Y");
    EXPECT_EQ(combo.CurrentValue(), 1);
    combo.SetSourceMode(0);
    {
        // Keeps this change out of the spy's count. The switch below must still start from value
        // 2, so the combo box cannot depend on its own signals to know its selection.
        const QSignalBlocker blocker(&combo);
        combo.setCurrentIndex(2);
    }
    // The muzzle flash list holds only the values 0 and 1, so value 2 finds no row and the
    // selection becomes invalid instead of jumping to another texture.
    combo.SetSourceMode(1);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.ShownText(), "<INVALID>");
    EXPECT_EQ(changed.count(), 0);
}

TEST(TextureComboBox, UserChoicesEmitOnceWithTheValue)
{
    zdtest::TempFolder folder;
    for (const char* name : {"Particles/A.png", "Particles/B.png"})
        MakeFile(folder.Path(name));
    TextureComboBox combo;
    combo.resize(200, 23);
    combo.SetParticleEngine(Engine(folder));
    combo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
    QSignalSpy changed(&combo, &TextureComboBox::ValueChanged);
    zdtest::ChooseRow(combo, 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
}

TEST(TextureComboBox, AnInvalidModeThrowsAndALongNameIsElidedInTheMiddle)
{
    zdtest::TempFolder folder;
    // The name is far too long for the 120 pixels set below, which forces the elision.
    MakeFile(folder.Path("Particles/A rather long texture name that begins here and finishes at the end.png"));
    TextureComboBox combo;
    combo.resize(120, 23);
    combo.SetParticleEngine(Engine(folder));
    combo.setCurrentIndex(0);
    const QString elided = ui::common::ElideToEditField(combo, combo.ShownText());
    EXPECT_TRUE(elided.startsWith("A")) << elided.toStdString() << " of " << combo.ShownText().toStdString();
    // The kept tail is the end of the name without ".png", since the extension is not part of the
    // shown text.
    EXPECT_TRUE(elided.endsWith("end")) << elided.toStdString();
    EXPECT_TRUE(elided.contains(QChar(0x2026))) << elided.toStdString();
    ui::common::TextureModel model;
    model.SetEngine(Engine(folder));
    // Setting an unknown mode is accepted quietly; the exception comes only when the rows are
    // read.
    model.SetMode(2);
    EXPECT_THROW(model.rowCount(), std::runtime_error);
    EXPECT_THROW(model.data(model.index(0)), std::runtime_error);
}
