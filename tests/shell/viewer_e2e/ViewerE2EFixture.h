#pragma once

// The viewer end-to-end tests' shared steps: the render services a project needs, opening a
// saved project's composite shot and finding it in the viewer.

#include "../MainAppWindowFixture.h"

#include "common/CommonModel.h"
#include "common/KespSignals.h"
#include "common/TimelineModel.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/rows/LayerPropertyTreeLayerWidget.h"
#include "dazezov/DazezovPanelTreeWidget.h"
#include "dazezov/UICallbacks.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/cache/CacheDBManager.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/zelk/BuiltInEffects.h"
#include "engines/zelk/PluginManager.h"
#include "inspector/DazezovPropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"
#include "media/AbstractMediaWidget.h"
#include "media/MediaPanelWidget.h"
#include "media/MediaTreeWidget.h"
#include "render/TimelineProxy.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"
#include "sequence/timeline/SequenceTrackGpxItem.h"
#include "shell/CurrentTimeline.h"
#include "shell/DazezovPanelManager.h"
#include "shell/DazezovScreen.h"
#include "shell/MediaPanel.h"
#include "shell/ViewerPanel.h"
#include "shell/WindowMenu.h"
#include "shell/docking/Tab.h"
#include "viewer/CompositionViewerPanelWidget.h"
#include "viewer/OpenGLView.h"
#include "viewer/SequenceViewerPanelWidget.h"
#include "viewer/ViewerPanelWidget.h"

#include "support/DragDriver.h"
#include "support/GLTestContext.h"
#include "support/ScrollBarClick.h"
#include "support/SentMouse.h"
#include "support/TempFolder.h"
#include "support/UserInput.h"
#include "support/ViewScalePick.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace kesp::ui;

/// The presets folder the preferences name, a temporary one while it lives.
struct PresetsFolder {
    zdtest::TempFolder folder;
    const QVariant saved = common::KespUserPref::Value(QStringLiteral("Options"), QStringLiteral("PresetsPath"));
    PresetsFolder()
    {
        common::KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("PresetsPath"), folder.Path());
    }
    ~PresetsFolder()
    {
        common::KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("PresetsPath"), saved);
    }
};

/// What the editor's start-up gives the document before a project opens: the shared OpenGL
/// context the render thread renders in, the graphics information and the effect runtime. The
/// render thread starts only once the effect runtime is there.
/// A timeline cache in the test's folder, given to the editor before its first project, with
/// frames cached only when asked for and the paused viewer at the playback quality the cache
/// keeps, so that a paused viewer is shown cached frames. The preferences are set back when it
/// goes (to values that behave as the defaults).
class TestTimelineCache {
public:
    explicit TestTimelineCache(Editor& editor)
    {
        for (const Setting& setting : m_settings) {
            m_old.push_back(KespUserPref::Value(setting.group, setting.key, setting.usual));
            KespUserPref::SetValue(setting.group, setting.key, setting.value);
        }
        std::string error;
        m_cache = kesp::ledra::CacheDBManager::Create(kesp::ledra::CacheDBManager::kTimelineDatabase,
                                                      editor.folder.Path("timeline.db").toStdWString(),
                                                      editor.folder.Path("frames").toStdWString(), &error, 0);
        EXPECT_TRUE(m_cache) << error;
        editor.document->SetTimelineCache(m_cache);
    }
    ~TestTimelineCache()
    {
        for (std::size_t i = 0; i < m_old.size(); ++i)
            KespUserPref::SetValue(m_settings[i].group, m_settings[i].key, m_old[i]);
    }
    bool Made() const { return m_cache != nullptr; }

private:
    struct Setting {
        QString group;
        QString key;
        QVariant value;
        QVariant usual;
    };
    const std::vector<Setting> m_settings = {
        {"Options", "AutoCacheRenderEnabled", false, true},
        {"Options/Profiles", "PlaybackQualityProfile", "final", "draft"},
        {"Options/Profiles", "PausedQualityProfile", "final", "final"},
        // Full size while playing and paused, so that the frames the cache renders are the ones a
        // paused viewer looks up.
        {"Options/Profiles", "PlaybackDownsampleMode", 2, 2},
        {"Options/Profiles", "PausedDownsampleMode", 2, 2},
    };
    std::vector<QVariant> m_old;
    std::shared_ptr<kesp::ledra::CacheDBManager> m_cache;
};

using zdtest::PickFromContextMenu;
using zdtest::PickFromMenus;

inline void GiveRenderServices(Editor& editor)
{
    editor.document->SetRenderContext(zdtest::SharedGLContext());
    editor.document->InitializeGraphics();
    editor.document->SetPluginManager(kesp::zelk::PluginManager::Create());
}

/// A green 64 x 32 PNG written into `folder` and filed in the writer's bin as a picture.
inline std::shared_ptr<kesp::ledra::ImageAsset> FileGreenPicture(Editor& writer, zdtest::TempFolder& folder)
{
    QImage green(64, 32, QImage::Format_RGB32);
    green.fill(QColor(0, 200, 0));
    const QString png = folder.Path("green.png");
    EXPECT_TRUE(green.save(png));
    const auto picture = kesp::ledra::ImageAsset::Create(png.toStdWString());
    writer.Project()->Assets().All().PushBack(picture);
    writer.Project()->Bin()->AppendAsset(picture);
    return picture;
}

/// Files `asset` (a shot the writer made) in the writer's bin, where the user finds it to open it;
/// an asset the bin holds already (the shots `Editor::AddRedPlaneShot` makes) stays where it is.
inline void FileInBin(Editor& writer, const std::shared_ptr<kesp::ledra::AbstractAsset>& asset)
{
    const auto& bin = writer.Project()->Bin();
    if (!asset->ParentFolderID().IsNull()
        || std::find(bin->Assets().begin(), bin->Assets().end(), asset) != bin->Assets().end())
        return;
    bin->AppendAsset(asset);
}

/// Saves as `path` a new project holding a shot of `settings` with the red 200 x 100 plane over its
/// whole length, the shot filed in the bin; the shot's ID.
inline qvtl::QvID SaveRedPlaneShotInBin(const QString& path, const kesp::ledra::AudioVideoSettings& settings)
{
    Editor writer;
    EXPECT_TRUE(writer.NewProjectFromMenu()) << "File > New...";
    const auto shot = writer.AddRedPlaneShot(settings).first;
    FileInBin(writer, shot);
    EXPECT_TRUE(writer.window->SaveProjectToFile(path));
    return shot->ID();
}

/// The editor given its render services and the project saved at `path` opened in it through
/// File > Open..., as the start of a case that begins from a saved project; whether it opened.
inline bool OpenSavedProject(Editor& editor, const QString& path)
{
    GiveRenderServices(editor);
    return editor.OpenProjectFromMenu(path);
}

/// Opens the project file `path` through File > Open..., its path typed into the dialog; the
/// window's effects screen once the project is open and the screen made, or null.
inline DazezovScreen* OpenProjectsScreen(Editor& editor, const QString& path)
{
    if (!editor.OpenProjectFromMenu(path))
        return nullptr;
    DazezovScreen* screen = nullptr;
    if (!QTest::qWaitFor([&] { return (screen = editor.window->ExistingDazezovScreen()) != nullptr; }, 10000))
        return nullptr;
    return screen;
}

inline bool OpenShotFromTheBin(DazezovScreen* screen, const qvtl::QvID& shotId);

/// Opens the project file `path` in `editor` through File > Open..., as the start of a case, then
/// the panel of the composite shot `shotId` as the user opens it, its bin row double-clicked (the
/// shot filed in the bin by the project's writer); the effects screen once the panel is there, or
/// null when the project did not open, the bin shows no such row or the panel does not come
/// within 10 seconds.
inline DazezovScreen* OpenShotPanel(Editor& editor, const QString& path, const qvtl::QvID& shotId)
{
    DazezovScreen* screen = OpenProjectsScreen(editor, path);
    if (!screen)
        return nullptr;
    QApplication::setActiveWindow(editor.window.get());
    if (!OpenShotFromTheBin(screen, shotId)
        || !QTest::qWaitFor([&] { return screen->PanelManager().PanelByID(shotId) != nullptr; }, 10000))
        return nullptr;
    return screen;
}

/// Opens the project file `path` in `editor` with the render services and the panel of the
/// composite shot `shotId`; the effects screen, or null when the project did not open.
inline DazezovScreen* OpenFixtureShot(Editor& editor, const QString& path, const qvtl::QvID& shotId)
{
    GiveRenderServices(editor);
    return OpenShotPanel(editor, path, shotId);
}

/// The viewer panel's composite-shot viewer, its first view and its model; null members when the
/// viewer shows no shot.
struct ShownShot {
    viewer::CompositionViewerPanelWidget* viewer = nullptr;
    viewer::OpenGLView* view = nullptr;
    std::shared_ptr<composition::CompositionModel> model;
};

inline ShownShot ShotInViewer(ViewerPanel* viewerPanel)
{
    ShownShot shown;
    shown.viewer = viewerPanel->CompositionViewer();
    if (!shown.viewer || shown.viewer->Views().empty())
        return shown;
    shown.view = shown.viewer->Views().front();
    shown.model = std::dynamic_pointer_cast<composition::CompositionModel>(shown.viewer->Model());
    return shown;
}

/// Clicks the tab of a docked panel, shown or not, as the user makes it the active panel; whether
/// the tab was there to click and the panel is shown.
inline bool ClickPanelsTab(AbstractPanel* panel);

/// Opens the composite shot `shotId` as the user does from the bin: its row double-clicked where
/// the user sees it (the bin brought forward by its tab first), or, for a shot the bin does not
/// show, a click on the tab of its open panel; whether either was there to use.
inline bool OpenShotFromTheBin(DazezovScreen* screen, const qvtl::QvID& shotId)
{
    auto* bin = qobject_cast<MediaPanel*>(screen->PanelManager().Panel(common::PanelTypeMedia));
    media::MediaTreeWidget* tree = bin && bin->Content() ? bin->Content()->Tree() : nullptr;
    if (tree && tree->ItemForID(shotId)) {
        if (!bin->isVisible())
            ClickPanelsTab(bin);
        QWidget* row = tree->RowWidget(shotId);
        if (row && row->isVisible() && tree->viewport()->rect().contains(row->geometry().center())) {
            // On the row's left third, clear of its buttons.
            zdtest::DoubleClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(row->width() / 3, row->height() / 2));
            return true;
        }
    }
    return ClickPanelsTab(screen->PanelManager().PanelByID(shotId));
}

/// Opens the shot as the user does (its bin row double-clicked) and makes the viewer the active
/// panel by a click on its tab; the shot as the viewer shows it once it does, or null members when
/// a step fails or the viewer does not show it within 10 seconds.
inline ShownShot ShowShotInViewer([[maybe_unused]] Editor& editor, DazezovScreen* screen, const qvtl::QvID& shotId)
{
    auto* viewerPanel = dynamic_cast<ViewerPanel*>(screen->PanelManager().Panel(common::PanelTypeViewer));
    if (!viewerPanel || !OpenShotFromTheBin(screen, shotId))
        return {};
    const auto showsShot = [&] {
        const ShownShot shown = ShotInViewer(viewerPanel);
        return shown.view && shown.model && shown.model->Composition() && shown.model->Composition()->ID() == shotId;
    };
    if (!QTest::qWaitFor([&] { return screen->PanelManager().PanelByID(shotId) != nullptr; }, 10000))
        return {};
    if (!ClickPanelsTab(viewerPanel) && !viewerPanel->isVisible())
        return {};
    if (!QTest::qWaitFor(showsShot, 10000))
        return {};
    return ShotInViewer(viewerPanel);
}

/// Waits until the viewer panel of `screen` shows the composite shot `shotId` in a view laid out
/// larger than `larger`, then lets the docks settle the view's size; the shot as the viewer shows
/// it, or null members when it does not come within 10 seconds.
inline ShownShot WaitForShownShot(DazezovScreen* screen, const qvtl::QvID& shotId, const QSize& larger)
{
    auto* viewerPanel =
        screen ? dynamic_cast<ViewerPanel*>(screen->PanelManager().Panel(common::PanelTypeViewer)) : nullptr;
    if (!viewerPanel)
        return {};
    const auto showsShot = [&] {
        const ShownShot shown = ShotInViewer(viewerPanel);
        return shown.view && shown.model && shown.model->Composition() && shown.model->Composition()->ID() == shotId;
    };
    if (!QTest::qWaitFor(showsShot, 10000))
        return {};
    const ShownShot shown = ShotInViewer(viewerPanel);
    viewer::OpenGLView* view = shown.view;
    if (!QTest::qWaitFor([view, &larger] { return view->width() > larger.width() && view->height() > larger.height(); },
                         10000))
        return {};
    QTest::qWait(500); // the docks settle the view's size
    return shown;
}

/// Where `image` shows a frame on the view's own colour `surround`: the box around the pixels
/// whose channels differ from it by more than 12 levels together.
inline QRect FrameOnSurround(const QImage& image, const QColor& surround)
{
    QRect frame;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - surround.red()) + std::abs(c.green() - surround.green())
                    + std::abs(c.blue() - surround.blue())
                > 12)
                frame |= QRect(x, y, 1, 1);
        }
    return frame;
}

/// The project's media asset (the last of the asset list) once its file has loaded and is
/// online; null when there is none or it does not come within 20 seconds.
inline std::shared_ptr<kesp::ledra::MediaAsset> WaitForLoadedMedia(Editor& editor)
{
    std::shared_ptr<kesp::ledra::MediaAsset> loaded;
    for (const auto& asset : editor.Project()->Assets().All())
        if (const auto media = std::dynamic_pointer_cast<kesp::ledra::MediaAsset>(asset))
            loaded = media;
    if (!loaded || !QTest::qWaitFor([&] { return loaded->IsMediaLoaded() && !loaded->IsOffline(); }, 20000))
        return nullptr;
    return loaded;
}

/// Brings the sequence up as the user does, by a click on the editing panel's tab, then makes the
/// viewer the active panel by a click on its tab, and gives the sequence viewer's first view once
/// it is laid out larger than 100 x 100; null when a step fails or the view does not come within
/// 10 seconds.
inline viewer::OpenGLView* ShowSequenceInViewer([[maybe_unused]] Editor& editor, DazezovScreen* screen,
                                                const qvtl::QvID& sequence)
{
    auto* viewerPanel = dynamic_cast<ViewerPanel*>(screen->PanelManager().Panel(common::PanelTypeViewer));
    AbstractPanel* editingPanel = screen->PanelManager().Panel(common::PanelTypeEditor);
    const auto model = editingPanel ? screen->PanelManager().Model(common::PanelTypeEditor) : nullptr;
    if (!viewerPanel || !model || model->ID() != sequence) {
        ADD_FAILURE() << "no viewer, or no editing panel of the sequence";
        return nullptr;
    }
    if (!ClickPanelsTab(editingPanel)) {
        ADD_FAILURE() << "the editing panel's tab is not there to click: a layout with the editing panel shows it";
        return nullptr;
    }
    if (!ClickPanelsTab(viewerPanel) && !viewerPanel->isVisible()) {
        ADD_FAILURE() << "the viewer's tab is not there to click";
        return nullptr;
    }
    viewer::OpenGLView* view = nullptr;
    const auto shown = [&] {
        viewer::SequenceViewerPanelWidget* sequenceViewer = viewerPanel->SequenceViewer();
        view = sequenceViewer && sequenceViewer->isVisible() && !sequenceViewer->Views().empty()
            ? sequenceViewer->Views().front()
            : nullptr;
        return view && view->isVisible() && view->width() > 100 && view->height() > 100;
    };
    return QTest::qWaitFor(shown, 10000) ? view : nullptr;
}

/// One click on the scroll bar's groove on the side of its handle that `page` names
/// (QStyle::SC_ScrollBarSubPage before it, SC_ScrollBarAddPage after it), as a user pages the
/// view; whether the groove was there to click.
inline bool ClickScrollBarPage(QScrollBar* bar, QStyle::SubControl page)
{
    return zdtest::ClickScrollBarPart(bar, page);
}

/// Scrolls the view by clicks on its vertical scroll bar until the middle of the row `index` lies
/// in its viewport; whether it does.
inline bool ScrollRowIntoView(QTreeView* tree, const QModelIndex& index)
{
    QScrollBar* bar = tree->verticalScrollBar();
    for (int click = 0; click < 100; ++click) {
        const QRect row = tree->visualRect(index);
        if (row.isEmpty())
            return false;
        if (tree->viewport()->rect().contains(row.center()))
            return true;
        const int was = bar->value();
        if (!ClickScrollBarPage(bar, row.top() < 0 ? QStyle::SC_ScrollBarSubPage : QStyle::SC_ScrollBarAddPage)
            || !QTest::qWaitFor([&] { return bar->value() != was; }, 5000))
            return false;
    }
    return false;
}

/// Closes every open row of the tree that lies in view, each by a click on its arrow, the last
/// first so that rows inside open rows close before the rows around them; whether none in view
/// is left open.
inline bool CloseOpenRows(QTreeView* tree)
{
    std::vector<QModelIndex> open;
    for (QModelIndex row = tree->indexAt(QPoint(1, 1)); row.isValid(); row = tree->indexBelow(row)) {
        if (!tree->viewport()->rect().intersects(tree->visualRect(row)))
            break;
        if (tree->isExpanded(row) && tree->model()->hasChildren(row))
            open.push_back(row);
    }
    for (auto row = open.rbegin(); row != open.rend(); ++row) {
        const QRect cell = tree->visualRect(*row);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(cell.left() - tree->indentation() / 2, cell.center().y()));
        const QModelIndex closing = *row;
        if (!QTest::qWaitFor([&] { return !tree->isExpanded(closing); }, 5000))
            return false;
    }
    return true;
}

/// Scrolls the sequence panel's timelines back to the sequence's start as the user does, by clicks
/// on the audio timeline's scroll bar (the one the timelines share) before its handle; whether the
/// video timeline gets there.
inline bool ScrollTimelinesToStart(sequence::EditorSequenceWidget* content)
{
    QScrollBar* shown = content->AudioTimeline()->horizontalScrollBar();
    QScrollBar* video = content->VideoTimeline()->horizontalScrollBar();
    for (int click = 0; click < 200 && video->value() > video->minimum(); ++click) {
        const int was = video->value();
        if (!ClickScrollBarPage(shown, QStyle::SC_ScrollBarSubPage)
            || !QTest::qWaitFor([&] { return video->value() < was; }, 5000))
            return false;
    }
    return video->value() == video->minimum();
}

/// Scrolls the timeline by clicks on its vertical scroll bar until the middle of the row of
/// `track` lies in its viewport, clear of its edges; whether it does.
inline bool ScrollTrackIntoView(sequence::SequenceTimelineGpxView* timeline, const qvtl::QvID& track)
{
    QScrollBar* bar = timeline->verticalScrollBar();
    for (int click = 0; click < 50; ++click) {
        sequence::SequenceTrackGpxItem* row = timeline->TrackRowItem(track);
        if (!row)
            return false;
        const QRect shown = timeline->mapFromScene(row->sceneBoundingRect()).boundingRect();
        const int middle = shown.center().y();
        if (middle >= 8 && middle < timeline->viewport()->height() - 8)
            return true;
        const int was = bar->value();
        const bool above = middle < 8;
        if (!ClickScrollBarPage(bar, above ? QStyle::SC_ScrollBarSubPage : QStyle::SC_ScrollBarAddPage)
            || !QTest::qWaitFor([&] { return bar->value() != was; }, 5000))
            return false;
    }
    return false;
}

/// The viewer panel `view` lies in: the nearest of its ancestors that is a viewer panel; null
/// when none is.
inline viewer::ViewerPanelWidget* ViewerPanelOf(QWidget* view)
{
    for (QWidget* up = view ? view->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto* panel = qobject_cast<viewer::ViewerPanelWidget*>(up))
            return panel;
    return nullptr;
}

/// Whether the keys go to the viewer panel `view` lies in: the focus widget is in it.
inline bool ViewerHasTheKeys(viewer::OpenGLView* view)
{
    viewer::ViewerPanelWidget* panel = ViewerPanelOf(view);
    return panel && panel->isAncestorOf(QApplication::focusWidget());
}

/// The middle of the widest run of `row`'s middle line that none of its children covers but a
/// label, which a click passes by; a null point when no run is 4 pixels wide.
inline QPoint BareSpotOf(QWidget* row)
{
    const int y = row->height() / 2;
    int bestStart = -1;
    int bestLength = 0;
    for (int x = 0, start = -1; x <= row->width(); ++x) {
        QWidget* under = x < row->width() ? row->childAt(x, y) : row;
        const bool bare = !under || qobject_cast<QLabel*>(under);
        if (bare && start < 0)
            start = x;
        if (!bare && start >= 0) {
            if (x - start > bestLength) {
                bestStart = start;
                bestLength = x - start;
            }
            start = -1;
        }
    }
    return bestLength < 4 ? QPoint() : QPoint(bestStart + bestLength / 2, y);
}

/// Clicks a bare spot of `row` (see BareSpotOf) in the active window, as a user gives the keys
/// to the panel `panel` without touching what it shows; the widget in `panel` that took them, or
/// null when no bare spot shows or the keys did not come within 5 seconds.
inline QWidget* ClickBareSpotForKeys(QWidget* row, QWidget* panel)
{
    if (!row || !panel || !row->isVisible())
        return nullptr;
    const QPoint at = BareSpotOf(row);
    if (at.isNull())
        return nullptr;
    QApplication::setActiveWindow(row->window());
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, at);
    const auto inPanel = [panel] { return panel->isAncestorOf(QApplication::focusWidget()); };
    return QTest::qWaitFor(inPanel, 5000) ? QApplication::focusWidget() : nullptr;
}

/// Gives the viewer panel `view` lies in the keys as a user does without touching the picture:
/// a click on a bare spot of the panel's playback bar, which changes neither the selection nor
/// the playhead; the widget that took the keys, or null (see ClickBareSpotForKeys). Keys go on to
/// QApplication::focusWidget().
inline QWidget* ClickViewerForKeys(viewer::OpenGLView* view)
{
    viewer::ViewerPanelWidget* panel = ViewerPanelOf(view);
    if (!panel)
        return nullptr;
    // The bar of the view's own form: the playback bar nearest above the view in the panel.
    QWidget* bar = nullptr;
    for (QWidget* up = view->parentWidget(); up && !bar; up = up == panel ? nullptr : up->parentWidget())
        for (QWidget* found : up->findChildren<QWidget*>(QStringLiteral("widgetPlayback")))
            if (found->isVisible() && !bar)
                bar = found;
    return ClickBareSpotForKeys(bar ? bar->findChild<QWidget*>(QStringLiteral("toolBarBottom")) : nullptr, panel);
}

// A user's mouse input through the window (tests/support/UserInput.h).
using zdtest::ReachesThePoint;
using zdtest::UnderThePoint;
using zdtest::UserClick;
using zdtest::UserDoubleClick;
using zdtest::UserDrag;
using zdtest::UserDragAlong;
using zdtest::UserMouse;

/// Moves the playhead of `model`, the timeline `view` shows, to `frame` as the user does: a
/// click on a bare spot of the viewer's playback bar gives the viewer the keys, then
/// Ctrl+Shift+Right or Left for each ten frames and Ctrl+Right or Left for each one left go to
/// the widget that took them, counted again from where the playhead stands when it does not come
/// there (a playhead past the timeline's end goes to its end first); whether the model's playhead
/// is there within 10 seconds.
inline bool MovePlayheadTo(viewer::OpenGLView* view, const common::TimelineModel& model, int frame)
{
    if (!view || !ClickViewerForKeys(view))
        return false;
    constexpr int kTries = 3;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        QWidget* keys = QApplication::focusWidget();
        if (!keys)
            return false;
        const int distance = frame - model.PlayheadFrame();
        const Qt::Key key = distance < 0 ? Qt::Key_Left : Qt::Key_Right;
        for (int ten = 0; ten < std::abs(distance) / 10; ++ten)
            QTest::keyClick(keys, key, Qt::ControlModifier | Qt::ShiftModifier);
        for (int one = 0; one < std::abs(distance) % 10; ++one)
            QTest::keyClick(keys, key, Qt::ControlModifier);
        if (QTest::qWaitFor([&] { return model.PlayheadFrame() == frame; }, attempt == kTries ? 10000 : 2000))
            return true;
    }
    return false;
}

/// As above, in the editor's window.
inline bool MovePlayheadTo(Editor& editor, viewer::OpenGLView* view, const common::TimelineModel& model, int frame)
{
    QApplication::setActiveWindow(editor.window.get());
    return MovePlayheadTo(view, model, frame);
}

/// The effect runtime as start-up makes it: its plug-in list announced through the host callbacks
/// (the effect menu built anew first), the document's graphics made, the runtime's own effects
/// offered.
inline std::shared_ptr<kesp::zelk::PluginManager> StartEffectRuntime(Editor& editor,
                                                                     common::PluginHost::UICallbacks& callbacks)
{
    // As start-up does it: the effect menu built anew, then the panels told.
    const std::weak_ptr<common::KespDocument> document = editor.document;
    callbacks.SetUpdateDazezovDisplaysCallback(
        [document](bool finished) { common::PluginHost::UICallbacks::RefreshDocumentEffectLists(document, finished); });
    editor.document->SetRenderContext(zdtest::SharedGLContext());
    editor.document->InitializeGraphics();
    const auto plugins = kesp::zelk::PluginManager::Create({}, {}, {}, {}, {}, 2500, &callbacks);
    for (const auto& effect : kesp::zelk::BuiltInEffects::Create())
        plugins->AddPlugin(effect);
    editor.document->SetPluginManager(plugins);
    callbacks.UpdateDazezovDisplays(plugins->HasFinishedLoading());
    return plugins;
}

/// Opens the project file `path` in `editor` through File > Open..., as the start of a case, then
/// opens the shot as the user does, its bin row double-clicked, and brings the viewer forward by
/// its tab; empty when a step fails. `screen` receives the window's screen. The editor's
/// services are given first by the caller (`GiveRenderServices`, `StartEffectRuntime`).
inline ShownShot LoadAndOpenShotFromTheBin(Editor& editor, const QString& path, const qvtl::QvID& shotId,
                                           DazezovScreen*& screen)
{
    screen = OpenProjectsScreen(editor, path);
    if (!screen)
        return {};
    QApplication::setActiveWindow(editor.window.get());
    return ShowShotInViewer(editor, screen, shotId);
}

/// Loads the project, opens the shot's panel from the bin and shows the shot in the viewer, as
/// LoadAndOpenShotFromTheBin does; empty when any step fails. `screen` receives the window's
/// screen.
inline ShownShot LoadAndShowShot(Editor& editor, const QString& path, const qvtl::QvID& shotId, DazezovScreen*& screen)
{
    return LoadAndOpenShotFromTheBin(editor, path, shotId, screen);
}

/// As LoadAndShowShot, with the render services given first.
inline ShownShot ShowFixtureShot(Editor& editor, const QString& path, const qvtl::QvID& shotId, DazezovScreen*& screen)
{
    GiveRenderServices(editor);
    return LoadAndOpenShotFromTheBin(editor, path, shotId, screen);
}

/// Accepts the next modal dialog with Return once it is shown, after `fill` has typed into it;
/// its title is noted.
inline void AcceptNextDialog(QString& title, std::function<void(QWidget*)> fill = nullptr)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &title, fill] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->windowHandle() || !modal->windowHandle()->isExposed())
            return;
        title = modal->windowTitle();
        if (fill)
            fill(modal);
        QTest::keyClick(modal, Qt::Key_Return);
        poll->deleteLater();
    });
    poll->start();
}

struct LitPlaneIds {
    qvtl::QvID shot = qvtl::QvID::Null();
    qvtl::QvID plane = qvtl::QvID::Null();
};

/// Saves the fixture's 640 x 360 shot, its red plane made a 3D plane that takes lights, as
/// `file` in `folder`; the path written.
inline QString WriteLitPlaneProject(zdtest::TempFolder& folder, const QString& file, LitPlaneIds& ids)
{
    using namespace kesp::ledra;
    Editor editor;
    const auto [shot, plane] = editor.NewRedPlaneShotProject();
    ids.shot = shot->ID();
    ids.plane = plane->ID();
    plane->SetDimension(LayerDimensions_3DPlane);
    plane->Properties()->SetStaticValue("illuminated", PropertyValue(true));
    const QString path = folder.Path(file);
    EXPECT_TRUE(editor.window->SaveProjectToFile(path));
    return path;
}

/// The visual rectangle of the object's row in the shot panel's tree; empty when it has none.
inline QRect RowRect(common::TimelinePropertyTree* tree, const std::shared_ptr<composition::CompositionModel>& model,
                     const qvtl::QvID& id)
{
    const std::shared_ptr<common::TreeItem> row = model->Rows().FindByID(id);
    if (!row)
        return QRect();
    const QModelIndex source = model->PropertyTreeModel().IndexFromItem(row);
    return tree->visualRect(tree->FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0)));
}

/// The layer tree of the shot's panel; null when the shot has no panel.
inline common::TimelinePropertyTree* TreeOf(DazezovScreen* screen, const qvtl::QvID& shot)
{
    QWidget* panel = screen->PanelManager().PanelByID(shot);
    return panel ? panel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties")) : nullptr;
}

/// Clicks the object's row in the shot panel's tree, with `modifiers`, as a user selects it.
inline void ClickRow(common::TimelinePropertyTree* tree, const std::shared_ptr<composition::CompositionModel>& model,
                     const qvtl::QvID& id, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QRect row;
    QTRY_VERIFY_WITH_TIMEOUT((row = RowRect(tree, model, id)).isValid(), 10000);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, modifiers, QPoint(row.left() + 40, row.center().y()));
}

/// A point of the object's row in the tree's viewport where the row itself takes a press (clear
/// of its name, its switches and its buttons); (-1, -1) when the row shows none.
inline QPoint RowPressPoint(common::TimelinePropertyTree* tree,
                            const std::shared_ptr<composition::CompositionModel>& model, const qvtl::QvID& id)
{
    const QRect row = RowRect(tree, model, id);
    if (!row.isValid())
        return QPoint(-1, -1);
    const int y = row.center().y();
    for (int x = 30; x < tree->viewport()->width(); x += 3) {
        const QWidget* under = QApplication::widgetAt(tree->viewport()->mapToGlobal(QPoint(x, y)));
        if (under && under->parentWidget() == tree->viewport())
            return QPoint(x, y);
    }
    return QPoint(-1, -1);
}

/// Presses the object's row in the shot panel's tree where the row itself takes the press, moves
/// down it past the drag distance and lets go on `target` at `at`: the tree's own drag of the rows
/// the press selected, carried by the window system to the drop.
inline void DragTreeRow(common::TimelinePropertyTree* tree, const std::shared_ptr<composition::CompositionModel>& model,
                        const qvtl::QvID& id, QWidget* target, const QPoint& at)
{
    const QPoint from = RowPressPoint(tree, model, id);
    ASSERT_GE(from.x(), 0) << "no free spot on the row";
    zdtest::DragFrom(tree->viewport(), from, target, at, QPoint(0, 1));
}

/// Clicks the tree's empty space below its rows, as a user clears the selection there and gives
/// the tree the keys; whether the tree has the focus within 5 seconds.
inline bool ClickBelowRows(Editor& editor, QAbstractItemView* tree)
{
    QApplication::setActiveWindow(editor.window.get());
    QWidget* viewport = tree->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(viewport->width() / 2, viewport->height() - 5));
    return QTest::qWaitFor([tree] { return tree->hasFocus(); }, 5000);
}

/// Whether nothing of the model is selected: no object of any kind.
inline bool NothingSelected(const common::CommonModel& model)
{
    const auto& selection = model.Selection();
    return std::all_of(selection.begin(), selection.end(), [](const QList<qvtl::QvID>& ids) { return ids.isEmpty(); });
}

/// Clears the selection as a user does, by a click on the tree's empty space below its rows
/// (ClickBelowRows); whether the model's selection is empty within 10 seconds.
inline bool ClearSelectionBelowRows(Editor& editor, QAbstractItemView* tree, const common::CommonModel& model)
{
    return ClickBelowRows(editor, tree) && QTest::qWaitFor([&model] { return NothingSelected(model); }, 10000);
}

/// Sets the view's zoom to 100 % as a user does, from the menu of the zoom button on the
/// viewer's playback bar; whether the view's zoom reads 1 (not fitted) within 10 seconds.
inline bool ZoomTo100(QWidget* viewer, viewer::OpenGLView* view)
{
    if (!zdtest::PickViewScale(viewer, QStringLiteral("100%")))
        return false;
    return QTest::qWaitFor(
        [view] {
            const auto proxy = view->Proxy();
            return proxy && proxy->ActiveViewStateConst().zoom == 1.0 && !proxy->ActiveViewStateConst().scaleToFit;
        },
        10000);
}

/// The bounds of the pixels within a rectangle of the picture that `is` picks.
inline QRect ColourInk(const QImage& image, const QRect& within, bool (*is)(const QColor&))
{
    QRect ink;
    const QRect area = within.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (is(image.pixelColor(x, y)))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

/// The row widget of that layer in the shot panel; null while it has none.
inline composition::LayerPropertyTreeLayerWidget* LayerRowOf(QWidget* panel, const qvtl::QvID& layer)
{
    for (auto* row : panel->findChildren<composition::LayerPropertyTreeLayerWidget*>())
        if (row->Layer() && row->Layer()->ID() == layer)
            return row;
    return nullptr;
}

/// The entry of the effect menu (or one of its sub-menus) that shows `name`.
inline QAction* EffectAction(QMenu* menu, const QString& name)
{
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            if (QAction* found = EffectAction(action->menu(), name))
                return found;
        } else if (action->text() == name) {
            return action;
        }
    }
    return nullptr;
}

/// The view's picture: where the shot's centre lies and how many view pixels a shot pixel
/// covers, read from the red 200 px wide plane of the fixture's shot.
struct ViewMapping {
    double cx = 0;
    double cy = 0;
    double scale = 0;
    QPointF ToView(double x, double y) const { return QPointF(cx + x * scale, cy - y * scale); }
};

inline ViewMapping ReadMapping(const QImage& image)
{
    QRect red;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60)
                red |= QRect(x, y, 1, 1);
        }
    ViewMapping m;
    m.scale = (red.width()) / 200.0;
    m.cx = red.left() + red.width() / 2.0;
    m.cy = red.top() + red.height() / 2.0;
    return m;
}

/// Waits until the view has its size (the docks settled) and shows the fixture's red plane at its
/// centre; `image` receives that picture and `mapping` what it tells of the view.
inline void WaitForRedPlane(viewer::OpenGLView* view, QImage& image, ViewMapping& mapping)
{
    QTRY_VERIFY_WITH_TIMEOUT(view->width() > 100 && view->height() > 100, 10000);
    QTest::qWait(500); // the docks settle the view's size
    const QPoint centre(view->width() / 2, view->height() / 2);
    QTRY_VERIFY_WITH_TIMEOUT(view->grabFramebuffer().pixelColor(centre).red() > 200, 60000);
    image = view->grabFramebuffer();
    mapping = ReadMapping(image);
    ASSERT_GT(mapping.scale, 0.2);
}

inline bool ClickPanelsTab(AbstractPanel* panel)
{
    if (!panel)
        return false;
    for (Tab* tab : panel->window()->findChildren<Tab*>()) {
        if (tab->Panel() != panel || !tab->isVisible())
            continue;
        QTest::mouseClick(tab, Qt::LeftButton, Qt::NoModifier, tab->rect().center());
        return QTest::qWaitFor([panel] { return panel->isVisible(); }, 5000);
    }
    return false;
}

/// Brings a docked panel forward as the user does, by a click on its tab; whether it is shown.
inline bool ShowPanelByItsTab(AbstractPanel* panel)
{
    if (panel && panel->isVisible())
        return true;
    return ClickPanelsTab(panel);
}

/// Clicks into the field (a line edit or a spin box), selects what it shows with Ctrl+A, types
/// `text` over it and leaves the field with Tab, as a user retypes a value.
inline void RetypeField(QWidget* field, const QString& text)
{
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(field->width() / 3, field->height() / 2));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
}

/// The effects browser's list and one of its entries.
struct BrowserEntry {
    QTreeView* list = nullptr;
    QPersistentModelIndex entry;
};

/// Finds the entry `name` in the effects browser as the user does: the browser brought forward by
/// a click on its tab, the name typed into its search field, and the folders above the entry
/// opened by clicks on their arrows; the list and the entry in sight, or an invalid entry (with a
/// failure added) when a step fails.
inline BrowserEntry FindInBrowser(DazezovScreen* screen, const QString& name)
{
    AbstractPanel* panel = screen->PanelManager().Panel(common::PanelTypeDazezov);
    auto* browser = panel ? panel->findChild<effects::DazezovPanelTreeWidget*>() : nullptr;
    if (!browser || !ShowPanelByItsTab(panel)) {
        ADD_FAILURE() << "no effects browser to bring forward";
        return {};
    }
    BrowserEntry found;
    found.list = browser->Tree();
    auto* search = browser->findChild<QLineEdit*>(QStringLiteral("lineEdit"));
    if (!search || !search->isVisible()) {
        ADD_FAILURE() << "the browser's search field is not in sight";
        return {};
    }
    RetypeField(search, name);
    QAbstractItemModel* model = found.list->model();
    const auto lookUp = [&] {
        const QModelIndexList matches =
            model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchRecursive | Qt::MatchExactly);
        found.entry = matches.isEmpty() ? QModelIndex() : matches.front();
        return found.entry.isValid();
    };
    // The search narrows the list after a pause; the entry is looked up once it has.
    QTest::qWait(600);
    if (!QTest::qWaitFor(lookUp, 10000)) {
        ADD_FAILURE() << "the browser lists no " << name.toStdString();
        return {};
    }
    std::vector<QModelIndex> above;
    for (QModelIndex up = found.entry.parent(); up.isValid(); up = up.parent())
        above.insert(above.begin(), up);
    for (const QModelIndex& folder : above) {
        if (found.list->isExpanded(folder))
            continue;
        const QRect row = found.list->visualRect(folder);
        if (!found.list->viewport()->rect().contains(row.center())) {
            ADD_FAILURE() << "a folder above " << name.toStdString() << " is out of view";
            return {};
        }
        QTest::mouseClick(found.list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(row.left() - found.list->indentation() / 2, row.center().y()));
        if (!QTest::qWaitFor([&] { return found.list->isExpanded(folder); }, 5000)) {
            ADD_FAILURE() << "a click on its arrow opens the folder above " << name.toStdString();
            return {};
        }
    }
    if (!QTest::qWaitFor(
            [&] { return found.list->viewport()->rect().contains(found.list->visualRect(found.entry).center()); },
            5000)) {
        ADD_FAILURE() << name.toStdString() << " is not in sight in the browser";
        return {};
    }
    return found;
}

/// A quick drag of the effects browser's entry `entry` onto `target` at `at`, through the window
/// system: the real pointer is already on the target, where a fast hand has it by the time the
/// browser reads its first move; the press on the entry and one move onto the target follow. A
/// drag that starts is steered onto the target by its own loop and released there; without one
/// the button is let go on the target.
inline void QuickBrowserDrag(QAbstractItemView* browser, const QModelIndex& entry, QWidget* target, const QPoint& at)
{
    QWidget* viewport = browser->viewport();
    // The entry in sight where the press goes, the list paged by clicks on its scroll bar: a
    // press at an entry that is not laid out, or no longer in the browser's list, lands on
    // another row.
    auto* tree = qobject_cast<QTreeView*>(browser);
    if (!tree || !QTest::qWaitFor([&] { return !browser->visualRect(entry).isEmpty(); }, 10000)
        || !ScrollRowIntoView(tree, entry)
        || !QTest::qWaitFor([&] { return viewport->rect().contains(browser->visualRect(entry)); }, 10000)) {
        ADD_FAILURE() << "the browser's entry is not in sight";
        return;
    }
    const QPoint from = browser->visualRect(entry).center();
    QWindow* window = viewport->window()->windowHandle();
    const QPoint global = target->mapToGlobal(at);
    // The pointer put on the target, and its move there taken by the window: the X server knows
    // of no button, so a move it reports after the press below would come with none, go to the
    // widget under the pointer and end the browser's press before its drag starts.
    EXPECT_TRUE(zdtest::MovePointerTo(global)) << "the window took the pointer's move onto the target";
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, viewport->mapTo(viewport->window(), from));
    // Steered from the drag's own loop only: a step before the drag starts would move the real
    // pointer and bring such a move.
    zdtest::DragSteer steer(target, at);
    steer.Start();
    QTest::mouseMove(window, window->mapFromGlobal(global));
    if (QGuiApplication::mouseButtons() & Qt::LeftButton)
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, window->mapFromGlobal(global));
}

} // namespace
