// Particle parts in the composite-shot panel of the real main window, end to end: a saved
// project's particle system removed with Del drops its row and Ctrl+Z brings it back in its
// place; "Reset" (Ctrl+R) on an exploding emitter with a sphere shape makes the shape a point and
// the trajectory random, whose rows the tree shows, and Ctrl+Z restores both parts.

#include "ParticleShotFixture.h"
#include "ViewerE2EFixture.h"
#include "WindowSteps.h"

#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "inspector/TimelinePropertyTree.h"

#include <QSortFilterProxyModel>
#include <QTest>
#include <QUndoStack>

using namespace kesp::ui;
using namespace kesp::ledra;
using namespace kesp::pyxa;

namespace {

struct Ids {
    qvtl::QvID shot = qvtl::QvID::Null();
    qvtl::QvID emitter = qvtl::QvID::Null();
    qvtl::QvID sparks = qvtl::QvID::Null();
    qvtl::QvID smoke = qvtl::QvID::Null();
};

/// A shot with a particle layer whose emitter, a sphere exploding outwards, feeds two systems.
QString WriteProject(zdtest::TempFolder& folder, Ids& ids)
{
    ParticleShotSettings settings;
    settings.file = QStringLiteral("parts.zavpx");
    settings.shape = EmitterShapeSphere;
    settings.trajectory = DirectionExplode;
    settings.systems = {{L"Sparks"}, {L"Smoke"}};
    ParticleShotIds written;
    const QString path = WriteParticleShot(folder, settings, written);
    ids.shot = written.shot;
    ids.emitter = written.emitter;
    ids.sparks = written.systems.at(0);
    ids.smoke = written.systems.at(1);
    return path;
}

class ParticleTreeEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = WriteProject(folder, ids);
        editor.document->SetParticleEngine(Pyxa::Create({L"*.png"}, std::wstring()));
        screen = OpenFixtureShot(editor, path, ids.shot);
        ASSERT_TRUE(screen);
        shown = ShowShotInViewer(editor, screen, ids.shot);
        ASSERT_TRUE(shown.model);
        QWidget* shotPanel = screen->PanelManager().PanelByID(ids.shot);
        ASSERT_TRUE(shotPanel);
        tree = shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
        ASSERT_TRUE(tree);
        editor.window->activateWindow();
        QApplication::setActiveWindow(editor.window.get());
    }

    QModelIndex ViewIndex(const std::shared_ptr<common::TreeItem>& row) const
    {
        if (!row)
            return QModelIndex();
        const QModelIndex source = shown.model->PropertyTreeModel().IndexFromItem(row);
        return source.isValid() ? tree->FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0))
                                : QModelIndex();
    }
    QModelIndex ViewIndex(const qvtl::QvID& id) const { return ViewIndex(shown.model->TreeItemForID(id)); }

    /// Opens the rows above the object's, as clicks on their arrows do, and clicks its row.
    void Click(const qvtl::QvID& id)
    {
        const auto row = shown.model->TreeItemForID(id);
        ASSERT_TRUE(row);
        const QModelIndex index = ViewIndex(row);
        ASSERT_TRUE(index.isValid());
        ASSERT_NO_FATAL_FAILURE(OpenRowsAbove(tree, index, RowsOutOfView::Scroll));
        const QRect rect = tree->visualRect(index);
        ASSERT_TRUE(rect.isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rect.left() + 40, rect.center().y()));
        QTRY_VERIFY_WITH_TIMEOUT(tree->hasFocus(), 5000);
    }

    /// The labels of the rows under an object's row.
    QStringList ChildLabels(const qvtl::QvID& id) const
    {
        QStringList labels;
        if (const auto row = shown.model->TreeItemForID(id))
            for (const auto& child : row->Children())
                labels << child->Label();
        return labels;
    }

    zdtest::TempFolder folder;
    Ids ids;
    QString path;
    Editor editor;
    DazezovScreen* screen = nullptr;
    ShownShot shown;
    common::TimelinePropertyTree* tree = nullptr;
};

TEST_F(ParticleTreeEndToEnd, DelRemovesAParticleSystemsRowAndCtrlZBringsItBack)
{
    ASSERT_TRUE(shown.model->TreeItemForID(ids.sparks));
    Click(ids.sparks);
    // The system's row opened by a click on its arrow; its sibling's left as it is.
    ASSERT_GT(tree->model()->rowCount(ViewIndex(ids.sparks)), 0);
    ASSERT_NO_FATAL_FAILURE(
        OpenRowsAbove(tree, tree->model()->index(0, 0, ViewIndex(ids.sparks)), RowsOutOfView::Scroll));
    ASSERT_TRUE(tree->isExpanded(ViewIndex(ids.sparks)));
    const bool smokeOpen = tree->isExpanded(ViewIndex(ids.smoke));
    auto emitter = std::static_pointer_cast<Particle3DEffect>(
                       std::dynamic_pointer_cast<Effect3DLayer>(shown.model->Composition()->Layers().At(0))->Effect())
                       ->RootEmitterSystems()
                       .Front();

    QUndoStack* undo = editor.Undo();
    const int before = undo->count();
    QTest::keyClick(tree, Qt::Key_Delete);
    ASSERT_EQ(undo->count(), before + 1);
    EXPECT_EQ(undo->text(before), QStringLiteral("Remove Particle System(s)"));
    EXPECT_FALSE(ViewIndex(ids.sparks).isValid());
    EXPECT_FALSE(shown.model->TreeItemForID(ids.sparks));
    ASSERT_EQ(emitter->ParticleSystems().Count(), 1u);
    EXPECT_EQ(emitter->ParticleSystems().Front()->ID(), ids.smoke);

    QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(undo->index(), before);
    ASSERT_EQ(emitter->ParticleSystems().Count(), 2u);
    EXPECT_EQ(emitter->ParticleSystems().Front()->ID(), ids.sparks);
    QTRY_VERIFY_WITH_TIMEOUT(ViewIndex(ids.sparks).isValid(), 5000);
    // Back in its place above its sibling, under the same emitter.
    EXPECT_EQ(ViewIndex(ids.sparks).parent(), ViewIndex(ids.smoke).parent());
    EXPECT_LT(ViewIndex(ids.sparks).row(), ViewIndex(ids.smoke).row());
    EXPECT_EQ(shown.model->TreeItemForID(ids.sparks)->Label(), QStringLiteral("Sparks"));
    // Open again as it was when removed; the sibling untouched.
    EXPECT_TRUE(tree->isExpanded(ViewIndex(ids.sparks)));
    EXPECT_EQ(tree->isExpanded(ViewIndex(ids.smoke)), smokeOpen);
}

TEST_F(ParticleTreeEndToEnd, ResetOnAnExplodingSphereEmitterMakesAPointWithARandomTrajectory)
{
    auto effect = std::static_pointer_cast<Particle3DEffect>(
        std::dynamic_pointer_cast<Effect3DLayer>(shown.model->Composition()->Layers().At(0))->Effect());
    auto emitter = effect->RootEmitterSystems().Front();
    const auto sphere = emitter->Shape();
    const auto explode = emitter->DirectionStrategy();
    ASSERT_EQ(sphere->TypeCode(), int(EmitterShapeSphere));
    const QStringList sphereRows = ChildLabels(sphere->ID());
    EXPECT_TRUE(sphereRows.contains(QStringLiteral("Slices")));
    EXPECT_FALSE(ChildLabels(explode->ID()).contains(QStringLiteral("Seed")));

    // Reset works on the rows under the selected one: the emitter's shape and trajectory.
    Click(ids.emitter);
    QUndoStack* undo = editor.Undo();
    const int before = undo->count();
    QTest::keyClick(tree, Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(undo->count(), before + 1);
    EXPECT_EQ(undo->text(before), QStringLiteral("Reset Selection"));
    const auto point = emitter->Shape();
    const auto random = emitter->DirectionStrategy();
    EXPECT_EQ(point->TypeCode(), int(EmitterShapePoint));
    EXPECT_EQ(random->TypeCode(), int(DirectionRandom));
    // The tree shows the new parts' rows: a random trajectory's "Seed", no sphere rows.
    QTRY_VERIFY_WITH_TIMEOUT(ViewIndex(random->ID()).isValid(), 5000);
    EXPECT_TRUE(ViewIndex(point->ID()).isValid());
    EXPECT_FALSE(shown.model->TreeItemForID(sphere->ID()));
    EXPECT_FALSE(shown.model->TreeItemForID(explode->ID()));
    EXPECT_TRUE(ChildLabels(random->ID()).contains(QStringLiteral("Seed")));
    EXPECT_FALSE(ChildLabels(point->ID()).contains(QStringLiteral("Slices")));

    QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(undo->index(), before);
    EXPECT_EQ(emitter->Shape(), sphere);
    EXPECT_EQ(emitter->DirectionStrategy(), explode);
    QTRY_VERIFY_WITH_TIMEOUT(ViewIndex(sphere->ID()).isValid(), 5000);
    EXPECT_TRUE(ViewIndex(explode->ID()).isValid());
    EXPECT_FALSE(shown.model->TreeItemForID(random->ID()));
    EXPECT_EQ(ChildLabels(sphere->ID()), sphereRows);
}

} // namespace
