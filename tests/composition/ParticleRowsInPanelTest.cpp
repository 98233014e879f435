// The particle and tracker rows of the composite-shot panel, driven as a user does: the combo
// boxes of the emitter shape and emitter trajectory rows are opened with a click
// and an entry is picked in their list; the "+" of the Deflectors and Tracks groups is clicked.
// Each change is one undo step; the new object's row is selected and opened.

#include "support/QtTestEnvironment.h"
#include "support/ShotModelFixture.h"

#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/PanelType.h"
#include "common/SignalSlotController.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/CompositionTreeItemDelegate.h"
#include "composition/groups/PropertyGroupFactory.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "composition/rows/ChoiceRowWidgets.h"
#include "composition/rows/GroupRowWidgets.h"
#include "engines/kivo/IntegerComboBox.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/ledra/tracking/TrackingPoint.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/core/PyxaTypes.h"
#include "engines/pyxa/effects/EffectTypes.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/ParticleTexture.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "engines/pyxa/parts/DirectionStrategy.h"
#include "engines/pyxa/parts/EmitterShape.h"
#include "engines/pyxa/parts/FrameStrategy.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace kesp::ledra;
using namespace kesp::ui::composition;
using kesp::ui::common::TimelinePropertyTree;
using kesp::ui::common::TreeItem;
namespace pyxa = kesp::pyxa;
namespace common = kesp::ui::common;
using Point2 = qvtl::matl::QvPoint<2, float>;

namespace {

// Reads the entries in index order, so comparing the result with a list checks their order and
// their number as well as their wording.
QStringList Texts(const QComboBox& combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    return texts;
}

/// Opens the combo box's list with a click, as a user does, and picks `text` in it with the
/// keyboard of the open list.
void Pick(QComboBox* combo, const QString& text)
{
    // A fatal check in a helper leaves the helper alone, not the test that called it. Callers
    // therefore check the state they expect after each pick.
    ASSERT_TRUE(combo);
    // The click comes before the search for the entry, because a combo box may fill its list at
    // the press: the trajectory row does so after its emitter's shape changed.
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView* list = combo->view();
    QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 5000);
    // The search wants the exact text, case included, and returns -1 when the entry is absent. The
    // check stops the helper then, before an invalid index reaches the list.
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString() << " is not offered";
    // Setting the list's current index just moves the highlight. The Return key sent to the open
    // list commits the entry and closes the list, which the last wait confirms.
    list->setCurrentIndex(combo->model()->index(index, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!list->isVisible(), 5000);
}

// Shows a shot with a particle layer and three asset layers in a real panel. Tests reach a row's
// widget through `Shown` or one of its two wrappers, act on it with mouse and keyboard, then read
// the result from the engine objects held here and from the undo stack.
class ParticleRowsInPanelTest : public zdtest::ShotModelFixture {
protected:
    // The order matters: media first, then the particle objects, then the layers that refer to
    // them, then the model's reset, and the panel last, so that it opens on a model whose rows are
    // complete.
    void SetUp() override
    {
        // The callback puts both clips into the project. The layers made further down name their
        // clip by ID alone, so the clip has to be found there.
        BuildShot(0, 100, [this] {
            wide = MediaAsset::Create(L"/media/wide.mov");
            // The two picture sizes lead to different trackers in the tracker test: 1920 x 1080
            // gives a search area of 60, the 40 x 20 clip below one of 20.
            wide->SetMediaInfo(true, true, 1920, 1080, 25.0, 100);
            small = MediaAsset::Create(L"/media/small.mov");
            small->SetMediaInfo(true, false, 40, 20, 25.0, 100);
            for (const auto& each : {wide, small})
                project->Assets().All().PushBack(each);
        });
        // The tracker test connects to this controller to record which panels are asked for.
        document->SetSignalSlotController(std::make_shared<common::SignalSlotController>());
        // The factory returns the general effect type. The cast is not checked at run time; it
        // holds because the identifier asked for is the particle effect's.
        effect = std::static_pointer_cast<pyxa::Particle3DEffect>(
            pyxa::EffectTypes::Create(pyxa::EffectGUID::Particle3DEffect, L"Particles"));
        emitter = pyxa::RootEmitterSystem::Create(L"Emitter");
        mobile = pyxa::FreeEmitterSystem::Create(L"Mobile");
        system = pyxa::ParticleSystem::Create(L"Sparks");
        // The mobile emitter and the particle system both hang below the root emitter. The tests
        // need this nesting: the shape row tells the two kinds of emitter apart by their owner,
        // and the particle system serves as an owner that is neither.
        emitter->FreeEmitterSystems().PushBack(mobile);
        emitter->ParticleSystems().PushBack(system);
        effect->RootEmitterSystems().PushBack(emitter);
        AddLayer(Effect3DLayer::Create(L"Particles", effect, 640, 360, 0, 100));
        wideLayer = AddLayer(AssetLayer::Create(wide->ID(), L"Wide", 0, 100, true, true));
        smallLayer = AddLayer(AssetLayer::Create(small->ID(), L"Small", 0, 100, true, true));
        // A clip whose media is not in the project keeps its Tracks group but shows no picture.
        unknownLayer = AddLayer(AssetLayer::Create(qvtl::QvID::Generate(), L"Unknown", 0, 100, true, true));
        model->Reset();
        // The panel gets no Qt parent, so the unique pointer is its one owner.
        panel = std::make_unique<CompositionPanelWidget>(model, nullptr);
        panel->resize(1100, 900);
        panel->show();
        tree = panel->findChild<TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
        ASSERT_TRUE(tree);
        // Rows below a closed parent have no place in the view, so everything is opened before a
        // test looks for a widget.
        tree->expandAll();
        QApplication::processEvents();
    }

    // The panel goes first, while the model and the document it shows are still whole.
    void TearDown() override { panel.reset(); }

    // The stack's index is the number of steps done. Tests note it before an action and expect it
    // one higher afterwards, or unchanged when nothing may be recorded.
    QUndoStack* Undo() const { return document->CommandProcessor().UndoStack(); }

    /// The row widget of class `T` that the tree shows for `row`, once it is scrolled into view.
    template <class T>
    T* Shown(const std::shared_ptr<TreeItem>& row)
    {
        // A function that returns a value cannot use the fatal checks, so a missing row is
        // reported here and null goes back to the caller, which has to check it.
        EXPECT_TRUE(row);
        if (!row)
            return nullptr;
        T* found = nullptr;
        // One look at the tree, repeated until it succeeds. It expands and scrolls every time,
        // since rows inserted since the last look can be closed or out of sight.
        const auto look = [&] {
            tree->expandAll();
            // The row's index belongs to the source model, while the tree shows a filter proxy.
            // The index must be mapped before the tree can use it.
            const QModelIndex source = model->PropertyTreeModel().IndexFromItem(row);
            if (source.isValid())
                tree->scrollTo(tree->FilterProxyModel()->mapFromSource(source));
            // Several rows can have a widget of the same class, as the two emitter shape rows do,
            // so the item decides which one is meant. A hidden widget does not count. The match is
            // kept in `found` for the return.
            for (T* each : panel->findChildren<T*>())
                if (each->Item() == row && each->isVisible())
                    return (found = each) != nullptr;
            return false;
        };
        // The wait runs the event loop between looks, which lets the tree create its editors.
        // After ten seconds the failure names the row and the result is null.
        EXPECT_TRUE(QTest::qWaitFor(look, 10000)) << row->Label().toStdString();
        return found;
    }

    // The row is looked up at the time of the call. After a pick that replaces an object the
    // caller has to pass the new object's ID and must not go on using the old widget.
    template <class T>
    T* ShownFor(const qvtl::QvID& id)
    {
        return Shown<T>(model->Rows().FindByID(id));
    }

    // A group row stands for no object of its own, so it is found by a key made of its owner's ID
    // and the group's name, for example the effect's ID with "deflectors".
    template <class T>
    T* ShownGroup(const qvtl::QvID& owner, const char* key)
    {
        return Shown<T>(model->Rows().FindByKey(PropertyGroupFactory::GroupKey(owner, key)));
    }

    // Asks the view itself and, unlike `Shown`, expands nothing, so a true result for a row
    // inserted since the last look comes from the panel. A row that is absent or not in the tree
    // counts as closed.
    bool ExpandedInTree(const qvtl::QvID& id) const
    {
        const auto row = model->Rows().FindByID(id);
        if (!row)
            return false;
        const QModelIndex source = model->PropertyTreeModel().IndexFromItem(row);
        return source.isValid() && tree->isExpanded(tree->FilterProxyModel()->mapFromSource(source));
    }

    // A kind with nothing recorded gives an empty list. Comparing with a list of one ID thus also
    // proves that nothing else of that kind is selected.
    std::vector<qvtl::QvID> Selected(int kind) const
    {
        const auto& selection = model->Selection();
        const auto found = selection.find(kind);
        return found == selection.end() ? std::vector<qvtl::QvID>{}
                                        : std::vector<qvtl::QvID>(found->begin(), found->end());
    }

    std::shared_ptr<MediaAsset> wide;
    std::shared_ptr<MediaAsset> small;
    std::shared_ptr<AbstractLayer> wideLayer;
    std::shared_ptr<AbstractLayer> smallLayer;
    std::shared_ptr<AbstractLayer> unknownLayer;
    // These pointers share the objects the model works on, so tests can read the result of a pick
    // straight from them.
    std::shared_ptr<pyxa::Particle3DEffect> effect;
    std::shared_ptr<pyxa::RootEmitterSystem> emitter;
    std::shared_ptr<pyxa::FreeEmitterSystem> mobile;
    std::shared_ptr<pyxa::ParticleSystem> system;
    std::unique_ptr<CompositionPanelWidget> panel;
    // A child of the panel and owned by it, so it must not be used once the panel is gone.
    TimelinePropertyTree* tree = nullptr;
};

} // namespace

// Both rows have the same widget class. The kind of emitter that owns the shape decides the list:
// five entries for a mobile emitter, the same five and "Layer" for a root emitter.
TEST_F(ParticleRowsInPanelTest, TheEmitterShapeRowOffersLayerOnlyToARootEmitter)
{
    const QStringList five{"Point", "Circle", "Quad", "Sphere", "Cube"};
    auto* rootRow = ShownFor<LayerPropertyTreeEmitterShapeWidget>(emitter->Shape()->ID());
    ASSERT_TRUE(rootRow);
    EXPECT_TRUE(rootRow->IsUnderRootEmitter());
    EXPECT_EQ(Texts(*rootRow->Combo()), five + QStringList{"Layer"});
    EXPECT_EQ(rootRow->Combo()->currentText(), "Point");
    auto* mobileRow = ShownFor<LayerPropertyTreeEmitterShapeWidget>(mobile->Shape()->ID());
    ASSERT_TRUE(mobileRow);
    EXPECT_FALSE(mobileRow->IsUnderRootEmitter());
    EXPECT_EQ(Texts(*mobileRow->Combo()), five);
    EXPECT_EQ(mobileRow->Combo()->width(), 100);
    EXPECT_EQ(mobileRow->Combo()->property("special-style").toString(), "property-combo");
    // Without a focus policy the combo box does not take the keyboard focus on a click or with
    // Tab. Mouse clicks still open it.
    EXPECT_EQ(mobileRow->Combo()->focusPolicy(), Qt::NoFocus);
}

// Runs the same sequence over two shapes and two trajectories: pick the shown entry, pick another,
// undo.
TEST_F(ParticleRowsInPanelTest, PickingAShapeOrTrajectoryIsOneStepAndTheCurrentOneRecordsNothing)
{
    // The row and the type are functions, not values, because a pick replaces the part by a new
    // object with another ID. Each call reads the emitter's part of that moment.
    struct Case {
        const char* what;
        std::function<PartChoiceRowWidget*()> row;
        std::function<int()> type;
        QString pick;
        int picked;
        QString step;
    };
    // The expected number is the part's type, not its place in the list. The emitter starts with a
    // Point shape, whose trajectory list is Cone, Disc, Random, Target: "Target" stands at place 3
    // there and yet has to give type 5.
    const Case cases[] = {
        {"mobile emitter shape", [&] { return ShownFor<LayerPropertyTreeEmitterShapeWidget>(mobile->Shape()->ID()); },
         [&] { return int(mobile->Shape()->Type()); }, "Sphere", 3, "Set Emitter Shape"},
        {"emitter shape", [&] { return ShownFor<LayerPropertyTreeEmitterShapeWidget>(emitter->Shape()->ID()); },
         [&] { return int(emitter->Shape()->Type()); }, "Layer", 5, "Set Emitter Shape"},
        {"emitter trajectory",
         [&] { return ShownFor<LayerPropertyTreeDirectionStrategyWidget>(emitter->DirectionStrategy()->ID()); },
         [&] { return int(emitter->DirectionStrategy()->Type()); }, "Target", 5, "Set Emitter Trajectory"},
        {"mobile emitter trajectory",
         [&] { return ShownFor<LayerPropertyTreeDirectionStrategyWidget>(mobile->DirectionStrategy()->ID()); },
         [&] { return int(mobile->DirectionStrategy()->Type()); }, "Disc", 3, "Set Emitter Trajectory"},
    };
    // Every case ends with an undo, so the next one starts from the same emitter. With the shape
    // left at "Layer", the trajectory case would no longer test the list of a Point shape.
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        PartChoiceRowWidget* row = each.row();
        ASSERT_TRUE(row);
        const int before = each.type();
        const QString current = row->Combo()->currentText();
        // The index before the pick is also the position of the command the pick adds: with 0
        // steps done the new command is number 0 and the index becomes 1. That is why its text is
        // read at `steps`.
        const int steps = Undo()->index();
        // Re-picking the shown entry changes nothing.
        Pick(row->Combo(), current);
        EXPECT_EQ(Undo()->index(), steps);
        EXPECT_EQ(each.type(), before);

        Pick(row->Combo(), each.pick);
        EXPECT_EQ(each.type(), each.picked);
        // Fatal, because the next line reads the command at that position.
        ASSERT_EQ(Undo()->index(), steps + 1);
        EXPECT_EQ(Undo()->text(steps), each.step);
        // The new part's row takes the old one's place and shows the pick.
        row = each.row();
        ASSERT_TRUE(row);
        // The text is awaited and not read once, which gives the new row time to show its value.
        QTRY_COMPARE_WITH_TIMEOUT(row->Combo()->currentText(), each.pick, 5000);

        // One undo has to be enough to bring the old type back, which shows that the pick was a
        // single step.
        Undo()->undo();
        EXPECT_EQ(each.type(), before);
    }
}

// The six trajectories have the types 0 to 5 in the order Cone, Explode, Implode, Disc, Random,
// Target. A Point shape leaves out types 1 and 2, so an emitter that has one of them must change
// its trajectory together with its shape.
TEST_F(ParticleRowsInPanelTest, APointShapeKeepsFourTrajectoriesAndTheListFollowsTheShapeAtTheNextPress)
{
    auto* trajectory = ShownFor<LayerPropertyTreeDirectionStrategyWidget>(emitter->DirectionStrategy()->ID());
    ASSERT_TRUE(trajectory);
    // The list of four checked next holds for a Point shape, so the starting shape is made sure of
    // first.
    ASSERT_EQ(emitter->Shape()->Type(), pyxa::EmitterShapePoint);
    EXPECT_EQ(Texts(*trajectory->Combo()), (QStringList{"Cone", "Disc", "Random", "Target"}));

    // Another shape: the trajectory row offers all six at the next press on its combo box.
    auto* shape = ShownFor<LayerPropertyTreeEmitterShapeWidget>(emitter->Shape()->ID());
    Pick(shape->Combo(), "Cube");
    ASSERT_EQ(emitter->Shape()->Type(), 4);
    // The trajectory was not replaced by the shape pick. Asking for its row again scrolls it back
    // into view for the coming click.
    trajectory = ShownFor<LayerPropertyTreeDirectionStrategyWidget>(emitter->DirectionStrategy()->ID());
    ASSERT_TRUE(trajectory);
    // "Explode" is missing from the list of four, so this pick succeeds only if the press on the
    // combo box fills the list anew for the Cube shape.
    Pick(trajectory->Combo(), "Explode");
    EXPECT_EQ(emitter->DirectionStrategy()->Type(), 1);
    EXPECT_EQ(Texts(*trajectory->Combo()), (QStringList{"Cone", "Explode", "Implode", "Disc", "Random", "Target"}));

    // Back to Point: the Explode trajectory becomes Random in the same step.
    const int steps = Undo()->index();
    // Both old parts are kept so that the undo can be checked by identity: the same two objects
    // have to come back, not new ones of the same type.
    const auto explode = emitter->DirectionStrategy();
    const auto cube = emitter->Shape();
    shape = ShownFor<LayerPropertyTreeEmitterShapeWidget>(emitter->Shape()->ID());
    Pick(shape->Combo(), "Point");
    EXPECT_EQ(emitter->Shape()->Type(), pyxa::EmitterShapePoint);
    // Type 4 is Random, which a Point shape offers.
    EXPECT_EQ(emitter->DirectionStrategy()->Type(), 4);
    ASSERT_EQ(Undo()->index(), steps + 1);
    EXPECT_EQ(Undo()->text(steps), "Set Emitter Shape");
    trajectory = ShownFor<LayerPropertyTreeDirectionStrategyWidget>(emitter->DirectionStrategy()->ID());
    ASSERT_TRUE(trajectory);
    // The list is brought up to date at the press, so the click has to come before its texts are
    // read.
    QTest::mouseClick(trajectory->Combo(), Qt::LeftButton);
    EXPECT_EQ(Texts(*trajectory->Combo()), (QStringList{"Cone", "Disc", "Random", "Target"}));
    EXPECT_EQ(trajectory->Combo()->currentText(), "Random");
    // No entry is picked here, so the open list has to be closed by hand before the test goes on.
    trajectory->Combo()->hidePopup();

    Undo()->undo();
    EXPECT_EQ(emitter->Shape(), cube);
    EXPECT_EQ(emitter->DirectionStrategy(), explode);
}

// A shape or trajectory row needs a root emitter or a mobile emitter as its owner. The test checks
// both places that meet a wrong owner: the widgets' constructors, which throw, and the tree's
// delegate, which must turn the exception into a warning and a null editor.
TEST_F(ParticleRowsInPanelTest, AnEmitterPartUnderAnotherOwnerIsRefused)
{
    // A shape row filed under the particle system: neither an emitter nor a mobile emitter.
    const auto systemRow = model->Rows().FindByID(system->ID());
    ASSERT_TRUE(systemRow);
    // This item is never put into the tree. It carries the real shape's ID, so the owner is the
    // one thing wrong with it.
    const auto stray = TreeItem::CreateObjectItem(emitter->Shape()->ID(), "Emitter Shape", common::TypeEmitterShape, 0);
    stray->SetOwnerID(system->ID());
    EXPECT_THROW(LayerPropertyTreeEmitterShapeWidget(model, stray, panel.get()), std::runtime_error);
    EXPECT_THROW(LayerPropertyTreeDirectionStrategyWidget(model, stray, panel.get()), std::runtime_error);

    // The tree's delegate makes no editor for such a row and carries on.
    auto* delegate = dynamic_cast<CompositionTreeItemDelegate*>(tree->itemDelegate());
    ASSERT_TRUE(delegate);
    const auto shapeRow = model->Rows().FindByID(emitter->Shape()->ID());
    ASSERT_TRUE(shapeRow);
    const QModelIndex source = model->PropertyTreeModel().IndexFromItem(shapeRow);
    ASSERT_TRUE(source.isValid());
    // The delegate works on a row of the tree, so the real shape row gets the wrong owner for the
    // length of one call and its own owner back right after.
    shapeRow->SetOwnerID(system->ID());
    QWidget* editor = nullptr;
    {
        // The block limits the expected warning to the one call that has to cause it.
        const zdtest::ExpectQtMessage warning(QStringLiteral("invalid emitter system type"));
        editor = delegate->createEditor(tree->viewport(), QStyleOptionViewItem(), source);
    }
    shapeRow->SetOwnerID(emitter->ID());
    // Not a fatal check, so that the line below still frees an editor made against expectation.
    // Deleting null does nothing.
    EXPECT_EQ(editor, nullptr);
    delete editor;
}

TEST_F(ParticleRowsInPanelTest, TwoClicksOnTheDeflectorsPlusLeaveTheSecondSelectedAndItsRowOpen)
{
    auto* group = ShownGroup<DeflectorGroupWidget>(effect->ID(), "deflectors");
    ASSERT_TRUE(group);
    const int steps = Undo()->index();
    QTest::mouseClick(group->InsertButton(), Qt::LeftButton);
    // The first click adds rows to the tree, so the group's widget is asked for again, which also
    // brings it back into view.
    group = ShownGroup<DeflectorGroupWidget>(effect->ID(), "deflectors");
    QTest::mouseClick(group->InsertButton(), Qt::LeftButton);
    ASSERT_EQ(effect->Deflectors().Count(), 2u);
    ASSERT_EQ(Undo()->index(), steps + 2);
    EXPECT_EQ(Undo()->text(steps + 1), "Insert Deflector");
    const auto second = effect->Deflectors().At(1);
    // The exact list shows that the second insertion replaced the selection and did not add to it.
    EXPECT_EQ(Selected(common::TypeDeflector), std::vector<qvtl::QvID>{second->ID()});
    const auto row = model->Rows().FindByID(second->ID());
    ASSERT_TRUE(row);
    // The item's own flag is there at once. The view's state is a separate thing that may follow
    // later, so it is awaited.
    EXPECT_TRUE(row->State() & TreeItem::StateExpanded);
    QTRY_VERIFY_WITH_TIMEOUT(ExpandedInTree(second->ID()), 5000);
}

TEST_F(ParticleRowsInPanelTest, AddTrackerMakesATrackerOfTheLayersSizesInOneStepAndBringsUpTheTrackPanel)
{
    // What a new tracker has to hold for a given layer: the second point's position and the side
    // lengths of the square feature and search areas.
    struct Case {
        std::shared_ptr<AbstractLayer> layer;
        Point2 secondary;
        float feature;
        float search;
    };
    // At a device pixel ratio of 1.
    ASSERT_EQ(qApp->devicePixelRatio(), 1.0);
    // The wide clip gives a second point 30 to the right, features of 30 and a search area of 60.
    // The small clip gives 5, 20 and 20.
    const Case cases[] = {{wideLayer, Point2{30, 0}, 30, 60}, {smallLayer, Point2{5, 0}, 20, 20}};
    const auto& controller = document->SignalSlotController();
    for (const Case& each : cases) {
        SCOPED_TRACE(QString::fromStdWString(each.layer->Name()).toStdString());
        // The three handlers below write into this list by reference, so they must be disconnected
        // before the list ends with the loop pass.
        QStringList calls;
        QObject::connect(controller.get(), &common::SignalSlotController::SignalOpenPanelFromType, panel.get(),
                         [&](int32_t type) { calls << QStringLiteral("open %1").arg(type); });
        // The signal has several overloads, so the one with a panel type has to be named for the
        // connection to compile.
        QObject::connect(controller.get(),
                         qOverload<common::PanelType>(&common::SignalSlotController::SignalSetPanelActive), panel.get(),
                         [&](common::PanelType type) { calls << QStringLiteral("active %1").arg(type); });
        QObject::connect(controller.get(), &common::SignalSlotController::SignalSetCurrentPanel, panel.get(),
                         [&](common::PanelType type) { calls << QStringLiteral("current %1").arg(type); });
        auto* group = ShownGroup<TrackerGroupWidget>(each.layer->ID(), "tracks");
        ASSERT_TRUE(group);
        EXPECT_EQ(group->InsertButton()->toolTip(), "Insert Tracker");
        EXPECT_EQ(group->InsertButton()->property("no-background").toBool(), true);
        const int steps = Undo()->index();
        QTest::mouseClick(group->InsertButton(), Qt::LeftButton);
        // Both null arguments are wildcards, so one call drops the handlers of this pass. Left
        // connected, they would run again for the second layer and write to a list that no longer
        // exists.
        QObject::disconnect(controller.get(), nullptr, panel.get(), nullptr);

        ASSERT_EQ(each.layer->Trackers().Count(), 1u);
        ASSERT_EQ(Undo()->index(), steps + 1);
        EXPECT_EQ(Undo()->text(steps), "Add Tracker");
        const auto tracker = each.layer->Trackers().At(0);
        // Reads a point-valued property. The access throws if the property holds a value of
        // another type, so a wrong type fails the test too.
        const auto point = [](const TrackingPointPtr& p, const char* key) {
            return boost::get<Point2>(p->Properties()->StaticValue(key));
        };
        EXPECT_EQ(point(tracker->PrimaryTrackingPoint(), "featurePosition"), (Point2{0, 0}));
        EXPECT_EQ(point(tracker->SecondaryTrackingPoint(), "featurePosition"), each.secondary);
        EXPECT_EQ(point(tracker->PrimaryTrackingPoint(), "featureDimensions"), (Point2{each.feature, each.feature}));
        EXPECT_EQ(point(tracker->PrimaryTrackingPoint(), "searchDimensions"), (Point2{each.search, each.search}));
        EXPECT_EQ(tracker->ParentLayerID(), each.layer->ID());
        EXPECT_EQ(Selected(common::TypeTracker), std::vector<qvtl::QvID>{tracker->ID()});
        QTRY_VERIFY_WITH_TIMEOUT(ExpandedInTree(tracker->ID()), 5000);
        // Compares the whole record, so a panel asked for twice, in another order or in addition
        // fails as well.
        EXPECT_EQ(calls, (QStringList{"open 1024", "active 1024", "open 512", "current 512"}));

        Undo()->undo();
        EXPECT_EQ(each.layer->Trackers().Count(), 0u);
    }
}

TEST_F(ParticleRowsInPanelTest, AddTrackerOnALayerWithoutPictureWarnsAndChangesNothing)
{
    auto* group = ShownGroup<TrackerGroupWidget>(unknownLayer->ID(), "tracks");
    ASSERT_TRUE(group);
    QString shown;
    // The click below does not return while the modal message box is open, so the answer has to be
    // arranged beforehand. The timer fires inside the box's own event loop, notes the text and
    // presses Ok. Without a box `shown` stays empty and the comparison after the click fails.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    const int steps = Undo()->index();
    QTest::mouseClick(group->InsertButton(), Qt::LeftButton);
    EXPECT_EQ(shown, "A tracker cannot be created because the layer has no video.");
    EXPECT_EQ(Undo()->index(), steps);
    EXPECT_EQ(unknownLayer->Trackers().Count(), 0u);
}

TEST_F(ParticleRowsInPanelTest, ALayerTextureShowsItsFrameRowUnderAppearanceAndAPickIsOneStep)
{
    // A built-in texture has no frame row on screen; the user picks "Layer" as its source.
    const auto texture = system->Texture();
    // Kept for the whole test: picking the current entry and undoing another pick both have to
    // leave exactly this object in the texture.
    const auto single = texture->FrameStrategy();
    ASSERT_EQ(single->Type(), pyxa::FrameSingle);
    const auto frameRow = model->Rows().FindByID(single->ID());
    ASSERT_TRUE(frameRow);
    // A hidden row is still in the index and in the tree, so it can be found and its place checked
    // before it is shown.
    EXPECT_FALSE(frameRow->IsVisible());
    const auto sourceRow = model->Rows().FindByKey(TreeItem::MakePropertyKey(texture->ID(), "source"));
    ASSERT_TRUE(sourceRow);
    EXPECT_EQ(sourceRow->Label(), "Texture Source");
    ASSERT_EQ(sourceRow->Parent(), frameRow->Parent());
    EXPECT_EQ(frameRow->Parent()->Label(), "Appearance");
    const auto place =
        std::find(frameRow->Parent()->Children().begin(), frameRow->Parent()->Children().end(), frameRow);
    // Places count from 0, so 2 means third.
    EXPECT_EQ(place - frameRow->Parent()->Children().begin(), 2) << "after the texture's anchor and its source";

    tree->scrollTo(tree->FilterProxyModel()->mapFromSource(model->PropertyTreeModel().IndexFromItem(sourceRow)));
    // The editor is fetched through the tree's index below, which gives null for a row without an
    // open editor. The row is therefore scrolled into view and the editors opened first.
    tree->OpenAllRowEditors();
    const QModelIndex source = model->PropertyTreeModel().IndexFromItem(sourceRow);
    // The editor sits in the second column, hence the sibling index, which is then mapped to the
    // proxy the tree shows. The cast gives null if the editor is no combo box.
    auto* sourceCombo = qobject_cast<QComboBox*>(
        tree->indexWidget(tree->FilterProxyModel()->mapFromSource(source.sibling(source.row(), 1))));
    ASSERT_TRUE(sourceCombo);
    Pick(sourceCombo, "Layer");
    ASSERT_TRUE(texture->Properties()->StaticValue("source") == PropertyValue(int(pyxa::TextureSourceLayer)));
    // The same row object has become visible; it was not built anew for the new source.
    EXPECT_TRUE(frameRow->IsVisible());

    auto* frame = ShownFor<FrameStrategyWidget>(single->ID());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->Item()->Label(), "Frame");
    EXPECT_EQ(Texts(*frame->Combo()), (QStringList{"Single", "Random", "Animated"}));
    EXPECT_EQ(frame->Combo()->currentText(), "Single");

    // The current choice records nothing.
    const int steps = Undo()->index();
    Pick(frame->Combo(), "Single");
    EXPECT_EQ(Undo()->index(), steps);
    // Identity matters here: a new Single object in place of the old one would count as a change.
    EXPECT_EQ(texture->FrameStrategy(), single);

    // Another choice: one step; the new choice's row takes the old one's place with its own rows.
    frame = ShownFor<FrameStrategyWidget>(single->ID());
    ASSERT_TRUE(frame);
    Pick(frame->Combo(), "Animated");
    EXPECT_EQ(texture->FrameStrategy()->Type(), pyxa::FrameAnimated);
    ASSERT_EQ(Undo()->index(), steps + 1);
    EXPECT_EQ(Undo()->text(steps), "Set Texture Frame");
    // The replaced choice must leave the index together with its row, or a search by the old ID
    // would find a row that no longer belongs to the texture.
    EXPECT_FALSE(model->Rows().FindByID(single->ID()));
    frame = ShownFor<FrameStrategyWidget>(texture->FrameStrategy()->ID());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->Combo()->currentText(), "Animated");
    const auto animatedRow = frame->Item();
    QStringList labels;
    for (const auto& child : animatedRow->Children())
        labels << child->Label();
    EXPECT_EQ(labels, (QStringList{"Start Frame", "Number of Frames", "Loop"}));
    ASSERT_TRUE(animatedRow->Parent());
    const auto& siblings = animatedRow->Parent()->Children();
    // The new row has to stand at place 2 like the one it replaced, not at the end of its group.
    EXPECT_EQ(std::find(siblings.begin(), siblings.end(), animatedRow) - siblings.begin(), 2);

    // After the undo the old object is back, and its row can be found again under its old ID.
    Undo()->undo();
    EXPECT_EQ(texture->FrameStrategy(), single);
    frame = ShownFor<FrameStrategyWidget>(single->ID());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->Combo()->currentText(), "Single");
}
