// The rows of a particle layer's deflector and force in the real main window: a saved shot with
// a particle layer that has a deflector shaped by a layer and a turbulence force is opened, the
// shot's panel opened from its row in the bin; the deflector's and the force's groups show their
// rows; a shape and a type picked from their rows' lists give rows of their own kind in their
// place, and Edit > Undo brings the old rows back.

#include "ViewerE2EFixture.h"
#include "common/rows/PropertyTreeItemModel.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "inspector/PropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"
#include "media/MediaEndToEnd.h"
#include "media/MediaTreeWidget.h"
#include "shell/CompositionTimelinePanel.h"
#include "support/ComboBoxPick.h"
#include "support/SentMouse.h"

#include <QComboBox>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kesp::ui;
using namespace kesp::ledra;
using Lines = std::vector<std::string>;

namespace {

struct Ids {
    qvtl::QvID shot = qvtl::QvID::Null();
    qvtl::QvID layer = qvtl::QvID::Null();
    qvtl::QvID effect = qvtl::QvID::Null();
    qvtl::QvID deflector = qvtl::QvID::Null();
    qvtl::QvID force = qvtl::QvID::Null();
};

/// The red plane shot with a particle layer on top whose effect has the deflector "Floor",
/// shaped by a layer, and the turbulence force "Wind".
QString WriteProject(zdtest::TempFolder& folder, Ids& ids)
{
    using namespace kesp::pyxa;
    Editor writer;
    const auto [shot, plane] = writer.NewRedPlaneShotProject();
    auto layer = Pyxa::CreateEffect3DLayer(EffectGUID::Particle3DEffect, nullptr, 640, 360);
    layer->SetStartFrame(0);
    layer->SetEndFrame(50);
    layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    auto& effect = static_cast<Particle3DEffect&>(*layer->Effect());
    auto deflector = Deflector::Create(L"Floor");
    deflector->SetShape(DeflectorShape::Create(DeflectorShapeLayer));
    effect.Deflectors().PushBack(deflector);
    auto force = Force::Create(L"Wind");
    force->SetStrategy(ForceStrategy::Create(ForceTurbulence));
    effect.Forces().PushBack(force);
    shot->Layers().Insert(0, layer);
    ids = {shot->ID(), layer->ID(), effect.ID(), deflector->ID(), force->ID()};
    const QString path = folder.Path("rows.zavpx");
    EXPECT_TRUE(writer.window->SaveProjectToFile(path));
    return path;
}

Lines Labels(const std::shared_ptr<common::TreeItem>& row)
{
    Lines labels;
    if (row)
        for (const auto& child : row->Children())
            labels.push_back(child->Label().toStdString());
    return labels;
}

} // namespace

TEST(ShotRowsEndToEnd, DeflectorsAndForcesShowTheirGroupsAndAPickedShapeOrTypeGivesItsRowsThatUndoTakesBack)
{
    zdtest::TempFolder folder;
    Ids ids;
    const QString path = WriteProject(folder, ids);
    Editor editor;
    ASSERT_TRUE(OpenSavedProject(editor, path));
    QApplication::setActiveWindow(editor.window.get());
    media::MediaPanelWidget* content = zdtest::MediaContent(editor);
    ASSERT_TRUE(content);

    // The shot's row double-clicked in the bin: its panel opens.
    QWidget* shotRow = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (shotRow = content->Tree()->RowWidget(ids.shot)) != nullptr && shotRow->isVisible(); }, 20000));
    zdtest::DoubleClick(shotRow, Qt::LeftButton, Qt::NoModifier, shotRow->rect().center());
    DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    CompositionTimelinePanel* shotPanel = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (shotPanel = screen->PanelManager().CompositionPanel(ids.shot, -100)) != nullptr; }, 10000))
        << "the shot's panel opens";
    ASSERT_TRUE(shotPanel->Content());
    const std::shared_ptr<composition::CompositionModel> model = shotPanel->Content()->Model();
    ASSERT_TRUE(model);
    common::TimelinePropertyTree* tree = TreeOf(screen, ids.shot);
    ASSERT_TRUE(tree);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->isVisible() && tree->viewport()->height() > 100; }, 10000));

    const auto Row = [&](const qvtl::QvID& id) { return model->Rows().FindByID(id); };
    const auto Keyed = [&](const std::string& key) { return model->Rows().FindByKey(key); };
    const auto viewIndex = [&](const std::shared_ptr<common::TreeItem>& row) {
        const QModelIndex source = row ? model->PropertyTreeModel().IndexFromItem(row) : QModelIndex();
        return source.isValid() ? tree->FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0))
                                : QModelIndex();
    };
    // A row opened or closed by a click on its arrow, left of the row.
    const auto toggle = [&](const std::shared_ptr<common::TreeItem>& row, bool expanded) {
        const QModelIndex index = viewIndex(row);
        ASSERT_TRUE(index.isValid());
        if (tree->isExpanded(index) == expanded)
            return;
        const QRect rect = tree->visualRect(index);
        ASSERT_TRUE(tree->viewport()->rect().contains(rect.center())) << row->Label().toStdString() << " in view";
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rect.left() - tree->indentation() / 2, rect.center().y()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return tree->isExpanded(viewIndex(row)) == expanded; }, 5000))
            << row->Label().toStdString() << (expanded ? " opens" : " closes");
    };
    // The list on the row, picked from by clicks.
    const auto pick = [&](const std::shared_ptr<common::TreeItem>& row, const QString& entry) {
        const QModelIndex index = viewIndex(row);
        ASSERT_TRUE(index.isValid());
        QWidget* widget = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                widget = common::PropertyTree::RowWidgetAt(tree, viewIndex(row));
                return widget && widget->isVisible();
            },
            5000))
            << row->Label().toStdString() << " shows its row";
        auto* list = widget->findChild<QComboBox*>();
        ASSERT_TRUE(list) << row->Label().toStdString();
        ASSERT_TRUE(zdtest::PickFromComboBox(list, entry)) << entry.toStdString();
    };

    const std::string effectText = ids.effect.ToStdString();
    const auto deflectorRow = Row(ids.deflector);
    ASSERT_TRUE(deflectorRow);
    EXPECT_EQ(deflectorRow->Parent(), Keyed(effectText + "deflectors"));
    EXPECT_EQ(deflectorRow->Label(), "Floor");
    EXPECT_EQ(Labels(deflectorRow), (Lines{"General", "Shape"}));
    EXPECT_EQ(Labels(deflectorRow->Children()[0]),
              (Lines{"Active", "Front Face", "Back Face", "Kill Particles", "Kill Mobile Emitters"}));
    const auto* effectLayer = dynamic_cast<Effect3DLayer*>(model->Composition()->Layers().At(0).get());
    ASSERT_TRUE(effectLayer);
    const auto& particles = static_cast<kesp::pyxa::Particle3DEffect&>(*effectLayer->Effect());
    const auto deflector = particles.Deflectors().Front();
    const auto force = particles.Forces().Front();
    ASSERT_EQ(deflector->ID(), ids.deflector);
    ASSERT_EQ(force->ID(), ids.force);
    EXPECT_EQ(Labels(Row(deflector->Shape()->ID())), (Lines{"Mask", "Source Layer", "Infinite Plane"}));
    EXPECT_EQ(Row(deflector->Shape()->ID())->OwnerID(), deflector->ID());

    const auto forceRow = Row(ids.force);
    ASSERT_TRUE(forceRow);
    EXPECT_EQ(forceRow->Parent(), Keyed(effectText + "forces"));
    EXPECT_EQ(Labels(forceRow), (Lines{"General", "Shape", "Type"}));
    EXPECT_EQ(Labels(forceRow->Children()[0]), (Lines{"Active", "Kill Particles", "Kill Mobile Emitters"}));
    EXPECT_EQ(Labels(Row(force->Shape()->ID())), (Lines{"Center"}));
    EXPECT_EQ(Labels(Row(force->Strategy()->ID())), (Lines{"Smooth", "Seed", "Strength"}));
    const QModelIndex forceIndex = model->PropertyTreeModel().IndexFromItem(forceRow);
    ASSERT_TRUE(forceIndex.isValid());
    EXPECT_EQ(model->PropertyTreeModel().rowCount(forceIndex), 3);

    // A new shape or type picked from the list on its row gets rows of its own type in its
    // place: the layer's, the deflectors' and the deflector's rows opened for its shape, the
    // deflectors' closed again, and the forces' and the force's opened for its type.
    const auto layerShape = deflector->Shape();
    const auto turbulence = force->Strategy();
    QUndoStack* undo = editor.Undo();
    const int steps = undo->count();
    ASSERT_NO_FATAL_FAILURE(toggle(Row(ids.layer), true));
    ASSERT_NO_FATAL_FAILURE(toggle(Keyed(effectText + "deflectors"), true));
    ASSERT_NO_FATAL_FAILURE(toggle(deflectorRow, true));
    ASSERT_NO_FATAL_FAILURE(pick(Row(layerShape->ID()), QStringLiteral("Cuboid")));
    ASSERT_NO_FATAL_FAILURE(toggle(Keyed(effectText + "deflectors"), false));
    ASSERT_NO_FATAL_FAILURE(toggle(Keyed(effectText + "forces"), true));
    ASSERT_NO_FATAL_FAILURE(toggle(forceRow, true));
    ASSERT_NO_FATAL_FAILURE(pick(Row(turbulence->ID()), QStringLiteral("Attraction")));
    ASSERT_EQ(undo->count(), steps + 2);
    EXPECT_FALSE(Row(layerShape->ID()));
    ASSERT_TRUE(Row(deflector->Shape()->ID()));
    EXPECT_EQ(Row(deflector->ID())->Children()[1], Row(deflector->Shape()->ID()));
    EXPECT_EQ(Row(deflector->Shape()->ID())->Children().size(), 11u);
    EXPECT_EQ(Labels(Row(force->ID())), (Lines{"General", "Shape", "Type"}));
    EXPECT_EQ(Labels(Row(force->Strategy()->ID())), (Lines{"Strength"}));

    // Edit > Undo twice: the old rows are back.
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(undo->index(), steps);
    EXPECT_EQ(deflector->Shape(), layerShape);
    EXPECT_EQ(Labels(Row(layerShape->ID())), (Lines{"Mask", "Source Layer", "Infinite Plane"}));
    EXPECT_EQ(Labels(Row(turbulence->ID())), (Lines{"Smooth", "Seed", "Strength"}));
    EXPECT_EQ(Labels(Row(force->ID())), (Lines{"General", "Shape", "Type"}));
}
