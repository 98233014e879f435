// A particle layer whose emitter takes its shape from a nested shot's layer, copied in the real
// main window; the nested shot's layer is then unrolled from its row's dimension button, which a
// layer-shaped emitter cannot take, and the copy is pasted back with Ctrl+V: the pasted particle
// layer's emitter comes in without the unrolled layer, as the original's has lost it.

#include "ViewerE2EFixture.h"

#include "composition/CompositionModel.h"
#include "composition/rows/LayerPropertyTreeLayerWidget.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "engines/pyxa/parts/EmitterShape.h"
#include "inspector/TimelinePropertyTree.h"
#include "shell/DazezovPanelManager.h"
#include "widgets/MenuOnDemandToolButton.h"

#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace kesp::ui;
using namespace kesp::ledra;
namespace pyxa = kesp::pyxa;

namespace {

struct Ids {
    qvtl::QvID shot = qvtl::QvID::Null();
    qvtl::QvID nested = qvtl::QvID::Null();
    qvtl::QvID particles = qvtl::QvID::Null();
};

/// The emitter's pick of a layer: the first emitter of the particle layer.
qvtl::QvID EmitterPick(const AbstractLayer& layer)
{
    const auto& effect = static_cast<const pyxa::Particle3DEffect&>(*static_cast<const Effect3DLayer&>(layer).Effect());
    return boost::get<qvtl::QvID>(effect.RootEmitterSystems().Front()->Shape()->Properties()->StaticValue("layerID"));
}

/// The fixture's shot with a camera, a flat layer of a nested shot and, on top, a particle layer
/// whose emitter is shaped like that layer.
QString WriteProject(zdtest::TempFolder& folder, Ids& ids)
{
    Editor writer;
    const auto [shot, plane] = writer.NewRedPlaneShotProject();
    ids.shot = shot->ID();
    const auto add = [&shot](const std::shared_ptr<AbstractLayer>& layer) {
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        shot->Layers().Insert(0, layer);
    };
    add(CameraLayer::Create(L"Camera", 0, 50));
    const auto inner = CompositionAsset::Create(L"Inner", shot->Settings());
    writer.Project()->Assets().All().PushBack(inner);
    const auto nested = AssetLayer::Create(inner->ID(), L"Nested", 0, 50, true, true);
    add(nested);
    ids.nested = nested->ID();
    const auto particles = pyxa::Pyxa::CreateEffect3DLayer(pyxa::EffectGUID::Particle3DEffect, nullptr, 640, 360);
    particles->SetStartFrame(0);
    particles->SetEndFrame(50);
    const auto& effect = static_cast<pyxa::Particle3DEffect&>(*particles->Effect());
    const auto& emitter = effect.RootEmitterSystems().Front();
    emitter->SetShape(pyxa::EmitterShape::Create(pyxa::EmitterShapeLayer));
    emitter->Shape()->Properties()->SetStaticValue("layerID", PropertyValue(nested->ID()));
    add(particles);
    ids.particles = particles->ID();
    const QString path = folder.Path("layer-shaped.zavpx");
    EXPECT_TRUE(writer.window->SaveProjectToFile(path));
    return path;
}

TEST(UnrolledPickPasteEndToEnd, APastedEmitterShapedLikeALayerThatWasUnrolledSinceComesInWithoutIt)
{
    zdtest::TempFolder folder;
    Ids ids;
    const QString path = WriteProject(folder, ids);
    Editor editor;
    DazezovScreen* screen = OpenFixtureShot(editor, path, ids.shot);
    ASSERT_TRUE(screen);
    QWidget* panel = screen->PanelManager().PanelByID(ids.shot);
    auto* tree =
        panel ? panel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties")) : nullptr;
    ASSERT_TRUE(tree);
    QTRY_VERIFY_WITH_TIMEOUT(tree->isVisible(), 10000);
    const auto model = std::dynamic_pointer_cast<composition::CompositionModel>(tree->Model());
    ASSERT_TRUE(model);
    const auto shot = model->Composition();
    ASSERT_TRUE(shot && shot->Layers().size() == 4u);
    const auto particles = shot->Layers().GetByID(ids.particles);
    const auto nested = shot->Layers().GetByID(ids.nested);
    ASSERT_TRUE(particles && nested);
    ASSERT_EQ(EmitterPick(*particles), ids.nested);

    // The particle layer's row clicked and copied.
    editor.window->activateWindow();
    QRect row;
    QTRY_VERIFY_WITH_TIMEOUT((row = RowRect(tree, model, ids.particles)).isValid(), 10000);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(row.left() + 40, row.center().y()));
    QTRY_COMPARE_WITH_TIMEOUT(composition::CompositionTools::SelectedLayers(*model).size(), std::size_t(1), 5000);
    QTRY_VERIFY(tree->hasFocus());
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);

    // The nested shot's layer unrolled from its row's dimension button: the original emitter
    // loses it.
    composition::LayerPropertyTreeLayerWidget* nestedRow = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((nestedRow = LayerRowOf(panel, ids.nested)) != nullptr, 10000);
    QToolButton* dimensionButton = nestedRow->Controls().dimensionButton.data();
    ASSERT_TRUE(dimensionButton);
    ASSERT_TRUE(PickFromMenus([dimensionButton] { QTest::mouseClick(dimensionButton, Qt::LeftButton); },
                              {QStringLiteral("3D Unrolled")}));
    ASSERT_EQ(nested->Dimension(), LayerDimensions_3DUnrolled);
    EXPECT_TRUE(EmitterPick(*particles).IsNull());

    // Ctrl+V: the copy on top, its emitter without the unrolled layer.
    editor.window->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT((row = RowRect(tree, model, ids.particles)).isValid(), 10000);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(row.left() + 40, row.center().y()));
    QTRY_VERIFY(tree->hasFocus());
    QUndoStack* undo = editor.Undo();
    const int before = undo->index();
    QTest::keyClick(tree, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(undo->index(), before + 1);
    EXPECT_EQ(undo->text(before), QStringLiteral("Paste Layer(s)"));
    ASSERT_EQ(shot->Layers().size(), 5u);
    const auto copy = shot->Layers().At(0);
    ASSERT_NE(copy->ID(), ids.particles);
    ASSERT_EQ(copy->Type(), LayerType_Effect3D);
    EXPECT_TRUE(EmitterPick(*copy).IsNull());
}

} // namespace
