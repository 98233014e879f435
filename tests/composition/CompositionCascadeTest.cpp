// The composition model's caches, rows and cascades over a real document and composite shot:
// what Reset posts and builds, object look-ups, the playhead and in/out points, the active
// camera's staleness, and the insertion and removal cascades as a recording observer sees them.

#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/ModelObserverAdaptor.h"
#include "common/RemoveMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "composition/CompositionModel.h"
#include "composition/CompositionModelPrivate.h"
#include "composition/groups/PropertyGroupFactory.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/project/Project.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/EffectTypes.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/ParticleTexture.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "engines/pyxa/parts/ForceShape.h"
#include "engines/pyxa/parts/ForceStrategy.h"
#include "engines/pyxa/parts/FrameStrategy.h"

#include <QAbstractItemModelTester>
#include <QTreeView>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <tuple>

#include <algorithm>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ledra;
using kesp::ui::composition::CompositionModel;
using kesp::ui::composition::PropertyGroupFactory;

namespace {

using Point2 = qvtl::matl::QvPoint<2, float>;

/// Writes one line per message: "<kind code>:<object kind>:<id or field>".
class Recorder : public ModelObserverAdaptor<CommonModel> {
public:
    // A line such as "1:1600:m2@1" reads: message type 1 (insert), object kind 1600, the object
    // named m2, at index 1. The hooks run inside the dispatch and before the line is stored, so
    // they can look at the model in the middle of a cascade.
    void OnMessage(const Message& message) override
    {
        std::ostringstream line;
        line << message.Type() << ':';
        switch (message.Type()) {
        case MsgInsert: {
            const auto& insert = static_cast<const InsertMsg&>(message);
            line << insert.type << ':' << Name(insert.id) << '@' << insert.index;
            if (onInsert)
                onInsert(insert);
            break;
        }
        case MsgRemove: {
            const auto& remove = static_cast<const RemoveMsg&>(message);
            line << remove.type << ':' << Name(remove.id) << '@' << remove.index;
            if (onRemove)
                onRemove(remove);
            break;
        }
        case MsgFieldChange: {
            const auto& change = static_cast<const FieldChangeMsg&>(message);
            line << change.type << ':' << change.field;
            break;
        }
        // Other messages leave only their type code and the colon, such as "10:".
        default: break;
        }
        lines.push_back(line.str());
    }

    std::string Name(const qvtl::QvID& id) const
    {
        // find is used because operator[] would add an entry and cannot be called in a const
        // method. An object without a name shows as "?".
        const auto it = names.find(id);
        return it == names.end() ? std::string("?") : it->second;
    }

    std::vector<std::string> lines;
    // Identifiers are generated, so the expected lines can only be written with names given here.
    // An object must be registered before its messages arrive.
    std::unordered_map<qvtl::QvID, std::string> names;
    // Both hooks may stay empty; a test sets one to examine the model while a message is being
    // dispatched.
    std::function<void(const InsertMsg&)> onInsert;
    std::function<void(const RemoveMsg&)> onRemove;
};

/// A shot of 300 frames with two asset layers ("A" with two masks of two points each, "B")
/// and a camera layer.
class CompositionCascadeTest : public ::testing::Test {
protected:
    // The shot is filled before the model exists, and Reset is left to the tests, because one of
    // them checks the model before its first Reset. The recorder is already attached, so it also
    // hears what Reset posts.
    void SetUp() override
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(300);
        project = Project::Create(settings);
        shot = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(shot);
        a = AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"A", 0, 300, true, true), "A");
        for (const char* name : {"m1", "m2"}) {
            auto mask = Mask::Create(a->ID(), L"Mask");
            // Both masks carry the label "Mask", so only the names m1 and m2 tell them apart in
            // the recorded lines.
            recorder.names[mask->ID()] = name;
            recorder.names[mask->Path()->ID()] = std::string(name) + ".path";
            // Counts anew for each mask, which gives m1.p0, m1.p1, m2.p0 and m2.p1.
            int n = 0;
            for (const Point2& at : {Point2{0, 0}, Point2{10, 0}}) {
                auto point = PathPoint::Create(mask->Path()->ID(), at);
                recorder.names[point->ID()] = std::string(name) + ".p" + std::to_string(n++);
                mask->Path()->Points().PushBack(point);
            }
            a->Masks().PushBack(mask);
            masks.push_back(mask);
        }
        b = AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"B", 0, 300, true, true), "B");
        // Kept under its own type, because the camera tests compare it with the result of
        // ActiveCameraLayer.
        camera = CameraLayer::Create(L"Camera", 0, 300);
        AddLayer(camera, "Camera");
        document->SetProject(project);
        model = CompositionModel::Create(document, shot);
        recorder.SetModel(model);
    }

    // Changes the shot only and posts no message. The model learns of the layer at the next Reset,
    // so a test adds its layers first and resets afterwards.
    LayerPtr AddLayer(const LayerPtr& layer, const char* name)
    {
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        shot->Layers().PushBack(layer);
        recorder.names[layer->ID()] = name;
        return layer;
    }

    // The tree as text: each row's depth, kind, label and key.
    std::string Dump() const
    {
        std::ostringstream out;
        // The lambda calls itself, so it needs a named std::function that it can capture by
        // reference; an auto variable cannot be used inside its own initializer.
        std::function<void(const std::shared_ptr<TreeItem>&, int)> walk = [&](const std::shared_ptr<TreeItem>& row,
                                                                              int depth) {
            // Rows come out parent first and in child order, so two equal dumps mean the same
            // nesting and order as well as the same texts.
            out << depth << ' ' << row->Kind() << ' ' << row->Label().toStdString() << ' '
                << (row->RowKindOf() == TreeItem::RowGroup ? row->GroupKey() : std::string()) << '\n';
            for (const auto& child : row->Children())
                walk(child, depth + 1);
        };
        walk(model->PropertyTreeModel().RootItem(), 0);
        return out.str();
    }

    // Pass the number of lines taken before an action to get just the lines that the action
    // caused. It must not exceed the present number.
    std::vector<std::string> Since(std::size_t from) const
    {
        return std::vector<std::string>(recorder.lines.begin() + static_cast<long>(from), recorder.lines.end());
    }

    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> shot;
    LayerPtr a;
    LayerPtr b;
    std::shared_ptr<CameraLayer> camera;
    // In order of insertion: masks[0] is m1 and masks[1] is m2, both on layer A.
    std::vector<MaskPtr> masks;
    std::shared_ptr<CompositionModel> model;
    // Declared last and so destroyed first, while the fixture still holds the model.
    Recorder recorder;
};

} // namespace

TEST_F(CompositionCascadeTest, NewModelIsSilentAndResetPostsTheShotThenEveryLayer)
{
    // Before the first Reset the model is silent: this insert reaches no observer and makes no
    // row.
    InsertMsg early(TypeAssetLayer, a, shot->ID(), 0);
    model->Notify(early);
    EXPECT_TRUE(recorder.lines.empty());
    EXPECT_FALSE(model->Rows().FindByID(a->ID()));
    EXPECT_EQ(model->DispatchMode(), CommonModel::DispatchSilent);

    model->Reset();
    EXPECT_EQ(model->DispatchMode(), CommonModel::DispatchBroadcast);
    // The opening lines are compared apart from the inserts, because they concern the shot as a
    // whole.
    const std::vector<std::string> head(recorder.lines.begin(), recorder.lines.begin() + 9);
    EXPECT_EQ(head,
              (std::vector<std::string>{"10:", "4:1404:5013", "4:1404:2619", "4:1404:2618", "4:1404:2604",
                                        "4:1404:2601", "4:1404:2609", "4:1404:2607", "4:1404:2608"}));
    // Searching for "1:" from position 0 is a starts-with test. The colon matters, since the line
    // "10:" also begins with a 1.
    std::vector<std::string> inserts;
    for (const std::string& line : recorder.lines)
        if (line.rfind("1:", 0) == 0)
            inserts.push_back(line);
    // Each owner comes before its parts, and an index counts within the owner's own list. That is
    // why m2 has index 1 while its points begin again at 0.
    EXPECT_EQ(inserts,
              (std::vector<std::string>{"1:1500:A@0", "1:1600:m1@0", "1:1604:m1.path@0", "1:1602:m1.p0@0",
                                        "1:1602:m1.p1@1", "1:1600:m2@1", "1:1604:m2.path@0", "1:1602:m2.p0@0",
                                        "1:1602:m2.p1@1", "1:1500:B@1", "1:1502:Camera@2"}));

    const auto& root = model->PropertyTreeModel().RootItem();
    // Fatal, because the next checks index the children directly.
    ASSERT_EQ(root->Children().size(), 3u);
    EXPECT_EQ(root->Children()[0]->ID(), a->ID());
    EXPECT_EQ(root->Children()[1]->ID(), b->ID());
    EXPECT_EQ(root->Children()[2]->ID(), camera->ID());
    // The masks hang under a group row, not directly under the layer. That row is found by a key
    // made from the layer's identifier and the group name.
    const auto masksGroup = model->Rows().FindByKey(PropertyGroupFactory::GroupKey(a->ID(), "masks"));
    ASSERT_TRUE(masksGroup);
    ASSERT_EQ(masksGroup->Children().size(), 2u);
    EXPECT_EQ(masksGroup->Children()[0]->ID(), masks[0]->ID());

    const std::string first = Dump();
    const std::size_t cached = model->Internal().CachedCount();
    // A second Reset has to rebuild and not add: the same tree and the same 11 cached objects.
    // Group and property rows are not part of that count.
    model->Reset();
    EXPECT_EQ(Dump(), first);
    EXPECT_EQ(model->Internal().CachedCount(), cached);
    EXPECT_EQ(cached, 11u) << "3 layers, 2 masks, 2 paths, 4 points";
}

TEST_F(CompositionCascadeTest, ObjectAnswersEachCacheWithItsExactTypeAndRaisesTheTexts)
{
    model->Reset();
    // boost::any_cast wants the exact stored type. Layers are stored as pointers to AbstractLayer,
    // so a cast to a pointer to AssetLayer would throw although the object is one.
    EXPECT_EQ(boost::any_cast<std::shared_ptr<AbstractLayer>>(model->Object(a->ID(), TypeAssetLayer)), a);
    EXPECT_EQ(boost::any_cast<std::shared_ptr<AbstractLayer>>(model->Object(a->ID(), TypeNone)), a)
        << "kind 1000 resolves through the row";
    EXPECT_EQ(boost::any_cast<std::shared_ptr<Mask>>(model->Object(masks[0]->ID(), TypeNone)), masks[0]);
    EXPECT_EQ(boost::any_cast<std::shared_ptr<MotionPath>>(model->Object(masks[0]->Path()->ID(), TypeMotionPath)),
              masks[0]->Path());
    EXPECT_EQ(boost::any_cast<std::shared_ptr<AbstractAsset>>(model->Object(shot->ID(), TypeCompositionAsset)), shot);
    // With TypeNone the kind is taken from the row, so an object without a row gives an empty
    // result and no exception, though its own cache holds it.
    EXPECT_TRUE(model->Object(masks[0]->Path()->ID(), TypeNone).empty()) << "motion paths have no row";
    EXPECT_TRUE(model->Object(qvtl::QvID::Generate(), TypeNone).empty());

    struct Case {
        int kind;
        qvtl::QvID id;
        const char* text;
        bool outOfRange;
    };
    // Kinds that have a cache report a missing key as out_of_range; kinds without one raise
    // runtime_error. In the second case the identifier exists, but as a layer: each kind is looked
    // up only in its own cache.
    for (const Case& c : {Case{TypeMask, qvtl::QvID::Generate(), "invalid unordered_map<K, T> key", true},
                          Case{TypeMask, a->ID(), "invalid unordered_map<K, T> key", true},
                          Case{TypeForce, qvtl::QvID::Generate(), "invalid unordered_map<K, T> key", true},
                          Case{TypeScopeEffect, qvtl::QvID::Generate(), "unknown object type", false},
                          Case{TypeMasksGroup, qvtl::QvID::Generate(), "unknown object type", false}}) {
        SCOPED_TRACE(c.kind);
        // std::out_of_range is a logic_error and not a runtime_error, so each handler receives
        // only its own group of cases.
        try {
            model->Object(c.id, c.kind);
            ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range& error) {
            EXPECT_TRUE(c.outOfRange);
            EXPECT_STREQ(error.what(), c.text);
        } catch (const std::runtime_error& error) {
            EXPECT_FALSE(c.outOfRange);
            EXPECT_STREQ(error.what(), c.text);
        }
    }
    // A mask's identifier leads to the layer that holds it.
    EXPECT_EQ(model->GetLayer(masks[1]->ID(), TypeNone), a);
    EXPECT_TRUE(model->OwnsObject(boost::any(a)));
    // A layer that was never put into the shot is not owned.
    EXPECT_FALSE(model->OwnsObject(boost::any(AssetLayer::Create(qvtl::QvID::Null(), L"X", 0, 1, true, true))));
    // A mask is not counted as owned, even though its layer is.
    EXPECT_FALSE(model->OwnsObject(boost::any(masks[0])));
}

TEST_F(CompositionCascadeTest, PlayheadClampsAndAnnouncesOnlyChanges)
{
    model->Reset();
    struct Row {
        int asked;
        bool playing;
        int stored;
        const char* posted;
    };
    // The rows build on one another. With 300 frames the last one is 299, so 1000 is stored as 299
    // and -5 as 0. The third row asks for 0 when 0 is already stored and therefore posts nothing.
    // While playing, a different field code is posted.
    for (const Row& row : {Row{1000, false, 299, "4:1404:2609"}, Row{-5, false, 0, "4:1404:2609"},
                           Row{0, false, 0, nullptr}, Row{40, true, 40, "4:1404:5551"}}) {
        const std::size_t from = recorder.lines.size();
        model->SetPlayheadFrame(row.asked, row.playing);
        EXPECT_EQ(model->PlayheadFrame(), row.stored);
        if (row.posted)
            EXPECT_EQ(Since(from), std::vector<std::string>{row.posted});
        else
            EXPECT_TRUE(Since(from).empty());
    }
    // The preference takes effect without a Reset: a playing move now posts the same field as an
    // ordinary one.
    KespUserPref::SetValue("Options", "RefreshPropertiesDuringPlayback", true);
    const std::size_t from = recorder.lines.size();
    model->SetPlayheadFrame(41, true);
    EXPECT_EQ(Since(from), std::vector<std::string>{"4:1404:2609"});
    // Preferences are not part of the fixture and would outlive this test, so the value is
    // switched off again for later playhead checks.
    KespUserPref::SetValue("Options", "RefreshPropertiesDuringPlayback", false);
}

TEST_F(CompositionCascadeTest, InAndOutPointsAreOneUndoableStepEachAndUnchangedPushesNothing)
{
    model->Reset();
    // Set on the shot itself, these points bypass the undo stack and give the calls below a known
    // start.
    shot->SetInPoint(10);
    shot->SetOutPoint(200);
    QUndoStack& stack = *document->CommandProcessor().UndoStack();
    const int before = stack.count();
    // Asking for the values already stored must leave the stack as it is, so that undo never meets
    // a step without effect.
    model->SetInPoint(10);
    model->SetOutPoint(200);
    EXPECT_EQ(stack.count(), before);
    model->SetInPoint(20);
    EXPECT_EQ(stack.count(), before + 1);
    EXPECT_EQ(model->InPoint(), 20);
    model->SetOutPoint(150);
    EXPECT_EQ(model->OutPoint(), 150);
    // The first undo returns the out point from 150 to 200, the second the in point from 20 to 10.
    stack.undo();
    stack.undo();
    EXPECT_EQ(model->InPoint(), 10);
    EXPECT_EQ(model->OutPoint(), 200);
    // With the points back at 10 and 200, the nearest edit points on either side of frame 20 are
    // those two.
    EXPECT_EQ(model->NextEditPoint(20), 200);
    EXPECT_EQ(model->PreviousEditPoint(20), 10);
}

TEST_F(CompositionCascadeTest, ActiveCameraIsAskedOnceUntilAChangeMarksItStale)
{
    model->Reset();
    auto& internal = model->Internal();
    EXPECT_EQ(model->ActiveCameraLayer(), camera);
    // Read after the first call, so the count already includes the query that filled the
    // remembered answer.
    const int asked = internal.activeCameraQueries;
    EXPECT_EQ(model->ActiveCameraLayer(), camera);
    EXPECT_EQ(internal.activeCameraQueries, asked);

    // Changing the layer alone does not reach the model; the remembered answer is dropped only on
    // a message or a playhead move.
    camera->SetVisible(false);
    EXPECT_EQ(model->ActiveCameraLayer(), camera) << "no message, so still the remembered camera";
    FieldChangeMsg visibility;
    visibility.type = TypeCameraLayer;
    visibility.id = camera->ID();
    // The payload is converted to LayerPtr because boost::any keeps the exact type it is given,
    // and readers cast to that type.
    visibility.object = LayerPtr(camera);
    visibility.field = 3001;
    model->Notify(visibility);
    EXPECT_EQ(model->ActiveCameraLayer(), nullptr);
    // Exactly one more query: the message only marks the answer stale, and the call above asks
    // again.
    EXPECT_EQ(internal.activeCameraQueries, asked + 1);

    camera->SetVisible(true);
    // A playhead move makes the answer stale too, so the camera is found again without a
    // visibility message.
    model->SetPlayheadFrame(5, false);
    EXPECT_EQ(model->ActiveCameraLayer(), camera);

    // Removing the camera layer marks it stale before anything else happens.
    model->ActiveCameraLayer();
    // The shot is changed first and the message follows, as in the other removal tests. With the
    // layer still in the shot, a new query could find the camera again.
    shot->Layers().Remove(camera);
    bool staleDuringRemoval = false;
    // Reads the flag while the removal message is being dispatched. Checking it only afterwards
    // would not show that it was set before observers were told.
    recorder.onRemove = [&](const RemoveMsg&) { staleDuringRemoval = internal.activeCameraDirty; };
    // Index 2 is the place the camera had after A and B.
    RemoveMsg remove(TypeCameraLayer, LayerPtr(camera), shot->ID(), 2, 0);
    model->Notify(remove);
    EXPECT_TRUE(staleDuringRemoval);
    EXPECT_EQ(model->ActiveCameraLayer(), nullptr);
}

TEST_F(CompositionCascadeTest, RemovalAndInsertionCascadesRunInTheirOrders)
{
    model->Reset();
    const std::size_t cachedBefore = model->Internal().CachedCount();
    bool foundWhileRemoving = true;
    // At the moment a layer or mask is announced as removed, observers can still fetch the object
    // and its row; both disappear only after the message.
    recorder.onRemove = [&](const RemoveMsg& remove) {
        if (remove.type == TypeAssetLayer || remove.type == TypeMask)
            foundWhileRemoving = foundWhileRemoving && !model->Object(remove.id, remove.type).empty()
                && model->Rows().FindByID(remove.id);
    };
    std::size_t from = recorder.lines.size();
    shot->Layers().Remove(a);
    RemoveMsg remove(TypeAssetLayer, a, shot->ID(), 0, 0);
    model->Notify(remove);
    // The exact reverse of the insertion order: parts before their owner, and the last part first.
    // Each index is therefore still right when its message is sent, since nothing in front of it
    // has moved.
    EXPECT_EQ(Since(from),
              (std::vector<std::string>{"2:1602:m2.p1@1", "2:1602:m2.p0@0", "2:1604:m2.path@0", "2:1600:m2@1",
                                        "2:1602:m1.p1@1", "2:1602:m1.p0@0", "2:1604:m1.path@0", "2:1600:m1@0",
                                        "2:1500:A@0"}));
    EXPECT_TRUE(foundWhileRemoving);
    // One layer, two masks, two paths and four points make 9.
    EXPECT_EQ(model->Internal().CachedCount(), cachedBefore - 9);
    EXPECT_FALSE(model->Rows().FindByID(a->ID()));
    EXPECT_FALSE(model->Rows().FindByID(masks[0]->ID()));
    // Property rows of the removed mask must also leave the look-up by key, not only the one by
    // identifier.
    EXPECT_FALSE(model->Rows().FindByKey(TreeItem::MakePropertyKey(masks[0]->ID(), "opacity")));
    EXPECT_THROW(model->Object(masks[0]->Path()->ID(), TypeMotionPath), std::out_of_range);

    bool foundWhileInserting = true;
    // The other half of the rule: an object is cached before its insertion is announced, so an
    // observer may fetch it at once.
    recorder.onInsert = [&](const InsertMsg& insert) {
        foundWhileInserting = foundWhileInserting && !model->Object(insert.id, insert.type).empty();
    };
    // Locked while outside the model, so the cascade itself has to apply the lock to the new rows.
    a->SetLocked(true);
    shot->Layers().Insert(1, a);
    from = recorder.lines.size();
    InsertMsg insert(TypeAssetLayer, a, shot->ID(), 1);
    model->Notify(insert);
    // The lock comes last; the rows it disables announce themselves (kind 2500) before it.
    std::vector<std::string> lines = Since(from);
    // The number of these row messages depends on how many rows the layer has, so the test asks
    // only for some and takes them out before comparing the rest in order.
    const auto rowMessages = std::count(lines.begin(), lines.end(), "4:2500:5607");
    EXPECT_GT(rowMessages, 0);
    lines.erase(std::remove(lines.begin(), lines.end(), "4:2500:5607"), lines.end());
    EXPECT_EQ(lines,
              (std::vector<std::string>{"1:1500:A@1", "1:1600:m1@0", "1:1604:m1.path@0", "1:1602:m1.p0@0",
                                        "1:1602:m1.p1@1", "1:1600:m2@1", "1:1604:m2.path@0", "1:1602:m2.p0@0",
                                        "1:1602:m2.p1@1", "4:1500:3003"}));
    EXPECT_FALSE(model->Rows().FindByID(masks[0]->ID())->IsEnabled());
    EXPECT_TRUE(foundWhileInserting);
    EXPECT_EQ(model->Internal().CachedCount(), cachedBefore);
    // A started at index 0 and came back at 1, so the tree must follow the index given in the
    // message.
    EXPECT_EQ(model->PropertyTreeModel().RootItem()->Children()[1]->ID(), a->ID());
}

TEST_F(CompositionCascadeTest, MisuseRaisesTheKindsTextsAndLeavesTheTreeAsItWas)
{
    model->Reset();
    auto& internal = model->Internal();
    const std::string before = Dump();
    try {
        // The layer has been cached since Reset. A second attempt must fail before it touches the
        // tree, which the dump after both attempts confirms.
        internal.CacheLayer(a, 0);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Layer is already cached");
    }
    try {
        internal.CacheMask(masks[0], a, 0);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Mask is already cached");
    }
    EXPECT_EQ(Dump(), before);

    // A mask whose layer has no row: its group row is missing and nothing is cached.
    auto stray = Mask::Create(qvtl::QvID::Generate(), L"Stray");
    // This layer was never cached, so there is no "masks" group row to hang the mask under.
    auto strayLayer = AssetLayer::Create(qvtl::QvID::Null(), L"Stray", 0, 1, true, true);
    EXPECT_THROW(internal.CacheMask(stray, strayLayer, 0), std::runtime_error);
    // The failed call must not leave the mask behind in the cache, or a later look-up would return
    // an object without a row.
    EXPECT_THROW(model->Object(stray->ID(), TypeMask), std::out_of_range);
    EXPECT_EQ(Dump(), before);

    // An unknown path point is passed over quietly, while an unknown mask or motion path raises an
    // error.
    internal.UncachePathPoint(qvtl::QvID::Generate());
    EXPECT_THROW(internal.UncacheMask(qvtl::QvID::Generate()), std::runtime_error);
    EXPECT_THROW(internal.UncacheMotionPath(qvtl::QvID::Generate()), std::runtime_error);

    // A payload of the wrong type raises bad_any_cast and caches nothing.
    const std::size_t cached = internal.CachedCount();
    const std::size_t from = recorder.lines.size();
    auto other = AssetLayer::Create(qvtl::QvID::Null(), L"Other", 0, 1, true, true);
    InsertMsg wrong(TypeAssetLayer, boost::any(LayerPtr(other)), a->ID(), 0);
    // Only the type is changed; the payload remains a LayerPtr, so reading it as a mask fails.
    wrong.type = TypeMask;
    EXPECT_THROW(model->Notify(wrong), boost::bad_any_cast);
    EXPECT_EQ(internal.CachedCount(), cached);
    // The payload is read before observers are told, so a bad message leaves no line behind.
    EXPECT_EQ(recorder.lines.size(), from);
}

TEST_F(CompositionCascadeTest, AutoExpandPreferenceDecidesWhichRowsOpen)
{
    // Set before Reset, because the rows take their open state when they are built.
    KespUserPref::SetValue("Options", "AutoExpandControlPanelItems", false);
    model->Reset();
    // Bit 0x4 of the state marks an open row. With the preference off, no indexed row may have it.
    model->Rows().byID.ForEach(
        [](const std::shared_ptr<TreeItem>& row) { EXPECT_EQ(row->State() & 0x4, 0u) << row->Label().toStdString(); });

    KespUserPref::SetValue("Options", "AutoExpandControlPanelItems", true);
    model->Reset();
    for (const char* group : {"properties", "lens", "transform"}) {
        // A group's key includes the identifier of its owner, so this finds the camera's groups
        // and not those of the asset layers.
        const auto row = model->Rows().FindByKey(PropertyGroupFactory::GroupKey(camera->ID(), group));
        ASSERT_TRUE(row) << group;
        EXPECT_NE(row->State() & 0x4, 0u) << group;
    }
    // A camera has no masks; an asset layer's "Masks" group stays closed.
    EXPECT_FALSE(model->Rows().FindByKey(PropertyGroupFactory::GroupKey(camera->ID(), "masks")));
    const auto masksGroup = model->Rows().FindByKey(PropertyGroupFactory::GroupKey(a->ID(), "masks"));
    ASSERT_TRUE(masksGroup);
    EXPECT_EQ(masksGroup->State() & 0x4, 0u);
    EXPECT_EQ(model->Rows().FindByID(masks[0]->ID())->State() & 0x4, 0u) << "masks are never expanded";
}

TEST_F(CompositionCascadeTest, ItemModelStaysConsistentThroughResetsAndCascades)
{
    // A real view on the model makes the row signals of resets and cascades run through an actual
    // consumer.
    QTreeView view;
    view.setModel(&model->PropertyTreeModel());
    // Attached before the first Reset so that it checks that one too. In Fatal mode the first
    // inconsistency between the signals and the rows ends the run.
    QAbstractItemModelTester tester(&model->PropertyTreeModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    model->Reset();
    // Opening everything makes the view ask for nested rows, so the removal below affects rows it
    // already knows.
    view.expandAll();
    shot->Layers().Remove(a);
    RemoveMsg remove(TypeAssetLayer, a, shot->ID(), 0, 0);
    model->Notify(remove);
    // Three layers less A leaves two; rows deeper down do not count here.
    EXPECT_EQ(model->PropertyTreeModel().rowCount(), 2);
    shot->Layers().Insert(0, a);
    InsertMsg insert(TypeAssetLayer, a, shot->ID(), 0);
    model->Notify(insert);
    view.expandAll();
    EXPECT_EQ(model->PropertyTreeModel().rowCount(), 3);
    EXPECT_EQ(model->PropertyTreeModel().index(0, 0).data().toString(), QStringLiteral("A"));
    model->Reset();
    EXPECT_EQ(model->PropertyTreeModel().rowCount(), 3);
}

TEST_F(CompositionCascadeTest, ParticlePartsSitAtTheirRowsAndLeaveNothingCachedWhenRemoved)
{
    namespace pyxa = kesp::pyxa;
    // Create returns a more general pointer. The static cast checks nothing and is right only
    // because the identifier passed in asks for this effect.
    auto effect = std::static_pointer_cast<pyxa::Particle3DEffect>(
        pyxa::EffectTypes::Create(pyxa::EffectGUID::Particle3DEffect, L"Particles"));
    auto emitter = pyxa::RootEmitterSystem::Create(L"Emitter");
    auto system = pyxa::ParticleSystem::Create(L"System");
    auto texture = pyxa::ParticleTexture::Create();
    texture->SetFrameStrategy(pyxa::FrameStrategy::Create(1));
    system->SetTexture(texture);
    emitter->ParticleSystems().PushBack(system);
    effect->RootEmitterSystems().PushBack(emitter);
    auto force = pyxa::Force::Create(L"Force");
    force->SetShape(pyxa::ForceShape::Create(1));
    force->SetStrategy(pyxa::ForceStrategy::Create(0));
    effect->Forces().PushBack(force);
    auto particles = Effect3DLayer::Create(L"Particles", effect, 640, 360, 0, 300);
    // Added before Reset, because this helper posts no message and the rows are made by Reset.
    AddLayer(particles, "Particles");
    model->Reset();
    // Taken with the particle layer in place, as the base for the count after its removal.
    const std::size_t withParticles = model->Internal().CachedCount();

    const auto emitterRow = model->Rows().FindByID(emitter->ID());
    ASSERT_TRUE(emitterRow);
    EXPECT_EQ(emitterRow->Parent(),
              model->Rows().FindByKey(PropertyGroupFactory::GroupKey(effect->ID(), "rootEmitters")));
    // The test sets no shape or direction on the emitter; both come with its creation and take the
    // first two places.
    EXPECT_EQ(emitterRow->Children()[0]->ID(), emitter->Shape()->ID());
    EXPECT_EQ(emitterRow->Children()[1]->ID(), emitter->DirectionStrategy()->ID());
    // The owner identifier names the object a row belongs to. Here it matches the parent row, but
    // the texture's rows further down have the group as parent and the texture as owner.
    EXPECT_EQ(emitterRow->Children()[0]->OwnerID(), emitter->ID());
    const auto forceRow = model->Rows().FindByID(force->ID());
    ASSERT_TRUE(forceRow);
    EXPECT_EQ(forceRow->Children()[1]->ID(), force->Shape()->ID());
    EXPECT_EQ(forceRow->Children()[2]->ID(), force->Strategy()->ID());
    EXPECT_EQ(model->FrameStrategyByID(texture->FrameStrategy()->ID()), texture->FrameStrategy());
    // The frame row stands in the system's Appearance group, after the texture's source.
    const auto appearance = model->Rows().FindByKey(PropertyGroupFactory::GroupKey(system->ID(), "appearance"));
    ASSERT_TRUE(appearance);
    EXPECT_EQ(appearance->Parent(), model->Rows().FindByID(system->ID()));
    ASSERT_GT(appearance->Children().size(), 4u);
    // The order in the group is the texture's own row at 0, its source at 1, the frame row at 2
    // and layerID at 3. The frame row therefore stands between two of the texture's property rows.
    EXPECT_EQ(appearance->Children()[2], model->Rows().FindByID(texture->FrameStrategy()->ID()));
    EXPECT_EQ(appearance->Children()[0]->ID(), texture->ID());
    EXPECT_EQ(appearance->Children()[1]->PropertyKey(), "source");
    EXPECT_EQ(appearance->Children()[3]->PropertyKey(), "layerID");
    // The texture's object row is kept out of every view; its rows stand beside it, owned by it.
    const auto textureRow = model->Rows().FindByID(texture->ID());
    ASSERT_TRUE(textureRow);
    EXPECT_EQ(textureRow->ItemFlags(), 27);
    EXPECT_EQ(textureRow->OwnerID(), system->ID());
    // These rows share the texture row's parent, so they stay visible although the texture row
    // does not. Their owner identifier is what still ties them to the texture.
    for (const char* key : {"source", "layerID", "installerIndex"}) {
        const auto row = model->Rows().FindByKey(TreeItem::MakePropertyKey(texture->ID(), key));
        ASSERT_TRUE(row) << key;
        EXPECT_EQ(row->Parent(), textureRow->Parent()) << key;
        EXPECT_EQ(row->OwnerID(), texture->ID()) << key;
    }
    EXPECT_EQ(model->Rows().FindByID(texture->FrameStrategy()->ID())->Children().size(), 1u) << "a random frame's seed";
    // Effects are stored as pointers to Abstract3DEffect, so the any_cast must name that type, and
    // the expected value is converted to match.
    EXPECT_EQ(boost::any_cast<std::shared_ptr<Abstract3DEffect>>(model->Object(effect->ID(), TypeEffect3D)),
              std::static_pointer_cast<Abstract3DEffect>(effect));

    std::vector<std::string> removals;
    // Keeps two kinds only, because their order relative to each other is the point; the other
    // parts of the layer are removed in the same cascade.
    recorder.onRemove = [&](const RemoveMsg& remove) {
        if (remove.type == TypeParticleTexture || remove.type == TypeTextureFrame)
            removals.push_back(std::to_string(remove.type));
    };
    shot->Layers().Remove(particles);
    // The particle layer was added after A, B and the camera, hence index 3.
    RemoveMsg remove(TypeEffect3DLayer, LayerPtr(particles), shot->ID(), 3, 0);
    model->Notify(remove);
    EXPECT_EQ(removals, (std::vector<std::string>{"1711", "1710"})) << "frame strategy first under a particle system";
    EXPECT_EQ(model->Internal().CachedCount(), withParticles - 11)
        << "layer, effect, emitter, shape, trajectory, system, texture, frame, force, shape, type and nothing else";
    // Three places have to be emptied: the object cache, the rows by identifier and the rows by
    // key. An entry left in one of them would lead to an object that is no longer in the shot.
    EXPECT_THROW(model->Object(effect->ID(), TypeEffect3D), std::out_of_range);
    EXPECT_FALSE(model->Rows().FindByID(texture->ID()));
    EXPECT_FALSE(model->Rows().FindByKey(TreeItem::MakePropertyKey(texture->ID(), "source")));
    EXPECT_FALSE(model->Rows().FindByKey(PropertyGroupFactory::GroupKey(effect->ID(), "rootEmitters")));
}

// A mobile emitter's shape keeps its "Attach to Layer" row out of every view; the root
// emitter's shows it. Both are the first rows of their emitters, then the trajectory.
TEST_F(CompositionCascadeTest, AMobileEmittersShapeIsNotAttachedToALayer)
{
    namespace pyxa = kesp::pyxa;
    auto effect = std::static_pointer_cast<pyxa::Particle3DEffect>(
        pyxa::EffectTypes::Create(pyxa::EffectGUID::Particle3DEffect, L"Particles"));
    auto emitter = pyxa::RootEmitterSystem::Create(L"Emitter");
    // Both emitters get the same kind of shape, so a difference in the rows can only come from the
    // emitter that owns it.
    emitter->SetShape(pyxa::EmitterShape::Create(3));
    auto mobile = pyxa::FreeEmitterSystem::Create(L"Mobile");
    mobile->SetShape(pyxa::EmitterShape::Create(3));
    // The mobile emitter is nested in the root emitter and gets its row through it, under the
    // group "freeEmitters".
    emitter->FreeEmitterSystems().PushBack(mobile);
    effect->RootEmitterSystems().PushBack(emitter);
    AddLayer(Effect3DLayer::Create(L"Particles", effect, 640, 360, 0, 300), "Particles");
    model->Reset();

    const auto mobileRow = model->Rows().FindByID(mobile->ID());
    ASSERT_TRUE(mobileRow);
    EXPECT_EQ(mobileRow->Parent(),
              model->Rows().FindByKey(PropertyGroupFactory::GroupKey(emitter->ID(), "freeEmitters")));
    // Each entry gives the owner, its shape and the flags expected on the attach row: 3 where the
    // row is shown, 8 where it is kept out of the views.
    for (const auto& [owner, shape, flags] :
         {std::make_tuple(emitter->ID(), emitter->Shape(), 3), std::make_tuple(mobile->ID(), mobile->Shape(), 8)}) {
        const auto shapeRow = model->Rows().FindByID(shape->ID());
        ASSERT_TRUE(shapeRow);
        EXPECT_EQ(shapeRow->Parent(), model->Rows().FindByID(owner));
        EXPECT_EQ(shapeRow->Parent()->Children()[0], shapeRow);
        EXPECT_EQ(shapeRow->OwnerID(), owner);
        const auto attach = model->Rows().FindByKey(TreeItem::MakePropertyKey(shape->ID(), "layerID"));
        ASSERT_TRUE(attach);
        EXPECT_EQ(attach->Label(), "Attach to Layer");
        EXPECT_EQ(attach->ItemFlags(), flags);
        // The count is 17 for both owners: the attach row of the mobile emitter still exists and
        // can be found by key; only its flags differ.
        EXPECT_EQ(shapeRow->Children().size(), 17u) << "a sphere's rows";
    }
}
