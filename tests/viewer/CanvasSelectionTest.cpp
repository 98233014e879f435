// Canvas selection on real layers: the engine's picking as a table, then clicks, additive
// clicks, keyframes, rubber bands and the text tool, counted in the selection messages sent.

#include "ControlFixture.h"

#include "support/QtTestEnvironment.h"

#include "common/CommonModel.h"
#include "common/SelectionChangedMsg.h"
#include "common/rows/TreeItem.h"
#include "engines/glarn/GlarnSelect.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/properties/PropertyValue.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "viewer/controls/SelectedParts.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/selection/SelectionOwnersPass.h"

#include <QTest>
#include <QWidget>
#include <QWindow>

using namespace kesp::ui::viewer;
using Point3 = qvtl::matl::QvPoint<3, float>;
using Selection = QHash<int, QList<qvtl::QvID>>;

namespace {

// Keeps the selection of every SelectionChangedMsg the model delivers, in order of arrival; any
// other message fails the cast and is passed over. The tests judge a gesture by how many entries
// it adds as well as by what they hold, so they clear the list after set-up steps that send
// messages of their own.
class SelectionLog : public kesp::ui::common::CommonModel::Observer {
public:
    explicit SelectionLog(const std::shared_ptr<kesp::ui::common::CommonModel>& model) { SetObservedModel(model); }
    // Detaching here, while the list still exists, keeps a late message from being written into a
    // destroyed log.
    ~SelectionLog() override { Detach(); }
    void OnMessage(const kesp::ui::common::Message& message) override
    {
        if (const auto* s = dynamic_cast<const kesp::ui::common::SelectionChangedMsg*>(&message))
            sent.push_back(s->selection);
    }
    // One map per message, oldest first: object kind to the identifiers selected of that kind, in
    // selection order.
    std::vector<Selection> sent;
};

// Copies into a standard vector so that a comparison covers the order of the identifiers, not only
// which ones are there.
std::vector<qvtl::QvID> Ids(const qvtl::QvList<qvtl::QvID>& list) { return {list.begin(), list.end()}; }

} // namespace

class CanvasSelectionTest : public zdtest::ControlFixture {
protected:
    // Has to come first in a test: it makes the layers, the log and the native window the other
    // helpers use. RubberBandSelect compares a band with the previous one, so that memory is reset
    // here; otherwise a band from an earlier test could make the first one here look unchanged.
    void BuildPickingShot(int count)
    {
        BuildLayers(count);
        ResetRubberBandResult();
        document->Select().SetComposition(shot, 0, nullptr, 0);
        // Made after the layers and the composition are in place, so messages from building them
        // are not counted.
        log = std::make_unique<SelectionLog>(model);
        window.resize(100, 100);
        // Asking for the identifier forces Qt to create the native window. Without it
        // windowHandle() is null and the key events have no target.
        window.winId();
    }
    // Positions are in canvas units from the shot's centre, or from the parent for a child layer,
    // with y pointing up. At zoom 0.5, x = 300 lands at view 400 + 150 = 550; y = 200 under a
    // parent at view (200, 300) lands at view y 300 - 100 = 200.
    void SetPosition(int index, float x, float y, float z = 0)
    {
        layers[index]->Properties()->SetStaticValue("position", kesp::ledra::PropertyValue(Point3{x, y, z}));
    }
    // Keyboard modifiers as the application sees them.
    void HoldModifiers(Qt::KeyboardModifiers modifiers)
    {
        // The modifiers argument is what counts; the Shift key is just the carrier, also when
        // Control is meant. The state lasts until a key event without modifiers is sent.
        QTest::keyPress(window.windowHandle(), Qt::Key_Shift, modifiers);
    }
    void TearDown() override
    {
        // Modifier state belongs to the whole application. A failed ASSERT leaves a test before
        // its own release, and the next test's plain clicks would then be additive.
        QTest::keyRelease(window.windowHandle(), Qt::Key_Shift, Qt::NoModifier);
        log.reset();
    }
    std::unique_ptr<SelectionLog> log;
    QWidget window;
};

// The shot's centre is view (400, 300); a layer is 100 x 50 view pixels at zoom 0.5.
TEST_F(CanvasSelectionTest, EnginePicksVisibleLayersTopMostFirst)
{
    BuildPickingShot(7);
    auto parent = layers[3];
    SetPosition(0, 0, 0);
    // A quarter turn makes the layer span view x 525 to 575 and y 250 to 350. The two probes tell
    // it from an unturned one, which would span x 500 to 600 and y 275 to 325: (550, 260) is hit
    // only when turned, (590, 300) only when not.
    layers[1]->Properties()->SetStaticValue("rotationZ", kesp::ledra::PropertyValue(90.0f));
    SetPosition(1, 300, 0); // rotated: 50 x 100 view pixels centred at view (550, 300)
    SetPosition(3, -400, 0); // parent at view (200, 300)
    layers[2]->SetParentLayerID(parent->ID());
    SetPosition(2, 0, 200); // child of the parent: view (200, 200)
    layers[4]->SetDimensions(kesp::ledra::LayerDimensions_3DPlane);
    SetPosition(4, 0, 0, -1000); // far behind the picture plane (-z): smaller, still at the centre
    SetPosition(5, 0, 0);
    // Layers 5 and 6 share the centre with layer 0, so a picker that ignored visibility or the
    // frame would list them in the first row. Layer 6 begins at frame 50 while the shot is set to
    // frame 0.
    layers[5]->SetVisible(false);
    SetPosition(6, 0, 0);
    layers[6]->SetStartFrame(50);

    // The expected numbers are indices into layers, in the order the engine must report them. A
    // lower index lies further up in the stack.
    struct Row {
        const char* what;
        QRect rect;
        std::vector<int> expected;
    };
    const Row rows[] = {
        {"centre: top layer, then the 3D layer behind", PickRect(400, 300), {0, 4}},
        {"rotated layer's long side", PickRect(550, 260), {1}},
        {"beyond the rotated width", PickRect(590, 300), {}},
        {"parent", PickRect(200, 300), {3}},
        {"child placed by its parent", PickRect(200, 200), {2}},
        {"empty canvas", PickRect(700, 550), {}},
        {"band over everything", QRect(0, 0, 800, 600), {0, 1, 2, 3, 4}},
    };
    for (const Row& row : rows) {
        std::vector<qvtl::QvID> expected;
        for (int index : row.expected)
            expected.push_back(layers[index]->ID());
        EXPECT_EQ(Ids(GetSelectedLayers(proxy, row.rect)), expected) << row.what;
    }
    // The out-of-range layer is found once the frame is within its span.
    document->Select().SetComposition(shot, 60, nullptr, 0);
    // Only membership is checked from here on, since the full order was settled by the table.
    const auto later = Ids(GetSelectedLayers(proxy, PickRect(400, 300)));
    EXPECT_NE(std::find(later.begin(), later.end(), layers[6]->ID()), later.end());
    EXPECT_EQ(std::find(later.begin(), later.end(), layers[5]->ID()), later.end()) << "hidden layers are never found";

    // A locked layer's row is disabled: the band passes over it.
    model->TreeItemForID(layers[0]->ID())->SetEnabled(false, nullptr);
    const auto locked = Ids(GetSelectedLayers(proxy, PickRect(400, 300)));
    EXPECT_EQ(std::find(locked.begin(), locked.end(), layers[0]->ID()), locked.end());
    // Layer 4 lies behind the locked layer at the same place. Finding it shows that a disabled row
    // takes out that one layer and does not block what is below.
    EXPECT_NE(std::find(locked.begin(), locked.end(), layers[4]->ID()), locked.end());
}

TEST_F(CanvasSelectionTest, ClickOnNothingSendsOneEmptySelection)
{
    BuildPickingShot(1);
    // The only layer covers view x 350 to 450 and y 275 to 325, so this point misses it. The
    // result says whether something was found, not whether a message went out: here it is false
    // although one is sent.
    EXPECT_FALSE(ClickSelect(proxy, manager, At(700, 550)));
    ASSERT_EQ(log->sent.size(), 1u);
    EXPECT_TRUE(log->sent[0].isEmpty());
}

TEST_F(CanvasSelectionTest, PlainClickOnAnUnselectedObjectClearsFirstThenAdditiveAdds)
{
    BuildPickingShot(2);
    // Moves layer 1 to view x 700, where it spans 650 to 750 and does not overlap layer 0.
    SetPosition(1, 600, 0);
    const int kind = ObjectOf(layers[0])->DataType();
    EXPECT_TRUE(ClickSelect(proxy, manager, At(400, 300)));
    ASSERT_EQ(log->sent.size(), 2u);
    EXPECT_TRUE(log->sent[0].isEmpty());
    EXPECT_EQ(log->sent[1].value(kind), QList<qvtl::QvID>{layers[0]->ID()});

    // A plain click on the selected object again keeps it and drops only the keyframes.
    log->sent.clear();
    // Starts from the current selection and adds a keyframe list under 2300, so the layer stays
    // selected beside it. The message sent with Notify is logged as well, hence the second clear
    // before the click.
    Selection withKeys = model->Selection();
    const qvtl::QvID key = qvtl::QvID::Generate();
    withKeys[2300] = {key};
    kesp::ui::common::SelectionChangedMsg seed(withKeys, 1000, qvtl::QvID::Null(), 0, 0);
    model->Notify(seed);
    log->sent.clear();
    ClickSelect(proxy, manager, At(400, 300));
    // One message instead of two: an object that is already selected needs no clearing step first.
    ASSERT_EQ(log->sent.size(), 1u);
    EXPECT_FALSE(log->sent[0].contains(2300));
    EXPECT_EQ(log->sent[0].value(kind), QList<qvtl::QvID>{layers[0]->ID()});

    for (const auto modifiers : {Qt::ControlModifier, Qt::ShiftModifier}) {
        log->sent.clear();
        HoldModifiers(modifiers);
        ClickSelect(proxy, manager, At(700, 300));
        ASSERT_EQ(log->sent.size(), 1u) << "no clearing message when adding";
        // The object selected earlier stays in front and the new one is appended.
        EXPECT_EQ(log->sent[0].value(kind), (QList<qvtl::QvID>{layers[0]->ID(), layers[1]->ID()}));
        // Released before the next click, which would otherwise add instead of being a plain one.
        QTest::keyRelease(window.windowHandle(), Qt::Key_Shift, Qt::NoModifier);
        // Back to the first layer alone for the next modifier.
        ClickSelect(proxy, manager, At(400, 300));
        AddToSelection(proxy, kind, layers[0]->ID(), false);
        // States the starting selection outright, whatever the click before has left, so the Shift
        // round begins exactly as the Control round did.
        Selection only;
        only[kind] = {layers[0]->ID()};
        kesp::ui::common::SelectionChangedMsg reset(only, 1000, qvtl::QvID::Null(), 0, 0);
        model->Notify(reset);
    }
}

TEST_F(CanvasSelectionTest, AnAlreadySelectedKeyframeSendsNothing)
{
    BuildPickingShot(1);
    const qvtl::QvID key = qvtl::QvID::Generate();
    // The identifier is freshly generated and has no row in the model. AddToSelection takes it all
    // the same, unlike SelectObject, which skips identifiers without rows.
    AddToSelection(proxy, 2300, key, false);
    ASSERT_EQ(log->sent.size(), 1u) << "a keyframe selection keeps the other kinds";
    EXPECT_EQ(log->sent[0].value(2300), QList<qvtl::QvID>{key});
    log->sent.clear();
    AddToSelection(proxy, 2300, key, false);
    // Neither the plain nor the additive form may send anything once the keyframe is selected.
    AddToSelection(proxy, 2300, key, true);
    EXPECT_TRUE(log->sent.empty());
}

TEST_F(CanvasSelectionTest, RubberBandSendsOnlyWhenItsOrderedListChanges)
{
    BuildPickingShot(2);
    SetPosition(1, 600, 0);
    const int kind = ObjectOf(layers[0])->DataType();
    // The band covers x 300 to 420 while layer 0 reaches to 450, so touching a layer is enough; it
    // need not be enclosed.
    EXPECT_TRUE(RubberBandSelect(proxy, manager, QRect(300, 250, 120, 100)));
    ASSERT_EQ(log->sent.size(), 2u);
    EXPECT_TRUE(log->sent[0].isEmpty());
    EXPECT_EQ(log->sent[1].value(kind), QList<qvtl::QvID>{layers[0]->ID()});
    log->sent.clear();
    // A slightly larger band that still meets layer 0 alone. The result tells whether the list
    // changed, so it is false here even though a layer is under the band.
    EXPECT_FALSE(RubberBandSelect(proxy, manager, QRect(300, 250, 130, 110)));
    EXPECT_TRUE(log->sent.empty());
    // Now reaching x 800, the band also takes in layer 1. The second layer costs one more message
    // than the first band needed, and the last message carries the full list.
    EXPECT_TRUE(RubberBandSelect(proxy, manager, QRect(300, 250, 500, 110)));
    ASSERT_EQ(log->sent.size(), 3u);
    EXPECT_EQ(log->sent[2].value(kind), (QList<qvtl::QvID>{layers[0]->ID(), layers[1]->ID()}));
    log->sent.clear();
    EXPECT_TRUE(RubberBandSelect(proxy, manager, QRect(700, 500, 10, 10)));
    ASSERT_EQ(log->sent.size(), 1u) << "an empty band clears once";
    // A different rectangle, but the list goes from empty to empty, so this counts as no change.
    EXPECT_FALSE(RubberBandSelect(proxy, manager, QRect(710, 500, 10, 10)));
}

TEST_F(CanvasSelectionTest, TextToolIgnoresLayersThatAreNotText)
{
    BuildPickingShot(1);
    auto text = kesp::ledra::TextLayer::Create(L"Title", 300, 80, 0, 100);
    text->SetParentComposition(shot->ID(), std::static_pointer_cast<kesp::ledra::LayerContainer>(shot));
    // 300 units up is view y 150, which keeps the text clear of the centre; the click there meets
    // the plane alone.
    text->Properties()->SetStaticValue("position", kesp::ledra::PropertyValue(Point3{0, 300, 0}));
    shot->Layers().PushBack(text);
    // Rebuilds the rows so that the new text layer has one; SelectObject would pass over it
    // otherwise.
    model->Reset();
    log->sent.clear(); // the reset's own empty selection
    proxy->SetToolModeCode(1003);
    SelectObject(proxy, layer->ID(), false);
    EXPECT_TRUE(log->sent.empty());
    EXPECT_TRUE(ClickSelect(proxy, manager, At(400, 300))) << "something was found";
    EXPECT_TRUE(log->sent.empty()) << "but a plane is not text";
    SelectObject(proxy, text->ID(), false);
    ASSERT_FALSE(log->sent.empty());
    // Looks at the last message only, as a clearing one may come before it.
    EXPECT_EQ(log->sent.back().value(1506), QList<qvtl::QvID>{text->ID()});
}

TEST_F(CanvasSelectionTest, SelectionQueriesSeeObjectsAndWhatIsUnderThem)
{
    BuildPickingShot(2);
    const int kind = ObjectOf(layers[0])->DataType();
    EXPECT_FALSE(IsObjectSelected(layers[0]->ID(), kind, proxy));
    EXPECT_FALSE(HasSingleSelectedObject(kind, proxy));
    AddToSelection(proxy, kind, layers[0]->ID(), false);
    EXPECT_TRUE(IsObjectSelected(layers[0]->ID(), kind, proxy));
    EXPECT_FALSE(IsObjectSelected(layers[1]->ID(), kind, proxy));
    EXPECT_TRUE(HasSingleSelectedObject(kind, proxy));
    AddToSelection(proxy, kind, layers[1]->ID(), true);
    EXPECT_FALSE(HasSingleSelectedObject(kind, proxy));
    // Identifiers without rows are skipped.
    SelectObject(proxy, qvtl::QvID::Generate(), false);
    // Still two: the unknown identifier, although given as a plain selection, has not cleared what
    // was there.
    EXPECT_EQ(model->Selection().value(kind).size(), 2);
    // A control made now starts selected.
    auto control = AddControl(layers[1], 1002, 601, QRect());
    EXPECT_TRUE(control->isSelected());
}

// Asks the same questions twice for each selection, first with no SelectionOwnersPass alive and
// then with one, and requires equal answers.
TEST_F(CanvasSelectionTest, WithinASelectionPassObjectsAreSelectedExactlyWhenAskingAloneSaysSo)
{
    BuildPickingShot(3);
    const auto mask = MaskOf(layers[1], 3);
    const auto effect = EffectOf(layers[2], kesp::ledra::EffectInstance::VisualEffect);
    model->Reset();
    // Gives 0 for an identifier without a row. The assertions below rely on that to make sure the
    // mask and the effect have rows and the path point has none.
    const auto kindOf = [&](const qvtl::QvID& id) {
        const auto row = model->TreeItemForID(id);
        return row ? row->Kind() : 0;
    };
    ASSERT_NE(kindOf(mask->ID()), 0);
    ASSERT_NE(kindOf(effect->ID()), 0);
    // Path points have no row of their own.
    const qvtl::QvID point = mask->Path()->Points().At(1)->ID();
    ASSERT_EQ(kindOf(point), 0);
    // Every object asked about, with the kind its controls ask with.
    std::vector<std::pair<qvtl::QvID, int>> asked;
    for (const auto& l : layers)
        asked.emplace_back(l->ID(), kindOf(l->ID()));
    asked.emplace_back(mask->ID(), kindOf(mask->ID()));
    asked.emplace_back(effect->ID(), kindOf(effect->ID()));
    // A layer's identifier asked with the mask's kind, so a match on the identifier alone shows up
    // as a difference.
    asked.emplace_back(layers[0]->ID(), kindOf(mask->ID())); // an object of another kind
    asked.emplace_back(qvtl::QvID::Generate(), kindOf(layers[0]->ID()));

    // The empty case has to stay first: it selects nothing and clears nothing, so it holds only
    // while no earlier case has run.
    const struct {
        const char* what;
        std::vector<qvtl::QvID> selected;
    } cases[] = {
        {"nothing", {}},
        {"one layer", {layers[0]->ID()}},
        {"two layers", {layers[0]->ID(), layers[2]->ID()}},
        {"a mask", {mask->ID()}},
        {"an effect and a layer", {effect->ID(), layers[1]->ID()}},
        {"a mask and an effect", {mask->ID(), effect->ID()}},
        {"a path point and a layer", {point, layers[2]->ID()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an object the previous case did not select: a plain selection of
        // it replaces the previous selection.
        for (std::size_t i = 0; i < c.selected.size(); ++i) {
            // The point has no row to read a kind from, so its kind is given by hand.
            const int kind = c.selected[i] == point ? 1602 : kindOf(c.selected[i]);
            AddToSelection(proxy, kind, c.selected[i], i > 0);
        }
        int count = 0;
        for (const auto& ids : model->Selection())
            count += ids.size();
        // Catches leftovers: if the first plain selection had not replaced the previous case's
        // objects, the total would exceed the number listed here.
        ASSERT_EQ(count, int(c.selected.size()));
        // These answers must be gathered before the pass is constructed, as it affects the queries
        // for as long as it lives.
        std::vector<bool> alone;
        for (const auto& [id, kind] : asked)
            alone.push_back(IsObjectSelected(id, kind, proxy));
        std::vector<std::set<std::shared_ptr<kesp::ledra::Mask>>> masksAlone;
        std::vector<std::set<std::shared_ptr<kesp::ledra::EffectInstance>>> effectsAlone;
        for (const auto& l : layers) {
            masksAlone.push_back(SelectedMasksInLayer(model, l->ID()));
            effectsAlone.push_back(SelectedDazezovOfVisualObject(model, l->ID()));
        }
        // Ends with this round of the loop, so the next case changes the selection with no pass
        // alive.
        const SelectionOwnersPass pass;
        for (std::size_t i = 0; i < asked.size(); ++i)
            EXPECT_EQ(IsObjectSelected(asked[i].first, asked[i].second, proxy), alone[i]) << "object " << i;
        for (std::size_t i = 0; i < layers.size(); ++i) {
            EXPECT_EQ(SelectedMasksInLayer(model, layers[i]->ID()), masksAlone[i]) << "masks of layer " << i;
            EXPECT_EQ(SelectedDazezovOfVisualObject(model, layers[i]->ID()), effectsAlone[i])
                << "effects of layer " << i;
        }
        // Two sets of answers that are all false would also agree. This makes sure that a case
        // with a selection has at least one object reported as selected.
        if (!c.selected.empty()) {
            EXPECT_TRUE(std::find(alone.begin(), alone.end(), true) != alone.end());
        }
    }
}

TEST_F(CanvasSelectionTest, ObjectIdAtPointPreparesThePickingForTheModelsFrame)
{
    BuildPickingShot(1);
    layer->SetStartFrame(40);
    // Only the model's frame is moved; the picking was last prepared for frame 0. ObjectIdAtPoint
    // therefore has to take over the frame itself: with the layer starting at 40, frame 10 gives
    // the null identifier and frame 45 gives the layer.
    model->SetPlayheadFrame(10, false);
    EXPECT_TRUE(ObjectIdAtPoint(proxy, 400, 300).IsNull());
    model->SetPlayheadFrame(45, false);
    EXPECT_EQ(ObjectIdAtPoint(proxy, 400, 300), layer->ID());
    EXPECT_TRUE(ObjectIdAtPoint(proxy, 10, 10).IsNull());
}

TEST_F(CanvasSelectionTest, PressSelectionPrefersThePickedObjectsPreferredControl)
{
    BuildPickingShot(2);
    const int kind = ObjectOf(layers[0])->DataType();
    qvtl::QvID out = qvtl::QvID::Null();
    // Layer 0 does lie under this point, but a press chooses among controls and none has been
    // added yet.
    EXPECT_FALSE(SelectAtPoint(proxy, manager, At(400, 300), out)) << "no control under the press";
    EXPECT_TRUE(log->sent.empty());

    // Both layers lie under the centre; the engine finds layer 0 (on top) first.
    const QRect centre(350, 275, 100, 50);
    auto lower = AddControl(layers[1], 1002, 500, centre);
    auto upper = AddControl(layers[0], 1002, 601, centre);
    // The order of the controls is the reverse of the layers' order: the control of the layer
    // beneath comes first. The results below can thus tell which order decided.
    ASSERT_EQ(manager->SortedControls(0).front(), lower);
    EXPECT_TRUE(SelectAtPoint(proxy, manager, At(400, 300), out));
    EXPECT_EQ(out, layers[1]->ID()) << "without a preferred control the first candidate wins";

    log->sent.clear();
    // With the flag set, the control of the object the engine picked beats the one that comes
    // first in control order.
    upper->SetPickPreferred(true);
    EXPECT_TRUE(SelectAtPoint(proxy, manager, At(400, 300), out));
    EXPECT_EQ(out, layers[0]->ID()) << "the preferred control of the picked object wins";
    ASSERT_FALSE(log->sent.empty());
    EXPECT_EQ(log->sent.back().value(kind), QList<qvtl::QvID>{layers[0]->ID()});

    log->sent.clear();
    lower->claims = true;
    EXPECT_TRUE(SelectAtPoint(proxy, manager, At(400, 300), out));
    EXPECT_TRUE(log->sent.empty()) << "a control that claims the click keeps the selection";
    lower->claims = false;

    // A selected control that does not exist in this view ends the walk where it is hit.
    lower->setSelected(true);
    lower->SetExistViews({3});
    log->sent.clear();
    // The preferred control of layer 0 is under the press too, yet it is not reached, because the
    // walk stops at the selected one before it.
    EXPECT_FALSE(SelectAtPoint(proxy, manager, At(400, 300), out));
    EXPECT_TRUE(log->sent.empty());
}

TEST_F(CanvasSelectionTest, EnginePicksSequenceClipsTopTrackFirst)
{
    using namespace kesp::ledra;
    BuildPickingShot(1);
    auto sequence = EditorSequence::Create(L"Sequence", shot->Settings());
    auto bottom = VideoTrack::Create(L"V1");
    auto top = VideoTrack::Create(L"V2");
    sequence->InsertVideoTrack(0, bottom);
    // A higher index is a higher track, so upper covers lower wherever both have a picture. Lower
    // runs over frames 0 to 50 and upper over 10 to 60: frame 5 shows lower alone, 20 both, 55
    // upper alone and 70 neither.
    sequence->InsertVideoTrack(1, top);
    auto lower = AssetVisualObject::Create(plane);
    lower->SetFrames(0, 50);
    auto upper = AssetVisualObject::Create(plane);
    upper->SetFrames(10, 60);
    bottom->Objects().Insert(lower);
    top->Objects().Insert(upper);
    // A separate picker, so the one behind the proxy keeps its composition.
    auto select = kesp::glarn::GlarnSelect::Create(project);
    // Around the canvas centre, where both 200 x 100 clips lie.
    const std::vector<qvtl::matl::QvPoint<2, double>> centre{{955, 535}, {955, 545}, {965, 545}, {965, 535}};
    const std::vector<qvtl::matl::QvPoint<2, double>> corner{{5, 5}, {5, 15}, {15, 15}, {15, 5}};
    struct Row {
        int frame;
        // Points at the polygons above, which outlive the table.
        const std::vector<qvtl::matl::QvPoint<2, double>>* polygon;
        std::vector<qvtl::QvID> expected;
    };
    const Row rows[] = {
        {5, &centre, {lower->ID()}},
        {20, &centre, {upper->ID(), lower->ID()}},
        {55, &centre, {upper->ID()}},
        {70, &centre, {}},
        {20, &corner, {}},
    };
    for (const Row& row : rows) {
        select->SetSequence(sequence, row.frame);
        // A new list for each row, so nothing found at an earlier frame can count.
        std::vector<qvtl::QvID> ids;
        select->Select(proxy->View(), *row.polygon, ids);
        EXPECT_EQ(ids, row.expected) << "frame " << row.frame;
    }
    std::vector<qvtl::QvID> none;
    auto fresh = kesp::glarn::GlarnSelect::Create(project);
    fresh->Select(proxy->View(), centre, none);
    EXPECT_TRUE(none.empty()) << "nothing before a timeline is given";
}

// A picture whose pixels are twice as wide as high is drawn, and so picked, twice as wide: a
// 200 x 100 picture covers 400 x 100 units about its centre, as a layer and as a clip.
TEST_F(CanvasSelectionTest, EnginePicksWidePixelsAsWideAsTheyAreDrawn)
{
    using namespace kesp::ledra;
    BuildPickingShot(1);
    auto wide = SolidAsset::Create(L"Wide", KespColor(1.0f, 0.0f, 0.0f, 1.0f, false), 200, 100, 2.0);
    project->Assets().All().PushBack(wide);
    // Swaps the layer's picture for the wide one, so the layer and the clip show the same asset at
    // the same place.
    layer->SetAssetID(wide->ID());
    auto sequence = EditorSequence::Create(L"Sequence", shot->Settings());
    auto track = VideoTrack::Create(L"V1");
    sequence->InsertVideoTrack(0, track);
    auto clip = AssetVisualObject::Create(wide);
    clip->SetFrames(0, 50);
    track->Objects().Insert(clip);
    const auto around = [](double x, double y) {
        return std::vector<qvtl::matl::QvPoint<2, double>>{
            {x - 1, y - 1}, {x - 1, y + 1}, {x + 1, y + 1}, {x + 1, y - 1}};
    };
    auto select = kesp::glarn::GlarnSelect::Create(project);
    for (const bool inSequence : {false, true}) {
        SCOPED_TRACE(inSequence ? "a clip" : "a layer");
        // The same picker moves from the composition to the sequence. The layer still exists at
        // that place, so finding exactly the clip also shows that the composition has been
        // replaced.
        if (inSequence)
            select->SetSequence(sequence, 10);
        else
            select->SetComposition(shot, 10, nullptr, 0);
        const qvtl::QvID id = inSequence ? clip->ID() : layer->ID();
        // The canvas is 1920 x 1080, y up: the picture spans x 760 to 1160 and y 490 to 590.
        const struct {
            double x, y;
            bool picked;
        } probes[] = {{1150, 540, true}, {770, 540, true}, {1170, 540, false},
                      {750, 540, false}, {960, 580, true}, {960, 600, false}};
        // With square pixels the picture would end at x 1060, so 1150 and 770 are hit only because
        // of the doubled width, while 1170 and 750 lie just past the edges. The pair at y 580 and
        // 600 shows that the height is not stretched.
        for (const auto& probe : probes) {
            std::vector<qvtl::QvID> ids;
            select->Select(proxy->View(), around(probe.x, probe.y), ids);
            EXPECT_EQ(ids == std::vector<qvtl::QvID>{id}, probe.picked) << probe.x << ", " << probe.y;
        }
    }
}

TEST_F(CanvasSelectionTest, EnginePicksThreeDimensionalLayersThroughTheGivenCamera)
{
    BuildPickingShot(1);
    layer->SetDimensions(kesp::ledra::LayerDimensions_3DPlane);
    SetPosition(0, 600, 0, -500);
    // Behind the picture plane (the cameras stand on +z looking along -z): through the shot's
    // default camera (zoom z0 = DefaultZoom(1080)) the layer's centre lies at
    // canvas x 960 + 600 z0 / (z0 + 500); a camera of half the zoom, nearer the picture, sees it
    // at 960 + 600 z1 / (z1 + 500).
    const double z0 = kesp::glarn::GlarnCamera::DefaultZoom(1080);
    const double z1 = kesp::glarn::GlarnCamera::DefaultZoom(540);
    const double far = 960 + 600 * z0 / (z0 + 500);
    const double near = 960 + 600 * z1 / (z1 + 500);
    // The misses below depend on this gap. The layer is 200 units wide and shrinks behind the
    // picture plane, so it reaches less than 100 units to either side. With more than 80 between
    // the centres, near - 60 is over 140 from far and far + 40 over 120 from near. Probing the
    // other centre itself could still hit the layer's edge.
    ASSERT_GT(far - near, 80.0) << "the two places lie apart";
    auto around = [](double x) {
        return std::vector<qvtl::matl::QvPoint<2, double>>{{x - 2, 538}, {x - 2, 542}, {x + 2, 542}, {x + 2, 538}};
    };
    auto select = kesp::glarn::GlarnSelect::Create(project);
    std::vector<qvtl::QvID> ids;
    // No camera is given here, so the shot's default one applies.
    select->SetComposition(shot, 0, nullptr, 0);
    select->Select(proxy->View(), around(far), ids);
    EXPECT_EQ(ids, std::vector<qvtl::QvID>{layer->ID()});
    ids.clear();
    select->Select(proxy->View(), around(near - 60), ids);
    EXPECT_TRUE(ids.empty());

    // As wide as the canvas (so x maps alike) but with the zoom of a 540 high shot.
    select->SetComposition(shot, 0, kesp::glarn::GlarnCamera::CreateDefaultCamera(1920, 540, 1.0), 0);
    ids.clear();
    select->Select(proxy->View(), around(near), ids);
    EXPECT_EQ(ids, std::vector<qvtl::QvID>{layer->ID()});
    ids.clear();
    // Outside the layer as the given camera sees it, but well inside as the default camera would.
    // A hit here would mean the camera argument had been ignored.
    select->Select(proxy->View(), around(far + 40), ids);
    EXPECT_TRUE(ids.empty());
}
