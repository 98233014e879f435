// The Lifetime panel in the real main window, end to end: a saved project's particle system
// chosen in the composite-shot panel's tree shows in the Lifetime panel; the "Decline" preset on
// "Scale", and on "Color" the type "Gradient" and a stop clicked in at the end of the bar and made
// red in the swatch's colour dialog, show in the viewer's picture (young sprites about three times
// as wide as old ones, old ones red), one undo step each, and Ctrl+Z takes them all back.

#include "ParticleShotFixture.h"
#include "ViewerE2EFixture.h"
#include "WindowSteps.h"
#include "support/ComboBoxPick.h"

#include "common/CommandProcessor.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "editors/LifeTimeColor.h"
#include "editors/LifeTimeGraph.h"
#include "editors/LifeTimeWidget.h"
#include "engines/kivo/ElidedLabel.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/EffectTypes.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "engines/pyxa/parts/DirectionStrategy.h"
#include "inspector/TimelinePropertyTree.h"
#include "shell/WindowHeaderWidget.h"
#include "widgets/ColorGradient.h"
#include "widgets/ColorGradientWidget.h"
#include "widgets/KespMenuBar.h"
#include "widgets/MenuEventFilter.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

struct Ids {
    qvtl::QvID shot = qvtl::QvID::Null();
    qvtl::QvID system = qvtl::QvID::Null();
};

using Point3 = qvtl::matl::QvPoint<3, float>;

// The stream: a point emitter at (-280, 120) sends particles straight right at 140 pixels a
// second; they live 4 s, so they reach x = 280 as they die. The effect runs 5 s ahead, so the
// stream is whole at frame 0. Flat white squares of 8 pixels at scale 300: 24 pixels a side.
constexpr float kStartX = -280.0f;
constexpr float kStreamY = 120.0f;
constexpr float kLength = 560.0f;
constexpr float kSide = 24.0f;

QString WriteProject(zdtest::TempFolder& folder, Ids& ids)
{
    using namespace kesp::pyxa;
    ParticleShotSettings settings;
    settings.file = QStringLiteral("lifetime.zavpx");
    settings.timeShift = 5.0f;
    settings.shape = EmitterShapePoint;
    settings.shapeValues = [](PropertyManager& shape) {
        shape.SetStaticValue("position", Point3{kStartX, kStreamY, 0});
    };
    settings.trajectory = DirectionTarget;
    settings.trajectoryValues = [](PropertyManager& trajectory) {
        trajectory.SetStaticValue("target", Point3{5000.0f, kStreamY, 0});
    };
    settings.systems = {{L"Sparks",
                         [](PropertyManager& p) {
                             p.SetStaticValue("particlesPerSecond", 100.0f);
                             p.SetStaticValue("life", 4.0f);
                             p.SetStaticValue("speed", kLength / 4.0f);
                             p.SetStaticValue("scale", 300.0f);
                         },
                         true}};
    ParticleShotIds written;
    const QString path = WriteParticleShot(folder, settings, written);
    ids.shot = written.shot;
    ids.system = written.systems.at(0);
    return path;
}

bool IsWhite(const QColor& c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; }
bool IsLit(const QColor& c) { return std::max({c.red(), c.green(), c.blue()}) > 100; }

/// The stream as the viewer shows it, probed near the emitter and near the end of life.
struct StreamPicture {
    float nearHeight = 0, farHeight = 0;
    QColor nearColour, farColour;
    int red = 0; // red pixels in the stream's rows
};

/// Where the stream lies in the view: found from the first picture, with every sprite 24 pixels.
struct StreamPlace {
    QRect band; // the white pixels of the untouched stream
    float zoom = 0; // view pixels per shot pixel

    /// The view column of a life fraction along the stream.
    int Column(float fraction) const
    {
        const float x = kStartX + kLength * fraction; // in the shot, from its centre
        return band.left() + int(std::lround((x - (kStartX - kSide / 2)) * zoom));
    }
};

StreamPicture Probe(const QImage& image, const StreamPlace& place, float nearFraction, float farFraction)
{
    StreamPicture picture;
    // The stream's rows with room for sprites half as tall again; the red plane stays clear of them.
    const int top = place.band.top() - place.band.height() / 2;
    const int bottom = place.band.bottom() + place.band.height() / 2;
    const auto height = [&](int x) {
        int lit = 0;
        for (int y = top; y <= bottom; ++y)
            lit += IsLit(image.pixelColor(x, y));
        return float(lit);
    };
    const int nearX = place.Column(nearFraction), farX = place.Column(farFraction);
    picture.nearHeight = height(nearX);
    picture.farHeight = height(farX);
    picture.nearColour = image.pixelColor(nearX, place.band.center().y());
    picture.farColour = image.pixelColor(farX, place.band.center().y());
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            picture.red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    return picture;
}

TEST(LifetimeEndToEnd, ThePanelEditsTheSystemChosenInTheShotTreeAndUndoTakesItBack)
{
    zdtest::TempFolder folder;
    Ids ids;
    const QString path = WriteProject(folder, ids);
    Editor editor;
    // As start-up does: the particle engine with the (here empty) textures folder.
    editor.document->SetParticleEngine(kesp::pyxa::Pyxa::Create({L"*.png"}, std::wstring()));
    DazezovScreen* screen = OpenFixtureShot(editor, path, ids.shot);
    ASSERT_TRUE(screen);
    const ShownShot shown = ShowShotInViewer(editor, screen, ids.shot);
    ASSERT_TRUE(shown.model && shown.view);
    viewer::OpenGLView* view = shown.view;
    QWidget* shotPanel = screen->PanelManager().PanelByID(ids.shot);
    ASSERT_TRUE(shotPanel);
    auto* tree = shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
    ASSERT_TRUE(tree);

    // The Lifetime panel, opened from its Window menu entry.
    if (!screen->PanelManager().Contains(common::PanelTypeLifetime)) {
        QMenuBar* bar = editor.window->Header()->menuBar;
        QMenu* windows = editor.window->Header()->menuWindow;
        ASSERT_TRUE(bar && windows);
        ASSERT_TRUE(PickFromMenus(
            [&] {
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                                  bar->actionGeometry(windows->menuAction()).center());
            },
            {QStringLiteral("Lifetime")}))
            << "Window > Lifetime";
    }
    ASSERT_TRUE(screen->PanelManager().Contains(common::PanelTypeLifetime));

    // The particle system's row clicked in the shot panel's tree, its parents' rows opened by their arrows.
    const auto row = shown.model->TreeItemForID(ids.system);
    ASSERT_TRUE(row);
    const QModelIndex source = shown.model->PropertyTreeModel().IndexFromItem(row);
    const QModelIndex index = tree->FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0));
    ASSERT_TRUE(index.isValid());
    ASSERT_NO_FATAL_FAILURE(OpenRowsAbove(tree, index, RowsOutOfView::Scroll));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(index).center());
    ASSERT_TRUE(tree->selectionModel()->isSelected(index)) << "the click selects the system's row";

    // The untouched stream: sprites of one size all along, white. Its white pixels place it.
    QTRY_VERIFY_WITH_TIMEOUT(view->width() > 100 && view->height() > 100, 10000);
    QTest::qWait(500); // the docks settle the view's size
    StreamPlace place;
    QTRY_VERIFY_WITH_TIMEOUT(
        (place.band = ColourInk(view->grabFramebuffer(), QRect(0, 0, 100000, 100000), IsWhite)).width() > 100, 60000);
    QTest::qWait(300);
    place.band = ColourInk(view->grabFramebuffer(), QRect(0, 0, 100000, 100000), IsWhite);
    place.zoom = float(place.band.width()) / (kLength + kSide);
    ASSERT_GT(place.zoom, 0.3f);
    // Probes at 5 % and 95 % of the life, where the preset gives scales 1.45 and 0.55.
    constexpr float kNear = 0.05f, kFar = 0.95f;
    const StreamPicture untouched = Probe(view->grabFramebuffer(), place, kNear, kFar);
    EXPECT_NEAR(untouched.nearHeight, kSide * place.zoom, 2.0f);
    EXPECT_NEAR(untouched.farHeight, kSide * place.zoom, 2.0f);
    EXPECT_EQ(untouched.red, 0);
    // The picture a CPU computes from the preset: the side times the scale, linear from 1.5 to 0.5.
    const auto sideAt = [&](float f) { return kSide * (1.5f + (0.5f - 1.5f) * f) * place.zoom; };
    const auto declined = [&](const StreamPicture& p) {
        return std::abs(p.nearHeight - sideAt(kNear)) <= 0.2f * sideAt(kNear) + 1.0f
            && std::abs(p.farHeight - sideAt(kFar)) <= 0.2f * sideAt(kFar) + 1.0f;
    };

    composition::LifeTimeWidget* lifetime = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((lifetime = editor.window->findChild<composition::LifeTimeWidget*>()) != nullptr
                                 && lifetime->isVisible(),
                             20000);
    EXPECT_TRUE(lifetime->findChild<kivo::ElidedLabel*>("labelBreadcrumb")->text().endsWith("> Particles > Sparks"));
    const auto system = shown.model->Object(ids.system, common::TypeNone);
    const auto sparks = boost::any_cast<std::shared_ptr<kesp::pyxa::ParticleSystem>>(system);
    ASSERT_TRUE(sparks);

    auto* list = lifetime->findChild<QListView*>("listView");
    // A property chosen with a click on its row in the panel's list.
    const auto choose = [&](const QString& label) {
        const auto rows = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, label);
        ASSERT_EQ(rows.size(), 1);
        // The panel's list shows its properties at once: the row lies in view, to be clicked.
        ASSERT_TRUE(list->viewport()->rect().contains(list->visualRect(rows[0]).center())) << label.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(rows[0]).center());
        ASSERT_TRUE(list->selectionModel()->isSelected(rows[0])) << label.toStdString();
    };
    QUndoStack* stack = editor.document->CommandProcessor().UndoStack();
    const int before = stack->count();
    choose("Scale");
    auto* decline = lifetime->findChild<QToolButton*>("toolButtonPreset2");
    ASSERT_TRUE(decline && decline->isVisible());
    QTest::mouseClick(decline, Qt::LeftButton);
    ASSERT_EQ(stack->count(), before + 1);
    EXPECT_EQ(stack->text(before), "Set Preset");
    const KeyFrameList& scale = sparks->Properties()->KeyFrames("scaleOverlife");
    ASSERT_EQ(scale.Locations(), (std::vector<int>{0, 1000}));
    EXPECT_GT(boost::get<float>(scale.At(0)->Value()), boost::get<float>(scale.At(1000)->Value()));
    // In the viewer: sprites near the emitter about three times as wide as those near the end.
    StreamPicture picture;
    QTRY_VERIFY_WITH_TIMEOUT(declined(picture = Probe(view->grabFramebuffer(), place, kNear, kFar)), 30000);
    const float ratio = picture.nearHeight / picture.farHeight;
    EXPECT_NEAR(ratio, sideAt(kNear) / sideAt(kFar), 0.2f * sideAt(kNear) / sideAt(kFar));
    EXPECT_NEAR(ratio, 3.0f, 0.6f);
    EXPECT_TRUE(IsWhite(picture.farColour)) << picture.farColour.name().toStdString();

    // "Color": type "Gradient" picked from the type box's opened list, then a red stop at the end
    // of life.
    choose("Color");
    auto* color = lifetime->findChild<composition::LifeTimeColor*>();
    ASSERT_TRUE(color && color->isVisible());
    auto* type = static_cast<QComboBox*>(color->TypeBox());
    const auto typeBefore = sparks->Color().ColorType();
    ASSERT_NE(typeBefore, kesp::pyxa::ColorSettings::Gradient);
    ASSERT_TRUE(zdtest::PickFromComboBox(type, QStringLiteral("Gradient"))) << "Gradient from the type box's list";
    ASSERT_EQ(stack->count(), before + 2);
    EXPECT_EQ(stack->text(before + 1), "Set Particle System Color Type");
    EXPECT_EQ(sparks->Color().ColorType(), kesp::pyxa::ColorSettings::Gradient);
    // A click under the bar at its right end puts a stop at 100, one "Add Keyframe"; the
    // swatch's colour dialog, red typed into its HTML field and OK clicked, makes it red, one
    // "Set Particle System Color Keyframe".
    common::ColorGradient* strip = color->ColorGradient()->Gradient();
    ASSERT_TRUE(strip && strip->isVisible());
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(strip->width() - 13, 18));
    ASSERT_EQ(stack->count(), before + 3);
    EXPECT_EQ(stack->text(before + 2), "Add Keyframe");
    EXPECT_EQ(color->ColorGradient()->SelectedLocation(), 100);
    QWidget* swatch = color->ColorGradient()->Swatch();
    ASSERT_TRUE(swatch && swatch->isVisible());
    bool answered = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
            if (!dialog->isVisible())
                return;
            answer.stop();
            QLineEdit* html = nullptr;
            for (auto* field : dialog->findChildren<QLineEdit*>())
                if (field->isVisible() && field->text().startsWith(QLatin1Char('#')))
                    html = field;
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QPushButton* ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
            if (!html || !ok) {
                QTest::keyClick(dialog, Qt::Key_Escape);
                return;
            }
            QTest::mouseClick(html, Qt::LeftButton);
            QTest::keyClick(html, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(html, QStringLiteral("#ff0000"));
            QTest::keyClick(html, Qt::Key_Tab);
            answered = dialog->currentColor() == QColor(Qt::red);
            QTest::mouseClick(ok, Qt::LeftButton);
        }
    });
    answer.start(50);
    QTest::mouseClick(swatch, Qt::LeftButton);
    EXPECT_TRUE(answered);
    const KeyFrameList& colours = sparks->Properties()->KeyFrames("colorOverlife");
    ASSERT_TRUE(colours.Exists(1000));
    EXPECT_FLOAT_EQ(boost::get<KespColor>(colours.At(1000)->Value()).R(false), 1.0f);
    ASSERT_EQ(stack->count(), before + 4);
    EXPECT_EQ(stack->text(before + 3), "Set Particle System Color Keyframe");
    // The colour over life runs from the seeded white at mid-life to red at death: at 95 % of
    // the life (1, 0.1, 0.1); young sprites stay white.
    // The black stop's picture may still be on show for a moment: wait for the red one.
    const auto isOldRed = [&](const StreamPicture& p) {
        return p.farColour.red() > 200 && p.farColour.green() < 60 && p.farColour.blue() < 60;
    };
    QTRY_VERIFY_WITH_TIMEOUT(isOldRed(picture = Probe(view->grabFramebuffer(), place, kNear, kFar)), 30000);
    EXPECT_TRUE(IsWhite(picture.nearColour)) << picture.nearColour.name().toStdString();
    EXPECT_GT(picture.red, 50);
    EXPECT_TRUE(declined(picture));

    // Ctrl+Z four times: the colour, the stop, the type and the preset go again.
    QApplication::setActiveWindow(editor.window.get());
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(editor.window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(colours.Exists(1000));
    EXPECT_EQ(sparks->Color().ColorType(), typeBefore);
    EXPECT_TRUE(scale.IsEmpty());
    // Both pictures are back: one size all along, no red.
    QTRY_VERIFY_WITH_TIMEOUT((picture = Probe(view->grabFramebuffer(), place, kNear, kFar)).red == 0
                                 && std::abs(picture.nearHeight - untouched.nearHeight) <= 1.0f
                                 && std::abs(picture.farHeight - untouched.farHeight) <= 1.0f,
                             30000);
    EXPECT_TRUE(IsWhite(picture.farColour));
}

} // namespace
