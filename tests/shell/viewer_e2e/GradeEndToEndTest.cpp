// Grading by hand in the real main window: "Curves", "Color Wheels" and "Levels" from the header's
// effect menu go on a grey ramp written by the test; a drag in the inspector's editor grades the
// viewer's ramp as each effect's formula says of the model's values at probes along it, undo
// brings the ramp back, and a saved and reopened project keeps the grade.

#include "ViewerE2EFixture.h"
#include "WindowSteps.h"

#include "common/DataType.h"
#include "common/PanelType.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "dazezov/PluginActionMenu.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/Curves2DInstanceData.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"
#include "inspector/editors/colour/ColorWheelWidget.h"
#include "inspector/editors/colour/ColorWheelsEditorWidget.h"
#include "inspector/editors/colour/CurveWidget.h"
#include "inspector/editors/colour/HistogramLevelsWidget.h"
#include "inspector/editors/colour/LevelsWidgets.h"
#include "inspector/editors/colour/TonalRangeCurveWidget.h"
#include "shell/WindowHeaderWidget.h"

#include "support/SentMouse.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>

using namespace kesp::ui;
using namespace kesp::ledra;
using Point2 = qvtl::matl::QvPoint<2, float>;

namespace {

// The ramp: 16 upright bands of 20 pixels, band b grey b / 15 (17 b in bytes), under a red mark
// across x 60 .. 259 of the top 16 rows by which the test finds the shot in the view.
constexpr int kShotWidth = 320, kShotHeight = 160;
constexpr int kBands = 16, kBandWidth = 20, kMarkLeft = 60, kMarkWidth = 200, kMarkHeight = 16;
// The bands probed, and the row they are probed at (away from the layer's anchor at the centre).
constexpr int kProbeBands[] = {3, 5, 8, 11};
constexpr int kProbeRow = 125;

double BandGrey(int band) { return band / double(kBands - 1); }

/// A 320 x 160 shot showing the ramp, written as a picture beside the project.
QString WriteGreyProject(zdtest::TempFolder& folder, qvtl::QvID& shotId, qvtl::QvID& layerId)
{
    QImage ramp(kShotWidth, kShotHeight, QImage::Format_ARGB32);
    for (int y = 0; y < kShotHeight; ++y)
        for (int x = 0; x < kShotWidth; ++x) {
            const int grey = 17 * (x / kBandWidth);
            const bool mark = y < kMarkHeight && x >= kMarkLeft && x < kMarkLeft + kMarkWidth;
            ramp.setPixel(x, y, mark ? qRgba(255, 0, 0, 255) : qRgba(grey, grey, grey, 255));
        }
    const QString picturePath = folder.Path("ramp.png");
    EXPECT_TRUE(ramp.save(picturePath));
    Editor editor;
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(50);
    settings.SetWidth(kShotWidth);
    settings.SetHeight(kShotHeight);
    auto shot = CompositionAsset::Create(L"Shot", settings);
    auto picture = ImageAsset::Create(picturePath.toStdWString());
    editor.Project()->Assets().All().PushBack(picture);
    editor.Project()->Assets().All().PushBack(shot);
    auto layer = AssetLayer::Create(picture->ID(), L"Ramp", 0, 50, true, true);
    layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().PushBack(layer);
    FileInBin(editor, shot);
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

/// The view's colours at the probed bands, read where the red mark places the shot (empty while
/// the mark is not shown).
std::vector<QColor> Probes(viewer::OpenGLView* view)
{
    const QImage image = view->grabFramebuffer();
    QRect mark;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                mark |= QRect(x, y, 1, 1);
        }
    if (mark.width() < 40)
        return {};
    const double scale = mark.width() / double(kMarkWidth);
    std::vector<QColor> colours;
    for (const int band : kProbeBands) {
        const double x = mark.left() + ((band + 0.5) * kBandWidth - kMarkLeft) * scale;
        const double y = mark.top() + kProbeRow * scale;
        colours.push_back(image.pixelColor(int(std::lround(x)), int(std::lround(y))));
    }
    return colours;
}

/// Each probed band's expected colour in bytes, from a grading of a straight grey.
using Expected = std::vector<std::array<int, 3>>;

template <class Grade>
Expected AtProbes(Grade grade)
{
    Expected expected;
    for (const int band : kProbeBands)
        expected.push_back(grade(BandGrey(band)));
    return expected;
}

std::array<int, 3> GreyBytes(double v)
{
    const int byte = int(std::lround(255.0 * std::min(1.0, std::max(0.0, v))));
    return {byte, byte, byte};
}

/// Whether the view shows `expected` at every probe, within 2 steps.
bool Shows(viewer::OpenGLView* view, const Expected& expected)
{
    const std::vector<QColor> shown = Probes(view);
    if (shown.size() != expected.size())
        return false;
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (std::abs(shown[i].red() - expected[i][0]) > 2 || std::abs(shown[i].green() - expected[i][1]) > 2
            || std::abs(shown[i].blue() - expected[i][2]) > 2)
            return false;
    return true;
}

/// The ramp as written.
Expected Ramp() { return AtProbes(GreyBytes); }

/// Waits until the view shows `expected`, then checks every probe so that a failure names them.
void ExpectShows(viewer::OpenGLView* view, const Expected& expected)
{
    static_cast<void>(QTest::qWaitFor([&] { return Shows(view, expected); }, 20000));
    const std::vector<QColor> shown = Probes(view);
    ASSERT_EQ(shown.size(), expected.size()) << "the ramp's mark is not shown";
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_NEAR(shown[i].red(), expected[i][0], 2) << "band " << kProbeBands[i];
        EXPECT_NEAR(shown[i].green(), expected[i][1], 2) << "band " << kProbeBands[i];
        EXPECT_NEAR(shown[i].blue(), expected[i][2], 2) << "band " << kProbeBands[i];
    }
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
    QTRY_VERIFY_WITH_TIMEOUT(Shows(shown.view, Ramp()), 20000);

    // The effect from the header's effect menu on the selected plane.
    common::TimelinePropertyTree* rows = TreeOf(screen, shotId);
    ASSERT_TRUE(rows);
    ASSERT_NO_FATAL_FAILURE(ClickRow(rows, model, layerId));
    ASSERT_TRUE(editor.PickFromMenuBar(editor.window->Header()->menuDazezov,
                                       {QStringLiteral("Color Correction"), QString::fromLatin1(effectName)}))
        << "the effect menu's " << QString(effectName).toStdString();
    ASSERT_EQ(layer->Dazezov().size(), 1u);
    const auto effect = layer->Dazezov().At(0);
    ASSERT_EQ(effect->PluginID(), pluginId);

    // Window > Controls: the selected layer's rows, the effect's editor among them.
    // The entry shows the panel, or closes it when it is open already.
    if (!screen->PanelManager().Contains(common::PanelTypeControls)) {
        ASSERT_TRUE(editor.PickFromMenuBar(editor.window->Header()->menuWindow, {QStringLiteral("Controls")}))
            << "Window > Controls";
    }
    QWidget* controls = screen->PanelManager().Panel(common::PanelTypeControls);
    ASSERT_TRUE(controls);
    // The panel follows the current timeline: the shot made current again now that it is open.
    ShowShotInViewer(editor, screen, shotId);
    ASSERT_NO_FATAL_FAILURE(ClickRow(rows, model, layerId));
    QTRY_VERIFY_WITH_TIMEOUT(controls->isVisible(), 10000);
    common::TimelinePropertyTree* tree = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (tree = controls->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"))), 10000);
    // The rows above the effect's row opened by their arrows and the row paged into view by the
    // tree's scroll bar, where the tree opens the row's editor itself.
    const std::string key = common::TreeItem::MakePropertyKey(effect->ID(), rowKey);
    QModelIndex index;
    QTRY_VERIFY_WITH_TIMEOUT((index = PropertyRowIndex(tree, model, key)).isValid(), 10000);
    ASSERT_NO_FATAL_FAILURE(OpenRowsAbove(tree, index, RowsOutOfView::Scroll));
    RowEditor* rowEditor = nullptr;
    const auto findEditor = [&] {
        // The row's editor the tree shows.
        for (auto* candidate : tree->findChildren<RowEditor*>())
            if (candidate->Effect() == effect && candidate->isVisible())
                rowEditor = candidate;
        return rowEditor != nullptr;
    };
    static_cast<void>(QTest::qWaitFor(findEditor, 10000));
    ASSERT_TRUE(rowEditor);
    // Nothing selected (a click below the shot's rows), so that no outline or control covers the
    // probe.
    ASSERT_TRUE(ClearSelectionBelowRows(editor, rows, *model)) << "a click below the rows clears the selection";
    check(editor, shown.view, editor.Undo(), *effect, *rowEditor);
}

// The grading of Color Wheels on a straight grey v: Y = v its Rec. 709 luma, the shadows, midtones
// and highlights weighing (1 - Y)^2, 2Y(1 - Y), Y^2; each adds (its hue's colour - that colour's
// mean) * wheel strength * S + (L - 0.5); clamped.
std::array<int, 3> WheelsOnGrey(const EffectInstance& effect, double v)
{
    const double y = v;
    const std::pair<const char*, double> ranges[] = {
        {"shadows", (1 - y) * (1 - y)}, {"midtones", 2 * y * (1 - y)}, {"highlights", y * y}};
    double out[3] = {v, v, v};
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

// Levels' rgb group on a straight grey v (the channels' own groups at their defaults):
// oB + (oW - oB) * clamp((v - iB) / (iW - iB), 0, 1)^(1 / gamma).
std::array<int, 3> LevelsOnGrey(const EffectInstance& effect, double v)
{
    const double inBlack = FloatOf(effect, "rgbInputBlack"), inWhite = FloatOf(effect, "rgbInputWhite");
    const double outBlack = FloatOf(effect, "rgbOutputBlack"), outWhite = FloatOf(effect, "rgbOutputWhite");
    const double t = std::min(1.0, std::max(0.0, (v - inBlack) / (inWhite - inBlack)));
    return GreyBytes(outBlack + (outWhite - outBlack) * std::pow(t, 1.0 / FloatOf(effect, "rgbGamma")));
}

/// The values of the effect's float parameters named by each prefix followed by each field.
std::map<std::string, float> Values(const EffectInstance& effect, std::initializer_list<const char*> prefixes,
                                    std::initializer_list<const char*> fields)
{
    std::map<std::string, float> values;
    for (const char* prefix : prefixes)
        for (const char* field : fields) {
            const std::string key = std::string(prefix) + field;
            values[key] = FloatOf(effect, key.c_str());
        }
    return values;
}

std::map<std::string, float> WheelValues(const EffectInstance& effect)
{
    return Values(effect, {"shadows", "midtones", "highlights"}, {"Hue", "WheelStrength", "Strength", "Lightness"});
}

std::map<std::string, float> LevelsValues(const EffectInstance& effect)
{
    return Values(effect, {"rgb", "red", "green", "blue", "alpha"},
                  {"InputBlack", "InputWhite", "Gamma", "OutputBlack", "OutputWhite"});
}

/// The saved project `saved` opened in a new main window: `check` gets the view and the effect on
/// the ramp.
template <class Check>
void Reopened(const GreyProject& grey, const QString& saved, Check check)
{
    Editor editor;
    common::PluginHost::UICallbacks callbacks;
    const auto plugins = StartEffectRuntime(editor, callbacks);
    DazezovScreen* screen = nullptr;
    const ShownShot shown = LoadAndShowShot(editor, saved, grey.shotId, screen);
    ASSERT_TRUE(shown.model && shown.view);
    const auto layer = shown.model->Composition()->Layers().GetByID(grey.layerId);
    ASSERT_TRUE(layer && layer->Dazezov().size() == 1u);
    check(shown.view, *layer->Dazezov().At(0));
}

} // namespace

TEST(GradeEndToEnd, DraggingTheMasterCurveUpBrightensTheViewerUndoRestoresItAndTheProjectKeepsIt)
{
    const GreyProject grey;
    const QString saved = grey.folder.Path("graded.zavpx");
    std::vector<Point2> edited;
    Expected expected;
    GradeInControls<common::TonalRangeCurveWidget>(
        grey, "Curves", BuiltIn2DPluginQvID::Curves2DPluginID, "curves",
        [&](Editor& editor, viewer::OpenGLView* view, QUndoStack* undo, EffectInstance& curves,
            common::TonalRangeCurveWidget& curveEditor) {
            common::CurveWidget* plot = curveEditor.Curve();
            // The straight curve's middle dragged up: one undo entry, the ramp brightened.
            const int before = undo->count();
            const QPoint from = plot->CurveToPixel(QPointF(0.5, 0.5)).toPoint();
            const QPoint to = plot->CurveToPixel(QPointF(0.5, 0.75)).toPoint();
            ASSERT_TRUE(UserDrag(plot, from, to, 4)) << "the drag reaches the curve";
            ASSERT_EQ(undo->count(), before + 1);
            EXPECT_EQ(undo->text(undo->count() - 1), QStringLiteral("Edit Curve"));
            edited = MasterPoints(curves);
            ASSERT_EQ(edited.size(), 3u);
            expected = AtProbes([&](double v) { return GreyBytes(ThreePointSpline(edited, v)); });
            ASSERT_GT(expected[0][0], Ramp()[0][0] + 20);
            ExpectShows(view, expected);

            // Undo: the ramp again; redo, then the project saved with the curve.
            ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
            EXPECT_EQ(MasterPoints(curves).size(), 2u);
            ExpectShows(view, Ramp());
            ASSERT_TRUE(editor.RedoFromMenu()) << "Edit > Redo";
            ExpectShows(view, expected);
            ASSERT_TRUE(zdtest::SaveProjectFromTheFileMenu(editor, saved)) << "File > Save As...";
        });
    ASSERT_FALSE(HasFatalFailure());

    // Reopened: the curve as it was saved.
    Reopened(grey, saved, [&](viewer::OpenGLView* view, EffectInstance& curves) {
        EXPECT_EQ(MasterPoints(curves), edited);
        ExpectShows(view, expected);
    });
}

TEST(GradeEndToEnd, AHighlightsWheelDragTintsTheViewerUndoRestoresItAndTheProjectKeepsIt)
{
    const GreyProject grey;
    const QString saved = grey.folder.Path("graded.zavpx");
    std::map<std::string, float> values;
    Expected expected;
    GradeInControls<common::ColorWheelsEditorWidget>(
        grey, "Color Wheels", BuiltIn2DPluginQvID::ColorWheelsPluginID, "colorWheels",
        [&](Editor& editor, viewer::OpenGLView* view, QUndoStack* undo, EffectInstance& effect,
            common::ColorWheelsEditorWidget& wheels) {
            common::ColorWheelWidget* highlights = wheels.Wheel(0);
            ASSERT_TRUE(highlights);
            const int before = undo->count();
            // From right of the centre down to the lower part of the disc: hue 180, well out.
            ASSERT_TRUE(UserDrag(highlights, QPoint(81, 61), QPoint(61, 106), 4)) << "the drag reaches the wheel";
            ASSERT_EQ(undo->count(), before + 1);
            EXPECT_EQ(undo->text(undo->count() - 1), QStringLiteral("Set Visual Effect Highlight Hue and Strength"));
            EXPECT_NEAR(FloatOf(effect, "highlightsHue"), 180.0f, 1.0f);
            EXPECT_NEAR(FloatOf(effect, "highlightsWheelStrength"), 45.0f / 49.0f, 0.02f);
            expected = AtProbes([&](double v) { return WheelsOnGrey(effect, v); });
            ASSERT_GE(Ramp().back()[0] - expected.back()[0], 6) << "the red of the light bands falls visibly";
            ExpectShows(view, expected);

            ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
            EXPECT_EQ(highlights->value(), 0);
            ExpectShows(view, Ramp());
            ASSERT_TRUE(editor.RedoFromMenu()) << "Edit > Redo";
            ExpectShows(view, expected);
            values = WheelValues(effect);
            ASSERT_TRUE(zdtest::SaveProjectFromTheFileMenu(editor, saved)) << "File > Save As...";
        });
    ASSERT_FALSE(HasFatalFailure());

    // Reopened: every wheel's values as they were saved, and the tint they give.
    Reopened(grey, saved, [&](viewer::OpenGLView* view, EffectInstance& effect) {
        EXPECT_EQ(WheelValues(effect), values);
        ExpectShows(view, expected);
    });
}

TEST(GradeEndToEnd, AnInputWhiteDragBrightensTheViewerUndoRestoresItAndTheProjectKeepsIt)
{
    const GreyProject grey;
    const QString saved = grey.folder.Path("graded.zavpx");
    std::map<std::string, float> values;
    Expected expected;
    GradeInControls<common::HistogramLevelsWidget>(
        grey, "Levels", BuiltIn2DPluginQvID::LevelsPluginID, "levels",
        [&](Editor& editor, viewer::OpenGLView* view, QUndoStack* undo, EffectInstance& effect,
            common::HistogramLevelsWidget& levels) {
            common::InputLevels* input = levels.Input();
            ASSERT_TRUE(input && input->width() > 100);
            const int before = undo->count();
            const int right = input->width();
            ASSERT_TRUE(UserDrag(input, QPoint(right - 1, 4), QPoint(right / 2, 4), 4))
                << "the drag reaches the input levels";
            ASSERT_EQ(undo->count(), before + 1);
            EXPECT_EQ(undo->text(undo->count() - 1), QStringLiteral("Set Visual Effect Input Levels"));
            ASSERT_NEAR(FloatOf(effect, "rgbInputWhite"), 0.5, 0.02);
            expected = AtProbes([&](double v) { return LevelsOnGrey(effect, v); });
            ASSERT_GT(expected[0][0], Ramp()[0][0] + 20);
            ExpectShows(view, expected);

            ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
            EXPECT_FLOAT_EQ(input->WidgetData().white, 1.0f);
            ExpectShows(view, Ramp());
            ASSERT_TRUE(editor.RedoFromMenu()) << "Edit > Redo";
            ExpectShows(view, expected);
            values = LevelsValues(effect);
            ASSERT_TRUE(zdtest::SaveProjectFromTheFileMenu(editor, saved)) << "File > Save As...";
        });
    ASSERT_FALSE(HasFatalFailure());

    // Reopened: all 25 levels as they were saved, and the grade they give.
    Reopened(grey, saved, [&](viewer::OpenGLView* view, EffectInstance& effect) {
        EXPECT_EQ(LevelsValues(effect), values);
        ExpectShows(view, expected);
    });
}
