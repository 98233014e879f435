// The effects browser in the real main window, end to end: the Dazezov panel lists the runtime's
// effects, the built-in 3D effects and the user's and installed presets; a typed search narrows it
// to "Gaussian Blur" in its folder; its star makes it a favourite; a double-click with a plane
// selected blurs the plane in the viewer and makes the blur the newest recent.

#include "ViewerE2EFixture.h"
#include "WindowSteps.h"
#include "common/DataType.h"
#include "common/KespSignals.h"
#include "common/SelectionChangedMsg.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "common/settings/DazezovFavoritesManager.h"
#include "common/settings/KespUserPref.h"
#include "composition/CompositionModel.h"
#include "dazezov/DazezovPanelTreeWidget.h"
#include "dazezov/EffectTreeItemModel.h"
#include "dazezov/UICallbacks.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/zelk/BuiltInEffects.h"
#include "engines/zelk/PluginManager.h"
#include "inspector/DazezovPropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"
#include "platform/RegistryHives.h"
#include "platform/RegistryKey.h"
#include "shell/DazezovPanelManager.h"
#include "shell/PanelTypes.h"
#include "support/GLTestContext.h"
#include "support/SentMouse.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QToolButton>
#include <QTreeView>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

// Writes a minimal preset file and creates its missing parent folders first, which is what lets a
// preset be placed in a subfolder such as "Mine". The function must stay void, because ASSERT_TRUE
// leaves it with a plain return.
void WritePreset(const QString& path, const char* type)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Wrapping the type in a QByteArray makes == compare characters, not pointers. "3D" gets an
    // inner element with a Version attribute, and other types get the bare element.
    file.write(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Preset Type=\"") + type
               + "\" Version=\"1\" Editable=\"1\" HasVisualDazezov=\"1\" HasAudioDazezov=\"0\" "
                 "HasGeometryDazezov=\"0\" HasBehaviorDazezov=\"0\" HasCompositeShotOnly=\"0\">"
               + (QByteArray(type) == "3D" ? "<DazezovPreset Version=\"1\"/>" : "<DazezovPreset/>") + "</Preset>");
}

// Gives one label per child row, in row order and without skipping empty ones, so a position in
// the list is also the row number. At relies on that.
QStringList Labels(QAbstractItemModel* model, const QModelIndex& parent = QModelIndex())
{
    QStringList labels;
    for (int r = 0; r < model->rowCount(parent); ++r)
        labels << model->index(r, 0, parent).data(effects::EffectTreeItemModel::LabelRole).toString();
    return labels;
}

// Walks down from the root one label at a time, matching exactly and taking the first row where
// labels repeat. A missing label gives an invalid index, and so does an empty path.
QModelIndex At(QAbstractItemModel* model, const QStringList& path)
{
    QModelIndex at;
    for (const QString& label : path) {
        const int row = Labels(model, at).indexOf(label);
        // Stopping here matters because an invalid index also means the root: carried on with, it
        // would have the next label looked up among the top-level rows.
        if (row < 0)
            return QModelIndex();
        at = model->index(row, 0, at);
    }
    return at;
}

// Reads the red channel along the framebuffer's middle row, one entry per column, so the vector's
// size is the framebuffer's width. Two results are equal only if the width and each column agree.
std::vector<int> RedRow(viewer::OpenGLView* view)
{
    const QImage image = view->grabFramebuffer();
    std::vector<int> row(static_cast<std::size_t>(image.width()));
    for (int x = 0; x < image.width(); ++x)
        row[static_cast<std::size_t>(x)] = image.pixelColor(x, image.height() / 2).red();
    return row;
}

} // namespace

TEST(EffectsBrowserEndToEnd, SearchStarAndDoubleClickBlurTheSelectedPlane)
{
    // Settings and the machine-wide paths need the program's names; the others are given back.
    struct Names {
        // These initialisers run before the constructor's body, so they keep the names as they
        // were before the body replaces them.
        QString organisation = QCoreApplication::organizationName();
        QString application = QCoreApplication::applicationName();
        Names()
        {
            QCoreApplication::setOrganizationName("Tessaro");
            QCoreApplication::setApplicationName("Zavora Dazezov");
        }
        // Runs on an early return from a failed ASSERT too. The object is declared before both
        // editors, so it is destroyed after them and they never see the names change back. It also
        // resets the two registry settings made further down.
        ~Names()
        {
            QCoreApplication::setOrganizationName(organisation);
            QCoreApplication::setApplicationName(application);
            kesp::platform::RegistryHives::SetMachineFolder(QString());
            kesp::platform::RegistryHives::SetElevatedOverride(-1);
        }
    } names;
    zdtest::TempFolder folder;
    // A default-constructed QSettings takes its location from the application's names, so this has
    // to come after they are set.
    QSettings().remove("Plugins");
    // Set before any window exists, so that the effects browser finds this folder when it lists
    // the presets.
    KespUserPref::SetValue("Options", "PresetsPath", folder.Path("user"));
    WritePreset(folder.Path("user/Wave.cvpr"), "3D");
    WritePreset(folder.Path("user/Glow.cvpr"), "2D");
    WritePreset(folder.Path("user/Mine/Deep.cvpr"), "3D");
    WritePreset(folder.Path("installed/Installed.cvpr"), "3D");
    qvtl::QvID shotId, planeId;
    const QString project = folder.Path("browser.zavpx");
    {
        // This editor lives only inside the block. What the rest of the test takes from it is the
        // saved file and the two IDs, which find the shot and plane again after loading.
        Editor writer;
        EXPECT_TRUE(writer.NewProjectFromMenu()) << "File > New...";
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(50);
        settings.SetWidth(480);
        settings.SetHeight(160);
        const auto [shot, plane] = writer.AddRedPlaneShot(settings);
        shotId = shot->ID();
        planeId = plane->ID();
        ASSERT_TRUE(writer.window->SaveProjectToFile(project));
    }
    Editor editor;
    // Both settings are process-wide and outlast this editor; the destructor of `names` puts them
    // back.
    kesp::platform::RegistryHives::SetMachineFolder(folder.Path("machine"));
    kesp::platform::RegistryHives::SetElevatedOverride(1);
    {
        kesp::platform::RegistryKey key;
        // The key's path is built from the two names set above. An empty organisation would leave
        // an empty segment in it, hence the check before the key is created.
        const QString name = QString("SOFTWARE\\%1\\%2\\Paths")
                                 .arg(QCoreApplication::organizationName(), QCoreApplication::applicationName());
        ASSERT_FALSE(QCoreApplication::organizationName().isEmpty());
        ASSERT_EQ(key.Create(kesp::platform::RegistryHive::LocalMachine, name), kesp::platform::RegistryStatus::Ok);
        // The "installed" folder is named nowhere else in the settings, so "Installed" can appear
        // under "Presets" only through this value.
        ASSERT_EQ(key.WriteString("Presets", folder.Path("installed")), kesp::platform::RegistryStatus::Ok);
    }

    // Declared before `plugins`, so it is destroyed after it and the callbacks outlast the runtime
    // handle.
    common::PluginHost::UICallbacks callbacks;
    const auto plugins = StartEffectRuntime(editor, callbacks);
    const auto hub = editor.document->Signals();
    DazezovScreen* screen = nullptr;
    const ShownShot shown = LoadAndShowShot(editor, project, shotId, screen);
    ASSERT_TRUE(screen && shown.view && shown.model);
    const auto plane = shown.model->Composition()->Layers().GetByID(planeId);
    ASSERT_TRUE(plane);

    // The Dazezov panel of the window is the browser, with everything listed.
    AbstractPanel* panel = screen->PanelManager().Panel(common::PanelTypeDazezov);
    ASSERT_TRUE(panel);
    auto* browser = panel->findChild<effects::DazezovPanelTreeWidget*>();
    ASSERT_TRUE(browser);
    // The view's own model, so indexes found in it can be handed straight to the view's visualRect
    // and isExpanded.
    QAbstractItemModel* tree = browser->Tree()->model();
    EXPECT_TRUE(At(tree, {"Blur & Sharpen", "Gaussian Blur"}).isValid());
    EXPECT_EQ(tree->rowCount(At(tree, {"Deprecated", "Quick 3D"})), 10);
    for (const QStringList& path : {QStringList{"Presets", "Wave"}, QStringList{"Presets", "Glow"},
                                    QStringList{"Presets", "Mine", "Deep"}, QStringList{"Presets", "Installed"}})
        EXPECT_TRUE(At(tree, path).isValid()) << path.join("/").toStdString();

    // "blur" typed: the blur in its folder stays, other categories go.
    auto* search = browser->findChild<QLineEdit*>("lineEdit");
    ASSERT_TRUE(search && search->isVisible());
    QTest::mouseClick(search, Qt::LeftButton, Qt::NoModifier, search->rect().center());
    // Selecting the whole text first makes the typed word replace whatever the field held.
    QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(search, QStringLiteral("blur"));
    // The disappearance of another category shows that the filter has been applied. The blur's
    // index is looked up only after that, in the narrowed tree.
    QTRY_VERIFY_WITH_TIMEOUT(!At(tree, {"Color Correction"}).isValid(), 5000);
    const QModelIndex blur = At(tree, {"Blur & Sharpen", "Gaussian Blur"});
    ASSERT_TRUE(blur.isValid());

    // Its star clicked: a favourite.
    {
        QTreeView* rows = browser->Tree();
        // The star sits in column 2 of the blur's row.
        const QModelIndex star = blur.sibling(blur.row(), 2);
        ASSERT_NO_FATAL_FAILURE(OpenRowsAbove(rows, blur, RowsOutOfView::Scroll));
        QRect starAt;
        QTRY_VERIFY_WITH_TIMEOUT(
            (starAt = rows->visualRect(star)).isValid() && rows->viewport()->rect().contains(starAt.center()), 5000);
        // A mouse event sent by QTest goes to the widget it is given, not to whatever lies on top.
        // If a child widget covers the star's cell, the click must go to that child, with the
        // point mapped into its coordinates; otherwise the viewport takes it unchanged.
        QWidget* under = rows->viewport()->childAt(starAt.center());
        QWidget* target = under ? under : rows->viewport();
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(rows->viewport(), starAt.center()));
    }
    const auto favourites = editor.document->DazezovFavoritesManager()->Favorites();
    ASSERT_EQ(favourites.size(), 1u);
    EXPECT_EQ(favourites[0], kesp::zelk::BuiltInEffects::GaussianBlurID);
    // The search emptied as the user does: the field clicked, its text selected and deleted.
    QTest::mouseClick(search, Qt::LeftButton, Qt::NoModifier, search->rect().center());
    QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(search, Qt::Key_Delete);
    EXPECT_TRUE(search->text().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(At(tree, {"Color Correction"}).isValid(), 5000);
    // Comparing the whole list also rules out a second or repeated entry.
    EXPECT_EQ(Labels(tree, At(tree, {"Favorites"})), QStringList{"Gaussian Blur"});

    // The plane selected, a double-click on the blur blurs it in the viewer.
    viewer::OpenGLView* view = shown.view;
    editor.window->resize(1900, 1060);
    QTest::qWait(500);
    // 100% from the viewer's zoom button.
    auto* zoom = shown.viewer->findChild<QToolButton*>(QStringLiteral("toolButtonZoom"));
    ASSERT_TRUE(zoom && zoom->isVisible());
    ASSERT_TRUE(zdtest::PickFromMenus(
        [zoom] { QTest::mouseClick(zoom, Qt::LeftButton, Qt::NoModifier, zoom->rect().center()); },
        {QStringLiteral("100%")}))
        << "100% from the zoom button's menu";
    QTRY_VERIFY_WITH_TIMEOUT(RedRow(view).size() > 300, 10000);
    QTest::qWait(300);
    // The reference for the last check, taken at the final window size and zoom and before the
    // plane is clicked. Resizing or zooming after this point would make the rows differ without
    // any blur.
    const std::vector<int> sharp = RedRow(view);
    // A click on the plane in the viewer selects it.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->rect().center());
    QTRY_COMPARE(shown.model->Selection().value(common::TypeAssetLayer), QList<qvtl::QvID>{plane->ID()});
    // The blur's category opened by its arrow, then the blur's row double-clicked.
    QTreeView* rows = browser->Tree();
    // Looked up afresh, because the tree has been filtered and refilled since the earlier index
    // was taken.
    const QModelIndex blurRow = At(tree, {"Blur & Sharpen", "Gaussian Blur"});
    ASSERT_TRUE(blurRow.isValid());
    // The star step may have left the category open, and a click on the arrow would then close it.
    if (!rows->isExpanded(blurRow.parent())) {
        const QRect category = rows->visualRect(blurRow.parent());
        ASSERT_TRUE(rows->viewport()->rect().contains(category.center())) << "the category is out of view";
        // The item's rectangle starts to the right of its arrow, so the click goes half an
        // indentation to the left: with a left edge at 40 and an indentation of 20, at x = 30.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(category.left() - rows->indentation() / 2, category.center().y()));
        QTRY_VERIFY(rows->isExpanded(blurRow.parent()));
    }
    // Measured only once the category is open, since a row under a closed parent has no rectangle.
    const QPoint blurAt = rows->visualRect(blurRow).center();
    ASSERT_TRUE(rows->viewport()->rect().contains(blurAt)) << "the blur's row is out of view";
    zdtest::DoubleClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, blurAt);
    ASSERT_EQ(plane->Dazezov().size(), 1u);
    EXPECT_EQ(plane->Dazezov().At(0)->PluginID(), kesp::zelk::BuiltInEffects::GaussianBlurID);
    const auto recents = editor.document->DazezovFavoritesManager()->Recents();
    ASSERT_FALSE(recents.IsEmpty());
    // The stored list keeps the newest entry last, while the browser's "Recents" folder shows it
    // first.
    EXPECT_EQ(recents[recents.size() - 1], kesp::zelk::BuiltInEffects::GaussianBlurID);
    EXPECT_EQ(Labels(tree, At(tree, {"Recents"})).value(0), "Gaussian Blur");
    // A radius typed into its row softens the plane's edges once the plane is no longer selected
    // (a click on the view's empty corner), which leaves its edges clear of the handles.
    const auto blurEffect = plane->Dazezov().At(0);
    common::TimelinePropertyTree* shotRows = TreeOf(screen, shotId);
    ASSERT_TRUE(shotRows);
    QModelIndex radius;
    // Assigned inside the condition, so each retry looks the row up again until the new effect's
    // radius has one.
    QTRY_VERIFY_WITH_TIMEOUT((radius = PropertyRowIndex(shotRows, shown.model,
                                                        common::TreeItem::MakePropertyKey(blurEffect->ID(), "radius")))
                                 .isValid(),
                             10000);
    ASSERT_NO_FATAL_FAILURE(OpenRowsAbove(shotRows, radius));
    QApplication::setActiveWindow(editor.window.get());
    ASSERT_NO_FATAL_FAILURE(TypeIntoRow(shotRows, radius, QStringLiteral("10")));
    EXPECT_FLOAT_EQ(boost::get<float>(blurEffect->Properties()->StaticValue("radius")), 10.0f);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    // Selection handles would change the row by themselves, so they must be gone before the
    // picture is compared.
    QTRY_VERIFY(shown.model->SelectionLayers().empty());
    // One differing column is enough here; how far the edges fade is measured in EffectsEndToEnd.
    QTRY_VERIFY_WITH_TIMEOUT(RedRow(view) != sharp, 20000);
}
