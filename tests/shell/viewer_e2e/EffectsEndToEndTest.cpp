// Built-in effects in the real main window, end to end: "Gaussian Blur" from the header's effect
// menu blurs the selected red plane in the viewer (read back against a CPU blur), a preset of the
// blur put on a second plane blurs it the same, "Colorize" of "Hue & Saturation" shows its hue
// rows, and undo brings the sharp planes back.

#include "ViewerE2EFixture.h"
#include "WindowSteps.h"

#include "common/DataType.h"
#include "common/KespSignals.h"
#include "common/SelectionChangedMsg.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "composition/CompositionModel.h"
#include "dazezov/PluginActionMenu.h"
#include "dazezov/UICallbacks.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/zelk/BuiltInEffects.h"
#include "engines/zelk/PluginManager.h"
#include "inspector/TimelinePropertyTree.h"
#include "shell/WindowHeaderWidget.h"

#include "support/FileDialogAnswer.h"
#include "support/GLTestContext.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QStyle>
#include <QStyleOptionButton>

#include <boost/any.hpp>
#include <boost/variant/get.hpp>

#include <cmath>
#include <vector>

using namespace kesp::ui;
using namespace kesp::ledra;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

constexpr float kPlaneOffset = 120.0f; // the planes' centres left and right of the shot's centre
constexpr int kPlaneWidth = 200;

/// A 480 x 160 shot with two red 200 x 100 planes side by side.
QString WriteTwoPlaneProject(zdtest::TempFolder& folder, qvtl::QvID& shotId, qvtl::QvID& firstId, qvtl::QvID& secondId)
{
    Editor editor;
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(50);
    settings.SetWidth(480);
    settings.SetHeight(160);
    const auto [shot, first] = editor.AddRedPlaneShot(settings);
    first->Properties()->SetStaticValue("position", PropertyValue(Point3{-kPlaneOffset, 0.0f, 0.0f}));
    auto second = AssetLayer::Create(first->AssetID(), L"Second", 0, 50, true, true);
    second->Properties()->SetStaticValue("position", PropertyValue(Point3{kPlaneOffset, 0.0f, 0.0f}));
    second->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().PushBack(second);
    shotId = shot->ID();
    firstId = first->ID();
    secondId = second->ID();
    const QString path = folder.Path("effects.zavpx");
    EXPECT_TRUE(editor.window->SaveProjectToFile(path));
    return path;
}

/// The red channel along the view's middle row.
std::vector<int> RedRow(viewer::OpenGLView* view)
{
    const QImage image = view->grabFramebuffer();
    std::vector<int> row(static_cast<std::size_t>(image.width()));
    for (int x = 0; x < image.width(); ++x)
        row[static_cast<std::size_t>(x)] = image.pixelColor(x, image.height() / 2).red();
    return row;
}

/// The first column from `from` on where the red channel passes half way up.
int RisingEdge(const std::vector<int>& row, int from)
{
    for (int x = std::max(0, from); x < static_cast<int>(row.size()); ++x) {
        if (row[static_cast<std::size_t>(x)] > 128)
            return x;
    }
    return -1;
}

/// Coverage of a plane's column x (0 .. width - 1) after the separable blur of radius r (weights
/// exp(-i^2 / (2 s^2)), s = r / 3, taps -ceil(r)..ceil(r), normalised over all the taps, texels
/// past the plane's edge transparent); along the plane's middle row the vertical pass keeps full
/// coverage.
double BlurredCoverage(int x, int width, float r)
{
    const int taps = static_cast<int>(std::ceil(r));
    const double s = r / 3.0;
    double sum = 0, total = 0;
    for (int i = -taps; i <= taps; ++i) {
        const double w = std::exp(-double(i * i) / (2 * s * s));
        total += w;
        if (x + i >= 0 && x + i < width)
            sum += w;
    }
    return sum / total;
}

std::shared_ptr<common::TreeItem> RowOf(const std::shared_ptr<composition::CompositionModel>& model,
                                        const EffectInstance& e, const char* key)
{
    return model->Rows().FindByKey(common::TreeItem::MakePropertyKey(e.ID(), key));
}

} // namespace

TEST(EffectsEndToEnd, ABlurFromTheMenuBlursTheSelectedPlaneItsPresetBlursAnotherAndUndoSharpensBoth)
{
    zdtest::TempFolder folder;
    qvtl::QvID shotId, firstId, secondId;
    const QString path = WriteTwoPlaneProject(folder, shotId, firstId, secondId);

    // Set before the window is made: its effects browser lists the folder's presets.
    const PresetsFolder presets;
    // The editor as start-up makes it: the effect runtime with the host callbacks and its own
    // effects; the effect menu follows the plug-in list.
    Editor editor;
    common::PluginHost::UICallbacks callbacks;
    const auto plugins = StartEffectRuntime(editor, callbacks);
    const auto hub = editor.document->Signals();
    DazezovScreen* screen = nullptr;
    const ShownShot shown = LoadAndShowShot(editor, path, shotId, screen);
    ASSERT_TRUE(screen && shown.view && shown.model);
    viewer::OpenGLView* view = shown.view;
    const auto& model = shown.model;
    const auto first = model->Composition()->Layers().GetByID(firstId);
    const auto second = model->Composition()->Layers().GetByID(secondId);
    ASSERT_TRUE(first && second);

    // One view pixel per shot pixel, the shot in the middle of the view.
    editor.window->resize(1900, 1060);
    QTest::qWait(500); // the docks settle the view's size
    QTRY_VERIFY_WITH_TIMEOUT(view->width() > 500 && view->height() > 180, 10000);
    // The shot's pixels on whole view pixels: as many view columns on either side of it.
    if ((view->width() - 480) % 2 != 0) {
        const int width = view->width();
        editor.window->resize(editor.window->width() + 1, editor.window->height());
        QTRY_VERIFY_WITH_TIMEOUT(view->width() != width, 10000);
    }
    ASSERT_TRUE(ZoomTo100(shown.viewer, view)) << "100% from the viewer's zoom button";
    const int middle = view->width() / 2;
    const auto sharpShown = [&] {
        const std::vector<int> row = RedRow(view);
        if (static_cast<int>(row.size()) <= middle + int(kPlaneOffset))
            return false;
        return row[static_cast<std::size_t>(middle - int(kPlaneOffset))] > 220
            && row[static_cast<std::size_t>(middle + int(kPlaneOffset))] > 220
            && row[static_cast<std::size_t>(middle)] < 40;
    };
    QTRY_VERIFY_WITH_TIMEOUT(sharpShown(), 60000);
    const std::vector<int> sharp = RedRow(view);
    const int firstEdge = RisingEdge(sharp, middle - int(kPlaneOffset) - kPlaneWidth / 2 - 20);
    const int secondEdge = RisingEdge(sharp, middle + 20);
    ASSERT_GT(firstEdge, 0);
    ASSERT_NEAR(secondEdge - firstEdge, int(2 * kPlaneOffset), 1);
    const int background = sharp[static_cast<std::size_t>(firstEdge - 15)];

    // The first plane selected, "Gaussian Blur" from the header's effect menu goes on it.
    common::TimelinePropertyTree* rows = TreeOf(screen, shotId);
    ASSERT_TRUE(rows);
    ASSERT_NO_FATAL_FAILURE(ClickRow(rows, model, firstId));
    QUndoStack* undo = editor.Undo();
    const int before = undo->index();
    ASSERT_TRUE(editor.PickFromMenuBar(editor.window->Header()->menuDazezov,
                                       {QStringLiteral("Blur && Sharpen"), QStringLiteral("Gaussian Blur")}))
        << "the effect menu's " << QString("Gaussian Blur").toStdString();
    ASSERT_EQ(first->Dazezov().size(), 1u);
    EXPECT_TRUE(second->Dazezov().IsEmpty());
    EXPECT_EQ(undo->text(undo->count() - 1), "Insert Effect(s)");
    const auto blur = first->Dazezov().At(0);
    EXPECT_EQ(blur->PluginID(), kesp::zelk::BuiltInEffects::GaussianBlurID);

    // Its radius typed into its row, the rows above it opened by their arrows: the plane's edges
    // fade as the blur's formula says.
    constexpr float radius = 10.0f;
    const std::string radiusKey = common::TreeItem::MakePropertyKey(blur->ID(), "radius");
    QModelIndex radiusIndex;
    QTRY_VERIFY_WITH_TIMEOUT((radiusIndex = PropertyRowIndex(rows, model, radiusKey)).isValid(), 10000);
    ASSERT_NO_FATAL_FAILURE(OpenRowsAbove(rows, radiusIndex, RowsOutOfView::Scroll));
    // The window has the keys again once the effect menu has closed, as the window manager gives
    // them back.
    QApplication::setActiveWindow(editor.window.get());
    ASSERT_NO_FATAL_FAILURE(TypeIntoRow(rows, radiusIndex, QStringLiteral("10")));
    QTRY_COMPARE_WITH_TIMEOUT(boost::get<float>(blur->Properties()->StaticValue("radius")), radius, 10000);
    // The blur works in the picture's own grid: nothing outside it, the edge columns fading as
    // the formula says. Nothing selected (a click below the rows), so that no outline covers the
    // plane's edge.
    ASSERT_TRUE(ClickBelowRows(editor, rows)) << "a click below the rows";
    QTRY_VERIFY_WITH_TIMEOUT(!rows->selectionModel()->hasSelection(), 10000);
    const auto blurredAt = [&](int edge) {
        const std::vector<int> row = RedRow(view);
        int worst = 0;
        for (int dx = -12; dx <= 12; ++dx) {
            const double a = dx < 0 ? 0.0 : BlurredCoverage(dx, kPlaneWidth, radius);
            const double expected = a * 255.0 + (1.0 - a) * background;
            worst = std::max(worst, int(std::lround(std::abs(row[static_cast<std::size_t>(edge + dx)] - expected))));
        }
        return worst;
    };
    QTRY_VERIFY_WITH_TIMEOUT(blurredAt(firstEdge) <= 3, 60000);
    EXPECT_LE(blurredAt(firstEdge), 3);
    EXPECT_GT(RedRow(view)[static_cast<std::size_t>(secondEdge)], 220) << "the second plane stays sharp";

    // The blur saved as a preset from its row's menu, the file named in the save dialog, and the
    // preset dragged from the effects browser onto the second plane's row: the same parameters,
    // the same pixels.
    const QPoint blurAt = RowPressPoint(rows, model, blur->ID());
    ASSERT_GE(blurAt.x(), 0) << "the blur's row in sight";
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, blurAt);
    QTRY_COMPARE_WITH_TIMEOUT(model->Selection().value(common::TypeVisualEffect), QList<qvtl::QvID>{blur->ID()}, 10000);
    const int beforePreset = undo->count();
    zdtest::AnswerFileDialog(
        [&](QFileDialog* dialog) {
            EXPECT_TRUE(zdtest::TypeIntoFileDialog(dialog, QStringLiteral("Soft Edges.cvpr"), QDialogButtonBox::Save));
        },
        [&] { EXPECT_TRUE(PickFromContextMenu(rows->viewport(), blurAt, {QStringLiteral("Create Preset")})); });
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(presets.folder.Path(QStringLiteral("Soft Edges.cvpr"))).isFile(), 30000);
    EXPECT_EQ(undo->count(), beforePreset) << "saving a preset changes nothing in the shot";
    const BrowserEntry preset = FindInBrowser(screen, QStringLiteral("Soft Edges"));
    ASSERT_TRUE(preset.entry.isValid());
    QRect secondRow;
    QTRY_VERIFY_WITH_TIMEOUT((secondRow = RowRect(rows, model, secondId)).isValid(), 10000);
    QuickBrowserDrag(preset.list, preset.entry, rows->viewport(), secondRow.center());
    ASSERT_EQ(second->Dazezov().size(), 1u) << "the preset's blur went into the second plane";
    EXPECT_EQ(undo->count(), beforePreset + 1) << "one undo step";
    const auto copied = second->Dazezov().At(0);
    EXPECT_NE(copied->ID(), blur->ID());
    for (const std::string& key : blur->Properties()->PropertyNames())
        EXPECT_TRUE(copied->Properties()->StaticValue(key) == blur->Properties()->StaticValue(key)) << key;
    // Nothing selected again, so that no outline covers the second plane's edge: a click on the
    // viewer's picture above the planes, where no layer is (the open rows fill the tree).
    ASSERT_TRUE(UserClick(view, QPoint(middle, 12))) << "the click reaches the view";
    QTRY_VERIFY_WITH_TIMEOUT(NothingSelected(*model), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(blurredAt(secondEdge) <= 3, 60000);
    {
        const std::vector<int> row = RedRow(view);
        for (int dx = -12; dx <= 12; ++dx)
            EXPECT_NEAR(row[static_cast<std::size_t>(secondEdge + dx)], row[static_cast<std::size_t>(firstEdge + dx)],
                        1)
                << dx;
    }

    // "Hue & Saturation" on the first plane: "Colorize" shows its hue rows instead of hue and
    // saturation.
    ASSERT_NO_FATAL_FAILURE(ClickRow(rows, model, firstId));
    QMenu* effects = editor.window->Header()->menuDazezov;
    ASSERT_TRUE(
        editor.PickFromMenuBar(effects, {QStringLiteral("Color Correction"), QStringLiteral("Hue && Saturation")}))
        << "the effect menu's Hue & Saturation";
    ASSERT_EQ(first->Dazezov().size(), 2u);
    const auto hue = first->Dazezov().At(1);
    const auto visible = [&](const char* key) {
        const auto row = RowOf(model, *hue, key);
        EXPECT_TRUE(row) << key;
        return row && row->IsVisible();
    };
    EXPECT_TRUE(visible("hue"));
    EXPECT_FALSE(visible("colorizeHue"));
    // "Colorize" ticked by a click on its row's box, the rows above it opened by their arrows.
    const std::string colorizeKey = common::TreeItem::MakePropertyKey(hue->ID(), "colorize");
    QModelIndex colorizeIndex;
    QTRY_VERIFY_WITH_TIMEOUT((colorizeIndex = PropertyRowIndex(rows, model, colorizeKey)).isValid(), 10000);
    ASSERT_NO_FATAL_FAILURE(OpenRowsAbove(rows, colorizeIndex, RowsOutOfView::Scroll));
    QCheckBox* colorize = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (colorize = qobject_cast<QCheckBox*>(rows->indexWidget(colorizeIndex.sibling(colorizeIndex.row(), 1))))
            && colorize->isVisible(),
        5000);
    ASSERT_FALSE(colorize->isChecked());
    QStyleOptionButton option;
    option.initFrom(colorize);
    const QRect tick = colorize->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, colorize);
    QTest::mouseClick(colorize, Qt::LeftButton, Qt::NoModifier, tick.center());
    QTRY_VERIFY_WITH_TIMEOUT(boost::get<bool>(hue->Properties()->StaticValue("colorize")), 5000);
    EXPECT_TRUE(visible("colorizeHue"));
    EXPECT_TRUE(visible("colorizeSaturation"));
    EXPECT_FALSE(visible("hue"));
    EXPECT_FALSE(visible("saturation"));

    // Undo back to where the window opened: both planes sharp again.
    while (undo->index() > before)
        ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_TRUE(first->Dazezov().IsEmpty());
    EXPECT_TRUE(second->Dazezov().IsEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(RedRow(view) == sharp, 60000);
}
