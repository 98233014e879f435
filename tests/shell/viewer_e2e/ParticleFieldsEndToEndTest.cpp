// Forces and deflectors in the real main window, end to end: a saved project's shot holds a
// particle layer whose point emitter, right of the red plane, sends a column of white sprites
// straight up through a black floor layer lying flat (edge-on to the camera) at y = 0. The user
// inserts a deflector with the Deflectors group's "+" and makes it the floor's plane, or inserts a
// force with the Forces group's "+" and makes it turbulence; the viewer shows the particles turned
// back under the floor, or blown off their column, and one Ctrl+Z brings back the picture shown
// before the last pick.

#include "ParticleShotFixture.h"
#include "ViewerE2EFixture.h"
#include "WindowSteps.h"

#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/groups/PropertyGroupFactory.h"
#include "composition/rows/ChoiceRowWidgets.h"
#include "composition/rows/GroupRowWidgets.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "inspector/TimelinePropertyTree.h"
#include "inspector/editors/LayerComboBox.h"
#include "render/ParticleSprites.h"
#include "support/ComboBoxPick.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

using namespace kesp::ui;
using namespace kesp::ledra;
using namespace kesp::pyxa;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

constexpr double kColumnX = 200.0; // the emitter's x in the shot, right of the red plane

/// The shot: the emitter at (200, -40, 0) sends 20 particles a second straight up at 120 px/s;
/// they bounce whole. Under the particle layer a black 600 x 600 solid lies flat at y = 0.
QString WriteFieldsProject(zdtest::TempFolder& folder, ParticleShotIds& ids)
{
    ParticleShotSettings settings;
    settings.file = QStringLiteral("fields.zavpx");
    settings.timeShift = 0.0f;
    settings.shape = EmitterShapePoint;
    settings.shapeValues = [](PropertyManager& shape) {
        shape.SetStaticValue("position", Point3{float(kColumnX), -40, 0});
    };
    settings.trajectory = DirectionTarget;
    settings.trajectoryValues = [](PropertyManager& trajectory) {
        trajectory.SetStaticValue("target", Point3{float(kColumnX), 1000, 0});
    };
    settings.systems = {{L"Sparks",
                         [](PropertyManager& p) {
                             p.SetStaticValue("particlesPerSecond", 20.0f);
                             p.SetStaticValue("life", 10.0f);
                             p.SetStaticValue("speed", 120.0f);
                             p.SetStaticValue("bounce", 100.0f);
                         },
                         true}};
    settings.shotExtras = [](const Editor& editor, const std::shared_ptr<CompositionAsset>& shot) {
        auto solid = SolidAsset::Create(L"Floor", KespColor(0.0f, 0.0f, 0.0f, 1.0f, false), 600, 600, 1.0);
        editor.Project()->Assets().All().PushBack(solid);
        auto floor = AssetLayer::Create(solid->ID(), L"Floor", 0, 50, true, true);
        floor->SetDimension(LayerDimensions_3DPlane);
        floor->Properties()->SetStaticValue("position", PropertyValue(Point3{0, 0, 0}));
        floor->Properties()->SetStaticValue("rotationX", PropertyValue(90.0f));
        floor->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        shot->Layers().PushBack(floor);
    };
    return WriteParticleShot(folder, settings, ids);
}

/// Opens the combo box's list with a click, as a user does, and clicks the entry whose text holds
/// `text`.
void Pick(QComboBox* combo, const QString& text)
{
    ASSERT_TRUE(zdtest::PickFromComboBox(combo, [&text](const QString& entry) { return entry.contains(text); }))
        << text.toStdString() << " from the list";
}

/// Counts of the sprites' white pixels in the shot's frame: above the floor, below it (each
/// beyond a bouncing sprite's reach), and more
/// than 14 shot pixels to either side of the emitter's column.
struct Sprites {
    int above = 0;
    int below = 0;
    int offColumn = 0;
};

Sprites Count(const QImage& image, const ViewMapping& mapping)
{
    Sprites n;
    const QRect frame = QRectF(mapping.ToView(-320, 180), mapping.ToView(320, -180)).toAlignedRect() & image.rect();
    // A sprite bouncing off the floor reaches half its side over it.
    const double floorRow = mapping.ToView(0, 0).y();
    const double reach = (viewer::kUntexturedSide / 2.0 + 2.0) * mapping.scale;
    const double left = mapping.ToView(kColumnX - 14, 0).x();
    const double right = mapping.ToView(kColumnX + 14, 0).x();
    for (int y = frame.top() + 1; y < frame.bottom(); ++y)
        for (int x = frame.left() + 1; x < frame.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 150 || c.green() < 150 || c.blue() < 150)
                continue;
            if (y < floorRow - reach)
                ++n.above;
            else if (y > floorRow + reach)
                ++n.below;
            if (x < left || x > right)
                ++n.offColumn;
        }
    return n;
}

/// Pixels that differ by more than 24 in some channel.
int Differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            n += std::abs(p.red() - q.red()) > 24 || std::abs(p.green() - q.green()) > 24
                || std::abs(p.blue() - q.blue()) > 24;
        }
    return n;
}

/// The saved shot opened in the main window, its shot shown in the viewer at frame 0.
struct FieldsShot {
    void Open()
    {
        const QString path = WriteFieldsProject(folder, ids);
        editor.document->SetParticleEngine(Pyxa::Create({L"*.png"}, std::wstring()));
        screen = OpenFixtureShot(editor, path, ids.shot);
        ASSERT_TRUE(screen);
        shown = ShowShotInViewer(editor, screen, ids.shot);
        ASSERT_TRUE(shown.view && shown.model);
        QImage image;
        WaitForRedPlane(shown.view, image, mapping);
        QWidget* shotPanel = screen->PanelManager().PanelByID(ids.shot);
        ASSERT_TRUE(shotPanel);
        tree = shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
        ASSERT_TRUE(tree);
        const auto shot = std::dynamic_pointer_cast<CompositionAsset>(editor.Project()->Assets().GetByID(ids.shot));
        ASSERT_TRUE(shot);
        for (std::size_t i = 0; i < shot->Layers().Count() && !effect; ++i)
            if (const auto layer = std::dynamic_pointer_cast<Effect3DLayer>(shot->Layers().At(i)))
                effect = std::dynamic_pointer_cast<Particle3DEffect>(layer->Effect());
        ASSERT_TRUE(effect);
    }

    /// The tree's index of `row`, its first column; invalid while the tree has not taken it in.
    QModelIndex IndexOf(const std::shared_ptr<common::TreeItem>& row) const
    {
        const QModelIndex source = shown.model->PropertyTreeModel().IndexFromItem(row);
        if (!source.isValid())
            return QModelIndex();
        return tree->FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0));
    }

    /// Opens the rows above `row` by their arrows and pages it into view by the tree's scroll
    /// bar, as a user does; the row's index.
    QModelIndex ShowRow(const std::shared_ptr<common::TreeItem>& row)
    {
        QModelIndex index;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (index = IndexOf(row)).isValid(); }, 10000))
            << row->Label().toStdString() << " in the tree";
        if (!index.isValid())
            return QModelIndex();
        OpenRowsAbove(tree, index, RowsOutOfView::Scroll);
        return ::testing::Test::HasFatalFailure() ? QModelIndex() : index;
    }

    /// The row widget of class `T` the tree shows for `row`, once it is scrolled into view.
    template <class T>
    T* Shown(const std::shared_ptr<common::TreeItem>& row)
    {
        EXPECT_TRUE(row);
        if (!row || !ShowRow(row).isValid())
            return nullptr;
        T* found = nullptr;
        const auto look = [&] {
            for (T* each : tree->findChildren<T*>())
                if (each->Item() == row && each->isVisible())
                    return (found = each) != nullptr;
            return false;
        };
        EXPECT_TRUE(QTest::qWaitFor(look, 10000)) << row->Label().toStdString();
        return found;
    }

    /// Clicks the "+" of the effect's group `key`.
    template <class T>
    void ClickInsert(const char* key)
    {
        auto* group =
            Shown<T>(shown.model->Rows().FindByKey(composition::PropertyGroupFactory::GroupKey(effect->ID(), key)));
        ASSERT_TRUE(group);
        QTest::mouseClick(group->InsertButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    /// The editor widget of the property row `key` of object `owner`.
    QWidget* RowEditor(const qvtl::QvID& owner, const char* key)
    {
        const auto row = shown.model->Rows().FindByKey(common::TreeItem::MakePropertyKey(owner, key));
        EXPECT_TRUE(row) << key;
        if (!row)
            return nullptr;
        const QModelIndex index = ShowRow(row);
        if (!index.isValid())
            return nullptr;
        // The editor the tree opens itself for the shown row.
        QWidget* editor = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                editor = tree->indexWidget(index.sibling(index.row(), 1));
                return editor && editor->isVisible();
            },
            10000))
            << key << "'s editor";
        return editor;
    }

    /// The view's picture once it has stopped changing for a second.
    QImage Settled()
    {
        QImage last = shown.view->grabFramebuffer();
        for (int settled = 0, tries = 0; settled < 5 && tries < 600; ++tries) {
            QTest::qWait(200);
            const QImage now = shown.view->grabFramebuffer();
            settled = now == last ? settled + 1 : 0;
            last = now;
        }
        return last;
    }

    zdtest::TempFolder folder;
    ParticleShotIds ids;
    Editor editor;
    DazezovScreen* screen = nullptr;
    ShownShot shown;
    ViewMapping mapping;
    common::TimelinePropertyTree* tree = nullptr;
    std::shared_ptr<Particle3DEffect> effect;
};

TEST(ParticleFieldsEndToEnd, ADeflectorOnTheFloorOrTurbulenceMovesTheParticlesAndCtrlZRestoresThePicture)
{
    const struct {
        const char* name;
        /// Inserts the part and makes every pick but the last; returns the last pick's combo and entry.
        std::function<std::pair<QComboBox*, QString>(FieldsShot&)> prepare;
        std::function<void(const Sprites& before, const Sprites& after)> check;
    } cases[] = {
        {"a deflector on the floor's plane",
         [](FieldsShot& t) -> std::pair<QComboBox*, QString> {
             t.ClickInsert<composition::DeflectorGroupWidget>("deflectors");
             EXPECT_EQ(t.effect->Deflectors().Count(), 1u);
             if (t.effect->Deflectors().Count() != 1)
                 return {nullptr, {}};
             const auto deflector = t.effect->Deflectors().At(0);
             auto* shape = t.Shown<composition::LayerPropertyTreeDeflectorShapeWidget>(
                 t.shown.model->Rows().FindByID(deflector->Shape()->ID()));
             EXPECT_TRUE(shape);
             if (!shape)
                 return {nullptr, {}};
             Pick(shape->Combo(), QStringLiteral("Layer"));
             EXPECT_EQ(deflector->Shape()->Type(), int(DeflectorShapeLayer));
             return {qobject_cast<common::LayerComboBox*>(t.RowEditor(deflector->Shape()->ID(), "layerID")),
                     QStringLiteral("Floor")};
         },
         [](const Sprites& before, const Sprites& after) {
             // Before, the column rises past the floor; after, every sprite is under it.
             EXPECT_GT(before.above, 40);
             EXPECT_EQ(after.above, 0);
             EXPECT_GT(after.below, before.below);
         }},
        {"turbulence",
         [](FieldsShot& t) -> std::pair<QComboBox*, QString> {
             t.ClickInsert<composition::ForceGroupWidget>("forces");
             EXPECT_EQ(t.effect->Forces().Count(), 1u);
             if (t.effect->Forces().Count() != 1)
                 return {nullptr, {}};
             const auto force = t.effect->Forces().At(0);
             auto* strategy = t.Shown<composition::LayerPropertyTreeForceStrategyWidget>(
                 t.shown.model->Rows().FindByID(force->Strategy()->ID()));
             return {strategy ? strategy->Combo() : nullptr, QStringLiteral("Turbulence")};
         },
         [](const Sprites& before, const Sprites& after) {
             // A force up the column keeps the sprites on it; turbulence blows them off it.
             EXPECT_GT(before.above + before.below, 40);
             EXPECT_EQ(before.offColumn, 0);
             EXPECT_GT(after.offColumn, 40);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FieldsShot t;
        t.Open();
        ASSERT_FALSE(HasFatalFailure());
        // Frame 25: a second of particles, the oldest 120 px up.
        ASSERT_TRUE(MovePlayheadTo(t.editor, t.shown.view, *t.shown.model, 25));
        const auto [combo, entry] = c.prepare(t);
        ASSERT_TRUE(combo);
        const QImage before = t.Settled();
        QUndoStack* undo = t.editor.Undo();
        const int steps = undo->count();
        Pick(combo, entry);
        EXPECT_EQ(undo->count(), steps + 1);
        QImage after;
        EXPECT_TRUE(QTest::qWaitFor([&] { return Differing((after = t.Settled()), before) > 20; }, 60000));
        c.check(Count(before, t.mapping), Count(after, t.mapping));

        // One Ctrl+Z: the picture before the pick.
        QApplication::setActiveWindow(t.editor.window.get());
        QTest::keyClick(t.editor.window.get(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(undo->count() - undo->index(), 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Differing(t.shown.view->grabFramebuffer(), before) == 0; }, 60000));
    }
}

} // namespace
