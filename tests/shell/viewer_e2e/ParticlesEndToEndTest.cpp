// Particles in the real main window, end to end: a saved project's shot holds a particle layer
// whose sphere emitter sits beside a red plane. The viewer shows the particles as white sprites;
// typing a higher "Particles Per Second" into the system's row in the shot's panel adds sprites
// in the viewer, and Ctrl+Z takes them away again.

#include "ViewerE2EFixture.h"

#include "engines/kivo/DoubleEditorWidget.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/Particle3DEffect.h"

#include <QLineEdit>
#include <QTest>
#include <QUndoStack>

using namespace kesp::ui;
using namespace kesp::ledra;
using namespace kesp::pyxa;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

struct ParticleIds {
    qvtl::QvID shot;
    qvtl::QvID system;
};

/// A shot of 640 x 360 with the red plane in the middle and a particle layer whose sphere
/// emitter, right of the plane, has released 20 white particles by frame 0 (the effect runs two
/// seconds ahead) that barely move.
QString WriteParticleProject(zdtest::TempFolder& folder, ParticleIds& ids)
{
    Editor editor;
    const auto [shot, plane] = editor.NewRedPlaneShotProject();
    ids.shot = shot->ID();
    auto layer = Pyxa::CreateEffect3DLayer(EffectGUID::Particle3DEffect, nullptr, 640, 360);
    layer->SetStartFrame(0);
    layer->SetEndFrame(50);
    layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    auto& effect = static_cast<Particle3DEffect&>(*layer->Effect());
    effect.Properties()->SetStaticValue("timeShift", 2.0f);
    auto emitter = RootEmitterSystem::Create(L"Emitter");
    emitter->SetParentID(effect.ID());
    emitter->SetShape(EmitterShapeSphere);
    emitter->Shape()->Properties()->SetStaticValue("position", Point3{210, 0, 0});
    emitter->Shape()->Properties()->SetStaticValue("radius", 100.0f);
    emitter->SetDirectionStrategy(DirectionStrategy::Create(DirectionRandom));
    auto system = ParticleSystem::Create(L"Sparks");
    system->SetParentID(emitter->ID());
    auto& p = *system->Properties();
    p.SetStaticValue("particlesPerSecond", 10.0f);
    p.SetStaticValue("life", 10.0f);
    p.SetStaticValue("speed", 1.0f);
    system->Texture()->Properties()->SetStaticValue("source", int(TextureSourceNone));
    emitter->ParticleSystems().PushBack(system);
    effect.RootEmitterSystems().PushBack(emitter);
    ids.system = system->ID();
    shot->Layers().Insert(0, layer);
    const QString path = folder.Path(QStringLiteral("particles.zavpx"));
    EXPECT_TRUE(editor.window->SaveProjectToFile(path));
    return path;
}

/// White pixels of the view's picture (the plane is red, the background black).
int WhitePixels(viewer::OpenGLView* view)
{
    const QImage image = view->grabFramebuffer();
    int white = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            white += c.red() > 200 && c.green() > 200 && c.blue() > 200;
        }
    return white;
}

TEST(ParticlesEndToEnd, RaisingParticlesPerSecondAddsSpritesAndUndoTakesThemAway)
{
    zdtest::TempFolder folder;
    ParticleIds ids;
    const QString path = WriteParticleProject(folder, ids);
    Editor editor;
    // As start-up does: the particle engine with the (here empty) textures folder.
    editor.document->SetParticleEngine(Pyxa::Create({L"*.png"}, std::wstring()));
    DazezovScreen* screen = OpenFixtureShot(editor, path, ids.shot);
    ASSERT_TRUE(screen);
    const ShownShot shown = ShowShotInViewer(editor, screen, ids.shot);
    ASSERT_TRUE(shown.view && shown.model);
    viewer::OpenGLView* view = shown.view;
    QWidget* shotPanel = screen->PanelManager().PanelByID(ids.shot);
    ASSERT_TRUE(shotPanel);
    QTRY_VERIFY_WITH_TIMEOUT(view->width() > 100 && view->height() > 100, 10000);
    QTest::qWait(500); // the docks settle the view's size

    // Twenty flat sprites of 8 shot pixels a side: a steady count of white pixels.
    QTRY_VERIFY_WITH_TIMEOUT(WhitePixels(view) > 100, 60000);
    QTest::qWait(300);
    const int few = WhitePixels(view);

    // The system's "Particles Per Second" row, typed into as a user does.
    auto* tree = shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
    ASSERT_TRUE(tree);
    tree->expandAll();
    QCoreApplication::processEvents();
    const auto row = shown.model->Rows().FindByKey(common::TreeItem::MakePropertyKey(ids.system, "particlesPerSecond"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Label(), QStringLiteral("Particles Per Second"));
    tree->OpenAllRowEditors();
    const QModelIndex source = shown.model->PropertyTreeModel().IndexFromItem(row);
    const QModelIndex cell = tree->FilterProxyModel()->mapFromSource(source.sibling(source.row(), 1));
    auto* editorWidget = qobject_cast<kivo::DoubleEditorWidget*>(tree->indexWidget(cell));
    ASSERT_TRUE(editorWidget);
    QLineEdit* field = editorWidget->SpinBox()->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    QUndoStack* undo = editor.Undo();
    const int steps = undo->count();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("80"));
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(undo->count(), steps + 1);
    EXPECT_DOUBLE_EQ(editorWidget->Value(), 80.0);
    QTRY_VERIFY_WITH_TIMEOUT(WhitePixels(view) > few * 2, 30000);

    // Ctrl+Z: the rate and the picture are back.
    QApplication::setActiveWindow(editor.window.get());
    QTest::keyClick(editor.window.get(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(WhitePixels(view) - few) <= few / 20, 30000);
}

} // namespace
