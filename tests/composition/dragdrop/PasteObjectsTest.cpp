// Masks and effects pasted onto the selected layers: one copy per layer that takes it, at the
// end of its list, one undo step.

#include "support/ShotModelFixture.h"

#include "common/CommandProcessor.h"
#include "composition/dragdrop/PasteUtilities.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/masks/Mask.h"

#include <QUndoStack>

#include <gtest/gtest.h>

using namespace kesp::ui::common;
using namespace kesp::ui::composition;
using namespace kesp::ledra;

namespace {

// Pastes masks and effects onto whichever layers the selection leads to, and checks the order of
// names in their lists, the reported identifiers and the undo stack. The shot has two layers: one
// that already holds a mask and an effect, and a text layer with neither. The paste finds its
// targets through the model, so a test has to select before it pastes.
class PasteObjectsTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        BuildShot(0, 40);
        own = EffectInstance::Create(qvtl::QvID::Generate(), EffectInstance::VisualEffect, 1, L"own");
        own->SetParentID(layer->ID());
        layer->Dazezov().PushBack(own);
        layer->Masks().PushBack(Mask::Create(layer->ID(), L"own"));
        // The effect and the mask were put straight into the layer's lists, so the model is reset
        // before a test selects their rows.
        model->Reset();
        title = AddLayer(TextLayer::Create(L"Title", 100, 100, 0, 40));
    }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }
    static std::shared_ptr<EffectInstance> Effect(int type, const wchar_t* name)
    {
        return EffectInstance::Create(qvtl::QvID::Generate(), type, 1, name);
    }
    // A template because the lists of effects and of masks are different types; it needs no more
    // than iteration and a name.
    template <class List>
    static QString Names(const List& list)
    {
        QStringList names;
        for (const auto& each : list)
            names << QString::fromStdWString(each->Name());
        return names.join(QLatin1Char(' '));
    }
    // Sends the selection to the model as a message. The new one replaces the previous one, so an
    // empty hash deselects.
    void Select(const QHash<int, QList<qvtl::QvID>>& items)
    {
        SelectionChangedMsg message(items, TypeNone, qvtl::QvID::Null(), 0, 0);
        model->Notify(message);
    }

    std::shared_ptr<EffectInstance> own;
    std::shared_ptr<AbstractLayer> title;
    QHash<int, QList<qvtl::QvID>> pasted;
};

TEST_F(PasteObjectsTest, TwoEffectsOntoTwoLayersAreFourAddsInOneStepAfterEachLayersOwn)
{
    SelectLayers({layer, title});
    // The count is read first because setting up the shot may already have left steps on the
    // stack.
    const int before = Stack().count();
    PasteUtilities::PasteDazezov(
        model, shot, {Effect(EffectInstance::VisualEffect, L"a"), Effect(EffectInstance::VisualEffect, L"b")}, pasted);
    EXPECT_EQ(Names(layer->Dazezov()), QStringLiteral("own a b"));
    EXPECT_EQ(Names(title->Dazezov()), QStringLiteral("a b"));
    ASSERT_EQ(Stack().count(), before + 1);
    EXPECT_EQ(Stack().undoText(), QStringLiteral("Paste Effect(s)"));
    // The index of the new step equals the count before it. Two effects times two layers gives
    // four child commands.
    EXPECT_EQ(Stack().command(before)->childCount(), 4);
    EXPECT_EQ(pasted.value(TypeVisualEffect).size(), 4);
    // Both are copies of effect a, at index 1 after the layer's own effect and at index 0 in the
    // empty list. Each layer must hold a copy with its own identifier.
    EXPECT_NE(layer->Dazezov()[1]->ID(), title->Dazezov()[0]->ID());
    Stack().undo();
    EXPECT_EQ(Names(layer->Dazezov()), QStringLiteral("own"));
    EXPECT_TRUE(title->Dazezov().IsEmpty());
}

TEST_F(PasteObjectsTest, ALayerThatDoesNotTakeThePluginIsSkipped)
{
    SelectLayers({layer, title});
    PasteUtilities::PasteDazezov(model, shot, {Effect(EffectInstance::AudioEffect, L"s")}, pasted);
    EXPECT_EQ(Names(layer->Dazezov()), QStringLiteral("own s"));
    // The text layer refuses an audio effect. It is passed over without stopping the paste onto
    // the other layer, so one identifier is reported.
    EXPECT_TRUE(title->Dazezov().IsEmpty());
    EXPECT_EQ(pasted.value(TypeAudioEffect).size(), 1);
}

TEST_F(PasteObjectsTest, ASelectedMaskOrEffectRowPastesIntoItsLayer)
{
    Select({{TypeMask, {layer->Masks()[0]->ID()}}});
    // The mask has no owner yet; the selected mask row decides which layer receives it.
    PasteUtilities::PasteMasks(model, {Mask::Create(qvtl::QvID::Null(), L"m")}, pasted);
    EXPECT_EQ(Names(layer->Masks()), QStringLiteral("own m"));
    EXPECT_TRUE(title->Masks().IsEmpty());
    EXPECT_EQ(Stack().undoText(), QStringLiteral("Paste Mask(s)"));
    EXPECT_EQ(pasted.value(TypeMask), QList<qvtl::QvID>{layer->Masks()[1]->ID()});

    Select({{TypeVisualEffect, {own->ID()}}});
    PasteUtilities::PasteDazezov(model, shot, {Effect(EffectInstance::VisualEffect, L"a")}, pasted);
    EXPECT_EQ(Names(layer->Dazezov()), QStringLiteral("own a"));
}

TEST_F(PasteObjectsTest, NothingSelectedThatTakesThemPastesNothingAndLeavesNoStep)
{
    const int before = Stack().count();
    Select({});
    PasteUtilities::PasteMasks(model, {Mask::Create(qvtl::QvID::Null(), L"m")}, pasted);
    PasteUtilities::PasteDazezov(model, shot, {Effect(EffectInstance::VisualEffect, L"a")}, pasted);
    EXPECT_EQ(Stack().count(), before);
    // Stricter than looking for empty lists: the paste may not even add a key for a type of which
    // nothing was pasted.
    EXPECT_TRUE(pasted.isEmpty());
}

} // namespace
