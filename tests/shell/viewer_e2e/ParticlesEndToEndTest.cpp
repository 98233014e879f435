// Particles in the real main window, end to end: a saved project's shot holds a particle layer
// whose sphere emitter sits beside a red plane. The viewer shows the particles as white sprites;
// typing a higher "Particles Per Second" into the system's row in the shot's panel adds sprites
// in the viewer, and Ctrl+Z takes them away again.

#include "ParticleShotFixture.h"
#include "ViewerE2EFixture.h"
#include "WindowSteps.h"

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
    ParticleShotSettings settings;
    settings.file = QStringLiteral("particles.zavpx");
    settings.timeShift = 2.0f;
    settings.shape = EmitterShapeSphere;
    settings.shapeValues = [](PropertyManager& shape) {
        shape.SetStaticValue("position", Point3{210, 0, 0});
        shape.SetStaticValue("radius", 100.0f);
    };
    settings.trajectory = DirectionRandom;
    settings.systems = {{L"Sparks",
                         [](PropertyManager& p) {
                             p.SetStaticValue("particlesPerSecond", 10.0f);
                             p.SetStaticValue("life", 10.0f);
                             p.SetStaticValue("speed", 1.0f);
                         },
                         true}};
    ParticleShotIds written;
    const QString path = WriteParticleShot(folder, settings, written);
    ids.shot = written.shot;
    ids.system = written.systems.at(0);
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
    const std::string key = common::TreeItem::MakePropertyKey(ids.system, "particlesPerSecond");
    const auto row = shown.model->Rows().FindByKey(key);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Label(), QStringLiteral("Particles Per Second"));
    QModelIndex rate;
    QTRY_VERIFY_WITH_TIMEOUT((rate = PropertyRowIndex(tree, shown.model, key)).isValid(), 10000);
    QApplication::setActiveWindow(editor.window.get());
    ASSERT_NO_FATAL_FAILURE(OpenRowsAbove(tree, rate, RowsOutOfView::Scroll));
    QUndoStack* undo = editor.Undo();
    const int steps = undo->count();
    ASSERT_NO_FATAL_FAILURE(TypeIntoRow(tree, rate, QStringLiteral("80")));
    QCoreApplication::processEvents();
    EXPECT_EQ(undo->count(), steps + 1);
    auto* editorWidget = qobject_cast<kivo::DoubleEditorWidget*>(tree->indexWidget(rate.sibling(rate.row(), 1)));
    ASSERT_TRUE(editorWidget);
    EXPECT_DOUBLE_EQ(editorWidget->Value(), 80.0);
    QTRY_VERIFY_WITH_TIMEOUT(WhitePixels(view) > few * 2, 30000);

    // Ctrl+Z: the rate and the picture are back.
    QApplication::setActiveWindow(editor.window.get());
    QTest::keyClick(editor.window.get(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(WhitePixels(view) - few) <= few / 20, 30000);
}

} // namespace
