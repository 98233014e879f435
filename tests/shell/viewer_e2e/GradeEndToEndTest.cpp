// Grading by hand in the real main window: "Curves" from the header's effect menu goes on a grey
// plane, the master curve's middle dragged up in the inspector's curve editor brightens the
// viewer's picture as the natural spline through the model's points says, undo brings the grey
// back, and the curve survives a save and a reopen.

#include "ViewerE2EFixture.h"

#include "common/DataType.h"
#include "common/PanelType.h"
#include "common/SelectionChangedMsg.h"
#include "composition/CompositionModel.h"
#include "dazezov/PropertyIndex.h"
#include "editors/colour/ColorWheelWidget.h"
#include "editors/colour/ColorWheelsEditorWidget.h"
#include "editors/colour/CurveWidget.h"
#include "editors/colour/HistogramLevelsWidget.h"
#include "editors/colour/LevelsWidgets.h"
#include "editors/colour/TonalRangeCurveWidget.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/Curves2DInstanceData.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"
#include "inspector/TimelinePropertyTreeItemModel.h"
#include "inspector/TreeItem.h"
#include "shell/WindowHeaderWidget.h"
#include "widgets/PluginActionMenu.h"

#include "support/SentMouse.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

using namespace kesp::ui;
using namespace kesp::ledra;
using Point2 = qvtl::matl::QvPoint<2, float>;

namespace {

constexpr float kGrey = 0.25f;

/// A 320 x 160 shot filled by one grey plane.
QString WriteGreyProject(zdtest::TempFolder& folder, qvtl::QvID& shotId, qvtl::QvID& layerId)
{
    Editor editor;
    editor.window->NewProject();
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(50);
    settings.SetWidth(320);
    settings.SetHeight(160);
    auto shot = CompositionAsset::Create(L"Shot", settings);
    auto plane = SolidAsset::Create(L"Grey", KespColor(kGrey, kGrey, kGrey, 1.0f, false), 320, 160, 1.0);
    editor.Project()->Assets().All().PushBack(plane);
    editor.Project()->Assets().All().PushBack(shot);
    auto layer = AssetLayer::Create(plane->ID(), L"Grey", 0, 50, true, true);
    layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().PushBack(layer);
    shotId = shot->ID();
    layerId = layer->ID();
    const QString path = folder.Path("grade.zavpx");
    EXPECT_TRUE(editor.window->SaveProjectToFile(path));
    return path;
}

/// The grey project in a folder of its own, where a test may save further files.
struct GreyProject {
    zdtest::TempFolder folder;
    qvtl::QvID shotId;
    qvtl::QvID layerId;
    QString path = WriteGreyProject(folder, shotId, layerId);
};

/// The natural cubic spline through three points at u: the middle second derivative M solves
/// (x2 - x0) / 3 * M = (y2 - y1) / (x2 - x1) - (y1 - y0) / (x1 - x0), both ends 0; a segment of
/// width h at B = (u - x_c) / h, A = 1 - B is A y_c + B y_c+1 + h^2 / 6 ((A^3 - A) M_c + (B^3 - B) M_c+1).
double ThreePointSpline(const std::vector<Point2>& p, double u)
{
    const double rhs = (p[2].y - p[1].y) / double(p[2].x - p[1].x) - (p[1].y - p[0].y) / double(p[1].x - p[0].x);
    const double m[3] = {0.0, 3.0 * rhs / (p[2].x - p[0].x), 0.0};
    const int c = u < p[1].x ? 0 : 1;
    const double h = p[c + 1].x - p[c].x;
    const double b = (u - p[c].x) / h, a = 1.0 - b;
    const double y = a * p[c].y + b * p[c + 1].y + h * h / 6.0 * ((a * a * a - a) * m[c] + (b * b * b - b) * m[c + 1]);
    return std::min(1.0, std::max(0.0, y));
}

int GreyAtCentre(viewer::OpenGLView* view)
{
    const QImage image = view->grabFramebuffer();
    // Beside the centre, where a selected layer's anchor control is drawn.
    return image.pixelColor(image.width() / 2 + 40, image.height() / 2 + 25).green();
}

std::vector<Point2> MasterPoints(const EffectInstance& effect)
{
    const auto data = std::dynamic_pointer_cast<Curves2DInstanceData>(effect.EffectInstanceData());
    std::vector<Point2> points;
    for (const auto& point : data->CurvePath(0)->Points())
        points.push_back(boost::get<Point2>(point->Properties()->StaticValue("position")));
    std::sort(points.begin(), points.end(), [](const Point2& a, const Point2& b) { return a.x < b.x; });
    return points;
}

} // namespace

namespace {

QColor ColourAtCentre(viewer::OpenGLView* view)
{
    const QImage image = view->grabFramebuffer();
    return image.pixelColor(image.width() / 2 + 40, image.height() / 2 + 25);
}

bool Near(const QColor& shown, const std::array<int, 3>& expected)
{
    return std::abs(shown.red() - expected[0]) <= 2 && std::abs(shown.green() - expected[1]) <= 2
        && std::abs(shown.blue() - expected[2]) <= 2;
}

float FloatOf(const EffectInstance& effect, const char* key)
{
    return boost::get<float>(effect.Properties()->StaticValue(key));
}

/// The grey project shown in the main window, `effectName` put on its plane from the header's
/// effect menu and the row `rowKey` of the effect opened in the Controls panel: `check` gets the
/// editor, the view, the undo stack, the effect and the row's editor the tree shows.
template <class RowEditor, class Check>
void GradeInControls(const GreyProject& grey, const char* effectName, const qvtl::QvID& pluginId, const char* rowKey,
                     Check check)
{
    const qvtl::QvID& shotId = grey.shotId;
    const qvtl::QvID& layerId = grey.layerId;
    Editor editor;
    common::PluginHost::UICallbacks callbacks;
    const auto plugins = StartEffectRuntime(editor, callbacks);
    DazezovScreen* screen = nullptr;
    const ShownShot shown = LoadAndShowShot(editor, grey.path, shotId, screen);
    ASSERT_TRUE(screen && shown.view && shown.model);
    const auto& model = shown.model;
    const auto layer = model->Composition()->Layers().GetByID(layerId);
    ASSERT_TRUE(layer);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(GreyAtCentre(shown.view) - int(std::lround(kGrey * 255))) <= 2, 20000);

    // The effect from the header's effect menu on the selected plane.
    QHash<int, QList<qvtl::QvID>> selection;
    selection[common::TypeAssetLayer] = {layerId};
    common::SelectionChangedMsg select(selection, common::TypeNone, qvtl::QvID::Null(), 0, 2);
    model->Notify(select);
    QAction* action = EffectAction(editor.window->Header()->menuDazezov, effectName);
    ASSERT_TRUE(action);
    action->trigger();
    ASSERT_EQ(layer->Dazezov().size(), 1u);
    const auto effect = layer->Dazezov().At(0);
    ASSERT_EQ(effect->PluginID(), pluginId);

    // Window > Controls: the selected layer's rows, the effect's editor among them.
    QAction* controlsEntry = WindowMenuEntry(editor.window->Header()->menuWindow, QStringLiteral("Controls"));
    ASSERT_TRUE(controlsEntry);
    // The entry shows the panel, or closes it when it is open already.
    if (!controlsEntry->isChecked())
        controlsEntry->trigger();
    QWidget* controls = screen->PanelManager().Panel(common::PanelTypeControls);
    ASSERT_TRUE(controls);
    // The panel follows the current timeline: the shot made current again now that it is open.
    ShowShotInViewer(editor, screen, shotId);
    model->Notify(select);
    QTRY_VERIFY_WITH_TIMEOUT(controls->isVisible(), 10000);
    common::TimelinePropertyTree* tree = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (tree = controls->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"))), 10000);
    const auto row = model->Rows().FindByKey(common::TreeItem::MakePropertyKey(effect->ID(), rowKey));
    ASSERT_TRUE(row);
    RowEditor* rowEditor = nullptr;
    // The row scrolled into view, where the tree opens its editor.
    const auto findEditor = [&] {
        tree->expandAll();
        const QModelIndex source = model->PropertyTreeModel().IndexFromItem(row);
        const QModelIndex proxy = tree->FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0));
        if (proxy.isValid())
            tree->scrollTo(proxy, QAbstractItemView::PositionAtTop);
        // The Controls tree keeps no editors open by itself: the row's editor opened as the tree
        // opens it, through its delegate.
        if (proxy.isValid() && !rowEditor) {
            tree->openPersistentEditor(proxy);
            tree->openPersistentEditor(proxy.sibling(proxy.row(), 1));
        }
        // The row's editor the tree shows.
        for (auto* candidate : tree->findChildren<RowEditor*>())
            if (candidate->Effect() == effect && candidate->isVisible())
                rowEditor = candidate;
        return rowEditor != nullptr;
    };
    static_cast<void>(QTest::qWaitFor(findEditor, 10000));
    ASSERT_TRUE(rowEditor);
    // Nothing selected, so that no outline or control covers the probe.
    common::SelectionChangedMsg none({}, common::TypeNone, qvtl::QvID::Null(), 0, 2);
    model->Notify(none);
    check(editor, shown.view, editor.Undo(), *effect, *rowEditor);
}

// The grading of Color Wheels on a straight colour c: Y its Rec. 709 luma, the shadows, midtones
// and highlights weighing (1 - Y)^2, 2Y(1 - Y), Y^2; each adds (its hue's colour - that colour's
// mean) * wheel strength * S + (L - 0.5); clamped.
std::array<int, 3> WheelsOnGrey(const EffectInstance& effect)
{
    const double y = kGrey;
    const std::pair<const char*, double> ranges[] = {
        {"shadows", (1 - y) * (1 - y)}, {"midtones", 2 * y * (1 - y)}, {"highlights", y * y}};
    double out[3] = {kGrey, kGrey, kGrey};
    for (const auto& [range, weight] : ranges) {
        const std::string prefix(range);
        const QColor hue = QColor::fromHsvF(FloatOf(effect, (prefix + "Hue").c_str()) / 360.0, 1.0, 1.0);
        const double colour[3] = {hue.redF(), hue.greenF(), hue.blueF()};
        const double mean = (colour[0] + colour[1] + colour[2]) / 3;
        const double strength =
            FloatOf(effect, (prefix + "WheelStrength").c_str()) * FloatOf(effect, (prefix + "Strength").c_str());
        const double lift = FloatOf(effect, (prefix + "Lightness").c_str()) - 0.5;
        for (int i = 0; i < 3; ++i)
            out[i] += weight * ((colour[i] - mean) * strength + lift);
    }
    std::array<int, 3> bytes{};
    for (int i = 0; i < 3; ++i)
        bytes[std::size_t(i)] = int(std::lround(255.0 * std::min(1.0, std::max(0.0, out[i]))));
    return bytes;
}

} // namespace

TEST(GradeEndToEnd, DraggingTheMasterCurveUpBrightensTheViewerUndoRestoresItAndTheProjectKeepsIt)
{
    const GreyProject grey;
    const QString saved = grey.folder.Path("graded.zavpx");
    std::vector<Point2> edited;
    GradeInControls<common::TonalRangeCurveWidget>(
        grey, "Curves", BuiltIn2DPluginQvID::Curves2DPluginID, "curves",
        [&](Editor& editor, viewer::OpenGLView* view, QUndoStack* undo, EffectInstance& curves,
            common::TonalRangeCurveWidget& curveEditor) {
            common::CurveWidget* plot = curveEditor.Curve();
            // The straight curve's middle dragged up: one undo entry, the picture brightened.
            const int before = undo->count();
            const QPoint from = plot->CurveToPixel(QPointF(0.5, 0.5)).toPoint();
            const QPoint to = plot->CurveToPixel(QPointF(0.5, 0.75)).toPoint();
            zdtest::SendDrag(plot, from, to);
            ASSERT_EQ(undo->count(), before + 1);
            EXPECT_EQ(undo->text(undo->count() - 1), QStringLiteral("Edit Curve"));
            edited = MasterPoints(curves);
            ASSERT_EQ(edited.size(), 3u);
            const int expected = int(std::lround(255.0 * ThreePointSpline(edited, kGrey)));
            ASSERT_GT(expected, int(std::lround(kGrey * 255)) + 20);
            QTest::qWaitFor([&] { return std::abs(GreyAtCentre(view) - expected) <= 2; }, 20000);
            ASSERT_NEAR(GreyAtCentre(view), expected, 2);

            // Undo: the grey again; redo, then the project saved with the curve.
            undo->undo();
            EXPECT_EQ(MasterPoints(curves).size(), 2u);
            QTRY_VERIFY_WITH_TIMEOUT(std::abs(GreyAtCentre(view) - int(std::lround(kGrey * 255))) <= 2, 20000);
            undo->redo();
            QTest::qWaitFor([&] { return std::abs(GreyAtCentre(view) - expected) <= 2; }, 20000);
            ASSERT_NEAR(GreyAtCentre(view), expected, 2);
            ASSERT_TRUE(editor.window->SaveProjectToFile(saved));
        });
    ASSERT_FALSE(HasFatalFailure());

    // Reopened: the curve as it was saved.
    Editor editor;
    common::PluginHost::UICallbacks callbacks;
    const auto plugins = StartEffectRuntime(editor, callbacks);
    DazezovScreen* screen = nullptr;
    const ShownShot shown = LoadAndShowShot(editor, saved, grey.shotId, screen);
    ASSERT_TRUE(shown.model);
    const auto layer = shown.model->Composition()->Layers().GetByID(grey.layerId);
    ASSERT_TRUE(layer && layer->Dazezov().size() == 1u);
    EXPECT_EQ(MasterPoints(*layer->Dazezov().At(0)), edited);
    QTRY_VERIFY_WITH_TIMEOUT(
        std::abs(GreyAtCentre(shown.view) - int(std::lround(255.0 * ThreePointSpline(edited, kGrey)))) <= 2, 20000);
}

TEST(GradeEndToEnd, AHighlightsWheelDragTintsTheViewerAndUndoRestoresIt)
{
    const GreyProject grey;
    GradeInControls<common::ColorWheelsEditorWidget>(
        grey, "Color Wheels", BuiltIn2DPluginQvID::ColorWheelsPluginID, "colorWheels",
        [](Editor&, viewer::OpenGLView* view, QUndoStack* undo, EffectInstance& effect,
           common::ColorWheelsEditorWidget& wheels) {
            common::ColorWheelWidget* highlights = wheels.Wheel(0);
            ASSERT_TRUE(highlights);
            const int before = undo->count();
            // From right of the centre down to the lower part of the disc: hue 180, well out.
            zdtest::SendDrag(highlights, QPoint(81, 61), QPoint(61, 106));
            ASSERT_EQ(undo->count(), before + 1);
            EXPECT_EQ(undo->text(undo->count() - 1), QStringLiteral("Set Visual Effect Highlight Hue and Strength"));
            EXPECT_NEAR(FloatOf(effect, "highlightsHue"), 180.0f, 1.0f);
            EXPECT_NEAR(FloatOf(effect, "highlightsWheelStrength"), 45.0f / 49.0f, 0.02f);
            const std::array<int, 3> expected = WheelsOnGrey(effect);
            ASSERT_GE(int(std::lround(kGrey * 255)) - expected[0], 6) << "the red falls visibly";
            static_cast<void>(QTest::qWaitFor([&] { return Near(ColourAtCentre(view), expected); }, 20000));
            const QColor shown = ColourAtCentre(view);
            EXPECT_NEAR(shown.red(), expected[0], 2);
            EXPECT_NEAR(shown.green(), expected[1], 2);
            EXPECT_NEAR(shown.blue(), expected[2], 2);

            undo->undo();
            EXPECT_EQ(highlights->value(), 0);
            const int grey = int(std::lround(kGrey * 255));
            QTRY_VERIFY_WITH_TIMEOUT(Near(ColourAtCentre(view), {grey, grey, grey}), 20000);
        });
}

TEST(GradeEndToEnd, AnInputWhiteDragBrightensTheViewerAndUndoRestoresIt)
{
    const GreyProject grey;
    GradeInControls<common::HistogramLevelsWidget>(
        grey, "Levels", BuiltIn2DPluginQvID::LevelsPluginID, "levels",
        [](Editor&, viewer::OpenGLView* view, QUndoStack* undo, EffectInstance& effect,
           common::HistogramLevelsWidget& levels) {
            common::InputLevels* input = levels.Input();
            ASSERT_TRUE(input && input->width() > 100);
            const int before = undo->count();
            const int right = input->width();
            zdtest::SendDrag(input, QPoint(right, 4), QPoint(right / 2, 4));
            ASSERT_EQ(undo->count(), before + 1);
            EXPECT_EQ(undo->text(undo->count() - 1), QStringLiteral("Set Visual Effect Input Levels"));
            // v = oB + (oW - oB) * clamp((x - iB) / (iW - iB), 0, 1)^(1 / gamma), from the effect's values.
            const double inBlack = FloatOf(effect, "rgbInputBlack"), inWhite = FloatOf(effect, "rgbInputWhite");
            const double gamma = FloatOf(effect, "rgbGamma");
            ASSERT_NEAR(inWhite, 0.5, 0.02);
            const double t = std::min(1.0, std::max(0.0, (kGrey - inBlack) / (inWhite - inBlack)));
            const int expected = int(std::lround(255.0 * std::pow(t, 1.0 / gamma)));
            ASSERT_GT(expected, int(std::lround(kGrey * 255)) + 20);
            static_cast<void>(QTest::qWaitFor([&] { return std::abs(GreyAtCentre(view) - expected) <= 2; }, 20000));
            ASSERT_NEAR(GreyAtCentre(view), expected, 2);

            undo->undo();
            EXPECT_FLOAT_EQ(input->WidgetData().white, 1.0f);
            QTRY_VERIFY_WITH_TIMEOUT(std::abs(GreyAtCentre(view) - int(std::lround(kGrey * 255))) <= 2, 20000);
        });
}
