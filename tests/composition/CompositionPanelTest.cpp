// The composite-shot panel in a real window: its form, the view state it restores and keeps,
// the timeline tools, the shortcut scope, effect insertion, context menus, the time field, the
// cache buttons and what it leaves behind.

#include "common/CommandProcessor.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertKeyFrameMsg.h"
#include "common/InsertMsg.h"
#include "common/KespSignals.h"
#include "common/MimeFormat.h"
#include "common/ModelManager.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/AnalyticsReportQueue.h"
#include "common/application/KespApplication.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/actions/CompositionActions.h"
#include "composition/dragdrop/TreeDragDelegate.h"
#include "composition/layertimeline/LayerTimelineGpxView.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "composition/rows/LayerPropertyTreeLayerWidget.h"
#include "composition/tools/CompositionTools.h"
#include "dialogs/ConvertToCompositionDialog.h"
#include "engines/kivo/DoubleEditorWidget.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/kivo/InLineEdit.h"
#include "engines/kivo/MiniSplitter.h"
#include "engines/kivo/SearchLineEdit.h"
#include "engines/kivo/ViewScroller.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/core/TimeCode.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/testing/TestPlugin.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlNode.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/PropertyTreeWidget.h"
#include "inspector/TimelinePropertyTree.h"
#include "inspector/editors/LayerComboBox.h"
#include "render/RenderCache.h"
#include "render/RenderManager.h"
#include "support/NewModelManager.h"
#include "support/ShotModelFixture.h"
#include "support/TempFolder.h"
#include "timeline/ScaleControlWidget.h"
#include "timeline/TimebarGraphicsView.h"
#include "timeline/TimebarItems.h"
#include "timeline/TimelineDurationSpinBox.h"
#include "timeline/TreeItemTrackGraphicsItem.h"
#include "timeline/ValueGraphGraphicsView.h"
#include "widgets/ElidedToolButton.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDragMoveEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <boost/any.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>

using namespace kesp::ui::common;
using namespace kesp::ui::composition;
using namespace kesp::ledra;

namespace {

// Shows the fixture's shot, its layer running from frame 0 to 100, in a panel inside a plain host
// window. The panel is made by Open and not by SetUp, so that a test can first add layers, change
// the shot or put the model in a manager. Tests then drive the panel through real child widgets,
// found by object name, and read the result from the shot, the model or the undo stack.
class CompositionPanelTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override { BuildShot(0, 100); }

    // The panel goes before the host and the model it uses; deleting it also takes it out of the
    // host's children, so the host does not delete it again. A test that deletes the panel itself
    // has to set the pointer to null, because this line runs in any case and delete accepts null.
    void TearDown() override { delete panel; }

    /// Puts the fixture's model in a model manager of its own, as the editor holds a shot's model.
    void ManageModel()
    {
        document->SetModelManager(zdtest::NewModelManager(document));
        // The id is cleared in the new manager before the fixture's model is added, so that a
        // lookup by the shot's id leads to the model the test and the panel share.
        document->ModelManager()->Remove(shot->ID());
        document->ModelManager()->Add(model);
    }
    /// The fixture's layer and four more below it ("Layer 1" to "Layer 4"), the model managed.
    std::vector<std::shared_ptr<AbstractLayer>> FiveManagedLayers()
    {
        // The index in the result equals the number in the name: layers[0] is the fixture's layer
        // and layers[3] is "Layer 3". In the panel's numbering, which starts at 1, that same layer
        // is the fourth, so its row shows "4.".
        std::vector<std::shared_ptr<AbstractLayer>> layers{layer};
        for (int i = 1; i <= 4; ++i)
            layers.push_back(
                AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Layer " + std::to_wstring(i), 0, 100, true, true)));
        ManageModel();
        return layers;
    }

    // Shows a new panel in the host and waits until the window is exposed. It can run twice in one
    // test once the earlier panel is deleted; the new one then goes into the same host, so tests
    // use this to check what a reopened panel shows.
    CompositionPanelWidget* Open(int splitter = 320, double zoom = 0.5)
    {
        // Both values are put in the shot before the panel is made, because the panel takes them
        // over at its first show; set after that they would change nothing on the screen.
        shot->SetSplitterPosition(splitter);
        shot->SetTimelineZoom(zoom);
        panel = new CompositionPanelWidget(model, &host);
        auto* box = qobject_cast<QVBoxLayout*>(host.layout());
        // A widget takes one layout. When a second panel is opened in the same host the layout of
        // the first is still there and is used again, without its margins being set anew.
        if (!box) {
            box = new QVBoxLayout(&host);
            box->setContentsMargins(0, 0, 0, 0);
        }
        box->addWidget(panel);
        host.resize(1100, 420);
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
        // Key clicks and hasFocus() depend on an active window, so the host is activated as soon
        // as it is exposed and before a test sets the focus on a field.
        QApplication::setActiveWindow(&host);
        return panel;
    }

    // Finds a child of the panel by type and object name, at whatever depth. A child that is not
    // found is reported by its name, but EXPECT does not end the test: null is returned and the
    // caller goes on with it.
    template <class T = QWidget>
    T* Child(const char* name) const
    {
        T* child = panel->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // Changes the selection the way the editor does, by a message through the model, so that its
    // observers hear of it as well. The map goes from a layer or effect data type to the ids
    // selected of that type; an empty map leaves nothing selected.
    void Select(const QHash<int, QList<qvtl::QvID>>& items)
    {
        SelectionChangedMsg select(items, 1000, qvtl::QvID::Null(), 0, 2);
        model->Notify(select);
    }

    // Names this shot in the project's metadata as the one the viewer shows. Calls addressed to
    // the null id reach the panel once this is done: InsertEffects with a null id does nothing
    // before it and inserts after it.
    void MakeViewerTimeline()
    {
        project->Metadata().SetIntegerValue(project->ID(), 11000, 1404);
        project->Metadata().SetQvIDValue(project->ID(), 11001, shot->ID());
    }

    int UndoCount() const { return document->CommandProcessor().UndoStack()->count(); }

    TimelinePropertyTree* Tree() const { return Child<TimelinePropertyTree>("treeViewProperties"); }
    LayerTimelineGpxView* LayerTimeline() const { return Child<LayerTimelineGpxView>("graphicsViewTimeline"); }

    /// The view rectangle of a row, its branch expanded first.
    QRect RowRect(const std::shared_ptr<TreeItem>& row) const
    {
        // The tree shows the model's rows through a filter proxy, so the index of the item has to
        // be mapped before it is given to the view. A row the filter refuses maps to an invalid
        // index, and its rectangle is then empty.
        TimelinePropertyTree* tree = Tree();
        const QModelIndex source = model->PropertyTreeModel().IndexFromItem(row);
        const QModelIndex index = tree->FilterProxyModel()->mapFromSource(source);
        // A row inside a collapsed branch has no place in the view, so the ancestors are opened
        // first. The result is in viewport coordinates and holds until the tree scrolls or a row
        // above it opens, closes or goes away.
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            tree->expand(up);
        tree->scrollTo(index);
        QCoreApplication::processEvents();
        return tree->visualRect(index);
    }

    QWidget host;
    CompositionPanelWidget* panel = nullptr;
};

/// The name and "data-type" of the menu that `open` runs, closed as soon as it is seen; empty
/// when none opens.
struct SeenMenu {
    QString name;
    int dataType = -1;
};

// A menu that runs its own event loop keeps `open` from returning, so the menu has to be looked at
// and closed from a timer that fires inside that loop. The timer is therefore set before `open` is
// called; the three locals carry what it found, and whether `open` came back, between the two.
SeenMenu MenuOpenedBy(const std::function<void()>& open)
{
    SeenMenu seen;
    bool looked = false;
    bool returned = false;
    // Waits for the popup while `open` runs, however slowly the machine prepares it.
    QTimer::singleShot(0, [&] {
        QElapsedTimer waiting;
        waiting.start();
        // The wait ends in one of three ways: a menu is up, `open` has come back without one, or a
        // minute has passed. Events are processed in the meantime, so that the menu can still
        // appear while this callback runs.
        while (!returned && !qobject_cast<QMenu*>(QApplication::activePopupWidget()) && waiting.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        looked = true;
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            seen.name = menu->objectName();
            // A menu without the property gives -1, the same value as the default, so the tables
            // of the tests can use -1 for menus that carry no data type.
            seen.dataType = menu->property("data-type").isValid() ? menu->property("data-type").toInt() : -1;
            menu->close();
        }
    });
    open();
    returned = true;
    QElapsedTimer waited;
    waited.start();
    // When `open` returns without having run an event loop, the timer has not fired yet. It holds
    // references to the locals of this function, so the function must not return before the
    // callback has run.
    while (!looked && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return seen;
}

} // namespace

TEST_F(CompositionPanelTest, TheFormHasEveryWidgetWithItsClassAndStyleProperties)
{
    Open();
    EXPECT_EQ(panel->objectName(), "CompositionPanelWidget");
    EXPECT_EQ(panel->property("fill-background").toString(), "panel");
    EXPECT_EQ(panel->focusPolicy(), Qt::StrongFocus);
    // One widget of the form: its object name, the class its meta-object reports, and the dynamic
    // properties to compare. The list is a selection of properties; a property of the widget that
    // is not named here goes unchecked.
    struct Row {
        const char* name;
        const char* className;
        std::vector<std::pair<const char*, QVariant>> properties;
    };
    const QVariant yes(true);
    const Row rows[] = {
        {"widgetLeftToolBar", "QWidget", {}},
        {"toolButtonPointer", "QToolButton", {{"icon-image", "pointer"}, {"icon-only", yes}, {"no-background", yes}}},
        {"toolButtonHand", "QToolButton", {{"icon-image", "hand"}, {"icon-only", yes}}},
        {"toolButtonSlice", "QToolButton", {{"icon-image", "slice"}}},
        {"toolButtonStretch", "QToolButton", {{"icon-image", "stretch"}}},
        {"toolButtonProperties", "QToolButton", {{"icon-image", "cog-properties-information"}}},
        {"toolButtonMagnet", "QToolButton", {{"icon-image", "magnet"}}},
        {"splitter", "kesp::ui::kivo::MiniSplitter", {{"border-top", yes}, {"border-left", yes}}},
        {"widgetTimeBar", "QWidget", {{"special-style", "comp-header-left"}, {"border-bottom", yes}}},
        {"labelTime", "QLabel", {{"pixmap-path", ":/images/images/clock.png"}}},
        {"spinBoxCurrentTime", "kesp::ui::common::TimelineDurationSpinBox", {{"special-style", "timeline-counter"}}},
        {"toolButtonMakeCompositeShot", "kesp::ui::common::ElidedToolButton", {{"icon-image", "add-composite-shot"}}},
        {"toolButtonNewLayer", "kesp::ui::common::ElidedToolButton", {{"icon-image", "new-add-plus"}}},
        {"widgetLayerHeader", "QWidget", {{"special-style", "composition-layers-header"}, {"border-right", yes}}},
        {"labelSearch", "QLabel", {{"pixmap-path", ":/images/images/filter.png"}}},
        {"lineEditSearch", "kesp::ui::kivo::SearchLineEdit", {}},
        {"treeViewProperties",
         "kesp::ui::common::TimelinePropertyTree",
         {{"special-style", "composition-layer-properties"}, {"show-focus-rect", QVariant(false)}}},
        {"widgetScaleControl", "kesp::ui::common::ScaleControlWidget", {{"border-top", yes}, {"border-right", yes}}},
        {"graphicsViewTimebar", "kesp::ui::common::TimebarGraphicsView", {}},
        {"widgetTopToolBar", "QWidget", {{"special-style", "comp-header-right"}}},
        {"toolButtonKeyFramePrevious", "QToolButton", {{"icon-image", "key-frame-previous"}}},
        {"toolButtonKeyFrameToggle", "QToolButton", {{"icon-image", "key-frame-full"}}},
        {"toolButtonKeyFrameNext", "QToolButton", {{"icon-image", "key-frame-next"}}},
        {"toolButtonKeyFrameTypeLinear", "QToolButton", {{"icon-image", "key-frame"}}},
        {"toolButtonKeyFrameTypeConstant", "QToolButton", {{"icon-image", "key-frame-hold"}}},
        {"toolButtonKeyFrameTypeAutoSmooth", "QToolButton", {{"icon-image", "key-frame-easy-ease"}}},
        {"toolButtonKeyFrameTypeAutoSmoothIn", "QToolButton", {{"icon-image", "key-frame-ease-in"}}},
        {"toolButtonKeyFrameTypeAutoSmoothOut", "QToolButton", {{"icon-image", "key-frame-ease-out"}}},
        {"toolButtonKeyFrameTypeManualBezier", "QToolButton", {{"icon-image", "key-frame-manual-bezier"}}},
        {"toolButtonGraph", "kesp::ui::common::ElidedToolButton", {{"icon-image", "animation-graph"}}},
        {"toolButtonAutoZoom", "QToolButton", {{"icon-image", "auto-scale"}, {"icon-only", yes}}},
        {"toolButtonTimelineRenderCache", "QToolButton", {{"icon-image", "render-timeline"}}},
        {"toolButtonExport",
         "QToolButton",
         {{"icon-image", "export-video"}, {"icon-only", QVariant(false)}, {"important", yes}}},
        {"widget_2", "QWidget", {{"border-left", yes}}},
        {"stackedWidgetTimelines", "QStackedWidget", {}},
        {"graphicsViewTimeline", "kesp::ui::composition::LayerTimelineGpxView", {{"border-top", yes}}},
        {"graphicsViewValueGraph", "kesp::ui::common::ValueGraphGraphicsView", {{"border-top", yes}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget* widget = Child(row.name);
        ASSERT_NE(widget, nullptr);
        // The comparison is with the widget's own class name, so a plain QToolButton in the place
        // of an ElidedToolButton fails here, although a search by the base class would find it.
        EXPECT_STREQ(widget->metaObject()->className(), row.className);
        for (const auto& [property, value] : row.properties)
            EXPECT_EQ(widget->property(property), value) << property;
        // Checked for the buttons of the table, subclasses included, since qobject_cast accepts
        // them: a click must not take the focus away from the tree or from a field being edited.
        if (auto* button = qobject_cast<QToolButton*>(widget)) {
            EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
            EXPECT_EQ(button->arrowType(), Qt::LeftArrow) << "the icon is the arrow's image";
        }
    }
    EXPECT_EQ(Child<QWidget>("widgetLayerHeader")->maximumHeight(), 30);
    EXPECT_EQ(Child<QWidget>("widgetScaleControl")->maximumHeight(), 16);
    EXPECT_EQ(Child<QWidget>("graphicsViewTimebar")->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_EQ(Child<QLineEdit>("lineEditSearch")->placeholderText(), "Search in Timeline");
    EXPECT_EQ(Child<QStackedWidget>("stackedWidgetTimelines")->currentIndex(), 0);
    // Focus given to the panel goes on to the tree, which is how the tree can receive keys when
    // other code focuses the panel as a whole.
    EXPECT_EQ(panel->focusProxy(), Tree());
    EXPECT_FALSE(Child<QLabel>("labelTime")->pixmap(Qt::ReturnByValue).isNull()) << "the clock image is a resource";

    // Buttons take their behaviour from the shot's actions; the new-layer button opens its group.
    struct Default {
        const char* button;
        const char* action;
    };
    for (const Default& each :
         {Default{"toolButtonPointer", "Selection Tool"}, Default{"toolButtonHand", "Drag Tool"},
          Default{"toolButtonSlice", "Slice Tool"}, Default{"toolButtonStretch", "Rate Stretch Tool"},
          Default{"toolButtonMagnet", "Snapping"}, Default{"toolButtonMakeCompositeShot", "Make Composite Shot"},
          Default{"toolButtonProperties", "Composite shot properties"},
          Default{"toolButtonKeyFramePrevious", "Previous Keyframe"},
          Default{"toolButtonKeyFrameNext", "Next Keyframe"}, Default{"toolButtonKeyFrameToggle", "Toggle Keyframe(s)"},
          Default{"toolButtonKeyFrameTypeLinear", "Linear"}, Default{"toolButtonKeyFrameTypeConstant", "Constant"},
          Default{"toolButtonKeyFrameTypeManualBezier", "Manual Bezier"}, Default{"toolButtonGraph", "Value Graph"},
          Default{"toolButtonAutoZoom", "Graph Auto Zoom"},
          Default{"toolButtonTimelineRenderCache", "Create Timeline Cache"}}) {
        // With a default action a button takes its text, icon, checked and enabled state from that
        // action. Comparing the text is therefore enough to show that the right action is
        // connected to the right button.
        auto* button = Child<QToolButton>(each.button);
        ASSERT_TRUE(button->defaultAction()) << each.button;
        EXPECT_EQ(button->defaultAction()->text(), each.action) << each.button;
    }
    EXPECT_FALSE(Child<QToolButton>("toolButtonAutoZoom")->isEnabled()) << "only while the value graph shows";
    auto* newLayer = Child<QToolButton>("toolButtonNewLayer");
    // This button has no default action, so its text is its own and its entries come from a menu.
    // The order of the entries is compared as well.
    EXPECT_EQ(newLayer->defaultAction(), nullptr);
    EXPECT_EQ(newLayer->text(), "New Layer");
    ASSERT_TRUE(newLayer->menu());
    QStringList kinds;
    for (QAction* action : newLayer->menu()->actions())
        kinds << action->text();
    EXPECT_EQ(kinds, QStringList({"Plane", "Text", "Grade", "Camera", "Light", "Point"}));
    EXPECT_TRUE(Child<QToolButton>("toolButtonExport")->menu());
    QStringList timebarMenu;
    // The menu policy of the time bar shows the widget's own list of actions, so that list is the
    // menu. Separators have no text and are written as "|" to make their places part of the
    // comparison.
    for (QAction* action : Child<QWidget>("graphicsViewTimebar")->actions())
        timebarMenu << (action->isSeparator() ? QStringLiteral("|") : action->text());
    EXPECT_EQ(timebarMenu,
              QStringList({"Scroll To Playhead", "Set To Contents", "Set To View", "|", "Create Timeline Cache",
                           "Create Timeline Cache for In-to-Out Area", "Clear Timeline Cache"}));
}

TEST_F(CompositionPanelTest, TheFirstShowRestoresSplitterAndZoomAndLaterShowsKeepTheUsers)
{
    Open(300, 0.5);
    auto* slider = Child<ScaleControlWidget>("widgetScaleControl")->Slider();
    // The slider counts the zoom in hundredths: a stored 0.5 stands at 50, and 70 set on the
    // slider below is stored as 0.7.
    EXPECT_EQ(slider->value(), 50);
    for (QGraphicsView* view : panel->TimelineViews())
        EXPECT_DOUBLE_EQ(static_cast<AbstractTimelineGpxView*>(view)->ScalePower(), 0.5)
            << view->objectName().toStdString();
    auto* splitter = Child<QSplitter>("splitter");
    EXPECT_EQ(splitter->sizes().value(0), 300);

    // The user zooms and moves the splitter: both are stored in the shot.
    slider->setValue(70);
    EXPECT_DOUBLE_EQ(shot->TimelineZoom(), 0.7);
    for (QGraphicsView* view : panel->TimelineViews())
        EXPECT_DOUBLE_EQ(static_cast<AbstractTimelineGpxView*>(view)->ScalePower(), 0.7);
    splitter->setSizes({260, 800});
    // QSplitter reports a move by the user through splitterMoved but says nothing on setSizes, so
    // the test sends the signal after setting the sizes, as a drag of the handle would.
    emit splitter->splitterMoved(260, 1);
    EXPECT_EQ(shot->SplitterPosition(), 260);

    // Zoom requests of the views step the slider while the scale control is enabled.
    emit LayerTimeline()->IncrementScale();
    // One step is 5 on the slider: 70 becomes 75.
    EXPECT_EQ(slider->value(), 75);
    // The second argument switches the scale control. After false the DecrementScale that follows
    // has to leave 75 as it is, where a working control would go to 70; the call with true
    // switches the control on again for the rest of the test.
    emit LayerTimeline()->ScaleValueDidChange(0.75, false);
    emit LayerTimeline()->DecrementScale();
    EXPECT_EQ(slider->value(), 75) << "ignored while the scale control is disabled";
    emit LayerTimeline()->ScaleValueDidChange(0.75, true);

    // A later show restores nothing.
    shot->SetTimelineZoom(0.2);
    // The stored values, 0.2 and 100, now differ from the 75 and 260 on the screen, so a second
    // restore would be seen in either comparison below.
    shot->SetSplitterPosition(100);
    host.hide();
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_EQ(slider->value(), 75);
    EXPECT_EQ(splitter->sizes().value(0), 260);
}

TEST_F(CompositionPanelTest, AStoredZoomThatIsNoNumberOpensAtTheDefaultWithinTheSlider)
{
    // Comparisons with NaN are false, so a plain range check would let it through to the slider
    // and from there into the scale of the views. A zoom of 1 would be 100 on the slider, which is
    // why the expected value is the slider's maximum.
    Open(300, std::numeric_limits<double>::quiet_NaN());
    auto* slider = Child<ScaleControlWidget>("widgetScaleControl")->Slider();
    EXPECT_EQ(slider->value(), slider->maximum()) << "the default zoom 1, clamped to the slider";
    for (QGraphicsView* view : panel->TimelineViews())
        EXPECT_TRUE(std::isfinite(static_cast<AbstractTimelineGpxView*>(view)->ScalePower()));
}

TEST_F(CompositionPanelTest, ToolsSetCursorsAndDragModesAndAViewsOwnHandDragComesBack)
{
    Open();
    LayerTimelineGpxView* timeline = LayerTimeline();
    auto* graph = Child<ValueGraphGraphicsView>("graphicsViewValueGraph");
    QImage slice(QStringLiteral(":/images/images/cursor-slice.png"));
    ASSERT_FALSE(slice.isNull());
    // What one timeline tool has to set: the drag mode and interactivity, the same for both views,
    // the slice cursor, which belongs to the layer timeline, and option bit 2 of that view.
    struct Row {
        int tool;
        QGraphicsView::DragMode drag;
        bool interactive;
        bool sliceCursor;
        bool selectionOption;
    };
    // The slice tool comes first, so the rows after it also show that its cursor is taken away
    // again. The hand tool is followed by two tools with NoDrag, which shows the same for its drag
    // mode.
    const Row rows[] = {
        {1002, QGraphicsView::NoDrag, false, true, false},
        {1001, QGraphicsView::ScrollHandDrag, false, false, false},
        {1007, QGraphicsView::NoDrag, true, false, false},
        {1000, QGraphicsView::NoDrag, true, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tool);
        model->SetTimelineTool(row.tool);
        // Both views are checked, although the stacked widget shows one of them at a time: a tool
        // chosen in one has to be in force when the user changes to the other.
        for (QGraphicsView* view : {static_cast<QGraphicsView*>(timeline), static_cast<QGraphicsView*>(graph)}) {
            EXPECT_EQ(view->dragMode(), row.drag);
            EXPECT_EQ(view->isInteractive(), row.interactive);
        }
        const QCursor cursor = timeline->viewport()->cursor();
        EXPECT_EQ(cursor.shape() == Qt::BitmapCursor, row.sliceCursor);
        if (row.sliceCursor) {
            // QImage compares the format too, so both pictures are converted to the same one;
            // otherwise equal pixels in different formats would count as different pictures.
            EXPECT_EQ(cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                      slice.convertToFormat(QImage::Format_ARGB32));
        }
        EXPECT_NE(graph->viewport()->cursor().shape(), Qt::BitmapCursor) << "only the layer timeline slices";
        EXPECT_EQ((timeline->Options() & 2) != 0, row.selectionOption);
        EXPECT_TRUE(Child<QToolButton>(row.tool == 1000       ? "toolButtonPointer"
                                           : row.tool == 1001 ? "toolButtonHand"
                                           : row.tool == 1002 ? "toolButtonSlice"
                                                              : "toolButtonStretch")
                        ->isChecked());
    }

    // A middle-button drag in the layer timeline is a hand drag for its length.
    model->SetTimelineTool(1002);
    const QPoint inside = timeline->viewport()->rect().center();
    QTest::mousePress(timeline->viewport(), Qt::MiddleButton, Qt::NoModifier, inside);
    EXPECT_EQ(model->TimelineTool(), 1001);
    EXPECT_EQ(timeline->dragMode(), QGraphicsView::ScrollHandDrag);
    QTest::mouseRelease(timeline->viewport(), Qt::MiddleButton, Qt::NoModifier, inside);
    // The tool that was active before the press comes back, here the slice tool with its cursor,
    // and not the pointer tool. That means the press has to remember the tool before it changes it
    // to 1001.
    EXPECT_EQ(model->TimelineTool(), 1002);
    EXPECT_EQ(timeline->viewport()->cursor().shape(), Qt::BitmapCursor);

    // Another shot's tool change leaves the panel as it is; a change of something that is no
    // composite shot is refused with the panel unchanged.
    FieldChangeMsg other;
    other.type = TypeCompositionAsset;
    other.field = FieldCompositeShotTimelineTool;
    const auto otherShot = CompositionAsset::Create(L"Other", shot->Settings());
    // The object of this message is a proper composite shot, but its id is not the panel's. The
    // panel must go by the id and ignore the message, so that changes in one shot do not reach the
    // panels of others.
    other.id = otherShot->ID();
    other.object = std::static_pointer_cast<AbstractAsset>(otherShot);
    panel->OnMessage(other);
    EXPECT_EQ(timeline->viewport()->cursor().shape(), Qt::BitmapCursor);
    FieldChangeMsg wrong = other;
    wrong.id = shot->ID();
    // The id is now the panel's own, so the message is not passed over, but the object is a layer
    // instead of an asset. The any_cast to the asset pointer throws, and this has to happen before
    // cursor or drag mode are touched.
    wrong.object = std::static_pointer_cast<AbstractLayer>(layer);
    EXPECT_THROW(panel->OnMessage(wrong), boost::bad_any_cast);
    EXPECT_EQ(timeline->viewport()->cursor().shape(), Qt::BitmapCursor);
    EXPECT_FALSE(panel->IsBlocked()) << "the observer is unblocked after a refusal too";
}

TEST_F(CompositionPanelTest, ShortcutsReachBeyondThePanelOnlyWhileAPanelOfItsWorkIsActive)
{
    Open();
    // With ApplicationShortcut the panel's keys work wherever the focus is in the program; with
    // WidgetWithChildrenShortcut they work while the focus is in the panel or one of its children.
    // The active panel decides which of the two is set, so that the keys do not compete with those
    // of the media, editor or trimmer panels.
    struct Row {
        PanelType active;
        Qt::ShortcutContext context;
    };
    const Row rows[] = {
        {PanelTypeControls, Qt::ApplicationShortcut},
        {PanelTypeViewer, Qt::ApplicationShortcut},
        {PanelTypeComposition, Qt::ApplicationShortcut},
        {PanelTypeText, Qt::ApplicationShortcut},
        {PanelTypeHistory, Qt::ApplicationShortcut},
        {PanelTypeLayer, Qt::ApplicationShortcut},
        {PanelTypeTrack, Qt::ApplicationShortcut},
        {PanelTypeLifetime, Qt::ApplicationShortcut},
        {PanelTypeAudioMeters, Qt::ApplicationShortcut},
        {PanelTypeScopes, Qt::ApplicationShortcut},
        {PanelTypePreview360, Qt::ApplicationShortcut},
        {PanelTypeLayout, Qt::ApplicationShortcut},
        {PanelTypeMedia, Qt::WidgetWithChildrenShortcut},
        {PanelTypeDazezov, Qt::WidgetWithChildrenShortcut},
        {PanelTypeEditor, Qt::WidgetWithChildrenShortcut},
        {PanelTypeTrimmer, Qt::WidgetWithChildrenShortcut},
        {PanelTypeAudioMixer, Qt::WidgetWithChildrenShortcut},
        {PanelTypeStart, Qt::WidgetWithChildrenShortcut},
        {PanelTypeExport, Qt::WidgetWithChildrenShortcut},
        {PanelTypeLibrary, Qt::WidgetWithChildrenShortcut},
        {static_cast<PanelType>(77), Qt::WidgetWithChildrenShortcut},
    };
    const std::vector<QAction*> actions = model->Actions()->ControlPanelActions();
    // With no actions the inner loop would compare nothing and the test would pass, so an empty
    // list ends it here.
    ASSERT_FALSE(actions.empty());
    for (const Row& row : rows) {
        // One panel goes through the whole table, so the call is also shown to narrow the context
        // again after twelve rows that set it wide. The cast value 77 at the end stands for a
        // panel type the table does not name and gets the narrow context.
        panel->UpdateShortcutContext(row.active);
        for (QAction* action : actions)
            EXPECT_EQ(action->shortcutContext(), row.context) << row.active << " " << action->text().toStdString();
    }
}

TEST_F(CompositionPanelTest, InsertEffectsAppendsToEverySelectedLayerAsOneUndoStep)
{
    Open();
    const auto second = AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Second", 0, 100, true, true));
    const auto blur =
        std::make_shared<testkit::TestPlugin>(qvtl::QvID::Generate(), L"Blur", AbstractPlugin::VisualEffect, 1);
    // The plug-in's type is set from the EffectInstance constant for behaviours. It decides into
    // which of the layer's two lists the new effect goes.
    const auto wiggle = std::make_shared<testkit::TestPlugin>(
        qvtl::QvID::Generate(), L"Wiggle", static_cast<AbstractPlugin::PluginType>(EffectInstance::BehaviorEffect), 1);

    // Nothing selected: no undo step.
    Select({});
    int before = UndoCount();
    // The call is addressed to this shot, so the empty selection alone is the reason that nothing
    // happens. An empty command would still show as a step in the undo history, hence the check of
    // the count.
    panel->OnInsertEffectOnTimeline(blur, model->ID());
    EXPECT_EQ(UndoCount(), before);

    Select({{TypeAssetLayer, {layer->ID(), second->ID()}}});
    // Addressed to another shot, or to the viewer's shot while this one is not it: nothing.
    panel->OnInsertEffectOnTimeline(blur, qvtl::QvID::Generate());
    // The null id means the shot in the viewer. The metadata do not name this shot yet, so the
    // call is passed over even though two layers are selected.
    panel->OnInsertEffectOnTimeline(blur, qvtl::QvID::Null());
    EXPECT_EQ(UndoCount(), before);
    EXPECT_TRUE(layer->Dazezov().IsEmpty());

    MakeViewerTimeline();
    panel->OnInsertEffectOnTimeline(blur, qvtl::QvID::Null());
    // Two layers get an effect but the count rises by one: the insertions are bundled, and a
    // single undo takes both back. The old count is also the index of the new step, which is how
    // its text is read below.
    ASSERT_EQ(UndoCount(), before + 1);
    EXPECT_EQ(document->CommandProcessor().UndoStack()->text(before), "Insert Effect(s)");
    ASSERT_EQ(layer->Dazezov().size(), 1u);
    ASSERT_EQ(second->Dazezov().size(), 1u);
    const QList<qvtl::QvID> selected = model->Selection().value(TypeVisualEffect);
    ASSERT_EQ(selected.size(), 1);
    // One effect ends up selected, although two were inserted. The test accepts either of the two,
    // so the order in which the layers are visited is left open.
    EXPECT_TRUE(selected.front() == layer->Dazezov().At(0)->ID() || selected.front() == second->Dazezov().At(0)->ID());
    for (const auto& each : {layer, std::static_pointer_cast<AssetLayer>(second)}) {
        const auto row = model->Rows().FindByID(each->Dazezov().At(0)->ID());
        ASSERT_TRUE(row);
        // Shown: the rows above it are expanded.
        for (auto up = row->Parent(); up && up->Parent(); up = up->Parent())
            EXPECT_TRUE(up->State() & TreeItem::StateExpanded) << "every inserted effect is shown";
    }

    // A behaviour goes to the end of the behaviour list, whatever the visual effects.
    Select({{TypeAssetLayer, {layer->ID()}}});
    // The number of behaviours is taken before the call and not assumed to be 0, so the check
    // holds for a layer that already has some.
    const std::size_t behaviours = layer->BehaviorDazezov().size();
    panel->OnInsertEffectOnTimeline(wiggle, model->ID());
    ASSERT_EQ(layer->BehaviorDazezov().size(), behaviours + 1);
    EXPECT_EQ(layer->Dazezov().size(), 1u);

    // A layer that refuses the plug-in is skipped: a camera takes no visual effect.
    const auto camera = AddLayer(CameraLayer::Create(L"Camera", 0, 100));
    Select({{TypeCameraLayer, {camera->ID()}}});
    // The count is taken again because the behaviour added a step. The camera is the one layer
    // selected, and as it refuses the effect there is nothing left to do and no step may appear.
    before = UndoCount();
    panel->OnInsertEffectOnTimeline(blur, model->ID());
    EXPECT_EQ(UndoCount(), before);
    EXPECT_TRUE(camera->Dazezov().IsEmpty());

    // Undo of the two-layer insert removes both.
    document->CommandProcessor().UndoStack()->undo();
    // The first undo takes back the behaviour, the second the insertion into both layers. The
    // calls for the camera and for the other ids left no step, so two undos are exactly enough.
    document->CommandProcessor().UndoStack()->undo();
    EXPECT_TRUE(layer->Dazezov().IsEmpty());
    EXPECT_TRUE(second->Dazezov().IsEmpty());
}

TEST_F(CompositionPanelTest, TheValueGraphSwitchesPagesAndTheEditingTools)
{
    Open();
    auto* stack = Child<QStackedWidget>("stackedWidgetTimelines");
    CompositionActions& actions = *model->Actions();
    // The same button is clicked in both rounds and works as a switch: the first click shows the
    // value graph, page 1 of the stack, the second brings back the layer timeline, page 0. Slice
    // and rate stretch work on layer bars and are disabled while the graph is shown.
    for (const bool graph : {true, false}) {
        SCOPED_TRACE(graph);
        QTest::mouseClick(Child<QToolButton>("toolButtonGraph"), Qt::LeftButton);
        EXPECT_EQ(actions.Action(CompositionActions::ValueGraph)->isChecked(), graph);
        EXPECT_EQ(stack->currentIndex(), graph ? 1 : 0);
        EXPECT_EQ(actions.Action(CompositionActions::SliceTool)->isEnabled(), !graph);
        EXPECT_EQ(actions.Action(CompositionActions::RateStretchTool)->isEnabled(), !graph);
        EXPECT_EQ(Child<QToolButton>("toolButtonSlice")->isEnabled(), !graph);
        EXPECT_EQ(actions.Action(CompositionActions::GraphAutoZoom)->isEnabled(), graph);
    }
    auto* graph = Child<ValueGraphGraphicsView>("graphicsViewValueGraph");
    // The graph has to be shown first: its auto zoom action is disabled otherwise, and triggering
    // a disabled action does nothing. One trigger then switches auto zoom off, and the user gets
    // the vertical scroll bar in its place.
    actions.Action(CompositionActions::ValueGraph)->trigger();
    actions.Action(CompositionActions::GraphAutoZoom)->trigger();
    EXPECT_FALSE(graph->AutoZoom());
    EXPECT_TRUE(graph->verticalScrollBar()->isEnabled());
}

TEST_F(CompositionPanelTest, ContextMenusFollowWhatIsUnderThePoint)
{
    Open();
    TimelinePropertyTree* tree = Tree();
    const auto layerRow = model->Rows().FindByID(layer->ID());
    const auto opacityRow = model->Rows().FindByKey(TreeItem::MakePropertyKey(layer->ID(), "opacity"));
    ASSERT_TRUE(layerRow);
    ASSERT_TRUE(opacityRow);
    const auto groupRow = opacityRow->Parent();
    ASSERT_TRUE(groupRow);
    ASSERT_EQ(groupRow->RowKindOf(), TreeItem::RowGroup);
    // The group factory does not mark its rows for the tree yet; the test does, as it will.
    for (const auto& row : {groupRow, opacityRow})
        row->SetItemFlags(row->ItemFlags() | TreeItem::ItemInTree);
    // The proxy keeps its earlier answers on which rows to accept. Without clearing them first,
    // invalidate would filter again with the answers given before the flags were set, and the
    // group and opacity rows would stay out of the tree.
    tree->FilterProxyModel()->ClearAcceptCache();
    tree->FilterProxyModel()->invalidate();
    LayerTimeline()->AddRows(layerRow, nullptr);
    LayerTimeline()->RelayoutRows();

    // A key frame on the opacity, at frame 50.
    InsertKeyFrameMsg key;
    key.type = TypeAssetLayer;
    key.id = layer->ID();
    key.object = std::static_pointer_cast<AbstractLayer>(layer);
    key.property = "opacity";
    // The key stands at time 2000, which at 40 a frame is frame 50, the frame from which keyX is
    // computed below.
    key.keyFrame = KeyFrame::Create(2000, PropertyValue(1.0f), 1);
    model->Notify(key);

    // The rows are asked for from the top down. Opening the branch of a lower row moves what is
    // under that branch and leaves the rows above it in place, so the rectangles taken earlier
    // remain right while the tree does not scroll.
    const QRect layerRect = RowRect(layerRow);
    const QRect groupRect = RowRect(groupRow);
    const QRect opacityRect = RowRect(opacityRow);
    const QPoint below(10, tree->viewport()->height() - 3);
    ASSERT_FALSE(tree->indexAt(below).isValid()) << "the shot needs room below its rows";

    LayerTimelineGpxView* timeline = LayerTimeline();
    // The timeline gets the tree's scroll position, so that one y coordinate means the same row in
    // both viewports. The timeline cases below use the heights of the tree's rectangles for this
    // reason.
    timeline->SetVerticalScrollPosition(tree->verticalScrollBar()->value());
    // A layer row's menu is the selected layers': the layer is selected, as a right click leaves it.
    Select({{TypeAssetLayer, {layer->ID()}}});
    const int keyX = static_cast<int>(timeline->ViewXOfFrame(50));
    const int awayX = static_cast<int>(timeline->ViewXOfFrame(10));

    // One place to ask for a menu: how to open it there, and the object name and data type of the
    // menu expected. The data type tells the shot's menu, 1000, from the layer's, 1500, as both
    // have the same object name.
    struct Row {
        const char* what;
        std::function<void()> open;
        const char* menu;
        int dataType;
    };
    const Row rows[] = {
        {"tree: empty area", [&] { panel->ShowTreeMenu(below); }, "CompositionContextMenu", 1000},
        {"tree: layer row", [&] { panel->ShowTreeMenu(layerRect.center()); }, "CompositionContextMenu", 1500},
        {"tree: group row", [&] { panel->ShowTreeMenu(groupRect.center()); }, "GroupRowMenu", -1},
        {"tree: property row", [&] { panel->ShowTreeMenu(opacityRect.center()); }, "PropertyRowMenu", -1},
        {"timeline: below the rows", [&] { panel->ShowTimelineMenu(below); }, "CompositionContextMenu", 1000},
        {"timeline: layer bar", [&] { panel->ShowTimelineMenu(QPoint(awayX, layerRect.center().y())); },
         "CompositionContextMenu", 1500},
        // A layer's row carries no marks of its own: its bar answers.
        {"timeline: key frame time on the layer row",
         [&] { panel->ShowTimelineMenu(QPoint(keyX, layerRect.center().y())); }, "CompositionContextMenu", 1500},
        {"timeline: key frame on the property row",
         [&] { panel->ShowTimelineMenu(QPoint(keyX, opacityRect.center().y())); }, "PropertyRowMenu", -1},
        {"timeline: group row", [&] { panel->ShowTimelineMenu(QPoint(awayX, groupRect.center().y())); }, "GroupRowMenu",
         -1},
        {"value graph", [&] { panel->ShowValueGraphMenu(QPoint(5, 5)); }, "TimelineMenu", -1},
        {"tree: a real right click on the layer row",
         [&] {
             // This case sends the event to the viewport, as the window system does, instead of
             // calling ShowTreeMenu. It shows that the tree's context menu request is connected to
             // the panel and arrives with the right position.
             QContextMenuEvent event(QContextMenuEvent::Mouse, layerRect.center(),
                                     tree->viewport()->mapToGlobal(layerRect.center()));
             QApplication::sendEvent(tree->viewport(), &event);
         },
         "CompositionContextMenu", 1500},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const SeenMenu seen = MenuOpenedBy(row.open);
        EXPECT_EQ(seen.name, row.menu);
        EXPECT_EQ(seen.dataType, row.dataType);
    }

    // A disabled row opens nothing.
    layerRow->SetEnabled(false, model);
    // No menu opens, so ShowTreeMenu returns at once; MenuOpenedBy then ends its wait through
    // `returned` and gives back the empty name.
    EXPECT_EQ(MenuOpenedBy([&] { panel->ShowTreeMenu(layerRect.center()); }).name, "");
}

TEST_F(CompositionPanelTest, EnterInTheTimeFieldCentresThePlayheadAndGivesTheFocusBack)
{
    // At a zoom of 0.9 the shot is much wider than the view, so frame 80 is out of sight at first
    // and the time bar has to scroll to it.
    Open(300, 0.9);
    auto* timebar = Child<TimebarGraphicsView>("graphicsViewTimebar");
    auto* time = Child<TimelineDurationSpinBox>("spinBoxCurrentTime");
    // In format 1001 the field counts in frames, so the typed "80" is frame 80 and not a time
    // code.
    time->SetTimeFormat(1001);
    EXPECT_EQ(time->value(), 0);
    model->SetPlayheadFrame(12, false);
    EXPECT_EQ(time->value(), 12) << "the counter follows the playhead";

    time->setFocus();
    // The field shows 12 from the step before. Selecting its text makes the digits replace it;
    // otherwise they would be added to what is there.
    time->selectAll();
    QTest::keyClicks(time, "80");
    QTest::keyClick(time, Qt::Key_Return);
    EXPECT_EQ(model->PlayheadFrame(), 80);
    const auto [first, last] = timebar->VisibleFrameRange();
    EXPECT_LE(first, 80);
    EXPECT_GE(last, 80);
    EXPECT_GT(first, 0) << "the time bar scrolled to the playhead";
    // Return ends the editing and hands the focus to the tree, so that the next key pressed is a
    // shortcut of the panel and not more input for the field.
    EXPECT_TRUE(Tree()->hasFocus());

    // The other views scroll with it sideways.
    const int x = timebar->horizontalScrollBar()->value();
    EXPECT_EQ(LayerTimeline()->horizontalScrollBar()->value(), x);
    // The position is now changed from the layer timeline, while above it came from the time bar.
    // Halving it gives a value that differs from the present one, so both other views have to move
    // for the checks to hold.
    LayerTimeline()->horizontalScrollBar()->setValue(x / 2);
    EXPECT_EQ(timebar->horizontalScrollBar()->value(), x / 2);
    EXPECT_EQ(Child<ValueGraphGraphicsView>("graphicsViewValueGraph")->horizontalScrollBar()->value(), x / 2);
}

TEST_F(CompositionPanelTest, CacheButtonsAskForTheirCacheAndARefusedDragLeavesNoIndicator)
{
    Open();
    QSignalSpy manual(document->Signals().get(), &KespSignals::RequestTimelineManualCache);
    CompositionActions& actions = *model->Actions();
    QTest::mouseClick(Child<QToolButton>("toolButtonTimelineRenderCache"), Qt::LeftButton);
    actions.Action(CompositionActions::CreateTimelineCacheInOut)->trigger();
    ASSERT_EQ(manual.count(), 2);
    // Both buttons send the same signal, and its argument tells them apart: false asks for the
    // cache of the whole timeline, true for the part between the in and out points.
    EXPECT_FALSE(manual.at(0).at(0).toBool());
    EXPECT_TRUE(manual.at(1).at(0).toBool());

    // A drag that carries no effects is refused: no drop indicator left anywhere.
    QMimeData data;
    data.setText(QStringLiteral("layer"));
    QWidget* viewport = Tree()->viewport();
    // Drag events are sent to the viewport, because an item view receives its drags there and not
    // on its outer widget. An event starts out as not accepted or is refused by the receiver, and
    // isAccepted gives the answer after delivery.
    QDragEnterEvent enter(viewport->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDragMoveEvent move(viewport->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    EXPECT_FALSE(move.isAccepted());
    EXPECT_FALSE(LayerTimeline()->IsHorizontalDropIndicatorShown());
    EXPECT_FALSE(Tree()->Scroller()->IsActive());
}

namespace {

/// An identifier list of effect plug-ins as the effects browser drags it.
QByteArray IdentifierList(const QStringList& ids, qint32 count)
{
    // The payload is the number of ids, then the ids as strings. The number is a parameter of its
    // own and not ids.size(), so that a test can build a payload that claims more ids than it has.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << count;
    for (const QString& id : ids)
        out << id;
    return bytes;
}

QString Text(const qvtl::QvID& id) { return QString::fromStdString(id.ToStdString()); }

std::wstring Names(const AbstractLayer::EffectList& list)
{
    // Puts the names of the effects in one string in list order, with ";" after each, so that a
    // single comparison covers number, order and names, as in "A;Glow;B;".
    std::wstring names;
    for (const auto& effect : list)
        names += effect->Name() + L";";
    return names;
}

} // namespace

TEST_F(CompositionPanelTest, EffectsDroppedOnTheTreeGoInAtTheEffectRowUnderThePointOrAtTheEnd)
{
    auto plugins = std::make_shared<testkit::TestPluginManager>();
    const auto glow =
        std::make_shared<testkit::TestPlugin>(qvtl::QvID::Generate(), L"Glow", AbstractPlugin::VisualEffect, 1);
    plugins->AddPlugin(glow);
    document->SetPluginManager(plugins);
    // The queue collects the reports of the drops. It has to be enabled and given to the document
    // before the first drop, since the test later counts what was reported.
    auto analytics = std::make_shared<AnalyticsReportQueue>(kZavoraEdition, true);
    analytics->SetEnabled(true);
    document->SetAnalyticsReporter(analytics);
    const auto camera = AddLayer(CameraLayer::Create(L"Camera", 0, 100));
    for (const wchar_t* name : {L"A", L"B"}) {
        auto effect = EffectInstance::Create(qvtl::QvID::Generate(), EffectInstance::VisualEffect, 1, name);
        // The effects are put directly into the layer's list, with no message to the model. Their
        // rows come from the Reset below, which therefore has to follow this loop; the panel is
        // opened after that.
        effect->SetParent(layer->ID(), shot->ID(), 0);
        layer->Dazezov().PushBack(effect);
    }
    model->Reset();
    Open();
    Select({});
    QUndoStack* stack = document->CommandProcessor().UndoStack();
    // The stack is emptied after the setup, so the counts and indices below refer to the drops
    // alone.
    stack->clear();
    QWidget* viewport = Tree()->viewport();

    const QString visual = MimeFormat::EffectsResource("visualeffect");
    EXPECT_EQ(visual, "application/kesp-effects-resource-visualeffect-" + QCoreApplication::applicationVersion());
    const QStringList both = {Text(testkit::TestPluginManager::BlurID), Text(glow->ID())};
    // Accepted or not, and when accepted what the drop did.
    const auto dropAt = [&](const QPoint& at, const QString& format, const QByteArray& bytes) {
        QMimeData data;
        data.setData(format, bytes);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        // A drop is sent when the drag was taken on entry, as Qt does it. A refusal on entry
        // therefore gives false without the drop code being reached.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        return drop.isAccepted();
    };

    // On the upper half of effect B's row: before B, in drag order, one undo step.
    const QRect rowB = RowRect(model->Rows().FindByID(layer->Dazezov().At(1)->ID()));
    // A quarter of the height above the centre lies in the upper half of the row, so the place is
    // before B, index 1. The two effects go to 1 and 2 and B moves on to 3.
    ASSERT_TRUE(dropAt(rowB.center() - QPoint(0, rowB.height() / 4), visual, IdentifierList(both, 2)));
    EXPECT_EQ(Names(layer->Dazezov()), L"A;Test Blur;Glow;B;");
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->text(0), "Insert Effect(s)");
    // The new instances are the selection; each was reported as a panel drag.
    const QList<qvtl::QvID> selected = model->Selection().value(TypeVisualEffect);
    EXPECT_EQ(selected, (QList<qvtl::QvID>{layer->Dazezov().At(1)->ID(), layer->Dazezov().At(2)->ID()}));
    // TakeAll also empties the queue. The drop that follows is reported too, and its report is
    // taken out further down, so that the count after the refused drops can be compared with 0.
    const std::vector<QJsonObject> reports = analytics->TakeAll();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0]["properties"].toObject()["source"].toString(), "panel drag");
    EXPECT_EQ(reports[1]["properties"].toObject()["name"].toString(), "Glow");
    stack->undo();
    EXPECT_EQ(Names(layer->Dazezov()), L"A;B;");

    // On the layer's own row: at the end of its list; the layer-only format is read the same way.
    const QRect layerRow = RowRect(model->Rows().FindByID(layer->ID()));
    // The centre of the layer's own row gives no place between effects, so Glow goes behind A and
    // B, which are back after the undo.
    ASSERT_TRUE(dropAt(layerRow.center(), MimeFormat::EffectsResource("visualeffect-componly"),
                       IdentifierList({Text(glow->ID())}, 1)));
    EXPECT_EQ(Names(layer->Dazezov()), L"A;B;Glow;");
    EXPECT_EQ(stack->text(stack->count() - 1), "Insert Effect(s)");
    stack->undo();
    analytics->TakeAll();

    // Refused, and nothing changes: a camera takes no visual effect; a payload whose count does
    // not fit its bytes; a plug-in nobody installed; below the rows with no layer selected.
    const QRect cameraRow = RowRect(model->Rows().FindByID(camera->ID()));
    const qvtl::QvID unknown = qvtl::QvID::Generate();
    const struct {
        const char* what;
        QPoint at;
        QByteArray bytes;
    } refused[] = {
        {"camera", cameraRow.center(), IdentifierList(both, 2)},
        {"count past the bytes", layerRow.center(), IdentifierList(both, 1000000)},
        {"unknown plug-in", layerRow.center(), IdentifierList({Text(unknown)}, 1)},
        {"no layer", QPoint(viewport->width() / 2, viewport->height() - 2), IdentifierList(both, 2)},
    };
    const int steps = stack->count();
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        // The same function is used as for the accepted drops, so a refusal on entry and one at
        // the drop itself both count as false.
        EXPECT_FALSE(dropAt(r.at, visual, r.bytes));
    }
    // The number of steps is compared with the one before the loop and not with a constant,
    // because an undone step stays on the stack until something new is pushed.
    EXPECT_EQ(stack->count(), steps);
    EXPECT_EQ(Names(layer->Dazezov()), L"A;B;");
    EXPECT_TRUE(camera->Dazezov().IsEmpty());
    EXPECT_EQ(analytics->Count(), 0);

    // Below the rows effects have no layer to go to, whatever is selected.
    Select({{TypeAssetLayer, {layer->ID()}}, {TypeCameraLayer, {camera->ID()}}});
    EXPECT_FALSE(
        dropAt(QPoint(viewport->width() / 2, viewport->height() - 2), visual, IdentifierList({Text(glow->ID())}, 1)));
    EXPECT_EQ(Names(layer->Dazezov()), L"A;B;");
    EXPECT_TRUE(camera->Dazezov().IsEmpty());
    EXPECT_EQ(stack->count(), steps);
}

TEST_F(CompositionPanelTest, BinItemsDroppedOnTheTreeBecomeLayersAtTheMarkSelectedInOneStep)
{
    std::vector<std::shared_ptr<SolidAsset>> planes;
    for (const wchar_t* name : {L"Red", L"Blue"}) {
        planes.push_back(SolidAsset::Create(name, KespColor(1, 0, 0, 1, false), 64, 48, 1.0));
        // The payload of a bin drag carries ids, so the assets have to be in the project for the
        // drop to find them. The last part of the test uses an id that is not there and expects a
        // refusal.
        project->Assets().All().PushBack(planes.back());
    }
    Open();
    QUndoStack* stack = document->CommandProcessor().UndoStack();
    stack->clear();
    TimelinePropertyTree* tree = Tree();
    QWidget* viewport = tree->viewport();
    const QModelIndex row0 = tree->indexAt(RowRect(model->Rows().FindByID(layer->ID())).center());
    // The layer is collapsed, so its block is its single row and the point computed from the block
    // lies on that row.
    tree->collapse(row0);
    QCoreApplication::processEvents();
    const QRect block = PropertyTree::SubtreeRect(tree, row0);
    // Three quarters down is in the lower half of the block, so the new layers go after the layer
    // there, from index 1 on.
    const QPoint lower(block.center().x(), block.top() + block.height() * 3 / 4);

    const auto payload = [](const std::vector<qvtl::QvID>& ids) {
        QString xml = QStringLiteral("<?xml version=\"1.0\"?><MediaData><Folders/><Assets>");
        for (const auto& id : ids)
            xml += QStringLiteral("<Asset Type=\"2\" ID=\"%1\"/>").arg(Text(id));
        return (xml + QStringLiteral("</Assets></MediaData>")).toUtf8();
    };
    QMimeData data;
    data.setData(MimeFormat::MediaTree(), payload({planes[0]->ID(), planes[1]->ID()}));
    // The drag goes through its three stages in order: enter decides whether the payload is taken,
    // move sets the mark, drop inserts the layers and takes the mark away.
    QDragEnterEvent enter(lower, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDragMoveEvent move(lower, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    ASSERT_TRUE(move.isAccepted());
    // The mark stands under the layer's block, not at the cursor.
    EXPECT_TRUE(tree->IsDropIndicatorShown());
    EXPECT_EQ(tree->DropIndicatorY(), block.bottom());
    QDropEvent drop(lower, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    ASSERT_TRUE(drop.isAccepted());
    EXPECT_FALSE(tree->IsDropIndicatorShown());

    ASSERT_EQ(shot->Layers().size(), 3u);
    EXPECT_EQ(shot->Layers().At(0), layer);
    const auto red = std::dynamic_pointer_cast<AssetLayer>(shot->Layers().At(1));
    const auto blue = std::dynamic_pointer_cast<AssetLayer>(shot->Layers().At(2));
    ASSERT_TRUE(red && blue);
    // The payload named red first, and red is above blue in the shot: several items keep their
    // order at the place of the mark instead of each one being put before the last.
    EXPECT_EQ(red->AssetID(), planes[0]->ID());
    EXPECT_EQ(blue->AssetID(), planes[1]->ID());
    // As long as the shot, from frame 0.
    EXPECT_EQ(red->StartFrame(), 0);
    EXPECT_EQ(red->EndFrame(), 100);
    // The selection afterwards is the two new layers, in their order in the shot. The layer that
    // was there before is not part of it.
    EXPECT_EQ(model->Selection().value(TypeAssetLayer), (QList<qvtl::QvID>{red->ID(), blue->ID()}));
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->text(0), "Insert Layer(s)");
    stack->undo();
    EXPECT_EQ(shot->Layers().size(), 1u);

    // Refused at once, nothing read: an asset of another project; a shot can hold no layer of
    // itself.
    for (const QByteArray& foreign : {payload({qvtl::QvID::Generate()}), payload({shot->ID()})}) {
        // A random id stands for an asset the project does not have, and the shot's own id for a
        // shot placed in itself, which would contain itself without end. Both are refused on
        // entry, before a mark is shown.
        QMimeData other;
        other.setData(MimeFormat::MediaTree(), foreign);
        QDragEnterEvent refused(lower, Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &refused);
        EXPECT_FALSE(refused.isAccepted());
    }
    EXPECT_EQ(stack->count(), 1);
    // The undone step is still on the stack, with the index at 0 in front of it. A new command
    // would have replaced it and moved the index to 1, which the count alone would not show.
    EXPECT_EQ(stack->index(), 0);
}

TEST_F(CompositionPanelTest, ADragOverTheTreeDrawsTheTimelinesLineLevelWithTheTreesMark)
{
    const auto plane = SolidAsset::Create(L"Red", KespColor(1, 0, 0, 1, false), 64, 48, 1.0);
    project->Assets().All().PushBack(plane);
    // With the fixture's layer this makes three rows, enough for the mark to stand at three or
    // more different places.
    for (const wchar_t* name : {L"Second", L"Third"})
        AddLayer(AssetLayer::Create(plane->ID(), name, 0, 100, true, false));
    Open();
    TimelinePropertyTree* tree = Tree();
    tree->collapseAll();
    QCoreApplication::processEvents();
    QWidget* viewport = tree->viewport();
    QMimeData data;
    data.setData(MimeFormat::MediaTree(),
                 QStringLiteral("<?xml version=\"1.0\"?><MediaData><Folders/><Assets>"
                                "<Asset Type=\"2\" ID=\"%1\"/></Assets></MediaData>")
                     .arg(Text(plane->ID()))
                     .toUtf8());
    const QRect first = tree->visualRect(tree->model()->index(0, 0));
    QDragEnterEvent enter(first.center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    ASSERT_TRUE(enter.isAccepted());
    std::set<int> marks;
    // The steps are a third of a row, so each of the three rows is met in its upper and its lower
    // half; the last points lie a little below the third row.
    for (int y = first.top() + 2; y < first.top() + 3 * first.height() + 10; y += first.height() / 3) {
        QDragMoveEvent move(QPoint(first.center().x(), y), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        ASSERT_TRUE(move.isAccepted()) << y;
        ASSERT_TRUE(tree->IsDropIndicatorShown()) << y;
        ASSERT_TRUE(LayerTimeline()->IsHorizontalDropIndicatorShown()) << y;
        // The mark of the tree and the line of the timeline are given in the coordinates of
        // different widgets. Both are turned into screen positions before they are compared.
        const int treeMark = tree->mapToGlobal(QPoint(0, tree->DropIndicatorY())).y();
        EXPECT_EQ(LayerTimeline()->viewport()->mapToGlobal(QPoint(0, LayerTimeline()->HorizontalDropIndicatorY())).y(),
                  treeMark)
            << "at " << y;
        marks.insert(treeMark);
    }
    // A mark that stayed in one place all the time could still be level with the line, so the
    // number of different positions is checked too. Over three rows there is one above the first
    // and one under each.
    EXPECT_GE(marks.size(), 3u) << "the mark went from block to block";
    QDragLeaveEvent leave;
    QApplication::sendEvent(viewport, &leave);
}

/// Records the regions a widget paints.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* widget)
        : m_widget(widget)
    {
        widget->installEventFilter(this);
    }
    ~PaintRecorder() override
    {
        // The QPointer turns null when the widget is destroyed first, and the filter is then not
        // removed from a widget that is gone.
        if (m_widget)
            m_widget->removeEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        // False lets the event go on to the widget, which then paints as usual; true would keep it
        // from painting at all.
        return false;
    }
    std::vector<QRegion> regions;

private:
    QPointer<QWidget> m_widget;
};

/// A shot of collapsed layer rows, many more than the tree shows, dragged over with one bin item.
class TreeDragMarkTest : public CompositionPanelTest {
protected:
    // The fixture's own layer counts as one of the `count` rows, which is why the loop starts at
    // 1. Rows are collapsed, so that the block of a layer is one row and MarkFor can work with
    // single rows.
    void OpenLayers(int count)
    {
        const auto plane = SolidAsset::Create(L"Red", KespColor(1, 0, 0, 1, false), 64, 48, 1.0);
        project->Assets().All().PushBack(plane);
        for (int i = 1; i < count; ++i)
            AddLayer(AssetLayer::Create(plane->ID(), L"Layer " + std::to_wstring(i), 0, 100, true, false));
        Open();
        tree = Tree();
        // The mark is painted in a colour of its own, so that a single pixel read from the screen
        // tells whether the mark is there.
        tree->SetDropIndicatorBrush(QBrush(mark));
        tree->collapseAll();
        QTest::qWait(20);
        QCoreApplication::processEvents();
        viewport = tree->viewport();
        data.setData(MimeFormat::MediaTree(),
                     QStringLiteral("<?xml version=\"1.0\"?><MediaData><Folders/><Assets>"
                                    "<Asset Type=\"2\" ID=\"%1\"/></Assets></MediaData>")
                         .arg(Text(plane->ID()))
                         .toUtf8());
        // Away from the viewport's edges, where the tree would scroll by itself.
        QCursor::setPos(viewport->mapToGlobal(viewport->rect().center()));
    }
    void Enter(const QPoint& at)
    {
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        // An ASSERT in a helper ends the helper and not the test that called it; the test goes on
        // with the failure recorded.
        ASSERT_TRUE(enter.isAccepted());
    }
    void Move(const QPoint& at)
    {
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        ASSERT_TRUE(move.isAccepted());
    }
    /// Where the mark belongs for a point over a collapsed layer row: above the row in its upper
    /// half, under it in its lower half (viewport rows).
    int MarkFor(const QPoint& at) const
    {
        // The middle is compared in whole pixels. For a row from 40 to 59 the middle is 49: a
        // point at 48 puts the mark at 39, just above the row, and a point at 49 puts it at 59,
        // the last line of the row.
        const QRect row = tree->visualRect(tree->indexAt(at));
        EXPECT_TRUE(row.contains(QPoint(row.left(), at.y()))) << at.y();
        return at.y() < (row.top() + row.bottom()) / 2 ? row.top() - 1 : row.bottom();
    }
    /// What the X server shows at a viewport row, once the views painted what they were asked to.
    QColor ShownAt(int y)
    {
        // The wait comes first, because a move asks the views to paint and the painting happens
        // later in the event loop.
        QTest::qWait(50);
        QCoreApplication::processEvents();
        const QPoint at = viewport->mapTo(&host, QPoint(5, y));
        // The pixel is read from the window on the screen and not with QWidget::grab, which would
        // paint the widget afresh and so hide an old mark left behind. The position is relative to
        // the host window, hence the mapping from the viewport.
        return host.screen()->grabWindow(host.winId(), at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
    }
    void Leave()
    {
        QDragLeaveEvent leave;
        QApplication::sendEvent(viewport, &leave);
    }

    const QColor mark{0, 250, 250};
    TimelinePropertyTree* tree = nullptr;
    QWidget* viewport = nullptr;
    QMimeData data;
};

TEST_F(TreeDragMarkTest, TheMarkStandsAtTheRowUnderThePointerAtEveryMoveAcrossAScroll)
{
    OpenLayers(40);
    // The test scrolls later on, and with fewer rows than fit in the viewport the scroll would do
    // nothing and prove nothing.
    ASSERT_GT(tree->verticalScrollBar()->maximum(), 200) << "the rows go on below the viewport";
    const int rowHeight = tree->visualRect(tree->model()->index(0, 0)).height();
    ASSERT_GT(rowHeight, 8);
    const int x = 60;
    const int middle = viewport->height() / 2;
    Enter(QPoint(x, middle));
    LayerTimelineGpxView* timeline = LayerTimeline();
    const auto check = [&](const QPoint& at, const char* what) {
        SCOPED_TRACE(what);
        const int y = MarkFor(at);
        EXPECT_TRUE(tree->IsDropIndicatorShown());
        EXPECT_EQ(tree->DropIndicatorY(), y);
        // The mark is three pixels high and starts at y, so y + 1 is its middle line, which is
        // read to stay clear of its edges.
        EXPECT_EQ(ShownAt(y + 1), mark);
        // The timeline's line stays level with the tree's mark.
        EXPECT_EQ(timeline->viewport()->mapToGlobal(QPoint(0, timeline->HorizontalDropIndicatorY())).y(),
                  tree->mapToGlobal(QPoint(0, y)).y());
        return y;
    };
    // Rows apart, and the upper and the lower half of one row.
    const QPoint points[] = {QPoint(x, middle - 3 * rowHeight), QPoint(x, middle + 2 * rowHeight),
                             QPoint(x, middle + 2 * rowHeight + rowHeight / 2 + 2)};
    int last = -1;
    for (const QPoint& at : points) {
        Move(at);
        const int y = check(at, "before the scroll");
        // The old place is checked when the two marks are more than three pixels apart; closer
        // together they overlap, and the old place would rightly show the new mark.
        if (last >= 0 && std::abs(last - y) > 3) {
            EXPECT_NE(ShownAt(last + 1), mark) << "the mark left its old place";
        }
        last = y;
    }

    // The rows scroll under a pointer that stays (by a part of a row, so that the mark's place in
    // the viewport changes): the scrolled pixels take the old mark along; the next move puts the
    // mark at the row now under the pointer and leaves no copy of it.
    const QPoint still = points[2];
    // With rows of 24 pixels the scroll is 24 + 8 = 32 pixels. The picture moves up by that much,
    // so a mark painted at 150 would be copied to 118, which is the value scrolledCopy holds.
    tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->value() + rowHeight + rowHeight / 3);
    QTest::qWait(20);
    QCoreApplication::processEvents();
    const int scrolledCopy = last - (rowHeight + rowHeight / 3);
    Move(still);
    const int after = check(still, "after the scroll");
    // If the new mark happened to stand where the copy is expected, the pixel check that follows
    // could not tell them apart, so the test stops here in that case.
    ASSERT_GT(std::abs(after - scrolledCopy), 3);
    EXPECT_NE(ShownAt(scrolledCopy + 1), mark) << "no scrolled copy of the mark";
    if (std::abs(after - last) > 3) {
        EXPECT_NE(ShownAt(last + 1), mark);
    }
    // And the moves go on as before, also after the window moved on the screen.
    Move(points[0]);
    check(points[0], "a move after the scroll");
    // The position of the window is part of the mapping between screen and viewport. A position
    // kept from before the move would put the mark, or the timeline's line, 30 pixels off.
    host.move(host.pos() + QPoint(40, 30));
    QTest::qWait(50);
    QCoreApplication::processEvents();
    Move(points[1]);
    check(points[1], "a move after the window moved");
    Leave();
    EXPECT_NE(ShownAt(MarkFor(points[1]) + 1), mark) << "a drag that leaves takes its mark along";
}

TEST_F(TreeDragMarkTest, MovesThatKeepTheMarkRepaintNothingAndOthersOnlyTheOldAndTheNewStrip)
{
    OpenLayers(20);
    const int rowHeight = tree->visualRect(tree->model()->index(0, 0)).height();
    const int x = 60;
    const QPoint start(x, viewport->height() / 2 + rowHeight / 4);
    Enter(start);
    Move(start);
    const int first = MarkFor(start);
    // Besides checking the colour, ShownAt lets the views finish painting the first mark. The
    // recorders are made after this line and so start with no paint outstanding.
    ASSERT_EQ(ShownAt(first + 1), mark);
    LayerTimelineGpxView* timeline = LayerTimeline();
    PaintRecorder treePaints(viewport);
    PaintRecorder timelinePaints(timeline->viewport());

    // The pointer goes on within the same half of the same row: the drop's place stays.
    for (const QPoint& at : {start + QPoint(0, 1), start + QPoint(30, 2), start + QPoint(-20, 0), start})
        Move(at);
    // The moves went up to two pixels further down, and this confirms that the lowest of them is
    // still in the same half of the row; otherwise the mark would be right to move and a repaint
    // would be right too.
    ASSERT_EQ(MarkFor(start + QPoint(0, 2)), first);
    QTest::qWait(30);
    QCoreApplication::processEvents();
    EXPECT_EQ(treePaints.regions.size(), 0u) << "no repaint for a mark that stays";
    EXPECT_EQ(timelinePaints.regions.size(), 0u);

    // Moves over several rows before the views paint: what they paint then is the strip the mark
    // was painted at and the one it stands at now, not every strip it passed.
    const int timelineFirst = timeline->HorizontalDropIndicatorY();
    // The five moves are sent one after another with no event processing between them, so the
    // views get to paint after the last one. Four marks in between were asked for and replaced
    // without being painted.
    for (int step = 1; step <= 5; ++step)
        Move(start - QPoint(0, step * rowHeight));
    const QPoint end = start - QPoint(0, 5 * rowHeight);
    const int now = MarkFor(end);
    // Old and new strip have to be well apart, otherwise one paint around both could pass for two
    // separate strips.
    ASSERT_GT(std::abs(now - first), 3 * rowHeight);
    QTest::qWait(30);
    QCoreApplication::processEvents();
    const struct {
        const char* view;
        const PaintRecorder& paints;
        QWidget* widget;
        int from;
        int to;
    } views[] = {
        {"tree", treePaints, viewport, first, now},
        {"timeline", timelinePaints, timeline->viewport(), timelineFirst, timeline->HorizontalDropIndicatorY()}};
    for (const auto& view : views) {
        SCOPED_TRACE(view.view);
        ASSERT_FALSE(view.paints.regions.empty());
        QRegion painted;
        for (const QRegion& region : view.paints.regions)
            painted += region;
        // A strip is as wide as the view and three pixels high, the size of the mark. Subtracting
        // in both directions checks that nothing outside the two strips was painted and that
        // nothing inside them was left out.
        const QRegion strips =
            QRegion(0, view.from, view.widget->width(), 3) + QRegion(0, view.to, view.widget->width(), 3);
        EXPECT_TRUE((painted - strips).isEmpty())
            << "painted beyond the two strips: " << (painted - strips).boundingRect().top() << " to "
            << (painted - strips).boundingRect().bottom();
        EXPECT_TRUE((strips - painted).isEmpty()) << "both strips painted";
    }
    EXPECT_EQ(ShownAt(now + 1), mark);
    EXPECT_NE(ShownAt(first + 1), mark);
    Leave();
}

TEST_F(TreeDragMarkTest, TheMarkFollowsTheRowsAfterEachChangeThatMovesThemDuringADrag)
{
    ManageModel();
    OpenLayers(30);
    const int x = 60;
    const int rowHeight = tree->visualRect(tree->model()->index(0, 0)).height();
    ASSERT_GT(rowHeight, 8);
    // Where the mark belongs, from the rows as the view lays them out: the top-level row that
    // holds the row under the point, with its shown rows below it, is the block; the mark stands
    // above the block in its upper half and under it in its lower half.
    const auto markFor = [&](const QPoint& at) {
        QModelIndex top = tree->indexAt(at).siblingAtColumn(0);
        while (top.isValid() && top.parent() != tree->rootIndex())
            top = top.parent();
        EXPECT_TRUE(top.isValid()) << at.y();
        QRect block = tree->visualRect(top);
        for (QModelIndex below = tree->indexBelow(top); below.isValid(); below = tree->indexBelow(below)) {
            QModelIndex owner = below;
            while (owner.parent() != tree->rootIndex())
                owner = owner.parent();
            if (owner != top)
                break;
            block = block.united(tree->visualRect(below));
        }
        return at.y() < (block.top() + block.bottom()) / 2 ? block.top() - 1 : block.bottom();
    };
    // Moves over every half row of the viewport, each mark checked: the moves before a change ask
    // for the block of each row shown, those after it find where the rows went.
    const auto sweep = [&](const char* when) {
        SCOPED_TRACE(when);
        int wrong = 0;
        // Steps of half a row reach both halves of the rows in sight. Points below the last row
        // are passed over, since they have no block to compare with.
        for (int y = 2; y < viewport->height() - 2; y += rowHeight / 2) {
            const QPoint at(x, y);
            if (!tree->indexAt(at).isValid())
                continue;
            Move(at);
            ASSERT_TRUE(tree->IsDropIndicatorShown()) << y;
            const int expected = markFor(at);
            // Wrong marks are all counted but the first three are written out, because the &&
            // reaches the increment when the mark is wrong and not otherwise.
            if (tree->DropIndicatorY() != expected && wrong++ < 3)
                ADD_FAILURE() << "at " << y << ": the mark at " << tree->DropIndicatorY() << ", not " << expected;
        }
        EXPECT_EQ(wrong, 0);
    };
    const auto settle = [] {
        QTest::qWait(20);
        QCoreApplication::processEvents();
    };
    const auto rowAt = [&](int row) { return tree->model()->index(row, 0, tree->rootIndex()); };
    std::shared_ptr<AbstractLayer> added;
    // The changes build on one another and have to stay in this order: the layer inserted in the
    // second is kept in `added` and removed in the third, and the steps after that start from the
    // rows as the earlier ones left them.
    const struct {
        const char* change;
        std::function<void()> apply;
    } changes[] = {
        {"a row expanded above the middle", [&] { tree->expand(rowAt(1)); }},
        {"a layer inserted among the top rows",
         [&] {
             // At the place of the first row's layer in the shot's list: among the first two rows.
             const auto first = tree->ItemFromIndex(rowAt(0));
             ASSERT_TRUE(first);
             std::size_t place = 0;
             // The first row of the tree need not be the first entry of the shot's list, so the
             // layer's place is looked up by its id. If it is not found, the index ends at the
             // size of the list and the ASSERT below stops the change.
             while (place < shot->Layers().size() && shot->Layers()[place]->ID() != first->ID())
                 ++place;
             ASSERT_LT(place, shot->Layers().size());
             added = AssetLayer::Create(qvtl::QvID::Null(), L"Added", 0, 100, true, true);
             added->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
             shot->Layers().Insert(place, added);
             InsertMsg insert(DataUtilities::LayerDataType(added->Type()), added, shot->ID(), place);
             // The message goes out after the layer is in the list, so that the model and the tree
             // find the layer there when they make its row.
             model->Notify(insert);
         }},
        {"that layer removed", [&] { CompositionTools::RemoveLayers(model, {added}); }},
        {"the row collapsed",
         [&] {
             for (int row = 0; row < tree->model()->rowCount(tree->rootIndex()); ++row)
                 tree->collapse(rowAt(row));
         }},
        {"every row expanded", [&] { tree->expandAll(); }},
        {"every row collapsed", [&] { tree->collapseAll(); }},
        {"a scroll by a part of a row",
         [&] { tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->value() + rowHeight + rowHeight / 3); }},
        {"a taller panel, scrolled to the bottom",
         [&] {
             // Opening the last row but one makes the contents longer at the end. The tree is then
             // scrolled to the bottom before the window grows.
             tree->expand(rowAt(tree->model()->rowCount(tree->rootIndex()) - 2));
             QCoreApplication::processEvents();
             tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum());
             QCoreApplication::processEvents();
             // A taller viewport has a smaller scroll range. At the bottom the scroll position is
             // therefore reduced, and the rows move down although nobody scrolled.
             host.resize(host.width(), host.height() + 3 * rowHeight + rowHeight / 2);
         }},
    };
    Enter(QPoint(x, viewport->height() / 2));
    sweep("at the drag's start");
    for (const auto& change : changes) {
        SCOPED_TRACE(change.change);
        change.apply();
        settle();
        sweep("after the change");
        // The changes depend on each other, so after a failure the later ones would report its
        // consequences and not something new.
        if (HasFailure())
            break;
    }
    ASSERT_TRUE(added);
    EXPECT_EQ(shot->Layers().size(), 30u) << "the layer inserted was removed again";
    // And what the X server shows at the last mark is the mark.
    const QPoint last(x, viewport->height() / 2);
    Move(last);
    EXPECT_EQ(ShownAt(markFor(last) + 1), mark);
    Leave();
}

TEST_F(CompositionPanelTest, TheTreesValidatorTakesItsFormatsInOrderAndPlacesLayerDragsByBlocks)
{
    const auto camera = AddLayer(CameraLayer::Create(L"Camera", 0, 100));
    Open();
    TimelinePropertyTree* tree = Tree();
    TreeDragDelegate validator(tree);
    const QStringList formats = validator.AcceptedFormats();
    // The order of the formats decides which one is read when a drag offers several. Three of the
    // 34 are held to their places: the first, the one at index 21 and the last.
    ASSERT_EQ(formats.size(), 34);
    EXPECT_EQ(formats.front(), MimeFormat::MediaTree());
    EXPECT_EQ(formats.at(21), MimeFormat::CompositionLayer());
    EXPECT_EQ(formats.back(), MimeFormat::ModelAnimationInstance());
    EXPECT_EQ(validator.SupportedActions(), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);

    // Layer drags: before or after a block by its half; below every row after the last layer.
    QWidget* viewport = tree->viewport();
    const QModelIndex top = tree->indexAt(RowRect(model->Rows().FindByID(camera->ID())).center());
    // Collapsed, the camera's block is one row, so the points two pixels inside its edges lie in
    // its upper and lower half.
    tree->collapse(top);
    QCoreApplication::processEvents();
    const QRect block = PropertyTree::SubtreeRect(tree, top);
    const struct {
        const char* what;
        QPoint at;
        qint64 index;
    } rows[] = {
        {"upper half of the camera's block (the second)", QPoint(40, block.top() + 2), 1},
        {"lower half of the camera's block", QPoint(40, block.bottom() - 2), 2},
        {"below every row", QPoint(40, viewport->height() - 2), 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The drag data are made afresh for each row, since DropIndex writes the mark's position
        // and hasDropIndex into them and old values could hide that it did not.
        DropManager::DropData data;
        data.formats = QStringList{MimeFormat::CompositionLayer()};
        data.globalPos = viewport->mapToGlobal(row.at);
        EXPECT_TRUE(validator.CanDrop(data));
        EXPECT_EQ(validator.DropIndex(data), row.index);
        EXPECT_FALSE(data.indicatorPos.isNull());
        EXPECT_TRUE(data.hasDropIndex);
    }

    // Effects of two categories land nowhere in particular: appended, index 0, no mark.
    DropManager::DropData mixed;
    mixed.formats = QStringList{MimeFormat::EffectsResource("visualeffect"), MimeFormat::EffectsResource("behavior")};
    mixed.globalPos = viewport->mapToGlobal(QPoint(40, block.center().y()));
    // The index 0 alone could also mean the first place, so hasDropIndex has to be read with it:
    // false says that no place was found.
    EXPECT_EQ(validator.DropIndex(mixed), 0);
    EXPECT_FALSE(mixed.hasDropIndex);
    EXPECT_TRUE(mixed.indicatorPos.isNull());
    // A count leaves the mark at (0, 0): a visual effect over the asset layer's own row.
    DropManager::DropData effect;
    effect.formats = QStringList{MimeFormat::EffectsResource("visualeffect")};
    const QModelIndex assetRow = tree->indexAt(RowRect(model->Rows().FindByID(layer->ID())).center());
    tree->collapse(assetRow);
    QCoreApplication::processEvents();
    effect.globalPos = viewport->mapToGlobal(tree->visualRect(assetRow).center());
    EXPECT_TRUE(validator.CanDrop(effect));
    // The layer has no effects, so the end of its list is index 0 as well.
    EXPECT_EQ(validator.DropIndex(effect), 0);
    EXPECT_TRUE(effect.indicatorPos.isNull());
    // The camera takes no visual effect.
    effect.globalPos = viewport->mapToGlobal(tree->visualRect(top).center());
    EXPECT_FALSE(validator.CanDrop(effect));
}

TEST_F(CompositionPanelTest, TheTreesValidatorReadsEachDragsFormatsByTheVersionOfTheMoment)
{
    Open();
    TreeDragDelegate validator(Tree());
    QWidget* viewport = Tree()->viewport();
    const QRect row = RowRect(model->Rows().FindByID(layer->ID()));
    // Asks the same validator for the same point in the row, so that the formats are the one thing
    // that differs between the questions. What it may have kept from an earlier drag must not show
    // in the answer.
    const auto drag = [&](const QStringList& formats) {
        DropManager::DropData data;
        data.formats = formats;
        data.globalPos = viewport->mapToGlobal(row.center());
        return validator.CanDrop(data);
    };
    const QStringList layers{MimeFormat::CompositionLayer()};
    const QStringList media{MimeFormat::MediaTree()};
    const QStringList none{QStringLiteral("text/plain")};
    // One validator through drags of one kind after another, each asked twice in a row.
    const struct {
        const QStringList& formats;
        bool taken;
    } drags[] = {{layers, true}, {none, false}, {layers, true}, {media, true}, {none, false}};
    for (const auto& each : drags) {
        EXPECT_EQ(drag(each.formats), each.taken) << each.formats.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(drag(each.formats), each.taken) << each.formats.join(QLatin1Char(' ')).toStdString();
    }

    // Another version's names are another program's payloads.
    const QString version = QCoreApplication::applicationVersion();
    // The names of the formats contain the application version. `layers` was built with the old
    // one and is refused now, while a name built after the change is accepted.
    QCoreApplication::setApplicationVersion(version + QStringLiteral("-next"));
    EXPECT_FALSE(drag(layers)) << "the names of the version before";
    EXPECT_TRUE(drag(QStringList{MimeFormat::CompositionLayer()}));
    // The version belongs to the whole process, so it is put back for the tests that follow; the
    // last line shows that the old names are then good again.
    QCoreApplication::setApplicationVersion(version);
    EXPECT_TRUE(drag(layers));
}

TEST_F(CompositionPanelTest, DestroyingThePanelEmptiesTheModelsActions)
{
    Open();
    // A weak pointer does not keep the actions alive. That it is expired after the deletion shows
    // that the model has let go of them and that no other owner is left.
    std::weak_ptr<CompositionActions> actions = model->Actions();
    ASSERT_FALSE(actions.expired());
    EXPECT_EQ(model->Actions()->CompositionID(), shot->ID());
    delete panel;
    // Open assigns a new panel here and TearDown deletes whatever the pointer holds, so it must
    // not keep the address of the deleted one.
    panel = nullptr;
    EXPECT_EQ(model->Actions(), nullptr);
    EXPECT_TRUE(actions.expired());

    // A new panel for the same model makes a fresh collection.
    Open();
    EXPECT_NE(model->Actions(), nullptr);
}

TEST_F(CompositionPanelTest, ThePanelOpensTheShotsOfASavedProject)
{
    // A project of two shots with layers of several kinds, written to a file and read back.
    AudioVideoSettings settings = shot->Settings();
    const auto second = CompositionAsset::Create(L"Second shot", settings);
    project->Assets().All().PushBack(second);
    const auto camera = CameraLayer::Create(L"Camera", 0, 50);
    // A layer has to know the shot it belongs to; this is set by hand because the second shot is
    // filled directly and not through the fixture's AddLayer.
    camera->SetParentComposition(second->ID(), std::static_pointer_cast<LayerContainer>(second));
    second->Layers().PushBack(camera);
    const auto light = LightLayer::Create(L"Light", LightType_Point, 10, 60);
    light->SetParentComposition(second->ID(), std::static_pointer_cast<LayerContainer>(second));
    second->Layers().PushBack(light);
    zdtest::TempFolder folder;
    const QString path = folder.Path("fixture.xml");
    {
        XmlDocument out;
        XmlNode root = out.AppendRootElementNode(QStringLiteral("Fixture"));
        project->Serialize(out, root);
        ASSERT_EQ(out.WriteFile(path), XmlDocument::WriteOk);
    }
    // The file is read into a second document, so what is loaded comes from the file and shares
    // nothing with the project that was written.
    XmlDocument in;
    ASSERT_EQ(in.ReadFile(path), XmlDocument::ReadOk) << in.ErrorText().toStdString();
    const auto loaded =
        Project::CreateFromXml(in.RootElementNode().ChildNode(QStringLiteral("Project")), nullptr, nullptr, 1);
    ASSERT_TRUE(loaded);
    // The document gets the loaded project before models are made on it, so that the models and
    // panels look up their shots and assets there.
    document->SetProject(loaded);

    for (const auto& [id, names] : std::vector<std::pair<qvtl::QvID, QStringList>>{
             {shot->ID(), {"Layer"}}, {second->ID(), {"Camera", "Light"}}}) {
        // The ids are part of the saved project, which is why the loaded shots can be found by the
        // ids of the ones in memory.
        const auto asset = loaded->Assets().GetByID(id);
        ASSERT_TRUE(asset);
        auto shown = CompositionModel::Create(document, asset);
        shown->SetDispatchMode(CommonModel::DispatchBroadcast);
        // This panel is a window of its own on the stack. It is declared after the model it shows
        // and is therefore destroyed before it.
        CompositionPanelWidget shotPanel(shown, nullptr);
        shotPanel.resize(1000, 300);
        shotPanel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shotPanel));
        auto* tree = shotPanel.findChild<TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
        ASSERT_TRUE(tree);
        QStringList shownNames;
        for (int row = 0; row < tree->model()->rowCount(); ++row)
            shownNames << tree->model()->index(row, 0).data().toString();
        for (const QString& name : names)
            EXPECT_TRUE(shownNames.join("|").contains(name)) << name.toStdString();
        // Together with the search above this makes the comparison strict: the names are looked
        // for anywhere in the labels, and the number of rows rules out a layer too many.
        EXPECT_EQ(shownNames.size(), names.size());
    }
}

namespace {

/// A render manager without a render thread whose frame store holds frames 10 to 19 of every
/// timeline; it records the quality it is asked for.
class TenFramesManager : public kesp::ui::viewer::RenderManager {
public:
    explicit TenFramesManager(bool cacheAvailable)
        : kesp::ui::viewer::RenderManager(nullptr, cacheAvailable)
    {
    }
    FrameBlockList CachedFrames(const qvtl::QvID&, const FrameBlockList& frames,
                                const kesp::ui::viewer::FrameQuality& quality) const override
    {
        asked.push_back(quality);
        // The answer is the part of the frames asked for that lies in the block of ten frames from
        // 10 on. A question for the whole shot gives 10 to 19, and one for frames outside gives an
        // empty list.
        return frames.Intersection(FrameBlockList{FrameBlock(10, 10)});
    }
    // CachedFrames is const in the base class, so the list has to be mutable for the call to be
    // recorded.
    mutable std::vector<kesp::ui::viewer::FrameQuality> asked;
};

} // namespace

TEST_F(CompositionPanelTest, TheTimeBarShowsTheCachedFramesOfTheViewersShotOnly)
{
    struct Row {
        const char* what;
        bool available;
        bool viewer;
        bool shown;
    };
    // The frames appear when both conditions hold, an available cache and this shot in the viewer;
    // the other two rows take away one condition each.
    for (const Row& row :
         {Row{"viewer's shot, cache available", true, true, true}, Row{"not the viewer's shot", true, false, false},
          Row{"cache not available", false, true, false}}) {
        SCOPED_TRACE(row.what);
        // A document holds one render manager for its life: each case has its own.
        delete panel;
        panel = nullptr;
        // The panel is deleted before the document, the shot and the model it shows are replaced
        // by new ones.
        document = std::make_shared<KespDocument>();
        BuildShot(0, 100);
        const auto manager = std::make_shared<TenFramesManager>(row.available);
        document->SetRenderManager(manager);
        project->Metadata().SetIntegerValue(project->ID(), 11000, 1404);
        // In the second case the metadata name a random id, so the viewer has a shot, but it is
        // another one.
        project->Metadata().SetQvIDValue(project->ID(), 11001, row.viewer ? shot->ID() : qvtl::QvID::Generate());
        Open();
        auto* timebar = Child<TimebarGraphicsView>("graphicsViewTimebar");
        QSignalSpy found(&manager->Cache(), &kesp::ui::viewer::RenderCache::CacheFramesFound);
        manager->asked.clear(); // the panel's cache actions asked once when they were built
        panel->Activated();
        // Where the shot does not qualify the signal must not come at all; an empty answer would
        // still be counted by the spy.
        EXPECT_EQ(found.count(), row.shown ? 1 : 0);
        EXPECT_EQ(timebar->CachedFrames() == (FrameBlockList{FrameBlock(10, 10)}), row.shown);
        if (row.shown) {
            ASSERT_EQ(manager->asked.size(), 1u);
            EXPECT_TRUE(manager->asked.front() == manager->Cache().Quality()) << "asked in the cache's quality";
            // The render cache's own refresh request does the same.
            emit manager->Cache().RefreshCacheFrames();
            EXPECT_EQ(found.count(), 2);
            // Frames of another timeline change nothing; a clear of this one empties the strip.
            emit manager->Cache().CacheFrameInserted(qvtl::QvID::Generate(), 50);
            EXPECT_FALSE(timebar->CachedFrames().Contains(50));
            emit manager->Cache().CacheFrameInserted(shot->ID(), 50);
            EXPECT_TRUE(timebar->CachedFrames().Contains(50));
            QSignalSpy render(document->Signals().get(), &KespSignals::RequestRender);
            model->Actions()->Action(CompositionActions::ClearTimelineCache)->trigger();
            EXPECT_TRUE(timebar->CachedFrames().IsEmpty());
            // Clearing the cache also asks for one new render, since the frames that were thrown
            // away have to be made again.
            EXPECT_EQ(render.count(), 1);
        }
    }
}

TEST_F(CompositionPanelTest, TheTreeAndTheLayerTimelineScrollTogether)
{
    for (int i = 0; i < 40; ++i)
        AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"More " + std::to_wstring(i), 0, 100, true, false));
    Open();
    TimelinePropertyTree* tree = Tree();
    LayerTimelineGpxView* timeline = LayerTimeline();
    QCoreApplication::processEvents();
    ASSERT_GT(tree->verticalScrollBar()->maximum(), 100) << "the rows need more room than the panel has";
    // The position is set first on the tree and then on the timeline, with different values, so
    // each side is shown to move the other. A link in one direction would fail one of the two
    // checks.
    tree->verticalScrollBar()->setValue(90);
    EXPECT_EQ(timeline->verticalScrollBar()->value(), 90);
    timeline->verticalScrollBar()->setValue(40);
    EXPECT_EQ(tree->verticalScrollBar()->value(), 40);
    // The row under a point of the timeline is the tree's row at the same height (rows begin at
    // frame 0, 10 pixels in).
    const QPoint point(15, 30);
    const auto hit = timeline->HitTest(point);
    ASSERT_TRUE(hit.row);
    // The item belongs to the row as a whole, so the index under the point is changed to column 0
    // before the item is asked for.
    EXPECT_EQ(hit.row, tree->ItemFromIndex(tree->indexAt(point).siblingAtColumn(0)));
}

TEST_F(CompositionPanelTest, EveryButtonImageHasItsFourStatesAtBothSizes)
{
    Open();
    QStringList names;
    for (QToolButton* button : panel->findChildren<QToolButton*>()) {
        // Buttons without the property are passed over, and an image used by several buttons is
        // listed once.
        const QString name = button->property("icon-image").toString();
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    EXPECT_GE(names.size(), 23) << "the form's buttons and the zoom control's";
    QStringList files;
    for (const QString& name : names) {
        // The empty suffix is the normal state. For "magnet" this gives magnet, magnet-hover,
        // magnet-checked and magnet-disabled, and as each is needed in two sizes, eight pictures.
        for (const char* state : {"", "-hover", "-checked", "-disabled"})
            files << name + QLatin1String(state);
    }
    files << "clock"
          << "filter"
          << "cursor-slice";
    for (const QString& file : files) {
        const QImage single(":/images/images/" + file + ".png");
        const QImage twice(":/images/images/" + file + "@2x.png");
        ASSERT_FALSE(single.isNull()) << file.toStdString();
        ASSERT_FALSE(twice.isNull()) << file.toStdString();
        // Qt takes the "@2x" picture on screens with a pixel ratio of 2 and expects it to have
        // twice the width and height; another size would show the icon too large or too small.
        EXPECT_EQ(twice.size(), single.size() * 2) << file.toStdString();
    }
}

TEST_F(CompositionPanelTest, AValueEditedInTheTreeIsOneUndoStepThatUndoesAndRedoes)
{
    Open();
    const auto opacity = model->Rows().FindByKey(TreeItem::MakePropertyKey(layer->ID(), "opacity"));
    ASSERT_TRUE(opacity);
    const QRect rect = RowRect(opacity);
    ASSERT_TRUE(rect.isValid()) << "the layer's opacity row is shown in the panel's tree";
    TimelinePropertyTree* tree = Tree();
    tree->OpenAllRowEditors();
    const QModelIndex source = model->PropertyTreeModel().IndexFromItem(opacity);
    // The number editor sits in column 1 of the row, so the column is chosen in the source model
    // and the index is mapped through the filter after that.
    const QModelIndex shown = tree->FilterProxyModel()->mapFromSource(source.sibling(source.row(), 1));
    auto* editor = qobject_cast<kesp::ui::kivo::DoubleEditorWidget*>(tree->indexWidget(shown));
    ASSERT_TRUE(editor) << "the opacity row edits through a number editor";
    // The value is read from the layer and not from the editor, so the test sees what was stored
    // and not what is displayed.
    const auto value = [this] { return boost::get<float>(layer->Properties()->StaticValue("opacity")); };
    const float before = value();

    // Type a new value into the editor's field and confirm it, as a user does.
    QLineEdit* field = editor->SpinBox()->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("40"));
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FLOAT_EQ(value(), 40.f);
    // Two digits and Return make one step: the value is committed when the input is confirmed and
    // not at each key.
    EXPECT_EQ(UndoCount(), 1) << "one undo step";

    QUndoStack* stack = document->CommandProcessor().UndoStack();
    stack->undo();
    QCoreApplication::processEvents();
    EXPECT_FLOAT_EQ(value(), before);
    // The layer has its old value at once, the editor may follow a little later through the event
    // loop; QTRY_COMPARE repeats the comparison until it holds or its time is up.
    QTRY_COMPARE(float(editor->Value()), before);
    stack->redo();
    QCoreApplication::processEvents();
    EXPECT_FLOAT_EQ(value(), 40.f);
    QTRY_COMPARE(float(editor->Value()), 40.f);
}

TEST_F(CompositionPanelTest, TheTimebarRulerInOutEdgeZoomAndPlayheadWorkInTheRealWindow)
{
    // At zoom 0 the whole shot fits in the view, so the frames used below are in sight without
    // scrolling.
    Open(320, 0.0);
    auto* timebar = Child<TimebarGraphicsView>("graphicsViewTimebar");
    auto* graph = Child<ValueGraphGraphicsView>("graphicsViewValueGraph");
    auto* slider = Child<ScaleControlWidget>("widgetScaleControl")->Slider();
    model->SetOutPoint(100);
    model->SetPlayheadFrame(50, false);
    QApplication::processEvents();

    // Ruler labels in both formats: the text and the drawn pixels change with the format.
    model->SetTimeDisplayFormat(1001);
    QApplication::processEvents();
    EXPECT_EQ(timebar->RulerLabel(25), QStringLiteral("25"));
    // The picture of the first format is kept for comparison. The label function could return the
    // right text while the ruler still painted the old one, and the pixels show that.
    const QImage frames = timebar->viewport()->grab().toImage();
    model->SetTimeDisplayFormat(1000);
    QApplication::processEvents();
    EXPECT_EQ(timebar->RulerLabel(25), QString::fromStdString(TimeCode::FromFrame(25, 25.0).ToString()));
    EXPECT_NE(timebar->viewport()->grab().toImage(), frames) << "the labels are drawn";

    // The in edge dragged from 0 to 20 is one undo step that undoes and redoes.
    const auto xOf = [timebar](int frame) {
        // Frame f at scene x 10 + f x 40 x scale, less the scroll.
        return static_cast<int>(10 + frame * 40 * timebar->HorizontalScale()) - timebar->horizontalScrollBar()->value();
    };
    const int undo = UndoCount();
    QWidget* bar = timebar->viewport();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(xOf(0) + 2, 15));
    for (const int frame : {5, 10, 15, 20}) {
        const QPoint at(xOf(frame) + 1, 15);
        // The events are built by hand because they have to say that the left button is held down;
        // QTest::mouseMove has no argument for that, and without the button the moves would not be
        // a drag.
        QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
    }
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(xOf(20) + 1, 15));
    EXPECT_EQ(model->InPoint(), 20);
    // Four moves passed over frames 5, 10 and 15, yet one step is added: the intermediate
    // positions are not undo steps of their own, and a single undo goes back to 0.
    EXPECT_EQ(UndoCount(), undo + 1);
    EXPECT_EQ(document->CommandProcessor().UndoStack()->undoText(), QStringLiteral("Set In/Out Points"));
    document->CommandProcessor().UndoStack()->undo();
    EXPECT_EQ(model->InPoint(), 0);
    EXPECT_EQ(timebar->InPoint(), 0);
    document->CommandProcessor().UndoStack()->redo();
    EXPECT_EQ(model->InPoint(), 20);
    EXPECT_EQ(timebar->InOutMarker()->StartFrame(), 20);

    // The slider zooms the three views together.
    slider->setValue(60);
    QApplication::processEvents();
    for (AbstractTimelineGpxView* view :
         std::initializer_list<AbstractTimelineGpxView*>{timebar, LayerTimeline(), graph}) {
        EXPECT_DOUBLE_EQ(view->ScalePower(), 0.6);
        // The value graph is on the page of the stack that is not shown and has not been laid out
        // at this width, so its scale power is checked and its horizontal scale is not.
        if (!view->isVisible())
            continue;
        // The scale goes from the one that fits the shot, 100 frames x 40 = 4000 with 10 pixels at
        // either side, to 1 at full zoom. For 0.6 the weight k is (251.19 - 1) / 9999, about
        // 0.025; with a fit of 0.2 the scale is about 0.22.
        const double fit = (view->viewport()->width() - 20.0) / 4000.0;
        const double k = (std::pow(10000.0, 0.6) - 1) / 9999;
        EXPECT_NEAR(view->HorizontalScale(), fit * (1 - k) + k, 1e-9) << view->objectName().toStdString();
    }

    // The playhead's pixels stand where the geometry says.
    timebar->SetPlayheadColor(QColor(255, 0, 0));
    model->SetPlayheadFrame(30, false);
    QApplication::processEvents();
    const QImage image = timebar->viewport()->grab().toImage();
    const int x = xOf(30);
    // The bar is five pixels wide around x, from -2 to 2, so its two edges and its centre are
    // read. The pixel at +4 is outside and must have another colour.
    for (const int dx : {-2, 0, 2})
        EXPECT_EQ(image.pixelColor(x + dx, 20), QColor(255, 0, 0)) << "the 5-pixel bar at " << x + dx;
    EXPECT_NE(image.pixelColor(x + 4, 20), QColor(255, 0, 0));
}

TEST_F(CompositionPanelTest, TheMakeCompositeShotButtonNestsTheSelectedLayersAsOneUndoStep)
{
    ManageModel();
    Open();
    const auto text = AddLayer(TextLayer::Create(L"Title", 200, 50, 10, 60));
    Select({{TypeAssetLayer, {layer->ID()}}, {TypeAssetLayer + 6, {text->ID()}}});
    const int before = UndoCount();
    QString proposed;
    // The click below does not return while the modal dialog is open, so the code that confirms
    // the dialog has to be scheduled before it and runs in the dialog's own event loop.
    QTimer::singleShot(100, [&] {
        auto* dialog = qobject_cast<ConvertToCompositionDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        proposed = dialog->findChild<QLineEdit*>(QStringLiteral("lineEditName"))->text();
        dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK"))->click();
    });
    Child<QToolButton>("toolButtonMakeCompositeShot")->click();

    // Several layers: the shot count of the project + 1 names the new shot.
    EXPECT_EQ(proposed, QStringLiteral("Composite Shot 2"));
    // The step covers the new shot in the project, the removal of the two layers and the layer
    // that takes their place; the single undo below has to reverse all of it.
    ASSERT_EQ(UndoCount(), before + 1);
    EXPECT_EQ(document->CommandProcessor().UndoStack()->text(before), QStringLiteral("Make Composite Shot"));
    ASSERT_EQ(shot->Layers().size(), 1u);
    const auto* shown = dynamic_cast<const AssetLayer*>(shot->Layers().At(0).get());
    ASSERT_NE(shown, nullptr);
    // The layer left in the shot refers to the new shot by asset id, so the shot is found through
    // the project. The pointer is kept, which is why its id can still be asked for after the undo
    // has taken it out of the project.
    const auto nested = std::dynamic_pointer_cast<CompositionAsset>(project->Assets().All().GetByID(shown->AssetID()));
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->Name(), L"Composite Shot 2");
    EXPECT_EQ(nested->Layers().size(), 2u);

    document->CommandProcessor().UndoStack()->undo();
    ASSERT_EQ(shot->Layers().size(), 2u);
    EXPECT_FALSE(project->Assets().All().GetByID(nested->ID()));
}

// Removing layers and undoing it reach the panel's tree as one change of its layout each: no
// row signals per layer, the rows gone, then back in their order with their editors.
// The model keeps the rows of a closed panel and hears every change meanwhile; a new panel on it
// shows the shot as it is then: the rows a model made afresh would show, an editor on each, a
// bar for each layer, and nothing of the tree the last panel showed.
TEST_F(CompositionPanelTest, AReopenedPanelShowsWhatChangedWhileItWasClosed)
{
    const auto layers = FiveManagedLayers();
    // Works on the proxy as well as on the model itself, so the labels on the screen and those of
    // the model can be compared with the same expected list.
    const auto labelsOf = [](QAbstractItemModel& rows, const QModelIndex& parent) {
        QStringList labels;
        for (int row = 0; row < rows.rowCount(parent); ++row)
            labels << rows.index(row, 0, parent).data().toString();
        return labels;
    };
    Open();
    ASSERT_EQ(labelsOf(*Tree()->FilterProxyModel(), Tree()->rootIndex()).size(), 5);
    // Held weakly, so that the test does not keep the old tree of items alive itself; the check at
    // the end depends on that.
    const std::weak_ptr<TreeItem> shownBefore = model->PropertyTreeModel().RootItem();
    delete panel;
    panel = nullptr;
    QCoreApplication::processEvents();

    // While no panel shows the shot: a removal undone, another removal, a new layer.
    kesp::ui::composition::CompositionTools::RemoveLayers(model, {layers[1], layers[3]});
    document->CommandProcessor().UndoStack()->undo();
    // The undo brings back layers 1 and 3, so the removal of layer 2 leaves four and the new one
    // makes five again. The number is the same as at the start, and the names have to tell whether
    // the panel is up to date.
    kesp::ui::composition::CompositionTools::RemoveLayers(model, {layers[2]});
    const auto added = AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Added", 0, 100, true, true));
    ASSERT_EQ(shot->Layers().size(), 5u);

    // A second model on the same shot builds its rows from nothing. It serves as the measure for
    // the first one, which had to follow the changes message by message.
    const auto fresh = kesp::ui::composition::CompositionModel::Create(document, shot);
    fresh->SetDispatchMode(CommonModel::DispatchBroadcast);
    fresh->Reset();
    const QStringList expected = labelsOf(fresh->PropertyTreeModel(), QModelIndex());
    ASSERT_EQ(expected.size(), 5);
    ASSERT_TRUE(expected.contains(QStringLiteral("Added")));
    ASSERT_FALSE(expected.contains(QStringLiteral("Layer 2")));

    Open();
    QCoreApplication::processEvents();
    TimelinePropertyTree* tree = Tree();
    QAbstractItemModel* proxy = tree->FilterProxyModel();
    EXPECT_EQ(labelsOf(*proxy, tree->rootIndex()), expected);
    EXPECT_EQ(labelsOf(model->PropertyTreeModel(), QModelIndex()), expected);
    for (int row = 0; row < proxy->rowCount(tree->rootIndex()); ++row) {
        const QModelIndex at = proxy->index(row, 0, tree->rootIndex());
        // The editor of a row can be in the first or the second column, so one in either place is
        // enough.
        EXPECT_TRUE(tree->indexWidget(at) || tree->indexWidget(at.sibling(row, 1))) << row;
    }
    EXPECT_TRUE(shownBefore.expired());
    for (const auto& each : shot->Layers())
        EXPECT_NE(LayerTimeline()->BarOf(each), nullptr);
    // The pointer to the removed layer is still valid here, because `layers` holds it; the
    // timeline must have no bar for it all the same.
    EXPECT_EQ(LayerTimeline()->BarOf(layers[2]), nullptr);
    EXPECT_NE(LayerTimeline()->BarOf(added), nullptr);
}

TEST_F(CompositionPanelTest, ARemovalAndItsUndoReachTheTreeAsOneLayoutChangeEach)
{
    const auto layers = FiveManagedLayers();
    Open();
    TimelinePropertyTree* tree = Tree();
    QAbstractItemModel* proxy = tree->FilterProxyModel();
    struct Shown {
        QStringList labels;
        std::vector<bool> editors;
    };
    // Events are processed before the rows are read, so that changes still waiting in the event
    // loop are part of the picture.
    const auto shown = [&] {
        QCoreApplication::processEvents();
        Shown rows;
        for (int row = 0; row < proxy->rowCount(tree->rootIndex()); ++row) {
            const QModelIndex at = proxy->index(row, 0, tree->rootIndex());
            rows.labels << at.data().toString();
            rows.editors.push_back(tree->indexWidget(at) || tree->indexWidget(at.sibling(row, 1)));
        }
        return rows;
    };
    const Shown before = shown();
    ASSERT_EQ(before.labels.size(), 5);
    ASSERT_TRUE(std::all_of(before.editors.begin(), before.editors.end(), [](bool open) { return open; }));
    // QSignalSpy stores the arguments of a signal as QVariants, and for layoutChanged it needs
    // these two types registered before it is connected.
    qRegisterMetaType<QList<QPersistentModelIndex>>();
    qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
    // The spies listen to the proxy and not to the source model, because the proxy's signals are
    // what the view has to react to.
    QSignalSpy inserted(proxy, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(proxy, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(proxy, &QAbstractItemModel::layoutChanged);

    kesp::ui::composition::CompositionTools::RemoveLayers(model, {layers[1], layers[3]});
    const Shown after = shown();
    EXPECT_EQ(removed.count() + inserted.count(), 0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(after.labels.size(), 3);
    EXPECT_FALSE(after.labels.contains(before.labels[1]));
    EXPECT_FALSE(after.labels.contains(before.labels[3]));

    document->CommandProcessor().UndoStack()->undo();
    const Shown undone = shown();
    EXPECT_EQ(removed.count() + inserted.count(), 0);
    // The spies are not cleared between the steps, so the count goes on: one change for the
    // removal and one for the undo make two.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(undone.labels, before.labels);
    EXPECT_EQ(undone.editors, before.editors);
}

// After a removal, its undo and a removal at the top, every layer row shows its number in the
// shot, the parent combo of a layer shows its parent's number and name, and a parent list that
// was opened before offers no removed layer; a removal near the bottom repaints no row above it.
TEST_F(CompositionPanelTest, LayerRowsShowTheirNumbersAndParentsAfterTheListChanges)
{
    const auto layers = FiveManagedLayers();
    // The first layer has the last as its parent. A removal between them changes the parent's
    // number, and the first row has to show that although its own number stays 1.
    layers[0]->SetParentLayerID(layers[4]->ID());
    Open();
    TimelinePropertyTree* tree = Tree();
    QAbstractItemModel* proxy = tree->FilterProxyModel();
    // Gives null when the row has no editor open or the filter does not show it; the callers check
    // for this.
    const auto widgetOf = [&](const std::shared_ptr<AbstractLayer>& each) {
        const QModelIndex source = model->PropertyTreeModel().IndexFromItem(model->Rows().FindByID(each->ID()));
        return qobject_cast<kesp::ui::composition::LayerPropertyTreeLayerWidget*>(
            tree->indexWidget(tree->FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0))));
    };
    const auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        for (std::size_t i = 0; i < shot->Layers().size(); ++i) {
            const auto each = shot->Layers().At(i);
            auto* widget = widgetOf(each);
            ASSERT_TRUE(widget) << i;
            EXPECT_EQ(widget->NameEdit()->Prefix(), QStringLiteral("%1.").arg(i + 1)) << i;
            const auto parent = shot->FindLayerByID(each->ParentLayerID());
            if (!parent)
                continue;
            const auto& all = shot->Layers();
            // The number is the parent's present place in the list, counted from 1. The text goes
            // from "5. Layer 4" to "4. Layer 4" with a removal, back with the undo, to 4 again
            // with the next removal, and to "4. Renamed" at the end.
            const int number = int(std::find(all.begin(), all.end(), parent) - all.begin()) + 1;
            // The combo learns the shot's layers a moment after it is made.
            QElapsedTimer waited;
            waited.start();
            while (!widget->Controls().parentCombo->IsInitialized() && waited.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            EXPECT_EQ(widget->Controls().parentCombo->ShownText(),
                      QStringLiteral("%1. %2").arg(number).arg(QString::fromStdWString(parent->Name())))
                << i;
        }
    };
    // Whether every row shows what `check` asks; the rows follow a step from the event loop,
    // which a loaded machine may reach in more than one turn.
    const auto shownRight = [&] {
        const auto& all = shot->Layers();
        for (std::size_t i = 0; i < all.size(); ++i) {
            const auto each = all.At(i);
            auto* widget = widgetOf(each);
            if (!widget || widget->NameEdit()->Prefix() != QStringLiteral("%1.").arg(i + 1))
                return false;
            const auto parent = shot->FindLayerByID(each->ParentLayerID());
            if (!parent)
                continue;
            const int number = int(std::find(all.begin(), all.end(), parent) - all.begin()) + 1;
            if (widget->Controls().parentCombo->ShownText()
                != QStringLiteral("%1. %2").arg(number).arg(QString::fromStdWString(parent->Name())))
                return false;
        }
        // Used for waiting, where `check` is used for reporting: it gives a plain answer without
        // recording a failure while the rows are still on their way.
        return true;
    };
    const auto settle = [&] {
        QTest::qWait(20);
        QElapsedTimer waited;
        waited.start();
        // After five seconds the wait ends whether the rows are right or not, and the `check` that
        // follows then reports which row is wrong.
        while (!shownRight() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    settle();
    check("opened");

    // The rows of the layers above the removed one, and their indices in the tree.
    std::vector<QPersistentModelIndex> above;
    // The first layer is above the removed one too, but it is left out: its parent's number
    // changes, so its row has something new to show.
    for (const auto& each : {layers[1], layers[2]}) {
        const QModelIndex source = model->PropertyTreeModel().IndexFromItem(model->Rows().FindByID(each->ID()));
        // Persistent indices are kept up to date by the proxy while rows come and go, so they can
        // still be compared after the removal.
        above.emplace_back(tree->FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0)));
    }
    int aboveTouched = 0;
    QObject::connect(proxy, &QAbstractItemModel::dataChanged, tree, [&](const QModelIndex& first) {
        for (const QPersistentModelIndex& at : above)
            if (first.sibling(first.row(), 0) == at)
                ++aboveTouched;
    });

    // The parent list of a row above the removal, filled as when it was opened once.
    kesp::ui::common::LayerComboBox* combo = widgetOf(layers[1])->Controls().parentCombo.data();
    QElapsedTimer waited;
    waited.start();
    while (!combo->IsInitialized() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const auto listed = [combo] {
        // Fills the list if that is due, as opening it would. A list that was filled before the
        // removal must notice that it is out of date.
        combo->EnsureFilled();
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts.join(QLatin1Char('|'));
    };
    ASSERT_TRUE(listed().contains(QStringLiteral("Layer 3")));

    kesp::ui::composition::CompositionTools::RemoveLayers(model, {layers[3]});
    settle();
    check("the fourth layer removed");
    // The counter is read before the undo and the next removal, which are free to change the rows
    // watched here.
    EXPECT_EQ(aboveTouched, 0) << "the rows above the removed layer show nothing new";
    EXPECT_FALSE(listed().contains(QStringLiteral("Layer 3"))) << "a removed layer is offered as a parent";
    EXPECT_TRUE(listed().contains(QStringLiteral("Layer 4")));

    document->CommandProcessor().UndoStack()->undo();
    settle();
    check("the removal undone");

    kesp::ui::composition::CompositionTools::RemoveLayers(model, {layers[1]});
    settle();
    check("the second layer removed");
    layers[4]->SetName(L"Renamed");
    FieldChangeMsg renamed;
    renamed.type = TypeAssetLayer;
    renamed.id = layers[4]->ID();
    renamed.object = layers[4];
    renamed.field = FieldLayerName;
    // SetName changes the layer and tells nobody; the rows learn of the new name through this
    // message.
    model->Notify(renamed);
    settle();
    check("the parent renamed");
}

// A removal of every tenth layer of a long shot, selected first, and its undo paint the tree once and each
// open layer row once: the rows are renumbered and their editors placed before the paint, none
// of them moving while the tree is painted.
TEST_F(CompositionPanelTest, ARemovalOfEveryTenthLayerPaintsTheTreeAndItsRowsOnce)
{
    std::vector<std::shared_ptr<AbstractLayer>> layers{layer};
    for (int i = 1; i < 400; ++i) {
        layers.push_back(
            AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Layer " + std::to_wstring(i), 0, 100, true, true)));
        // Each layer gets a key frame, and a mask with a path of three points below, so that the
        // rows have contents besides their name.
        layers.back()->Properties()->KeyFrames("opacity").Add(KeyFrame::Create(0, PropertyValue(100.0f), 0));
        auto mask = kesp::ledra::Mask::Create(layers.back()->ID(), L"Mask");
        for (const auto& at : {qvtl::matl::QvPoint<2, float>{0, 0}, qvtl::matl::QvPoint<2, float>{10, 0},
                               qvtl::matl::QvPoint<2, float>{10, 10}})
            mask->Path()->Points().PushBack(kesp::ledra::PathPoint::Create(mask->Path()->ID(), at));
        layers.back()->Masks().PushBack(mask);
    }
    ManageModel();
    Open();
    TimelinePropertyTree* tree = Tree();
    ASSERT_TRUE(tree);
    // Installed on the application, the filter sees the paint events of all widgets, also of row
    // widgets that are made during the step and could not have been given a filter beforehand.
    struct Paints : QObject {
        QHash<QObject*, int> counts;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++counts[watched];
            return false;
        }
    } paints;
    // The layers are selected first, as a removal by the user finds them.
    std::vector<std::shared_ptr<AbstractLayer>> removed;
    QHash<int, QList<qvtl::QvID>> selected;
    // The indices 0, 10 and so on to 390 make 40 layers, so 360 of the 400 are left.
    for (std::size_t i = 0; i < layers.size(); i += 10) {
        removed.push_back(layers[i]);
        selected[TypeAssetLayer].append(layers[i]->ID());
    }
    Select(selected);
    QTest::qWait(100);
    for (const char* step : {"removal", "undo"}) {
        SCOPED_TRACE(step);
        QTest::qWait(50);
        // The counts are cleared after the wait, so that paints still due from the step before do
        // not count for this one.
        paints.counts.clear();
        qApp->installEventFilter(&paints);
        if (std::string(step) == "removal")
            CompositionTools::RemoveLayers(model, removed);
        else
            document->CommandProcessor().UndoStack()->undo();
        // The wait is long on purpose: a second paint that comes late, from a delayed layout for
        // example, has to fall into the time that is counted.
        QTest::qWait(300);
        qApp->removeEventFilter(&paints);
        EXPECT_EQ(paints.counts.value(tree->viewport()), 1);
        int rows = 0;
        for (auto it = paints.counts.cbegin(); it != paints.counts.cend(); ++it) {
            if (!qobject_cast<LayerPropertyTreeLayerWidget*>(it.key()))
                continue;
            ++rows;
            EXPECT_EQ(it.value(), 1) << "a layer row painted again";
        }
        // Without this the loop would also pass if no layer row had been painted at all.
        EXPECT_GT(rows, 0);
    }
    // The rows far below waited hidden through the removal: scrolled to, each row in sight shows
    // its number (a widget out of sight is brought up to date when its row comes near).
    document->CommandProcessor().UndoStack()->redo();
    QTest::qWait(100);
    tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum());
    QTest::qWait(100);
    const auto& all = shot->Layers();
    ASSERT_EQ(all.size(), layers.size() - removed.size());
    int shown = 0;
    QStringList wrong;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const QModelIndex source = model->PropertyTreeModel().IndexFromItem(model->Rows().FindByID(all.At(i)->ID()));
        const QModelIndex row = tree->FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0));
        auto* widget = qobject_cast<LayerPropertyTreeLayerWidget*>(tree->indexWidget(row));
        // Rows outside the viewport are passed over, since their widgets are brought up to date
        // when they come near; `shown` makes sure that some were checked.
        if (!widget || !widget->isVisible() || !tree->visualRect(row).intersects(tree->viewport()->rect()))
            continue;
        ++shown;
        if (widget->NameEdit()->Prefix() != QStringLiteral("%1.").arg(i + 1))
            wrong << QString::fromStdWString(all.At(i)->Name());
    }
    EXPECT_GT(shown, 0);
    EXPECT_EQ(wrong, QStringList());
    const QModelIndex lastSource =
        model->PropertyTreeModel().IndexFromItem(model->Rows().FindByID(all.At(all.size() - 1)->ID()));
    EXPECT_TRUE(
        tree->viewport()->rect().intersects(tree->visualRect(tree->FilterProxyModel()->mapFromSource(lastSource))))
        << "the last layer's row is in sight";
}

// A removal of scattered layers and its undo reach the screen in one go: when the tree is first
// painted after the step, every open layer row already shows its new number and the timeline's
// rows stand at their tree rows; a row far below the viewport shows its number when scrolled to.
TEST_F(CompositionPanelTest, ARemovalAndItsUndoShowTheNewNumbersInTheFirstPaintAfterThem)
{
    std::vector<std::shared_ptr<AbstractLayer>> layers{layer};
    for (int i = 1; i < 120; ++i)
        layers.push_back(
            AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Layer " + std::to_wstring(i), 0, 100, true, true)));
    ManageModel();
    Open();
    TimelinePropertyTree* tree = Tree();
    LayerTimelineGpxView* timeline = LayerTimeline();
    ASSERT_TRUE(tree && timeline);
    const auto widgetOf = [&](const std::shared_ptr<AbstractLayer>& each) {
        const QModelIndex source = model->PropertyTreeModel().IndexFromItem(model->Rows().FindByID(each->ID()));
        return qobject_cast<LayerPropertyTreeLayerWidget*>(
            tree->indexWidget(tree->FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0))));
    };
    // What the tree shows at a paint: the layers in sight whose open row shows another number
    // than their place, and those whose timeline row is not at the offset of their tree row. (An
    // open row out of sight is brought up to date when it comes near.)
    struct Seen {
        int paints = 0;
        QStringList wrongNumbers;
        QStringList misplacedRows;
    };
    // Runs inside the event filter, before the viewport handles its paint event, so it sees the
    // state that is about to be painted. A correction made after the paint would come too late for
    // it.
    const auto look = [&](Seen& seen) {
        const auto& all = shot->Layers();
        const auto first = model->ItemForObject(all.At(0)->ID());
        const TreeItemTrackGraphicsItem* firstTrack = first ? timeline->RowItem(first) : nullptr;
        const QModelIndex firstSource = model->PropertyTreeModel().IndexFromItem(first);
        // Tree and timeline have different origins, so both positions are taken relative to the
        // first layer's row. The top may be negative when that row is scrolled out, which does no
        // harm to a difference.
        const int firstTop = tree->visualRect(tree->FilterProxyModel()->mapFromSource(firstSource)).top();
        for (std::size_t i = 0; i < all.size(); ++i) {
            const auto each = all.At(i);
            const QString name = QString::fromStdWString(each->Name());
            const auto item = model->ItemForObject(each->ID());
            const TreeItemTrackGraphicsItem* track = item ? timeline->RowItem(item) : nullptr;
            const QRect rect = tree->visualRect(
                tree->FilterProxyModel()->mapFromSource(model->PropertyTreeModel().IndexFromItem(item)));
            if (!rect.intersects(tree->viewport()->rect()))
                continue;
            if (auto* widget = widgetOf(each);
                widget && widget->NameEdit()->Prefix() != QStringLiteral("%1.").arg(i + 1))
                seen.wrongNumbers << name;
            if (!track || !firstTrack || !track->isVisible()
                || track->scenePos().y() - firstTrack->scenePos().y() != rect.top() - firstTop)
                seen.misplacedRows << name;
        }
    };
    struct FirstPaint : QObject {
        std::function<void()> onPaint;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // The callback is taken out before it is called, so it runs for the first paint after
            // the step and not for later ones, nor a second time if looking at the rows causes a
            // paint.
            if (event->type() == QEvent::Paint && onPaint)
                std::exchange(onPaint, nullptr)();
            return false;
        }
    } filter;
    tree->viewport()->installEventFilter(&filter);
    const auto firstPaintAfter = [&](const std::function<void()>& step) {
        QTest::qWait(50);
        Seen seen;
        // Set before the step runs, because the step itself may already paint the tree.
        filter.onPaint = [&] {
            ++seen.paints;
            look(seen);
        };
        step();
        QElapsedTimer waited;
        waited.start();
        while (seen.paints == 0 && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The callback refers to `seen`, a local of this function, and has to be gone when the
        // function returns, also when the time ran out without a paint.
        filter.onPaint = nullptr;
        return seen;
    };

    // The open editors' widths by layer and column: a step that takes rows out or puts them
    // back changes no column's width, so each editor keeps its width once the step is over.
    const auto editorWidths = [&] {
        std::map<std::pair<std::wstring, int>, int> widths;
        QAbstractItemModel* shown = tree->FilterProxyModel();
        for (const auto& each : layers) {
            const auto item = model->Rows().FindByID(each->ID());
            if (!item)
                continue;
            const QModelIndex source = model->PropertyTreeModel().IndexFromItem(item);
            const QModelIndex row = tree->FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0));
            for (int column = 0; row.isValid() && column < shown->columnCount(row.parent()); ++column)
                if (QWidget* editor = tree->indexWidget(row.sibling(row.row(), column)))
                    widths[{each->Name(), column}] = editor->width();
        }
        return widths;
    };
    const auto sameWidthsAsBefore = [&](const std::map<std::pair<std::wstring, int>, int>& before) {
        QTest::qWait(100);
        QStringList changed;
        for (const auto& [key, width] : editorWidths()) {
            const auto was = before.find(key);
            // Editors that were not open before are left out, as there is no earlier width to
            // compare with; those of removed layers do not appear in the new list.
            if (was != before.end() && was->second != width)
                changed << QStringLiteral("%1/%2: %3 -> %4")
                               .arg(QString::fromStdWString(key.first))
                               .arg(key.second)
                               .arg(was->second)
                               .arg(width);
        }
        return changed;
    };

    QTest::qWait(100);
    const auto widthsBefore = editorWidths();
    ASSERT_FALSE(widthsBefore.empty());
    const Seen removed = firstPaintAfter([&] {
        // Three of the layers are near the top, so rows in sight move by one, two and three
        // places; the fourth, at index 60, is further down the list.
        CompositionTools::RemoveLayers(model, {layers[0], layers[2], layers[5], layers[60]});
    });
    // The count is 0 if no paint came within five seconds, and the empty lists below would then
    // prove nothing.
    ASSERT_EQ(removed.paints, 1);
    EXPECT_EQ(removed.wrongNumbers, QStringList());
    EXPECT_EQ(removed.misplacedRows, QStringList());
    EXPECT_EQ(sameWidthsAsBefore(widthsBefore), QStringList());

    const Seen undone = firstPaintAfter([&] { document->CommandProcessor().UndoStack()->undo(); });
    ASSERT_EQ(undone.paints, 1);
    EXPECT_EQ(undone.wrongNumbers, QStringList());
    EXPECT_EQ(undone.misplacedRows, QStringList());
    EXPECT_EQ(sameWidthsAsBefore(widthsBefore), QStringList());

    // Rows far below had no open editor at the removal: scrolled to, they show their numbers.
    CompositionTools::RemoveLayers(model, {layers[1], layers[3]});
    QTest::qWait(50);
    tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum());
    const auto& all = shot->Layers();
    const auto lastShown = [&] {
        QCoreApplication::processEvents();
        auto* widget = widgetOf(all.At(all.size() - 1));
        return widget ? widget->NameEdit()->Prefix() : QString();
    };
    QElapsedTimer waited;
    waited.start();
    // The prefix is empty as long as the last row has no editor. The undo had brought back all 120
    // layers and two are gone again, so "118." is expected.
    while (lastShown().isEmpty() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(lastShown(), QStringLiteral("%1.").arg(all.size()));
    Seen scrolled;
    look(scrolled);
    EXPECT_EQ(scrolled.wrongNumbers, QStringList());
    // The filter is a local of the test while the panel lives on until TearDown, so it is taken
    // off the viewport here.
    tree->viewport()->removeEventFilter(&filter);
}

// The timeline lays its rows out again when a removal step is over: each layer left has its
// row at the offset of its tree row, with no gap where a removed layer was, and the view
// paints again; after the undo every layer is back at its own offset.
TEST_F(CompositionPanelTest, TimelineRowsFollowTheTreeRowsAfterARemovalStepAndItsUndo)
{
    const auto layers = FiveManagedLayers();
    Open();
    TimelinePropertyTree* tree = Tree();
    QAbstractItemModel* proxy = tree->FilterProxyModel();
    LayerTimelineGpxView* timeline = LayerTimeline();
    ASSERT_TRUE(timeline);
    // The offsets of the timeline rows of `shown` from the first one's, against the tree's.
    const auto check = [&](const std::vector<std::shared_ptr<AbstractLayer>>& shown) {
        QCoreApplication::processEvents();
        ASSERT_EQ(proxy->rowCount(tree->rootIndex()), int(shown.size()));
        // If the view's updates are switched off during a step they have to be on again
        // afterwards; otherwise the rows would be in their places without the view painting them.
        EXPECT_TRUE(timeline->updatesEnabled());
        std::vector<double> rowOffsets, treeOffsets;
        for (int row = 0; row < int(shown.size()); ++row) {
            const auto item = model->ItemForObject(shown[std::size_t(row)]->ID());
            ASSERT_TRUE(item) << row;
            const TreeItemTrackGraphicsItem* track = timeline->RowItem(item);
            ASSERT_TRUE(track) << row;
            EXPECT_TRUE(track->isVisible()) << row;
            rowOffsets.push_back(track->scenePos().y());
            treeOffsets.push_back(tree->visualRect(proxy->index(row, 0, tree->rootIndex())).top());
        }
        // Distances from the first row are compared, since the two views count from different
        // origins. With rows 24 pixels high the three layers left after the removal have to stand
        // at 0, 24 and 48, where the layout before had 0, 48 and 96.
        for (std::size_t row = 1; row < shown.size(); ++row)
            EXPECT_DOUBLE_EQ(rowOffsets[row] - rowOffsets[0], treeOffsets[row] - treeOffsets[0]) << row;
    };
    check(layers);

    kesp::ui::composition::CompositionTools::RemoveLayers(model, {layers[1], layers[3]});
    check({layers[0], layers[2], layers[4]});
    // The loop checks the bars of the removed layers, which the comparison of the rows that are
    // left cannot cover.
    for (const std::size_t gone : {1u, 3u})
        EXPECT_EQ(LayerTimeline()->BarOf(layers[gone]), nullptr) << gone;

    document->CommandProcessor().UndoStack()->undo();
    check(layers);
}

namespace {

/// Whether every layer name shown in the tree fits its field, and the New Layer button shows its
/// whole label, as painted.
void ExpectLabelsWhole(CompositionPanelWidget& panel, std::size_t rows)
{
    auto* newLayer = panel.findChild<ElidedToolButton*>(QStringLiteral("toolButtonNewLayer"));
    ASSERT_TRUE(newLayer);
    // The button works out its shortened text when it paints, so the panel is painted once before
    // the text is read.
    panel.grab();
    EXPECT_EQ(newLayer->ElidedText(), newLayer->text());
    auto* tree = panel.findChild<TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
    std::vector<kesp::ui::kivo::InLineEdit*> names;
    for (auto* name : tree->viewport()->findChildren<kesp::ui::kivo::InLineEdit*>(QStringLiteral("LineEditName"))) {
        // Name fields that are not visible are passed over; the count below then makes sure that
        // there is one for each layer expected.
        if (name->isVisible())
            names.push_back(name);
    }
    ASSERT_EQ(names.size(), rows);
    for (kesp::ui::kivo::InLineEdit* name : names) {
        SCOPED_TRACE(name->text().toStdString());
        QStyleOptionFrame option;
        option.initFrom(name);
        // The style decides how much of the field is left for text, so it is asked for the
        // contents rectangle instead of using the field's width; the field's own text margins are
        // taken off as well.
        const QRect area = name->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, name)
                               .marginsRemoved(name->textMargins());
        // The line edit keeps two pixels of margin either side of its text.
        EXPECT_GE(area.width() - 4, name->fontMetrics().horizontalAdvance(name->text())) << area.width();
    }
}

} // namespace

// A composite shot opened for the first time, with no width of its own stored for the layer
// pane, opens it wide enough, in the editor's style, for the New Layer button's label and for the
// layers' names in their rows, also for layers that come after; a width the user chose stays.
TEST_F(CompositionPanelTest, TheFirstOpenLayerPaneShowsTheNewLayerLabelAndTheLayerNames)
{
    // Fonts, paddings and margins come from the style sheet, so the widths are meaningful with the
    // editor's sheet in place, and it has to be set before the panel is made.
    qApp->setStyleSheet(KespApplication::StyleSheet(QString(), false));
    layer->SetName(L"Composite Layer 1");
    // With -1 the shot has no stored width for the layer pane, so the panel has to work one out
    // itself.
    Open(-1);
    ExpectLabelsWhole(*panel, 1);
    AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Composite Layer 2", 0, 100, true, true));
    // The new row, its editor and the width of the pane follow one another through the event loop,
    // so several rounds are needed before the panel is measured.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    ExpectLabelsWhole(*panel, 2);

    auto* splitter = Child<QSplitter>("splitter");
    splitter->setSizes({250, 900});
    // The splitter may give the pane another width than the 250 asked for, so the width it really
    // has is read back and used from here on.
    const int chosen = splitter->sizes().value(0);
    emit splitter->splitterMoved(chosen, 1);
    AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Composite Layer 3", 0, 100, true, true));
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // The third layer would make an automatic pane follow its contents. After splitterMoved the
    // width counts as the user's own and has to stay.
    EXPECT_EQ(splitter->sizes().value(0), chosen);
    // The style sheet belongs to the application, so it is taken off again for the tests that run
    // after this one.
    qApp->setStyleSheet(QString());
}
