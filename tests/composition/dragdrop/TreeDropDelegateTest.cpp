// Rows dragged inside the composite-shot tree: moved or copied to the drop position of the parent
// under the point, one undo step per kind, the moved objects or the copies selected; and the
// typed look-up of dragged identifiers.

#include "composition/layertimeline/ShotPanelFixture.h"

#include "common/CommandProcessor.h"
#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "common/TimelineModel.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/PropertyTreeItemModel.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/dragdrop/TreeDropDelegate.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/GradeLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/ParticleTexture.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "engines/pyxa/parts/ForceShape.h"
#include "engines/pyxa/parts/ForceStrategy.h"
#include "engines/pyxa/parts/FrameStrategy.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"

#include <QCoreApplication>
#include <QUndoStack>

#include <boost/any.hpp>

#include <algorithm>

#include <gtest/gtest.h>

using namespace kesp::ui::common;
using namespace kesp::ui::composition;
using namespace kesp::ledra;

namespace {

// Calls the drop delegate directly, with no mouse events. BuildLetters makes a shot whose rows are
// known, At turns a target row and an index into drop data, and Order and Ids translate between
// layers and letters so that results compare as short strings. The delegate gets its target as a
// screen point, so the panel must be shown and the rows laid out before a drop.
class TreeDrops : public zdtest::ShotPanelFixture {
protected:
    /// The shot's layers A to E (A the top row), shown in the panel.
    void BuildLetters(const std::function<void()>& dress = {})
    {
        BuildShot(0, 40);
        // The fixture's own layer becomes letter A. The layers added after it end up below it, so
        // the starting order reads ABCDE.
        layer->SetName(L"A");
        letters = {layer};
        for (const wchar_t* name : {L"B", L"C", L"D", L"E"})
            letters.append(AddLayer(AssetLayer::Create(qvtl::QvID::Null(), name, 0, 40, true, true)));
        // The callback puts masks, effects and further layers straight into the shot, so it runs
        // before the model is reset and the panel shown. RowPoint later needs a row for each
        // target.
        if (dress)
            dress();
        model->Reset();
        ShowPanel(1100, 600);
        tree = panel->findChild<TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
        ASSERT_TRUE(tree);
        drop = std::make_unique<TreeDropDelegate>(tree);
    }
    void TearDown() override
    {
        // The delegate was built on a tree inside the panel, so it goes before the fixture's own
        // tear-down. Left to the member destructors it would go only afterwards.
        drop.reset();
        ShotPanelFixture::TearDown();
    }

    /// The global centre of an object's row, its branch expanded first.
    QPoint RowPoint(const qvtl::QvID& id) const
    {
        const auto row = model->Rows().FindByID(id);
        // An ASSERT cannot be used in a function that returns a value, so a missing row is
        // recorded as a failure and a null point is returned.
        EXPECT_TRUE(row);
        if (!row)
            return {};
        // The tree shows the filter proxy, not the property tree model, so the row's source index
        // has to be mapped before the view can use it.
        const QModelIndex index =
            tree->FilterProxyModel()->mapFromSource(model->PropertyTreeModel().IndexFromItem(row));
        // A row under a collapsed parent has no visible rectangle, so each ancestor is expanded.
        // The loop starts at the parent, and the row itself stays as it was.
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            tree->expand(up);
        tree->scrollTo(index);
        // Lets the view finish pending layout and scrolling, so that the rectangle read next is
        // the row's final one.
        QCoreApplication::processEvents();
        // The visual rectangle is in viewport coordinates, while the drop data carries a global
        // position.
        return tree->viewport()->mapToGlobal(tree->visualRect(index).center());
    }
    DropManager::DropData At(const qvtl::QvID& target, qint64 index) const
    {
        DropManager::DropData data;
        // The point is valid only for the layout of this moment. Ask for it after the rows are in
        // place and again after each change to them.
        data.globalPos = RowPoint(target);
        data.dropIndex = index;
        return data;
    }
    /// The shot's layers by letter, top first; a layer that is no letter (a copy) by its name.
    QString Order() const
    {
        QString names;
        for (const auto& each : shot->Layers()) {
            // Looks the layer up by pointer, so an original keeps its letter wherever it moves. A
            // copy is not in the list and shows the first character of its name: a copy of A also
            // reads A, which is why the copy test compares identifiers too.
            const int at = letters.indexOf(each);
            names += at >= 0 ? QChar('A' + at) : QString::fromStdWString(each->Name()).at(0);
        }
        return names;
    }
    QList<qvtl::QvID> Ids(const QString& names) const
    {
        QList<qvtl::QvID> ids;
        for (const QChar name : names)
            ids.append(letters[name.unicode() - 'A']->ID());
        return ids;
    }

    // The original layers in their starting order, so an index stands for a letter. Moves do not
    // reorder this list, which keeps Order and Ids valid after a drop.
    QList<std::shared_ptr<AbstractLayer>> letters;
    // Found inside the panel and owned by it, so it is not deleted here.
    TimelinePropertyTree* tree = nullptr;
    std::unique_ptr<TreeDropDelegate> drop;
};

std::shared_ptr<Mask> AddMask(AbstractLayer& owner, const wchar_t* name)
{
    auto mask = Mask::Create(owner.ID(), name);
    // Goes straight into the layer's list without a command, so preparing a test adds nothing to
    // the undo stack.
    owner.Masks().PushBack(mask);
    return mask;
}

std::shared_ptr<EffectInstance> AddEffect(AbstractLayer& owner, int pluginType, const wchar_t* name)
{
    auto effect = EffectInstance::Create(qvtl::QvID::Generate(), pluginType, 1, name);
    effect->SetParentID(owner.ID());
    // The owner picks the list that fits the effect's type, so picture, geometry and behaviour
    // effects land in separate lists of the same layer. The parent identifier is set by hand
    // beforehand.
    owner.DazezovFor(*effect).PushBack(effect);
    return effect;
}

// Joins whole names without a separator. The tests give masks and effects names of one character,
// so a list of 2, 1 and k reads 21k.
template <class List>
QString Names(const List& list)
{
    QString names;
    for (const auto& each : list)
        names += QString::fromStdWString(each->Name());
    return names;
}

// The drop position counts the parent's children before the move; a dragged block ends up
// together, in drag order.
struct MoveCase {
    // Letters of the dragged layers, in drag order.
    const char* dragged;
    // Index among the shot's layers as they stand before anything is taken out.
    qint64 at;
    // The expected order after the drop. ABCDE means that nothing may change.
    const char* order;
};

class LayerMoves : public TreeDrops, public ::testing::WithParamInterface<MoveCase> { };

TEST_P(LayerMoves, TheDraggedLayersLandTogetherAtTheDropPositionAsOneUndoStep)
{
    BuildLetters();
    const MoveCase& row = GetParam();
    const int before = Stack().count();
    // The point lies on the row of A, so the parent that receives the layers is the shot and the
    // index counts its layers.
    auto data = At(letters[0]->ID(), row.at);
    drop->DropMove({{DataType(TypeAnyLayer), Ids(row.dragged)}}, data);
    EXPECT_EQ(Order(), QString::fromLatin1(row.order));
    // A drop that changes nothing must not leave an empty step on the stack. The cases C to 3 and
    // AC to 1 end here.
    if (Order() == QStringLiteral("ABCDE")) {
        EXPECT_EQ(Stack().count(), before);
        return;
    }
    ASSERT_EQ(Stack().count(), before + 1);
    EXPECT_EQ(Stack().undoText(), QStringLiteral("Move Layer(s)"));
    // The layers are dragged under the general layer kind but selected under their own, the asset
    // layer.
    for (const qvtl::QvID& id : Ids(row.dragged))
        EXPECT_TRUE(model->Selection().value(TypeAssetLayer).contains(id));
    // One undo has to bring every dragged layer back, which shows that a move of several layers is
    // a single step.
    Stack().undo();
    EXPECT_EQ(Order(), QStringLiteral("ABCDE"));
}

// AB to 4 means between D and E. With A and B taken out, CDE remains and the place is 4 - 2 = 2,
// which gives CDABE. For AE to 2 only A lies before the place, so it becomes 2 - 1 = 1 in BCD,
// which gives BAECD. C to 3 is the gap just below C itself, so nothing moves.
INSTANTIATE_TEST_SUITE_P(Table, LayerMoves,
                         ::testing::Values(MoveCase{"AB", 4, "CDABE"}, MoveCase{"DE", 1, "ADEBC"},
                                           MoveCase{"AE", 2, "BAECD"}, MoveCase{"C", 3, "ABCDE"},
                                           // The first layer already in place ends the layers.
                                           MoveCase{"AC", 1, "ABCDE"}),
                         [](const ::testing::TestParamInfo<MoveCase>& info) {
                             // Makes names such as ABTo4. Test names have to be unique and may
                             // hold only letters, digits and underscores.
                             return std::string(info.param.dragged) + "To" + std::to_string(info.param.at);
                         });

/// The selections a model's messages announce, each as the letters of the layers it holds.
class SelectionRecorder : public CommonModel::Observer {
public:
    SelectionRecorder(const std::shared_ptr<CommonModel>& model, const QList<std::shared_ptr<AbstractLayer>>& letters)
        : m_letters(letters)
    {
        SetObservedModel(model);
    }
    // Stops observing while the members that OnMessage uses still exist.
    ~SelectionRecorder() override { Detach(); }
    void OnMessage(const Message& message) override
    {
        // The observer receives other messages of the model as well, and the cast gives null for
        // those.
        const auto* selection = dynamic_cast<const SelectionChangedMsg*>(&message);
        if (!selection)
            return;
        QString letters;
        // The selection is a table of identifier lists by kind. The lists are joined here, so the
        // record tells which letters are selected and not under which kind.
        for (const QList<qvtl::QvID>& ids : selection->selection) {
            for (int at = 0; at < m_letters.size(); ++at) {
                if (ids.contains(m_letters[at]->ID()))
                    letters += QChar('A' + at);
            }
        }
        // Sorting makes the record independent of the order of the kinds in the table.
        std::sort(letters.begin(), letters.end());
        // An empty selection is recorded too, as an empty string, so a selection cleared in
        // between does not go unnoticed.
        shown.append(letters);
    }
    QStringList shown;

private:
    QList<std::shared_ptr<AbstractLayer>> m_letters;
};

TEST_F(TreeDrops, TheMovedLayersAreSelectedWithoutPassingThroughTheSelectionOfTheLastMove)
{
    BuildLetters();
    auto data = At(letters[0]->ID(), 1);
    // Created after the drop point is taken, so whatever expanding and scrolling the tree may
    // announce stays out of the record.
    SelectionRecorder recorder(model, letters);
    drop->DropMove({{DataType(TypeAnyLayer), Ids(QStringLiteral("DE"))}}, data);
    // Delivers what the drop may have queued before the record is compared.
    QCoreApplication::processEvents();
    ASSERT_EQ(Order(), QStringLiteral("ADEBC"));
    // Exactly one message is accepted. Selecting the layers one after the other would give "D DE",
    // and clearing the selection first would give " DE".
    EXPECT_EQ(recorder.shown.join(QLatin1Char(' ')).toStdString(), "DE");
    EXPECT_EQ(Stack().count(), 1);
}

TEST_F(TreeDrops, MasksMovedOntoAnotherLayerLandFromTheDropIndexInDragOrderAndStaySelected)
{
    std::shared_ptr<Mask> one, two, kept;
    BuildLetters([&] {
        one = AddMask(*letters[0], L"1");
        two = AddMask(*letters[0], L"2");
        kept = AddMask(*letters[1], L"k");
    });
    auto data = At(letters[1]->ID(), 0);
    // The masks are dragged in the order 2, 1, the reverse of their order in A, so keeping the
    // source order would give 12k instead of 21k.
    drop->DropMove({{DataType(TypeMask), {two->ID(), one->ID()}}}, data);
    EXPECT_EQ(Names(letters[1]->Masks()), QStringLiteral("21k"));
    EXPECT_TRUE(letters[0]->Masks().IsEmpty());
    EXPECT_EQ(Stack().undoText(), QStringLiteral("Move Mask(s)"));
    // The list comparison respects order, so the selection has to follow the drag order as well.
    EXPECT_EQ(model->Selection().value(TypeMask), (QList<qvtl::QvID>{two->ID(), one->ID()}));
    const auto layerRow = model->Rows().FindByID(letters[1]->ID());
    // At expands only the ancestors of the target row, so it does not itself open B. The drop has
    // to leave B open with the moved masks in view.
    EXPECT_TRUE(
        tree->isExpanded(tree->FilterProxyModel()->mapFromSource(model->PropertyTreeModel().IndexFromItem(layerRow))));

    // One undo returns both masks, and to their old places 1, 2 rather than in the drag order.
    Stack().undo();
    EXPECT_EQ(Names(letters[0]->Masks()), QStringLiteral("12"));
    EXPECT_EQ(Names(letters[1]->Masks()), QStringLiteral("k"));
}

TEST_F(TreeDrops, AnEffectTheTargetLayerDoesNotTakeStaysWhileTheOthersMoveSelectedUnderTheirOwnKind)
{
    std::shared_ptr<EffectInstance> picture, shape, behaviour;
    std::shared_ptr<AbstractLayer> title;
    BuildLetters([&] {
        // A text layer can hold all three effect types, so the effects start together and only the
        // target, the asset layer B, makes a difference.
        title = AddLayer(TextLayer::Create(L"Title", 100, 100, 0, 40));
        picture = AddEffect(*title, EffectInstance::VisualEffect, L"P");
        shape = AddEffect(*title, EffectInstance::GeometryEffect, L"G");
        behaviour = AddEffect(*title, EffectInstance::BehaviorEffect, L"H");
    });
    auto data = At(letters[1]->ID(), 0);
    // All three effects come under the general effect kind, and the delegate has to decide for
    // each one whether the target takes it. A refusal neither stops the rest nor throws.
    drop->DropMove({{DataType(TypeAnyEffect), {picture->ID(), shape->ID(), behaviour->ID()}}}, data);
    // Geometry effects go on text layers only.
    EXPECT_EQ(shape->ParentID(), title->ID());
    EXPECT_EQ(Names(title->GeometryDazezov()), QStringLiteral("G"));
    EXPECT_TRUE(title->Dazezov().IsEmpty());
    EXPECT_EQ(Names(letters[1]->Dazezov()), QStringLiteral("P"));
    EXPECT_EQ(Names(letters[1]->BehaviorDazezov()), QStringLiteral("H"));
    EXPECT_EQ(Stack().undoText(), QStringLiteral("Move Effect(s)"));
    // The two moved effects are of different kinds, so the selection has an entry for each and
    // none for the general kind they were dragged under.
    EXPECT_EQ(model->Selection().value(TypeVisualEffect), QList<qvtl::QvID>{picture->ID()});
    EXPECT_EQ(model->Selection().value(TypeBehaviorEffect), QList<qvtl::QvID>{behaviour->ID()});
    EXPECT_FALSE(model->Selection().contains(TypeAnyEffect));
    EXPECT_FALSE(model->Selection().contains(TypeGeometryEffect));
    // Both moves belong to one step, so a single undo brings back the picture effect and empties
    // the behaviour list of B.
    Stack().undo();
    EXPECT_EQ(Names(title->Dazezov()), QStringLiteral("P"));
    EXPECT_TRUE(letters[1]->BehaviorDazezov().IsEmpty());
}

TEST_F(TreeDrops, AnimationsDroppedOutsideEveryModelInstanceLeaveNoUndoStep)
{
    BuildLetters();
    const int before = Stack().count();
    auto data = At(letters[2]->ID(), 0);
    // The identifiers belong to no object, yet neither call may throw. An unknown mask identifier
    // does end in an exception, so here the drop has to stop before such a look-up.
    drop->DropMove({{DataType(TypeModel3DAnimationInstance), {qvtl::QvID::Generate()}}}, data);
    drop->DropCopy({{DataType(TypeModel3DAnimationInstance), {qvtl::QvID::Generate()}}}, data);
    EXPECT_EQ(Stack().count(), before);
}

TEST_F(TreeDrops, LayersAndMasksInOneDropGiveTwoStepsInTheTablesKeyOrder)
{
    std::shared_ptr<Mask> mask;
    BuildLetters([&] {
        AddMask(*letters[0], L"a");
        mask = AddMask(*letters[1], L"m");
    });
    const int before = Stack().count();
    // E goes below A, the mask of B onto A: A's row stays where it is whichever kind goes first.
    const DropManager::IdTable ids{{DataType(TypeAnyLayer), Ids("E")}, {DataType(TypeMask), {mask->ID()}}};
    // One index serves both kinds. For the layers, 1 is the gap below A; for the masks of A it is
    // the place after mask a.
    auto data = At(letters[0]->ID(), 1);
    drop->DropMove(ids, data);
    ASSERT_EQ(Stack().count(), before + 2);
    // The expected texts are read from the same table in its own iteration order, so the test does
    // not depend on which kind the container puts first.
    QStringList expected;
    for (auto kind = ids.cbegin(); kind != ids.cend(); ++kind)
        expected << (kind.key() == DataType(TypeAnyLayer) ? QStringLiteral("Move Layer(s)")
                                                          : QStringLiteral("Move Mask(s)"));
    // Steps are numbered from 0, so the count before the drop is the index of the first new step.
    EXPECT_EQ(Stack().text(before), expected[0]);
    EXPECT_EQ(Stack().text(before + 1), expected[1]);
    EXPECT_EQ(Order(), QStringLiteral("AEBCD"));
    EXPECT_EQ(mask->ParentID(), letters[0]->ID());
}

TEST_F(TreeDrops, AVanishedObjectEndsTheDropKeepingWhatMovedAsOneStep)
{
    std::shared_ptr<Mask> one;
    BuildLetters([&] { one = AddMask(*letters[0], L"1"); });
    const int before = Stack().count();
    auto data = At(letters[1]->ID(), 0);
    // The first identifier is that of a real mask and the second belongs to nothing. The exception
    // has to reach the caller, and the valid first entry must not be moved on its own.
    EXPECT_THROW(drop->DropMove({{DataType(TypeMask), {one->ID(), qvtl::QvID::Generate()}}}, data),
                 boost::bad_any_cast);
    EXPECT_EQ(Stack().count(), before);
    // The look-up fails before the first move: nothing moved, nothing selected.
    EXPECT_EQ(Names(letters[0]->Masks()), QStringLiteral("1"));
}

TEST_F(TreeDrops, CopiedLayersGoInAtTheDropIndexInDragOrderAndAreSelected)
{
    // Sets up only three letters itself instead of calling BuildLetters, so the result stays short
    // with the copies in it.
    BuildShot(0, 40);
    layer->SetName(L"A");
    letters = {layer};
    for (const wchar_t* name : {L"B", L"C"})
        letters.append(AddLayer(AssetLayer::Create(qvtl::QvID::Null(), name, 0, 40, true, true)));
    ShowPanel(1100, 600);
    tree = panel->findChild<TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
    drop = std::make_unique<TreeDropDelegate>(tree);
    const int before = Stack().count();
    auto data = At(letters[0]->ID(), 1);
    drop->DropCopy({{DataType(TypeAnyLayer), Ids("AC")}}, data);
    // Copies of A and C go in at index 1 of ABC and the originals stay: A, then the copies A and
    // C, then B and C.
    EXPECT_EQ(Order(), QStringLiteral("AACBC"));
    ASSERT_EQ(Stack().count(), before + 1);
    EXPECT_EQ(Stack().undoText(), QStringLiteral("Copy Layer(s)"));
    const auto& layers = shot->Layers();
    // The letters cannot tell a copy from its original, so the identifiers have to show that
    // positions 1 and 2 hold new layers.
    EXPECT_NE(layers[1]->ID(), letters[0]->ID());
    EXPECT_NE(layers[2]->ID(), letters[2]->ID());
    EXPECT_EQ(model->Selection().value(TypeAssetLayer), (QList<qvtl::QvID>{layers[1]->ID(), layers[2]->ID()}));
    Stack().undo();
    EXPECT_EQ(Order(), QStringLiteral("ABC"));
}

TEST_F(TreeDrops, AMaskCopiedOntoAnotherLayerGoesFirstWhileTheSourceKeepsItsOwn)
{
    std::shared_ptr<Mask> mask;
    BuildLetters([&] {
        mask = AddMask(*letters[0], L"m");
        AddMask(*letters[1], L"k");
    });
    auto data = At(letters[1]->ID(), 0);
    // Index 0 puts the copy before mask k, which B already has, hence mk.
    drop->DropCopy({{DataType(TypeMask), {mask->ID()}}}, data);
    EXPECT_EQ(Names(letters[1]->Masks()), QStringLiteral("mk"));
    EXPECT_EQ(Names(letters[0]->Masks()), QStringLiteral("m"));
    // The copy has the same name as its source but must get an identifier of its own.
    EXPECT_NE(letters[1]->Masks()[0]->ID(), mask->ID());
    EXPECT_EQ(Stack().undoText(), QStringLiteral("Copy Mask(s)"));
    EXPECT_EQ(model->Selection().value(TypeMask), QList<qvtl::QvID>{letters[1]->Masks()[0]->ID()});
}

TEST_F(TreeDrops, CopiedEffectsAreSelectedUnderTheAnyEffectKind)
{
    std::shared_ptr<EffectInstance> effect;
    BuildLetters([&] { effect = AddEffect(*letters[0], EffectInstance::VisualEffect, L"P"); });
    auto data = At(letters[2]->ID(), 0);
    drop->DropCopy({{DataType(TypeAnyEffect), {effect->ID()}}}, data);
    // Stops the test here if the copy is missing, because the first element is read below.
    ASSERT_EQ(letters[2]->Dazezov().Count(), 1u);
    EXPECT_EQ(Names(letters[0]->Dazezov()), QStringLiteral("P"));
    EXPECT_EQ(Stack().undoText(), QStringLiteral("Copy Effect(s)"));
    // Differs from a move: copied effects are selected under the general effect kind, moved ones
    // under their own.
    EXPECT_EQ(model->Selection().value(TypeAnyEffect), QList<qvtl::QvID>{letters[2]->Dazezov()[0]->ID()});
}

TEST_F(TreeDrops, LookUpByIdentifiersKeepsOrderAndRepeatsAndRefusesOtherKinds)
{
    std::shared_ptr<Mask> mask;
    std::shared_ptr<EffectInstance> effect;
    BuildLetters([&] {
        mask = AddMask(*letters[0], L"m");
        effect = AddEffect(*letters[0], EffectInstance::VisualEffect, L"P");
    });
    EXPECT_TRUE(CompositionTools::ObjectsByID<Mask>(model, {}).isEmpty());
    // The same identifier twice gives the same object twice. The result matches the request entry
    // by entry, with no duplicates removed.
    const auto twice = CompositionTools::ObjectsByID<Mask>(model, {mask->ID(), mask->ID()});
    ASSERT_EQ(twice.size(), 2);
    EXPECT_EQ(twice[0], mask);
    EXPECT_EQ(twice[1], mask);
    // An identifier of an existing object of another type fails in the same way as an unknown one,
    // so callers cannot tell the two apart by the exception.
    EXPECT_THROW(CompositionTools::ObjectsByID<Mask>(model, {effect->ID()}), boost::bad_any_cast);
    EXPECT_THROW(CompositionTools::ObjectsByID<EffectInstance>(model, {qvtl::QvID::Generate()}), boost::bad_any_cast);
    // Reading through value gives a null pointer if the list is empty, so a failed look-up shows
    // as a mismatch and not as an access out of range.
    EXPECT_EQ(CompositionTools::ObjectsByID<EffectInstance>(model, {effect->ID()}).value(0), effect);
}

// Particle parts dragged between the particle layers and emitters of the shot: each kind one
// step under its own text, the parts selected, undo puts them back.
TEST_F(TreeDrops, ParticlePartsMoveBetweenParticleLayersAndEmitters)
{
    namespace pyxa = kesp::pyxa;
    const auto system = [](const wchar_t* name) {
        auto made = pyxa::ParticleSystem::Create(name);
        auto texture = pyxa::ParticleTexture::Create();
        texture->SetFrameStrategy(pyxa::FrameStrategy::Create(1));
        made->SetTexture(texture);
        return made;
    };
    std::shared_ptr<pyxa::Particle3DEffect> one, two;
    std::shared_ptr<pyxa::RootEmitterSystem> emitter, other;
    std::shared_ptr<pyxa::FreeEmitterSystem> mobile;
    std::shared_ptr<pyxa::ParticleSystem> sparks;
    std::shared_ptr<pyxa::Force> force;
    std::shared_ptr<pyxa::Deflector> deflector;
    std::shared_ptr<AbstractLayer> first, second;
    // Effect One holds the emitter with its particle system, a force and a deflector. Effect Two
    // holds another emitter with a mobile emitter inside. Each part gets its parent identifier by
    // hand, since pushing into a list is done here without any command.
    BuildLetters([&] {
        one = pyxa::Particle3DEffect::Create(L"One");
        two = pyxa::Particle3DEffect::Create(L"Two");
        emitter = pyxa::RootEmitterSystem::Create(L"Emitter");
        emitter->SetParentID(one->ID());
        one->RootEmitterSystems().PushBack(emitter);
        sparks = system(L"Sparks");
        sparks->SetParentID(emitter->ID());
        emitter->ParticleSystems().PushBack(sparks);
        other = pyxa::RootEmitterSystem::Create(L"Other");
        other->SetParentID(two->ID());
        two->RootEmitterSystems().PushBack(other);
        mobile = pyxa::FreeEmitterSystem::Create(L"Mobile");
        mobile->SetParentID(other->ID());
        other->FreeEmitterSystems().PushBack(mobile);
        force = pyxa::Force::Create(L"Force");
        force->SetShape(pyxa::ForceShape::Create(1));
        force->SetStrategy(pyxa::ForceStrategy::Create(0));
        force->SetParentID(one->ID());
        one->Forces().PushBack(force);
        deflector = pyxa::Deflector::Create(L"Deflector");
        deflector->SetParentID(one->ID());
        one->Deflectors().PushBack(deflector);
        first = AddLayer(Effect3DLayer::Create(L"One", one, 640, 360, 0, 40));
        second = AddLayer(Effect3DLayer::Create(L"Two", two, 640, 360, 0, 40));
    });

    // One drop and its checks. The conditions are functions because they have to be evaluated
    // after the drop and after the undo, not when the table is built.
    struct Step {
        int kind;
        qvtl::QvID dragged;
        qvtl::QvID target;
        const char* text;
        std::function<bool()> moved;
        std::function<bool()> back;
    };
    // Each step is undone before the next, so every entry can count on the starting arrangement.
    // The particle system, for example, is dropped on the mobile emitter after that has gone back
    // to its old parent.
    const std::vector<Step> steps{
        {TypeForce, force->ID(), second->ID(), "Move Force(s)",
         [&] { return two->Forces().Count() == 1 && one->Forces().IsEmpty(); },
         [&] { return one->Forces().Count() == 1 && two->Forces().IsEmpty(); }},
        {TypeDeflector, deflector->ID(), second->ID(), "Move Deflector(s)",
         [&] { return two->Deflectors().Count() == 1 && one->Deflectors().IsEmpty(); },
         [&] { return one->Deflectors().Count() == 1 && two->Deflectors().IsEmpty(); }},
        {TypeEmitter, emitter->ID(), second->ID(), "Move Emitter(s)",
         [&] {
             // Effect Two already has an emitter, so the count becomes 2, and index 0 requires the
             // moved one to stand first.
             return two->RootEmitterSystems().Count() == 2 && one->RootEmitterSystems().IsEmpty()
                 && two->RootEmitterSystems()[0] == emitter;
         },
         [&] { return one->RootEmitterSystems().Count() == 1 && two->RootEmitterSystems().Count() == 1; }},
        {TypeMobileEmitter, mobile->ID(), emitter->ID(), "Move Mobile Emitter(s)",
         [&] { return emitter->FreeEmitterSystems().Count() == 1 && other->FreeEmitterSystems().IsEmpty(); },
         [&] { return other->FreeEmitterSystems().Count() == 1 && emitter->FreeEmitterSystems().IsEmpty(); }},
        {TypeParticleSystem, sparks->ID(), mobile->ID(), "Move Particle System(s)",
         [&] { return mobile->ParticleSystems().Count() == 1 && emitter->ParticleSystems().IsEmpty(); },
         [&] { return emitter->ParticleSystems().Count() == 1 && mobile->ParticleSystems().IsEmpty(); }},
    };
    for (const Step& step : steps) {
        // Adds the step's text to any failure in the loop, which tells the kinds apart.
        SCOPED_TRACE(step.text);
        // An undone step is replaced by the next one: the position in the stack counts the steps.
        const int before = Stack().index();
        // Taken anew in each round, because the drop and undo before it may have shifted the rows.
        auto data = At(step.target, 0);
        drop->DropMove({{DataType(step.kind), {step.dragged}}}, data);
        ASSERT_EQ(Stack().index(), before + 1);
        EXPECT_EQ(Stack().text(before), QString::fromLatin1(step.text));
        EXPECT_TRUE(step.moved());
        EXPECT_EQ(model->Selection().value(step.kind), QList<qvtl::QvID>{step.dragged});
        // The moved part's row follows it under its new parent.
        const auto row = model->Rows().FindByID(step.dragged);
        ASSERT_TRUE(row);
        // Walks up from the moved row to the nearest ancestor of the target's kind, which must be
        // the target's row itself and not another of the same kind, such as the old parent. Both
        // rows are looked up again after the drop.
        EXPECT_TRUE(TreeItem::FindAncestorByDataType(row, model->Rows().FindByID(step.target)->Kind())
                    == model->Rows().FindByID(step.target));
        Stack().undo();
        EXPECT_TRUE(step.back());
    }
}

} // namespace
