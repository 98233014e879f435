// OpenFX effects in the real main window, end to end: the test bundles described by the real
// sandbox, "Invert" and "Box Blur" offered in the header's effect menu and the effects browser,
// "Crash" listed missing; "Box Blur" from the menu on a red and white checker: the viewer's
// pixels equal a box blur of the default radius computed here; its radius set through its row,
// undone and redone, each drawn at once in the viewer; the project saved and opened again shows
// the box blur of the new radius. Each of the test bundles' effects dragged quickly from the
// browser onto the layer's row, its bar and the viewer goes into the layer as one step.

#include "ViewerE2EFixture.h"
#include "WindowSteps.h"

#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "composition/layertimeline/LayerBarGpxItem.h"
#include "composition/layertimeline/LayerTimelineGpxView.h"
#include "dazezov/DazezovPanelTreeWidget.h"
#include "dazezov/EffectTreeItemModel.h"
#include "dazezov/PluginActionMenu.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/zelk/ofx/OfxPluginFactory.h"
#include "inspector/DazezovPropertyTree.h"
#include "inspector/TimelinePropertyTree.h"
#include "shell/DazezovPanelManager.h"
#include "shell/PanelTypes.h"
#include "shell/WindowHeaderWidget.h"

#include "support/OfxTestBundles.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QUndoStack>

#include <boost/any.hpp>
#include <boost/variant/get.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

constexpr int kWidth = 120, kHeight = 80, kCell = 10;

bool WhiteAt(int x, int y) { return ((x / kCell) + (y / kCell)) % 2 == 0; }

/// The green (and blue) of the box blur of radius r of the checker at (x, y), rows top-down,
/// the picture's edge repeated beyond it; red stays 255.
int BlurredGreen(int r, int x, int y)
{
    int white = 0;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            white += WhiteAt(std::clamp(x + dx, 0, kWidth - 1), std::clamp(y + dy, 0, kHeight - 1)) ? 1 : 0;
    return static_cast<int>(std::lround(255.0 * white / ((2 * r + 1) * (2 * r + 1))));
}

/// A 240 x 160 shot showing the checker in its middle.
QString WriteCheckerProject(zdtest::TempFolder& folder, qvtl::QvID& shotId, qvtl::QvID& layerId)
{
    QImage checker(kWidth, kHeight, QImage::Format_ARGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            checker.setPixel(x, y, WhiteAt(x, y) ? qRgba(255, 255, 255, 255) : qRgba(255, 0, 0, 255));
    const QString image = folder.Path("checker.png");
    EXPECT_TRUE(checker.save(image));
    Editor editor;
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(50);
    settings.SetWidth(240);
    settings.SetHeight(160);
    auto shot = CompositionAsset::Create(L"Shot", settings);
    auto picture = ImageAsset::Create(image.toStdWString());
    editor.Project()->Assets().All().PushBack(picture);
    editor.Project()->Assets().All().PushBack(shot);
    auto layer = AssetLayer::Create(picture->ID(), L"Checker", 0, 50, true, true);
    layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().PushBack(layer);
    FileInBin(editor, shot);
    shotId = shot->ID();
    layerId = layer->ID();
    const QString path = folder.Path("checker.zavpx");
    EXPECT_TRUE(editor.window->SaveProjectToFile(path));
    return path;
}

/// The labels of the effects browser's rows under `parent`.
QStringList Labels(QAbstractItemModel* model, const QModelIndex& parent)
{
    QStringList labels;
    for (int r = 0; r < model->rowCount(parent); ++r)
        labels << model->index(r, 0, parent).data(effects::EffectTreeItemModel::LabelRole).toString();
    return labels;
}

/// Where the checker lies in the view's picture: the box of pixels with full red.
QRect CheckerRect(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).red() > 250)
                box |= QRect(x, y, 1, 1);
    return box;
}

/// The largest difference of green from the box blur of radius r over probe points.
int WorstDifference(viewer::OpenGLView* view, const QRect& checker, int r)
{
    const QImage image = view->grabFramebuffer();
    int worst = 0;
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{0, 0}, {3, 5}, {9, 9}, {10, 10}, {25, 14}, {60, 40}, {119, 79}, {47, 71}}) {
        const QColor c = image.pixelColor(checker.left() + x, checker.top() + y);
        worst = std::max({worst, std::abs(c.green() - BlurredGreen(r, x, y)), std::abs(c.red() - 255)});
    }
    return worst;
}

/// The main window with the effect runtime as start-up makes it, the OpenFX plug-ins of
/// `plugins` (a search folder) described by the sandbox, and the shot shown one to one.
struct OfxEditor {
    Editor editor;
    common::PluginHost::UICallbacks callbacks;
    std::shared_ptr<kesp::zelk::PluginManager> plugins;
    ShownShot shown;
    DazezovScreen* screen = nullptr;
    /// What loading listed missing (a project read clears the list).
    std::vector<std::wstring> missing;

    OfxEditor(const QString& path, const qvtl::QvID& shotId)
    {
        // As start-up does it: the effect menu built anew, then the panels told.
        const std::weak_ptr<common::KespDocument> document = editor.document;
        callbacks.SetUpdateDazezovDisplaysCallback([document](bool finished) {
            common::PluginHost::UICallbacks::RefreshDocumentEffectLists(document, finished);
        });
        editor.document->SetRenderContext(zdtest::SharedGLContext());
        editor.document->InitializeGraphics();
        plugins = kesp::zelk::PluginManager::Create({}, {}, {}, {}, L"Zavora Dazezov", 2500, &callbacks,
                                                    kesp::zelk::PluginManager::kOfferCachedPlugins
                                                        | kesp::zelk::PluginManager::kRunSandbox,
                                                    kesp::zelk::PluginManager::LogMode::Quiet, true, false);
        for (const auto& effect : kesp::zelk::BuiltInEffects::Create())
            plugins->AddPlugin(effect);
        editor.document->SetPluginManager(plugins);
        missing = plugins->MissingPlugins();
        callbacks.UpdateDazezovDisplays(plugins->HasFinishedLoading());
        shown = LoadAndShowShot(editor, path, shotId, screen);
        if (!shown.view)
            return;
        editor.window->resize(1900, 1060);
        QTest::qWait(500);
        for (int i = 0; i < 100 && !(shown.view->width() > 300 && shown.view->height() > 200); ++i)
            QTest::qWait(100);
        // The shot's pixels on whole view pixels: as many view pixels on either side of it.
        const int dw = (shown.view->width() - 240) % 2, dh = (shown.view->height() - 160) % 2;
        if (dw || dh) {
            const QSize before = shown.view->size();
            editor.window->resize(editor.window->width() + dw, editor.window->height() + dh);
            for (int i = 0; i < 100 && shown.view->size() == before; ++i)
                QTest::qWait(100);
        }
        zoomed = ZoomTo100(shown.viewer, shown.view);
    }
    /// Whether the shot is shown at a usable size, one view pixel per shot pixel.
    bool Shown() const { return shown.view && shown.model && shown.view->width() > 300 && zoomed; }
    /// Whether 100% from the viewer's zoom button took.
    bool zoomed = false;
};

} // namespace

TEST(OfxEffectsEndToEnd, ABoxBlurFromTheMenuBlursTheCheckerAsComputedAndItsEditedRadiusIsKept)
{
    zdtest::TempFolder folder;
    const zdtest::OfxTestEnvironment environment(folder.Path(), {"ZDTestEffects", "Crash"});
    qvtl::QvID shotId, layerId;
    const QString path = WriteCheckerProject(folder, shotId, layerId);
    const QString saved = folder.Path("blurred.zavpx");
    std::vector<QRgb> blurredPixels;
    QRect checker;
    {
        OfxEditor e(path, shotId);
        ASSERT_TRUE(e.Shown());
        EXPECT_EQ(e.missing, std::vector<std::wstring>{L"Crash"});
        auto* menu = e.editor.window->Header()->menuDazezov;
        ASSERT_TRUE(EffectAction(menu, "Invert")) << "the OpenFX invert, beside the own one";
        ASSERT_TRUE(EffectAction(menu, "Box Blur"));
        // The effects browser lists both in the category their bundle gave them.
        AbstractPanel* panel = e.screen->PanelManager().Panel(common::PanelTypeDazezov);
        ASSERT_TRUE(panel);
        auto* browser = panel->findChild<effects::DazezovPanelTreeWidget*>();
        ASSERT_TRUE(browser);
        QAbstractItemModel* tree = browser->Tree()->model();
        const int category = Labels(tree, QModelIndex()).indexOf("ZD Test");
        ASSERT_GE(category, 0) << Labels(tree, QModelIndex()).join(", ").toStdString();
        const QStringList listed = Labels(tree, tree->index(category, 0));
        EXPECT_TRUE(listed.contains("Invert") && listed.contains("Box Blur")) << listed.join(", ").toStdString();

        viewer::OpenGLView* view = e.shown.view;
        QTRY_VERIFY_WITH_TIMEOUT(CheckerRect(view->grabFramebuffer()).width() == kWidth, 60000);
        checker = CheckerRect(view->grabFramebuffer());
        ASSERT_EQ(checker.height(), kHeight);
        EXPECT_EQ(WorstDifference(view, checker, 0), 0) << "the sharp checker";

        const auto& model = e.shown.model;
        common::TimelinePropertyTree* rows = TreeOf(e.screen, shotId);
        ASSERT_TRUE(rows);
        ASSERT_NO_FATAL_FAILURE(ClickRow(rows, model, layerId));
        QUndoStack* undo = e.editor.Undo();
        ASSERT_TRUE(e.editor.PickFromMenuBar(menu, {QStringLiteral("ZD Test"), QStringLiteral("Box Blur")}))
            << "the effect menu's Box Blur";
        const auto layer = model->Composition()->Layers().GetByID(layerId);
        ASSERT_TRUE(layer);
        ASSERT_EQ(layer->Dazezov().size(), 1u);
        const auto blur = layer->Dazezov().At(0);
        EXPECT_EQ(blur->PluginID(), kesp::zelk::ofx::OfxPluginFactory::IdOf("org.zdtest.BoxBlur"));
        ASSERT_TRUE(ClickBelowRows(e.editor, rows)) << "a click below the rows clears the selection";
        // The default radius, 2.
        QTRY_VERIFY_WITH_TIMEOUT(WorstDifference(view, checker, 2) <= 1, 60000);

        const std::string radiusKey = common::TreeItem::MakePropertyKey(blur->ID(), "radius");
        ASSERT_TRUE(model->Rows().FindByKey(radiusKey)) << "the plug-in's parameter has its row";
        const int beforeEdit = undo->index();
        // Each change is drawn at once in the open viewer: the edit (4 typed into the radius's
        // row, the rows above it opened by their arrows), its undo and its redo.
        QModelIndex radiusIndex;
        QTRY_VERIFY_WITH_TIMEOUT((radiusIndex = PropertyRowIndex(rows, model, radiusKey)).isValid(), 10000);
        ASSERT_NO_FATAL_FAILURE(OpenRowsAbove(rows, radiusIndex, RowsOutOfView::Scroll));
        ASSERT_NO_FATAL_FAILURE(TypeIntoRow(rows, radiusIndex, QStringLiteral("4")));
        QTRY_COMPARE_WITH_TIMEOUT(boost::get<float>(blur->Properties()->StaticValue("radius")), 4.0f, 10000);
        EXPECT_EQ(undo->index(), beforeEdit + 1) << "the typed radius is one undo step";
        // The row's editor gives the keys back to the window before the undo.
        ASSERT_TRUE(ClearSelectionBelowRows(e.editor, rows, *model)) << "a click below the rows";
        QTRY_VERIFY_WITH_TIMEOUT(WorstDifference(view, checker, 4) <= 1, 60000);
        ASSERT_TRUE(e.editor.UndoFromMenu()) << "Edit > Undo";
        EXPECT_EQ(undo->index(), beforeEdit);
        EXPECT_FLOAT_EQ(boost::get<float>(blur->Properties()->StaticValue("radius")), 2.0f);
        QTRY_VERIFY_WITH_TIMEOUT(WorstDifference(view, checker, 2) <= 1, 60000);
        ASSERT_TRUE(e.editor.RedoFromMenu()) << "Edit > Redo";
        EXPECT_FLOAT_EQ(boost::get<float>(blur->Properties()->StaticValue("radius")), 4.0f);
        QTRY_VERIFY_WITH_TIMEOUT(WorstDifference(view, checker, 4) <= 1, 60000);
        ASSERT_TRUE(zdtest::SaveProjectFromTheFileMenu(e.editor, saved)) << "File > Save As...";
    }
    {
        OfxEditor e(saved, shotId);
        ASSERT_TRUE(e.Shown());
        // Opened again, the blur renders at the radius it was given.
        QTRY_VERIFY_WITH_TIMEOUT(WorstDifference(e.shown.view, checker, 4) <= 1, 60000);
    }
}

TEST(OfxEffectsEndToEnd, EachOpenFxEffectDraggedQuicklyFromTheBrowserOntoTheLayerGoesIntoItAsOneStep)
{
    zdtest::TempFolder folder;
    const zdtest::OfxTestEnvironment environment(folder.Path(), {"ZDTestEffects", "ZDTestParams", "ZDTestOverlay"});
    qvtl::QvID shotId, layerId;
    const QString path = WriteCheckerProject(folder, shotId, layerId);
    OfxEditor e(path, shotId);
    ASSERT_TRUE(e.Shown());
    const auto layer = e.shown.model->Composition()->Layers().GetByID(layerId);
    ASSERT_TRUE(layer);
    QWidget* shotPanel = e.screen->PanelManager().PanelByID(shotId);
    ASSERT_TRUE(shotPanel);
    auto* tree = shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
    auto* timeline = shotPanel->findChild<composition::LayerTimelineGpxView*>(QStringLiteral("graphicsViewTimeline"));
    ASSERT_TRUE(tree && timeline);
    AbstractPanel* panel = e.screen->PanelManager().Panel(common::PanelTypeDazezov);
    auto* browser = panel ? panel->findChild<effects::DazezovPanelTreeWidget*>() : nullptr;
    ASSERT_TRUE(browser);
    common::DazezovPropertyTree* entries = browser->Tree();
    QAbstractItemModel* model = entries->model();
    QTRY_VERIFY_WITH_TIMEOUT(tree->isVisible() && !RowRect(tree, e.shown.model, layerId).isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(timeline->BarOf(layer) != nullptr, 10000);

    // The checker's row in the shot's panel, its bar in the layer timeline and the checker in
    // the viewer.
    const auto onRow = [&] { return RowRect(tree, e.shown.model, layerId).center(); };
    const auto onBar = [&] {
        const int top = timeline->mapFromScene(timeline->BarOf(layer)->scenePos()).y();
        return QPoint(static_cast<int>(timeline->ViewXOfFrame(20)),
                      top + composition::LayerBarGpxItem::HandleHeight / 2);
    };
    const auto onChecker = [&] { return e.shown.view->rect().center(); };
    const struct {
        const char* what;
        QWidget* target;
        std::function<QPoint()> at;
    } targets[] = {
        {"the checker's row", tree->viewport(), onRow},
        {"the checker's bar", timeline->viewport(), onBar},
        {"the checker in the viewer", e.shown.view, onChecker},
    };
    // Each effect of the bundles' category.
    const struct {
        const char* label;
        const char* identifier;
    } effects[] = {
        {"Invert", "org.zdtest.Invert"},
        {"Box Blur", "org.zdtest.BoxBlur"},
        {"Fill", "org.zdtest.Fill"},
        {"Overlay", "org.zdtest.Overlay"},
    };
    QUndoStack* undo = e.editor.Undo();
    for (const auto& effect : effects) {
        for (const auto& target : targets) {
            SCOPED_TRACE(std::string(effect.label) + " onto " + target.what);
            // The browser's tab clicked: a new effect brings the controls panel forward over it.
            ASSERT_TRUE(ShowPanelByItsTab(panel));
            const int category = Labels(model, QModelIndex()).indexOf("ZD Test");
            ASSERT_GE(category, 0);
            const QModelIndex folderIndex = model->index(category, 0);
            const int row = Labels(model, folderIndex).indexOf(effect.label);
            ASSERT_GE(row, 0) << Labels(model, folderIndex).join(", ").toStdString();
            const QPersistentModelIndex entry = model->index(row, 0, folderIndex);
            // The category opened by a click on its arrow, the entry paged into sight.
            QTRY_VERIFY_WITH_TIMEOUT(entries->isVisible(), 10000);
            ASSERT_NO_FATAL_FAILURE(OpenRowsAbove(entries, entry, RowsOutOfView::Scroll));
            const int steps = undo->index();
            QuickBrowserDrag(entries, entry, target.target, target.at());
            ASSERT_EQ(layer->Dazezov().size(), 1u) << "the OpenFX effect went into the layer";
            EXPECT_EQ(layer->Dazezov().At(0)->PluginID(), kesp::zelk::ofx::OfxPluginFactory::IdOf(effect.identifier));
            ASSERT_EQ(undo->index(), steps + 1) << "one undo step";
            EXPECT_EQ(undo->text(steps), QStringLiteral("Insert Effect(s)"));
            ASSERT_TRUE(e.editor.UndoFromMenu()) << "Edit > Undo";
            EXPECT_TRUE(layer->Dazezov().IsEmpty());
        }
    }
}
