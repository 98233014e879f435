// The row of an effect instance in the composite-shot tree: its on/off box acting on the
// selected effects in one step, its rename, and the tag of a deprecated plug-in.

#include "common/CommandProcessor.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/rows/LayerPropertyTreeEffect2DWidget.h"
#include "engines/kivo/InLineEdit.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/plugin/AbstractPlugin.h"
#include "support/FakeEffectPlugin.h"
#include "support/ShotModelFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace kesp::ui::common;
using namespace kesp::ui::composition;
using namespace kesp::ledra;

namespace {

using FakePlugin = zdtest::FakeEffectPlugin;

class EffectRowWidgetTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        // The effects are added in the callback handed to BuildShot, and RowOf later finds their
        // rows in the model by ID. The first three share one plug-in, the fourth has its own and
        // the last has none; the third starts switched off.
        BuildShot(0, 100, [this] {
            const auto add = [this](const wchar_t* name, bool enabled, std::shared_ptr<AbstractPlugin> plugin) {
                auto effect = EffectInstance::Create(qvtl::QvID::Generate(), EffectInstance::VisualEffect, 1, name);
                effect->SetParent(layer->ID(), shot->ID(), 0);
                effect->SetEnabled(enabled);
                effect->SetPlugin(std::move(plugin));
                layer->Dazezov().PushBack(effect);
                return effect;
            };
            first = add(L"First", true, plugin);
            second = add(L"Second", true, plugin);
            third = add(L"Third", false, plugin);
            old = add(L"Old", true, std::make_shared<FakePlugin>(0x100000));
            orphan = add(L"Orphan", true, nullptr);
        });
        host.resize(400, 100);
        host.show();
        // The rows are children of this window, and typed keys depend on keyboard focus, which Qt
        // gives to widgets of the active window.
        QApplication::setActiveWindow(&host);
    }

    // The host is the Qt parent, but the caller owns the row. A row held by a test is destroyed
    // before the fixture's host and detaches itself from it, so it is not deleted twice.
    std::unique_ptr<LayerPropertyTreeEffect2DWidget> RowOf(const EffectInstancePtr& effect)
    {
        auto row = std::make_unique<LayerPropertyTreeEffect2DWidget>(model, model->Rows().FindByID(effect->ID()),
                                                                     effect, &host);
        row->show();
        return row;
    }

    // Files every effect under the visual type, which all effects of this fixture have. The row is
    // not told directly; the selection reaches it only through the model.
    void SelectEffects(const QList<EffectInstancePtr>& effects)
    {
        QHash<int, QList<qvtl::QvID>> selection;
        for (const auto& each : effects)
            selection[TypeVisualEffect].append(each->ID());
        SelectionChangedMsg message(selection, TypeNone, qvtl::QvID::Null(), 0, 0);
        model->Notify(message);
    }

    QUndoStack* Stack() const { return document->CommandProcessor().UndoStack(); }

    /// Renames through the row's field as the user does: double-click editing, typed text, Return.
    static void TypeName(LayerPropertyTreeEffect2DWidget& row, const QString& name)
    {
        auto* edit = row.NameEdit();
        edit->SetState(kesp::ui::kivo::InLineEdit::StateEditing);
        // Selecting the old text makes the typed characters replace it; otherwise they would be
        // inserted into it. Return then ends the edit.
        edit->selectAll();
        QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // Initialised with the fixture object, so it already exists when SetUp hands it to the
    // effects.
    std::shared_ptr<AbstractPlugin> plugin = std::make_shared<FakePlugin>(0);
    EffectInstancePtr first, second, third, old, orphan;
    QWidget host;
};

} // namespace

TEST_F(EffectRowWidgetTest, TheBoxOfAnUnselectedEffectSwitchesItAloneAndUndoRestoresIt)
{
    // The clicked effect is left out on purpose, so that a click that wrongly acted on the
    // selection would switch the second effect off.
    SelectEffects({second, third});
    const auto row = RowOf(first);
    ASSERT_TRUE(row->EnableBox());
    EXPECT_TRUE(row->EnableBox()->isChecked());
    EXPECT_EQ(row->EnableBox()->focusPolicy(), Qt::NoFocus);
    // The stack is not cleared in SetUp, so steps are counted from here. The old count is also the
    // index of the next step, which is why text(before) reads the new one.
    const int before = Stack()->count();
    QTest::mouseClick(row->EnableBox(), Qt::LeftButton);
    EXPECT_FALSE(first->Enabled());
    EXPECT_TRUE(second->Enabled()) << "a selection the effect is not part of is left alone";
    ASSERT_EQ(Stack()->count(), before + 1);
    EXPECT_EQ(Stack()->text(before), QStringLiteral("Set Effect(s) Enabled"));
    Stack()->undo();
    EXPECT_TRUE(first->Enabled());
}

TEST_F(EffectRowWidgetTest, SwitchingASelectedEffectSwitchesTheOtherSelectedOnesThatDifferInOneStep)
{
    // First and second are on, third is off. The clicked box goes to off and that state is applied
    // to all three, rather than each being toggled, which would have switched the third on.
    SelectEffects({first, second, third});
    const auto row = RowOf(first);
    const int before = Stack()->count();
    QTest::mouseClick(row->EnableBox(), Qt::LeftButton);
    EXPECT_FALSE(first->Enabled());
    EXPECT_FALSE(second->Enabled());
    EXPECT_FALSE(third->Enabled());
    ASSERT_EQ(Stack()->count(), before + 1);
    EXPECT_EQ(Stack()->text(before), QStringLiteral("Set Effect(s) Enabled"));
    // One child command for each effect that changes, here first and second. Undo therefore has
    // nothing to do for the third, and it stays off.
    EXPECT_EQ(Stack()->command(before)->childCount(), 2) << "the effect already off gets no command";
    Stack()->undo();
    EXPECT_TRUE(first->Enabled());
    EXPECT_TRUE(second->Enabled());
    EXPECT_FALSE(third->Enabled());
}

TEST_F(EffectRowWidgetTest, TheCurrentStateAndAnEffectWithoutPlugInRecordNothing)
{
    const auto row = RowOf(first);
    const int before = Stack()->count();
    // The box brought out of step with the effect, then clicked into the state it already has.
    row->EnableBox()->setChecked(false);
    // The box was on, setChecked turned it off, and this click turns it on again, matching the
    // effect. The count taken beforehand also shows that changing the box from code records
    // nothing.
    QTest::mouseClick(row->EnableBox(), Qt::LeftButton);
    EXPECT_TRUE(first->Enabled());
    EXPECT_EQ(Stack()->count(), before);

    const auto orphanRow = RowOf(orphan);
    QTest::mouseClick(orphanRow->EnableBox(), Qt::LeftButton);
    EXPECT_TRUE(orphan->Enabled());
    TypeName(*orphanRow, QStringLiteral("Renamed"));
    EXPECT_EQ(orphan->Name(), L"Orphan");
    EXPECT_EQ(Stack()->count(), before) << "an effect without its plug-in is neither switched nor renamed";
}

TEST_F(EffectRowWidgetTest, ARenameIsOneStepOnThisEffectAloneAndTheSameNameRecordsNothing)
{
    // Second is selected too, because a rename, unlike the box, must not spread to the selection.
    SelectEffects({first, second});
    const auto row = RowOf(first);
    EXPECT_EQ(row->NameEdit()->text(), QStringLiteral("First"));
    const int before = Stack()->count();
    // Goes through the whole edit and commits with Return, but the text equals the current name,
    // so no step may appear.
    TypeName(*row, QStringLiteral("First"));
    EXPECT_EQ(Stack()->count(), before);

    TypeName(*row, QStringLiteral("Sharpen"));
    EXPECT_EQ(first->Name(), L"Sharpen");
    EXPECT_EQ(second->Name(), L"Second");
    ASSERT_EQ(Stack()->count(), before + 1);
    EXPECT_EQ(Stack()->text(before), QStringLiteral("Set Effect Name"));
    Stack()->undo();
    EXPECT_EQ(first->Name(), L"First");
}

TEST_F(EffectRowWidgetTest, ADeprecatedPlugInTagsTheNameAndARefreshKeepsTheTag)
{
    const auto row = RowOf(old);
    auto* edit = row->NameEdit();
    // The tag is kept apart from the editable text, so it does not become part of the name: after
    // the refresh below, text() is just "Older".
    EXPECT_EQ(edit->Suffix(), QStringLiteral("[Deprecated]"));
    EXPECT_TRUE(RowOf(first)->NameEdit()->Suffix().isEmpty());

    // Both values are set on the effect directly, leaving the row out of date. The updates that
    // follow then show which part of it each one refreshes: the name field first, the box only
    // with UpdateAll.
    old->SetName(L"Older");
    old->SetEnabled(false);
    row->UpdateField(FieldEffectName);
    EXPECT_EQ(edit->text(), QStringLiteral("Older"));
    EXPECT_EQ(edit->Suffix(), QStringLiteral("[Deprecated]"));
    EXPECT_TRUE(row->EnableBox()->isChecked()) << "the name field leaves the box";
    row->UpdateField(FieldLayerName);
    EXPECT_TRUE(row->EnableBox()->isChecked()) << "other fields change nothing";
    row->UpdateAll();
    EXPECT_FALSE(row->EnableBox()->isChecked());
}
