// The panel's layer menus: the Options, Blend, Dimension and Type menus hand the selection to
// the layer edits, each one undo step; the Parent menu lists the shot's layers by position.

#include "support/ShotModelFixture.h"

#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/QvIDMetaType.h"
#include "common/SelectionChangedMsg.h"
#include "common/ShortcutsController.h"
#include "common/application/KespDocument.h"
#include "composition/actions/CompositionActions.h"
#include "composition/actions/LayerOptionsActionGroup.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/GradeLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/layers/TextLayer.h"

#include <QAction>
#include <QActionGroup>
#include <QFontMetrics>
#include <QMenu>
#include <QUndoStack>
#include <QWidget>

using namespace kesp::ui;
using namespace kesp::ui::common;
using namespace kesp::ledra;
using Actions = kesp::ui::composition::CompositionActions;

namespace {

// Runs the panel's layer actions against a shot and checks both the layers and the undo stack. A
// test adds layers, selects some, calls a slot or triggers a menu action, then reads the layers
// back. Undo counts are absolute, so they rely on building the shot, adding layers and selecting
// them leaving no step behind. The Parent menu is a snapshot: FillParentMenu has to run after a
// change of selection, name or layer list before its entries are read.
class LayerMenusTest : public zdtest::ShotModelFixture {
protected:
    // The shot is built first because its ID is handed to the actions.
    void SetUp() override
    {
        document->SetShortcutsController(ShortcutsController::Create(5000, true));
        BuildShot(0, 40);
        actions = Actions::Create(model, &panel, shot->ID());
    }
    // Drops the fixture's hold on the actions while the panel, model and document they were
    // created with still exist.
    void TearDown() override { actions.reset(); }

    // Reads the entries in menu order as the last FillParentMenu left them; it doesn't fill the
    // menu itself.
    QStringList ParentEntries() const
    {
        QStringList texts;
        for (QAction* entry : actions->LayerMenu(Actions::ParentMenu)->actions())
            texts << entry->text();
        return texts;
    }
    // A macro counts as one command here, so a count of 1 after an edit of several layers shows
    // that they were changed together.
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }

    // Declared before the actions, which get its address, so it outlives them when members are
    // destroyed in reverse order.
    QWidget panel;
    std::shared_ptr<Actions> actions;
};

TEST_F(LayerMenusTest, MotionBlurReachesAssetGradeAndTextButNotCameraLightOrPoint)
{
    const auto grade = AddLayer(GradeLayer::Create(L"Grade", 100, 100, 0, 40));
    const auto text = AddLayer(TextLayer::Create(L"Text", 100, 20, 0, 40));
    const auto camera = AddLayer(CameraLayer::Create(L"Camera", 0, 40));
    const auto light = AddLayer(LightLayer::Create(L"Light", LightType_Point, 0, 40));
    const auto point = AddLayer(PointLayer::Create(L"Point", 0, 40));
    // All six kinds go in at once: the slot has to skip the unsuitable layers, not refuse the
    // whole selection.
    SelectLayers({layer, grade, text, camera, light, point});
    actions->SlotSetLayersMotionBlur(true);
    struct Row {
        const char* name;
        std::shared_ptr<AbstractLayer> layer;
        bool blurred;
    };
    for (const Row& row : {Row{"asset", layer, true}, Row{"grade", grade, true}, Row{"text", text, true},
                           Row{"camera", camera, false}, Row{"light", light, false}, Row{"point", point, false}}) {
        // The check below is one line shared by all rows, so the trace tells which layer failed.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.layer->IsMotionBlurEnabled(), row.blurred);
    }
    EXPECT_EQ(Stack().count(), 1);
    Stack().undo();
    EXPECT_FALSE(text->IsMotionBlurEnabled());
}

TEST_F(LayerMenusTest, OptionsMenuVisibleHidesTheSelectedLayersInOneStep)
{
    const auto text = AddLayer(TextLayer::Create(L"Text", 100, 20, 0, 40));
    SelectLayers({layer, text});
    QMenu* options = actions->LayerMenu(Actions::OptionsMenu);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->title(), QStringLiteral("Options"));
    // The sync takes the check mark from the selection. It has to come before the trigger, which
    // flips whatever state the action is in.
    ASSERT_TRUE(actions->LayerOptions().SyncToLayers(composition::CompositionTools::SelectedLayers(*model), project));
    QAction* visible = actions->LayerOptions().VisibleAction();
    ASSERT_TRUE(options->actions().contains(visible));
    ASSERT_TRUE(visible->isChecked());
    // Both layers are visible, so the action goes from checked to unchecked and hides them; from
    // an unchecked start it would show them.
    visible->trigger();
    EXPECT_FALSE(layer->IsVisible());
    EXPECT_FALSE(text->IsVisible());
    EXPECT_EQ(Stack().count(), 1);
}

TEST_F(LayerMenusTest, LightTypeAndWaveformsAreOneNamedStepEach)
{
    const auto first = std::static_pointer_cast<LightLayer>(AddLayer(LightLayer::Create(L"A", LightType_Point, 0, 40)));
    const auto second =
        std::static_pointer_cast<LightLayer>(AddLayer(LightLayer::Create(L"B", LightType_Ambient, 0, 40)));
    // The asset layer is selected too, so the slot has to pick out the lights by itself.
    SelectLayers({first, second, layer});
    actions->SlotSetLightLayersType(LightType_Spot);
    EXPECT_EQ(first->LightSourceType(), LightType_Spot);
    EXPECT_EQ(second->LightSourceType(), LightType_Spot);
    // Asserted, since the next line reads the command at index 0.
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Light Layer Type(s)"));

    // The layers are passed in directly; the selection still holds both lights as well.
    actions->ToggleLayerWaveforms({layer}, true);
    EXPECT_TRUE(layer->WaveformIsVisible());
    ASSERT_EQ(Stack().count(), 2);
    EXPECT_EQ(Stack().text(1), QStringLiteral("Toggle Layer Waveform(s)"));
    Stack().undo();
    EXPECT_FALSE(layer->WaveformIsVisible());

    // Nothing to change: no step.
    SelectLayers({layer});
    actions->SlotSetLightLayersType(LightType_Directional);
    EXPECT_EQ(Stack().count(), 2);
}

TEST_F(LayerMenusTest, ParentMenuListsLayersByPositionWithoutTheOneSelectedLayer)
{
    // The fixture's layer "Layer" is first; two more below it.
    const auto second = AddLayer(PointLayer::Create(L"Second", 0, 40));
    const auto third = AddLayer(PointLayer::Create(L"Third", 0, 40));
    SelectLayers({second});
    actions->FillParentMenu();
    // The numbers are positions in the shot, not rows in the menu: Second is left out as the one
    // selected layer, so 1 is followed by 3.
    EXPECT_EQ(ParentEntries(), (QStringList{"None", "1. Layer", "3. Third"}));
    // Filled again: still one set.
    actions->FillParentMenu();
    EXPECT_EQ(ParentEntries(), (QStringList{"None", "1. Layer", "3. Third"}));
    // The group is counted apart from the menu, since old actions could linger in it after a
    // refill.
    EXPECT_EQ(actions->ParentGroup()->actions().size(), 3);
    const QList<QAction*> entries = actions->LayerMenu(Actions::ParentMenu)->actions();
    EXPECT_TRUE(entries[0]->data().value<qvtl::QvID>().IsNull());
    // An entry carries the layer's ID, so choosing it depends on neither its text nor its number.
    EXPECT_EQ(entries[2]->data().value<qvtl::QvID>(), third->ID());
    EXPECT_TRUE(entries[2]->isCheckable());

    // Choosing an entry parents the selected layer to it, one step; "None" clears it.
    entries[2]->trigger();
    EXPECT_EQ(second->ParentLayerID(), third->ID());
    actions->FillParentMenu();
    // The menu is read afresh here because it was filled again after the earlier list was taken.
    actions->LayerMenu(Actions::ParentMenu)->actions()[0]->trigger();
    EXPECT_TRUE(second->ParentLayerID().IsNull());
    // Setting and clearing the parent make one step each; filling the menu adds none.
    EXPECT_EQ(Stack().count(), 2);

    // Several selected: every layer is listed.
    SelectLayers({second, third});
    actions->FillParentMenu();
    EXPECT_EQ(ParentEntries(), (QStringList{"None", "1. Layer", "2. Second", "3. Third"}));

    // The kept entries follow a renamed layer and a smaller list.
    third->SetName(L"Renamed");
    // Now the first layer is the one left out, so the numbers start at 2.
    SelectLayers({layer});
    actions->FillParentMenu();
    EXPECT_EQ(ParentEntries(), (QStringList{"None", "2. Second", "3. Renamed"}));
    EXPECT_EQ(actions->ParentGroup()->actions().size(), 3);
    // In the previous fill this row stood for "1. Layer". Its ID has to change along with its
    // text, or choosing it would set the wrong parent.
    EXPECT_EQ(actions->LayerMenu(Actions::ParentMenu)->actions()[1]->data().value<qvtl::QvID>(), second->ID());
}

TEST_F(LayerMenusTest, ParentMenuOfAShotWithoutLayersHoldsNoneAloneAndLongNamesAreElided)
{
    // The layer is erased straight from the shot's list, so the model is reset before the menu is
    // filled.
    shot->Layers().Erase(shot->Layers().IndexOf(layer));
    model->Reset();
    actions->FillParentMenu();
    EXPECT_EQ(ParentEntries(), QStringList{"None"});

    const std::wstring longName(200, L'W');
    AddLayer(PointLayer::Create(longName, 0, 40));
    actions->FillParentMenu();
    QMenu* menu = actions->LayerMenu(Actions::ParentMenu);
    // The width of a text depends on the font in use, so the expected name is computed with the
    // menu's own font. The 250 pixels apply to the name alone; the "1. " prefix comes on top.
    const QString elided =
        QFontMetrics(menu->font()).elidedText(QString::fromStdWString(longName), Qt::ElideRight, 250);
    // Makes sure the name really was shortened; otherwise the comparison below would also hold for
    // a menu that never elides.
    ASSERT_NE(elided, QString::fromStdWString(longName));
    EXPECT_EQ(ParentEntries(), (QStringList{"None", QStringLiteral("1. ") + elided}));
}

TEST_F(LayerMenusTest, MoveToPlayheadHasNoKeyAndStartsTheSelectedLayersThere)
{
    QAction* move = actions->Action(Actions::MoveLayersToPlayhead);
    EXPECT_EQ(move->text(), QStringLiteral("Move Layer(s) To Playhead"));
    EXPECT_TRUE(move->shortcut().isEmpty());
    model->SetPlayheadFrame(12, false);
    SelectLayers({layer});
    move->trigger();
    EXPECT_EQ(layer->StartFrame(), 12);
    // The layer moves as a whole and keeps its length of 40 frames: 12 + 40 = 52.
    EXPECT_EQ(layer->EndFrame(), 52);
}

} // namespace
