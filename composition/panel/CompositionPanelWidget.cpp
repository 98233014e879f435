/*
 * Builds the panel that edits one composite shot: a property tree on the left, and a time bar over
 * a layer timeline or value graph on the right. The constructor clears the model's old rows, makes
 * the form, gives the one model to the views and the panel, and then connects them; the model's
 * Reset at the end of ConnectOthers fills them with rows. Zoom, horizontal scroll and vertical
 * scroll are kept equal across the views by signals, with the scale control as the source of zoom.
 * A change of tool arrives as a message, which OnMessage turns into cursors and drag modes. The
 * first showEvent restores the shot's pane width and zoom.
 */
#include "composition/panel/CompositionPanelWidget.h"
#include "widgets/ThemeIcons.h"

#include "commands/InsertEffectInstanceCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataUtilities.h"
#include "common/ExpandMsg.h"
#include "common/FieldChangeMsg.h"
#include "common/KespSignals.h"
#include "common/SelectionChangedMsg.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/actions/CompositionActions.h"
#include "composition/actions/EditActionSet.h"
#include "composition/actions/KeyFrameTypeActionGroup.h"
#include "composition/dragdrop/DropManager.h"
#include "composition/dragdrop/TreeDragDelegate.h"
#include "composition/dragdrop/TreeDropDelegate.h"
#include "composition/layertimeline/LayerTimelineGpxView.h"
#include "composition/panel/TimelineZoom.h"
#include "composition/tools/CompositionTools.h"
#include "engines/kivo/MiniSplitter.h"
#include "engines/kivo/SearchLineEdit.h"
#include "engines/kivo/ViewScroller.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/plugin/AbstractPlugin.h"
#include "exportpanel/ExportTimelineMenu.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"
#include "render/RenderCache.h"
#include "render/RenderManager.h"
#include "timeline/RowAreaAligner.h"
#include "timeline/ScaleControlWidget.h"
#include "timeline/TimebarGraphicsView.h"
#include "timeline/TimelineDurationSpinBox.h"
#include "timeline/ValueGraphGraphicsView.h"
#include "widgets/ElidedToolButton.h"
#include "widgets/KeptScreenOffset.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QScrollBar>
#include <QSlider>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <boost/any.hpp>

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>

namespace kesp::ui::composition {

using common::AbstractTimelineGpxView;

// The panel's widgets and state. The widgets belong to their Qt parents and are not deleted here;
// the drop manager and its two delegates are the exception.
struct CompositionPanelWidget::Private {
    ~Private()
    {
        // The manager was built with pointers to both delegates, so it goes before them and cannot
        // call one that is already deleted.
        delete dropManager;
        delete dropDelegate;
        delete dragDelegate;
    }

    // The form, in the order it is made.
    QHBoxLayout* horizontalLayout_4 = nullptr;
    // From here to toolButtonMagnet: the vertical strip at the left edge, with the four tools on
    // top and the properties and magnet buttons at the bottom.
    QWidget* widgetLeftToolBar = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QToolButton* toolButtonPointer = nullptr;
    QToolButton* toolButtonHand = nullptr;
    QToolButton* toolButtonSlice = nullptr;
    QToolButton* toolButtonStretch = nullptr;
    QToolButton* toolButtonProperties = nullptr;
    QToolButton* toolButtonMagnet = nullptr;
    // Index 0 of the splitter is the layer pane (widgetLeftSplitter), index 1 the timeline side
    // (widgetRightSplitter). The saved pane width is the size at index 0.
    kivo::MiniSplitter* splitter = nullptr;
    QWidget* widgetLeftSplitter = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QWidget* widgetTimeBar = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QLabel* labelTime = nullptr;
    common::TimelineDurationSpinBox* spinBoxCurrentTime = nullptr;
    common::ElidedToolButton* toolButtonMakeCompositeShot = nullptr;
    common::ElidedToolButton* toolButtonNewLayer = nullptr;
    QWidget* widgetLayerHeader = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* labelSearch = nullptr;
    kivo::SearchLineEdit* lineEditSearch = nullptr;
    // Both gaps are handed to the RowAreaAligner, which needs them to bring the tree's rows level
    // with the timeline's.
    QSpacerItem* treeTopGap = nullptr;
    common::TimelinePropertyTree* treeViewProperties = nullptr;
    QSpacerItem* treeBottomGap = nullptr;
    common::ScaleControlWidget* widgetScaleControl = nullptr;
    QWidget* widgetRightSplitter = nullptr;
    QGridLayout* gridLayout = nullptr;
    common::TimebarGraphicsView* graphicsViewTimebar = nullptr;
    QWidget* widgetTopToolBar = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QToolButton* toolButtonKeyFramePrevious = nullptr;
    QToolButton* toolButtonKeyFrameToggle = nullptr;
    QToolButton* toolButtonKeyFrameNext = nullptr;
    QToolButton* toolButtonKeyFrameTypeLinear = nullptr;
    QToolButton* toolButtonKeyFrameTypeConstant = nullptr;
    QToolButton* toolButtonKeyFrameTypeAutoSmooth = nullptr;
    QToolButton* toolButtonKeyFrameTypeAutoSmoothIn = nullptr;
    QToolButton* toolButtonKeyFrameTypeAutoSmoothOut = nullptr;
    QToolButton* toolButtonKeyFrameTypeManualBezier = nullptr;
    common::ElidedToolButton* toolButtonGraph = nullptr;
    QToolButton* toolButtonAutoZoom = nullptr;
    QToolButton* toolButtonTimelineRenderCache = nullptr;
    QToolButton* toolButtonExport = nullptr;
    QWidget* widget_2 = nullptr;
    // Page 0 is the layer timeline, page 1 the value graph; the ValueGraph action switches by
    // these numbers.
    QStackedWidget* stackedWidgetTimelines = nullptr;
    QWidget* widgetTimelinePage = nullptr;
    QHBoxLayout* horizontalLayout_5 = nullptr;
    LayerTimelineGpxView* graphicsViewTimeline = nullptr;
    QWidget* widgetGraphPage = nullptr;
    QHBoxLayout* horizontalLayout_6 = nullptr;
    common::ValueGraphGraphicsView* graphicsViewValueGraph = nullptr;

    // True until the first showEvent. Pane measuring waits for it, because showEvent sets the
    // first width itself.
    bool firstShow = true;
    // The shot had no layer pane width of its own when first shown, and the user has not set one
    // since: the pane takes the width its contents want, also once its first rows are shown.
    bool defaultPaneWidth = false;
    // Single shot with no delay: many row changes in one turn of the event loop start it again and
    // again but lead to one measurement.
    QTimer paneWidthTimer;
    TreeDragDelegate* dragDelegate = nullptr;
    TreeDropDelegate* dropDelegate = nullptr;
    common::DropManager* dropManager = nullptr;
    /// The tree's and the layer timeline's offsets to the screen, kept for the mark during a drag.
    common::KeptScreenOffset treeMarkOffset;
    common::KeptScreenOffset timelineMarkOffset;
    // The tool to return to when a hand drag ends, written by OnDragModeChanged as the drag
    // begins.
    int savedTimelineTool = 1000;
    // The model is given the same actions; the destructor takes them back from it before this
    // pointer is reset.
    std::shared_ptr<CompositionActions> actions;
    /// Watches the geometry of the views and of what they lie between, and aligns their rows.
    common::RowAreaAligner* rowAreaAligner = nullptr;

    // The three views that share zoom and horizontal scroll. Loops over this list are what keeps
    // them equal, so a further view along time has to be added here.
    std::vector<AbstractTimelineGpxView*> Views() const
    {
        return {graphicsViewTimebar, graphicsViewTimeline, graphicsViewValueGraph};
    }
};

namespace {

// Free functions have no tr() of their own, so the class name is given as the translation context,
// and texts from here and from the methods share it.
QString Tr(const char* text) { return QCoreApplication::translate("CompositionPanelWidget", text); }

// Sets up a button that already exists, so that a subclass such as ElidedToolButton can be made by
// the caller and still get the common look. The icon-only property is set when asked for and
// otherwise left unset.
QToolButton* MakeToolButton(QToolButton* button, const char* name, const char* icon, bool iconOnly = true)
{
    button->setObjectName(QString::fromLatin1(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setArrowType(Qt::LeftArrow);
    button->setProperty("no-background", true);
    if (iconOnly)
        button->setProperty("icon-only", true);
    common::ThemeIcons::SetIconImage(button, QString::fromLatin1(icon));
    return button;
}

QToolButton* MakeToolButton(QWidget* parent, const char* name, const char* icon, bool iconOnly = true)
{
    return MakeToolButton(new QToolButton(parent), name, icon, iconOnly);
}

// The left tool bar's tool buttons: checkable, exclusive among themselves.
QToolButton* MakeTool(QWidget* parent, const char* name, const char* icon, bool checked)
{
    QToolButton* button = MakeToolButton(parent, name, icon);
    button->setCheckable(true);
    button->setChecked(checked);
    // Exclusive among the checkable, auto-exclusive buttons of the same parent, so the four tools
    // must stay together in one parent widget.
    button->setAutoExclusive(true);
    return button;
}

// The path is also kept as a property, so it can be read back from the label.
QLabel* MakePixmapLabel(QWidget* parent, const char* name, const char* path)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    label->setPixmap(QPixmap(QString::fromLatin1(path)));
    label->setProperty("pixmap-path", QString::fromLatin1(path));
    return label;
}

void FixHeight(QWidget* widget, int height)
{
    widget->setMinimumSize(0, height);
    // 16777215 is Qt's largest widget size, so the width stays free while the height is fixed from
    // both sides.
    widget->setMaximumSize(16777215, height);
}

// The cursor of an image resource at the device pixel ratio, hot spot in its centre.
QCursor CursorFromImage(const QString& path, qreal ratio)
{
    QString file = path;
    if (ratio > 1.0) {
        const QString twice = QString(path).replace(QStringLiteral(".png"), QStringLiteral("@2x.png"));
        if (QFile::exists(twice))
            file = twice;
    }
    QPixmap pixmap(file);
    // The pixmap's ratio follows the file that was loaded, not the screen: on a screen of ratio
    // 1.5 the @2x file still counts as 2.0, so 64 pixels of it stand for 32 units.
    pixmap.setDevicePixelRatio(file == path ? 1.0 : 2.0);
    return QCursor(pixmap);
}

// A message may hold the shot as its own type or as a plain asset, and any_cast matches the exact
// stored type, so both are tried. Anything else throws bad_any_cast, also an asset that is not a
// composite shot or a null one. A null pointer stored as the shot's own type is returned as it is,
// so the caller still has to check.
std::shared_ptr<ledra::CompositionAsset> CompositionOf(const boost::any& object)
{
    if (const auto* shot = boost::any_cast<std::shared_ptr<ledra::CompositionAsset>>(&object))
        return *shot;
    // This form of any_cast throws by itself when the object holds neither type.
    const auto asset = boost::any_cast<std::shared_ptr<ledra::AbstractAsset>>(object);
    auto shot = std::dynamic_pointer_cast<ledra::CompositionAsset>(asset);
    if (!shot)
        throw boost::bad_any_cast();
    return shot;
}

} // namespace

CompositionPanelWidget::CompositionPanelWidget(const std::shared_ptr<CompositionModel>& model, QWidget* parent)
    : QWidget(parent)
    , d(new Private)
{
    // The model outlives its panels and still holds the rows of the last one; the model's Reset
    // at the end builds this panel's rows anew. Those rows go first, so that this panel's views
    // never lay out, draw bars for and then tear down a tree that is about to go (the caches stay
    // until that Reset: nothing in between asks for a row).
    model->common::TimelineModel::Reset();
    setupUi(this);
    d->treeViewProperties->SetOptions(11);
    // Lets the tree take one row's height for all of them, which holds only as long as no row is
    // taller than the others.
    d->treeViewProperties->setUniformRowHeights(true);
    // The layer timeline's bar, which is always shown, scrolls the tree too, through the
    // connections made in ConnectOthers.
    d->treeViewProperties->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->stackedWidgetTimelines->setCurrentIndex(0);

    // Made before the views get their model and before ConnectActions, which dereferences the
    // pointer without a check.
    d->actions = CompositionActions::Create(model, this, model->ID());
    model->SetActions(d->actions);

    // The tree, the time bar, the time field and both timeline views all take the same model, so a
    // change made in one is seen by the others.
    d->treeViewProperties->SetTimelineModel(model);
    d->graphicsViewTimebar->SetModel(model);
    d->spinBoxCurrentTime->SetModel(model);
    d->graphicsViewTimeline->SetModel(model);
    d->graphicsViewValueGraph->SetModel(model);
    // The panel's own model comes before the Connect methods: they call Model() and use the result
    // unchecked.
    SetModel(model);

    // Both delegates have to exist before the manager, which takes them in its constructor.
    d->dragDelegate = new TreeDragDelegate(d->treeViewProperties);
    d->dropDelegate = new TreeDropDelegate(d->treeViewProperties);
    d->dropManager = new common::DropManager(model->ID(), d->dragDelegate, d->dropDelegate, nullptr);
    d->dropManager->SetModel(model);
    d->treeViewProperties->viewport()->setAcceptDrops(true);
    // Drag events go to the viewport, not to the tree, so the manager filters them there. The
    // destructor removes the filter from the same viewport.
    d->treeViewProperties->viewport()->installEventFilter(d->dropManager);

    // ConnectOthers comes last of the three because it ends by resetting the model, and the rows
    // that brings should find the zoom and action connections in place.
    ConnectZoomControls();
    ConnectActions();
    ConnectOthers();
    // With this proxy, setFocus on the panel puts the focus in the tree; the time field relies on
    // it when editing is finished.
    setFocusProxy(d->treeViewProperties);
    // The main menu's entries act on the focused widget: with the property tree focused, its
    // "Cut", "Copy", "Paste", "Delete", "Select All", "Remove Dazezov", "Remove Attributes..." and "Paste
    // Attributes..." reach the panel's actions of the names their entries route to.
    const EditActionSet& edit = d->actions->EditActions();
    for (QAction* action :
         {edit.cut.data(), edit.copy.data(), edit.paste.data(), edit.remove.data(), edit.selectAll.data(),
          edit.removeDazezov.data(), edit.removeAttributes.data(), edit.pasteAttributes.data()})
        d->treeViewProperties->addAction(action);
}

// Takes the panel apart from the outside in: the model lets go of the actions, the actions are
// released, the event filter is removed, and then the private data goes. The child widgets are
// still alive here, as QWidget's destructor deletes them afterwards.
CompositionPanelWidget::~CompositionPanelWidget()
{
    // The model may already be gone. If it is not, it lives on after the panel and must not keep
    // this panel's actions.
    if (const auto model = Model())
        model->SetActions(nullptr);
    d->actions.reset();
    // Has to happen while the manager still exists, which is until the next line.
    d->treeViewProperties->viewport()->removeEventFilter(d->dropManager);
    delete d;
    d = nullptr;
    Detach();
}

// Makes the whole form in code: the tool strip, then the splitter with the layer pane and the
// timeline side. It creates and lays out widgets but sets no model and connects nothing, so it
// must run before all other use of the widget pointers.
void CompositionPanelWidget::setupUi(QWidget* panel)
{
    if (panel->objectName().isEmpty())
        panel->setObjectName(QStringLiteral("CompositionPanelWidget"));
    panel->resize(904, 227);
    panel->setFocusPolicy(Qt::StrongFocus);
    panel->setProperty("fill-background", QStringLiteral("panel"));

    d->horizontalLayout_4 = new QHBoxLayout(panel);
    d->horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    d->horizontalLayout_4->setSpacing(0);
    d->horizontalLayout_4->setContentsMargins(0, 4, 0, 0);

    d->widgetLeftToolBar = new QWidget(panel);
    d->widgetLeftToolBar->setObjectName(QStringLiteral("widgetLeftToolBar"));
    d->widgetLeftToolBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    d->verticalLayout = new QVBoxLayout(d->widgetLeftToolBar);
    d->verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    d->verticalLayout->setSpacing(0);
    d->verticalLayout->setContentsMargins(4, 4, 4, 4);
    d->toolButtonPointer = MakeTool(d->widgetLeftToolBar, "toolButtonPointer", "pointer", true);
    d->toolButtonHand = MakeTool(d->widgetLeftToolBar, "toolButtonHand", "hand", false);
    d->toolButtonSlice = MakeTool(d->widgetLeftToolBar, "toolButtonSlice", "slice", false);
    d->toolButtonStretch = MakeTool(d->widgetLeftToolBar, "toolButtonStretch", "stretch", false);
    for (QToolButton* tool : {d->toolButtonPointer, d->toolButtonHand, d->toolButtonSlice, d->toolButtonStretch})
        d->verticalLayout->addWidget(tool);
    // The expanding space takes up the spare height and pushes the properties and magnet buttons
    // to the bottom of the strip.
    d->verticalLayout->addItem(new QSpacerItem(17, 12, QSizePolicy::Minimum, QSizePolicy::Expanding));
    d->toolButtonProperties =
        MakeToolButton(d->widgetLeftToolBar, "toolButtonProperties", "cog-properties-information");
    d->toolButtonProperties->setChecked(false);
    d->toolButtonProperties->setToolButtonStyle(Qt::ToolButtonIconOnly);
    d->verticalLayout->addWidget(d->toolButtonProperties);
    d->toolButtonMagnet = MakeToolButton(d->widgetLeftToolBar, "toolButtonMagnet", "magnet");
    d->toolButtonMagnet->setCheckable(true);
    d->toolButtonMagnet->setChecked(true);
    // The magnet shares its parent with the four tools; staying out of their exclusive set lets
    // snapping be on together with any of them.
    d->toolButtonMagnet->setAutoExclusive(false);
    d->verticalLayout->addWidget(d->toolButtonMagnet);
    d->horizontalLayout_4->addWidget(d->widgetLeftToolBar);

    d->splitter = new kivo::MiniSplitter(panel);
    d->splitter->setObjectName(QStringLiteral("splitter"));
    d->splitter->setOrientation(Qt::Horizontal);
    d->splitter->setHandleWidth(0);
    // Neither pane can be dragged shut. That matters for the saved width, since showEvent reads a
    // position of 0 or less as no width set.
    d->splitter->setChildrenCollapsible(false);
    d->splitter->setProperty("border-top", true);
    d->splitter->setProperty("border-left", true);

    d->widgetLeftSplitter = new QWidget(d->splitter);
    d->widgetLeftSplitter->setObjectName(QStringLiteral("widgetLeftSplitter"));
    d->verticalLayout_2 = new QVBoxLayout(d->widgetLeftSplitter);
    d->verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    d->verticalLayout_2->setSpacing(0);
    d->verticalLayout_2->setContentsMargins(0, 0, 0, 0);

    d->widgetTimeBar = new QWidget(d->widgetLeftSplitter);
    d->widgetTimeBar->setObjectName(QStringLiteral("widgetTimeBar"));
    d->widgetTimeBar->setFocusPolicy(Qt::NoFocus);
    d->widgetTimeBar->setProperty("border-right", true);
    d->widgetTimeBar->setProperty("border-bottom", true);
    d->widgetTimeBar->setProperty("special-style", QStringLiteral("comp-header-left"));
    d->horizontalLayout_3 = new QHBoxLayout(d->widgetTimeBar);
    d->horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    d->horizontalLayout_3->setContentsMargins(6, 0, 6, 0);
    d->labelTime = MakePixmapLabel(d->widgetTimeBar, "labelTime", ":/images/images/clock.png");
    d->horizontalLayout_3->addWidget(d->labelTime);
    d->spinBoxCurrentTime = new common::TimelineDurationSpinBox(d->widgetTimeBar);
    d->spinBoxCurrentTime->setObjectName(QStringLiteral("spinBoxCurrentTime"));
    d->spinBoxCurrentTime->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    d->spinBoxCurrentTime->setFocusPolicy(Qt::NoFocus);
    d->spinBoxCurrentTime->setButtonSymbols(QAbstractSpinBox::NoButtons);
    d->spinBoxCurrentTime->setProperty("special-style", QStringLiteral("timeline-counter"));
    d->horizontalLayout_3->addWidget(d->spinBoxCurrentTime);
    d->horizontalLayout_3->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Made here and then passed to the helper, which would otherwise create a plain QToolButton.
    d->toolButtonMakeCompositeShot = new common::ElidedToolButton(d->widgetTimeBar);
    MakeToolButton(d->toolButtonMakeCompositeShot, "toolButtonMakeCompositeShot", "add-composite-shot");
    d->toolButtonMakeCompositeShot->setChecked(false);
    d->toolButtonMakeCompositeShot->setToolButtonStyle(Qt::ToolButtonIconOnly);
    d->horizontalLayout_3->addWidget(d->toolButtonMakeCompositeShot);
    d->toolButtonNewLayer = new common::ElidedToolButton(d->widgetTimeBar);
    MakeToolButton(d->toolButtonNewLayer, "toolButtonNewLayer", "new-add-plus", false);
    d->toolButtonNewLayer->setEnabled(true);
    d->toolButtonNewLayer->setChecked(false);
    // A click opens the button's menu at once. The menu itself is attached in ConnectOthers, when
    // the actions exist.
    d->toolButtonNewLayer->setPopupMode(QToolButton::InstantPopup);
    d->toolButtonNewLayer->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    d->horizontalLayout_3->addWidget(d->toolButtonNewLayer);
    d->verticalLayout_2->addWidget(d->widgetTimeBar);

    d->widgetLayerHeader = new QWidget(d->widgetLeftSplitter);
    d->widgetLayerHeader->setObjectName(QStringLiteral("widgetLayerHeader"));
    // The same height as the time bar on the other side of the splitter.
    FixHeight(d->widgetLayerHeader, 30);
    d->widgetLayerHeader->setProperty("special-style", QStringLiteral("composition-layers-header"));
    d->widgetLayerHeader->setProperty("border-right", true);
    d->horizontalLayout_2 = new QHBoxLayout(d->widgetLayerHeader);
    d->horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    d->horizontalLayout_2->setSpacing(6);
    d->horizontalLayout_2->setContentsMargins(6, 0, 6, 0);
    d->labelSearch = MakePixmapLabel(d->widgetLayerHeader, "labelSearch", ":/images/images/filter.png");
    d->horizontalLayout_2->addWidget(d->labelSearch);
    d->lineEditSearch = new kivo::SearchLineEdit(d->widgetLayerHeader);
    d->lineEditSearch->setObjectName(QStringLiteral("lineEditSearch"));
    d->lineEditSearch->setFocusPolicy(Qt::StrongFocus);
    d->lineEditSearch->setAcceptDrops(false);
    d->horizontalLayout_2->addWidget(d->lineEditSearch);
    d->verticalLayout_2->addWidget(d->widgetLayerHeader);

    d->treeViewProperties = new common::TimelinePropertyTree(d->widgetLeftSplitter);
    d->treeViewProperties->setObjectName(QStringLiteral("treeViewProperties"));
    d->treeViewProperties->setFocusPolicy(Qt::StrongFocus);
    d->treeViewProperties->setProperty("special-style", QStringLiteral("composition-layer-properties"));
    d->treeViewProperties->setProperty("show-focus-rect", false);
    // The gaps above and below the tree (0 until the rows are aligned with the timeline's).
    d->treeTopGap = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    d->verticalLayout_2->addItem(d->treeTopGap);
    d->verticalLayout_2->addWidget(d->treeViewProperties);
    d->treeBottomGap = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    d->verticalLayout_2->addItem(d->treeBottomGap);

    d->widgetScaleControl = new common::ScaleControlWidget(d->widgetLeftSplitter);
    d->widgetScaleControl->setObjectName(QStringLiteral("widgetScaleControl"));
    // Fixed, like the header above the tree: both are handed to the RowAreaAligner as the tree's
    // neighbours in the column.
    FixHeight(d->widgetScaleControl, 16);
    d->widgetScaleControl->setProperty("border-top", true);
    d->widgetScaleControl->setProperty("border-right", true);
    d->verticalLayout_2->addWidget(d->widgetScaleControl);
    d->splitter->addWidget(d->widgetLeftSplitter);

    d->widgetRightSplitter = new QWidget(d->splitter);
    d->widgetRightSplitter->setObjectName(QStringLiteral("widgetRightSplitter"));
    d->gridLayout = new QGridLayout(d->widgetRightSplitter);
    d->gridLayout->setObjectName(QStringLiteral("gridLayout"));
    d->gridLayout->setSpacing(0);
    d->gridLayout->setContentsMargins(0, 0, 0, 0);

    d->graphicsViewTimebar = new common::TimebarGraphicsView(d->widgetRightSplitter);
    d->graphicsViewTimebar->setObjectName(QStringLiteral("graphicsViewTimebar"));
    FixHeight(d->graphicsViewTimebar, 30);
    d->graphicsViewTimebar->setFocusPolicy(Qt::NoFocus);
    // A right click shows the actions added to the time bar itself; ConnectActions adds them. The
    // other views use custom menus instead.
    d->graphicsViewTimebar->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The time bar has no scroll bars of its own; it follows the horizontal scrolling of the other
    // views.
    d->graphicsViewTimebar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->graphicsViewTimebar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->graphicsViewTimebar->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    d->gridLayout->addWidget(d->graphicsViewTimebar, 1, 0);

    d->widgetTopToolBar = new QWidget(d->widgetRightSplitter);
    d->widgetTopToolBar->setObjectName(QStringLiteral("widgetTopToolBar"));
    d->widgetTopToolBar->setProperty("border-bottom", true);
    d->widgetTopToolBar->setProperty("special-style", QStringLiteral("comp-header-right"));
    d->horizontalLayout = new QHBoxLayout(d->widgetTopToolBar);
    d->horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    d->horizontalLayout->setSpacing(1);
    d->horizontalLayout->setContentsMargins(0, 0, 0, 0);
    QWidget* top = d->widgetTopToolBar;
    d->toolButtonKeyFramePrevious = MakeToolButton(top, "toolButtonKeyFramePrevious", "key-frame-previous");
    d->toolButtonKeyFrameToggle = MakeToolButton(top, "toolButtonKeyFrameToggle", "key-frame-full");
    d->toolButtonKeyFrameNext = MakeToolButton(top, "toolButtonKeyFrameNext", "key-frame-next");
    for (QToolButton* button :
         {d->toolButtonKeyFramePrevious, d->toolButtonKeyFrameToggle, d->toolButtonKeyFrameNext}) {
        button->setChecked(false);
        d->horizontalLayout->addWidget(button);
    }
    d->horizontalLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    d->toolButtonKeyFrameTypeLinear = MakeToolButton(top, "toolButtonKeyFrameTypeLinear", "key-frame");
    d->toolButtonKeyFrameTypeConstant = MakeToolButton(top, "toolButtonKeyFrameTypeConstant", "key-frame-hold");
    d->toolButtonKeyFrameTypeAutoSmooth =
        MakeToolButton(top, "toolButtonKeyFrameTypeAutoSmooth", "key-frame-easy-ease");
    d->toolButtonKeyFrameTypeAutoSmoothIn =
        MakeToolButton(top, "toolButtonKeyFrameTypeAutoSmoothIn", "key-frame-ease-in");
    d->toolButtonKeyFrameTypeAutoSmoothOut =
        MakeToolButton(top, "toolButtonKeyFrameTypeAutoSmoothOut", "key-frame-ease-out");
    d->toolButtonKeyFrameTypeManualBezier =
        MakeToolButton(top, "toolButtonKeyFrameTypeManualBezier", "key-frame-manual-bezier");
    for (QToolButton* button : {d->toolButtonKeyFrameTypeLinear, d->toolButtonKeyFrameTypeConstant,
                                d->toolButtonKeyFrameTypeAutoSmooth, d->toolButtonKeyFrameTypeAutoSmoothIn,
                                d->toolButtonKeyFrameTypeAutoSmoothOut, d->toolButtonKeyFrameTypeManualBezier}) {
        // Checkable, so that a button can show the state of the key frame type action it is paired
        // with in ConnectActions.
        button->setCheckable(true);
        button->setChecked(false);
        d->horizontalLayout->addWidget(button);
    }
    // Keeps the key frame buttons at the left and moves the graph, zoom, cache and export buttons
    // to the right end.
    d->horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    d->toolButtonGraph = new common::ElidedToolButton(top);
    MakeToolButton(d->toolButtonGraph, "toolButtonGraph", "animation-graph", false);
    d->toolButtonGraph->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    d->horizontalLayout->addWidget(d->toolButtonGraph);
    d->toolButtonAutoZoom = MakeToolButton(top, "toolButtonAutoZoom", "auto-scale");
    d->toolButtonAutoZoom->setToolButtonStyle(Qt::ToolButtonIconOnly);
    d->horizontalLayout->addWidget(d->toolButtonAutoZoom);
    d->toolButtonTimelineRenderCache = MakeToolButton(top, "toolButtonTimelineRenderCache", "render-timeline");
    d->toolButtonTimelineRenderCache->setText(QString());
    d->horizontalLayout->addWidget(d->toolButtonTimelineRenderCache);
    d->toolButtonExport = MakeToolButton(top, "toolButtonExport", "export-video", false);
    d->toolButtonExport->setChecked(false);
    d->toolButtonExport->setPopupMode(QToolButton::InstantPopup);
    d->toolButtonExport->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The helper leaves this property unset for buttons with text; here it is set to false
    // outright.
    d->toolButtonExport->setProperty("icon-only", false);
    d->toolButtonExport->setProperty("important", true);
    d->horizontalLayout->addWidget(d->toolButtonExport);
    // The grid of the right side: row 0 is the tool bar over both columns, row 1 the time bar and
    // a small corner, row 2 the stacked views over both columns.
    d->gridLayout->addWidget(d->widgetTopToolBar, 0, 0, 1, 2);

    d->widget_2 = new QWidget(d->widgetRightSplitter);
    d->widget_2->setObjectName(QStringLiteral("widget_2"));
    // The corner takes 16 pixels off the time bar's row at the right, over the column where the
    // timeline shows its vertical scroll bar.
    d->widget_2->setMinimumSize(16, 16);
    d->widget_2->setProperty("border-left", true);
    d->gridLayout->addWidget(d->widget_2, 1, 1);

    d->stackedWidgetTimelines = new QStackedWidget(d->widgetRightSplitter);
    d->stackedWidgetTimelines->setObjectName(QStringLiteral("stackedWidgetTimelines"));
    // The pages are made without a parent; the stacked widget takes them over when they are added.
    // The order of adding gives their index, so this one is 0.
    d->widgetTimelinePage = new QWidget();
    d->widgetTimelinePage->setObjectName(QStringLiteral("widgetTimelinePage"));
    d->horizontalLayout_5 = new QHBoxLayout(d->widgetTimelinePage);
    d->horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
    d->horizontalLayout_5->setSpacing(0);
    d->horizontalLayout_5->setContentsMargins(0, 0, 0, 0);
    d->graphicsViewTimeline = new LayerTimelineGpxView(d->widgetTimelinePage);
    d->graphicsViewTimeline->setObjectName(QStringLiteral("graphicsViewTimeline"));
    d->graphicsViewTimeline->setFocusPolicy(Qt::NoFocus);
    // Both bars are always shown, so the size of the viewport does not jump when the rows or
    // frames begin or cease to fit.
    d->graphicsViewTimeline->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    d->graphicsViewTimeline->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    d->graphicsViewTimeline->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    d->graphicsViewTimeline->setProperty("border-top", true);
    d->horizontalLayout_5->addWidget(d->graphicsViewTimeline);
    d->stackedWidgetTimelines->addWidget(d->widgetTimelinePage);
    // Added second, so it is index 1, the page the checked ValueGraph action shows.
    d->widgetGraphPage = new QWidget();
    d->widgetGraphPage->setObjectName(QStringLiteral("widgetGraphPage"));
    d->horizontalLayout_6 = new QHBoxLayout(d->widgetGraphPage);
    d->horizontalLayout_6->setObjectName(QStringLiteral("horizontalLayout_6"));
    d->horizontalLayout_6->setSpacing(0);
    d->horizontalLayout_6->setContentsMargins(0, 0, 0, 0);
    d->graphicsViewValueGraph = new common::ValueGraphGraphicsView(d->widgetGraphPage);
    d->graphicsViewValueGraph->setObjectName(QStringLiteral("graphicsViewValueGraph"));
    d->graphicsViewValueGraph->setFocusPolicy(Qt::NoFocus);
    d->graphicsViewValueGraph->setProperty("border-top", true);
    d->horizontalLayout_6->addWidget(d->graphicsViewValueGraph);
    d->stackedWidgetTimelines->addWidget(d->widgetGraphPage);
    d->gridLayout->addWidget(d->stackedWidgetTimelines, 2, 0, 1, 2);
    // Added after the layer pane and therefore index 1, the one ConnectOthers gives the stretch
    // factor.
    d->splitter->addWidget(d->widgetRightSplitter);
    d->horizontalLayout_4->addWidget(d->splitter);

    QWidget::setTabOrder(d->toolButtonPointer, d->toolButtonHand);
    QWidget::setTabOrder(d->toolButtonHand, d->toolButtonSlice);
    QWidget::setTabOrder(d->toolButtonSlice, d->toolButtonMagnet);
    QWidget::setTabOrder(d->toolButtonMagnet, d->toolButtonKeyFramePrevious);
    QWidget::setTabOrder(d->toolButtonKeyFramePrevious, d->toolButtonKeyFrameToggle);
    QWidget::setTabOrder(d->toolButtonKeyFrameToggle, d->toolButtonKeyFrameNext);

    // Comes after all widgets are made, because it writes to them without checks.
    retranslateUi();
    d->stackedWidgetTimelines->setCurrentIndex(0);
}

// Sets the texts that do not come from actions. For a button that ConnectActions pairs with an
// action, setDefaultAction later puts the action's text and tool tip in place of the ones given
// here; New Layer and Export have no such action and keep theirs.
void CompositionPanelWidget::retranslateUi()
{
    d->toolButtonProperties->setToolTip(Tr("Display properties for this composite shot."));
    d->toolButtonMakeCompositeShot->setToolTip(Tr("Convert the selected layer(s) into embedded composite shots."));
    d->toolButtonNewLayer->setToolTip(Tr("Insert a new layer."));
    d->toolButtonNewLayer->setText(Tr("New Layer"));
    d->lineEditSearch->setPlaceholderText(Tr("Search in Timeline"));
    d->toolButtonKeyFramePrevious->setToolTip(
        Tr("Select the previous keyframe for the selected property or properties."));
    d->toolButtonKeyFramePrevious->setText(Tr("Previous KeyFrame"));
    d->toolButtonKeyFrameToggle->setToolTip(Tr("Toggle keyframe(s) for the selected property or properties."));
    d->toolButtonKeyFrameToggle->setText(Tr("Toggle KeyFrame(s)"));
    d->toolButtonKeyFrameNext->setToolTip(Tr("Select the next keyframe for the selected property or properties."));
    d->toolButtonKeyFrameNext->setText(Tr("Next KeyFrame"));
    d->toolButtonGraph->setText(Tr("Value Graph"));
    d->toolButtonTimelineRenderCache->setToolTip(Tr("Create playback cache from the current time indicator."));
    d->toolButtonExport->setText(Tr("Export"));
}

// Makes the scale control the one place where zoom is decided. The views ask it for a step up or
// down, it reports the new power, and that power goes to the time bar, the timeline and the graph
// together.
void CompositionPanelWidget::ConnectZoomControls()
{
    common::ScaleControlWidget* scale = d->widgetScaleControl;
    // The shot remembers the power, which is where showEvent finds it when a panel for the shot is
    // first shown again.
    connect(scale, &common::ScaleControlWidget::ScaleWasChanged, this, [this](double power) {
        for (AbstractTimelineGpxView* view : d->Views())
            view->SetScalePower(power, true);
        if (const auto model = Model())
            model->Composition()->SetTimelineZoom(power);
    });
    // A view does not change its own scale on these signals. If it did, the views would drift
    // apart and the slider would show the wrong value.
    for (AbstractTimelineGpxView* view : d->Views()) {
        connect(view, &AbstractTimelineGpxView::IncrementScale, scale, &common::ScaleControlWidget::IncrementScale,
                Qt::DirectConnection);
        connect(view, &AbstractTimelineGpxView::DecrementScale, scale, &common::ScaleControlWidget::DecrementScale,
                Qt::DirectConnection);
        // The number is ignored; the flag tells whether scaling is possible and switches the
        // control on or off to match.
        connect(
            view, &AbstractTimelineGpxView::ScaleValueDidChange, view,
            [scale](double, bool enableScaling) { scale->setEnabled(enableScaling); }, Qt::DirectConnection);
    }
}

// Gives the actions that concern this panel's widgets their effect, fills the time bar's menu and
// ties the tool buttons to their actions. Actions not connected here are merely shown by a button
// or a menu.
void CompositionPanelWidget::ConnectActions()
{
    CompositionActions& actions = *d->actions;
    common::TimebarGraphicsView* timebar = d->graphicsViewTimebar;
    connect(actions.Action(CompositionActions::ScrollToPlayhead), &QAction::triggered, timebar,
            [timebar] { timebar->CenterOnPlayhead(); });
    // The time field was given the NoFocus policy, but setFocus works regardless of the policy, so
    // this action can still bring the keyboard to it.
    connect(
        &actions, &CompositionActions::JumpToTime, &actions,
        [this] { d->spinBoxCurrentTime->setFocus(Qt::OtherFocusReason); }, Qt::DirectConnection);
    connect(actions.Action(CompositionActions::IncrementScale), &QAction::triggered, d->widgetScaleControl,
            &common::ScaleControlWidget::IncrementScale);
    connect(actions.Action(CompositionActions::DecrementScale), &QAction::triggered, d->widgetScaleControl,
            &common::ScaleControlWidget::DecrementScale);
    connect(
        actions.Action(CompositionActions::SetToContents), &QAction::triggered, &actions,
        [this] { CompositionTools::SetInOutToContents(Model()); }, Qt::DirectConnection);
    connect(
        actions.Action(CompositionActions::SetToView), &QAction::triggered, &actions,
        [this] {
            // Read from the time bar when the action is triggered, so the in and out points follow
            // what is visible at that moment.
            const auto [first, last] = d->graphicsViewTimebar->VisibleFrameRange();
            CompositionTools::SetInOutToView(Model(), first, last);
        },
        Qt::DirectConnection);
    // Null when the model has no document, so the two cache actions test it when triggered and
    // then do nothing. The flag they send tells them apart: false for the plain request, true for
    // the one limited to in and out.
    const auto hub = Model()->Document() ? Model()->Document()->Signals() : nullptr;
    connect(actions.Action(CompositionActions::CreateTimelineCache), &QAction::triggered, this, [hub] {
        if (hub)
            emit hub->RequestTimelineManualCache(false);
    });
    connect(actions.Action(CompositionActions::CreateTimelineCacheInOut), &QAction::triggered, this, [hub] {
        if (hub)
            emit hub->RequestTimelineManualCache(true);
    });
    connect(actions.Action(CompositionActions::ClearTimelineCache), &QAction::triggered, this,
            [this] { ClearTimelineCache(); });
    // Presses the button as a user would for 100 milliseconds; since the button pops up instantly,
    // this opens the menu of new layers.
    connect(
        &actions, &CompositionActions::OpenNewLayerMenu, &actions, [this] { d->toolButtonNewLayer->animateClick(100); },
        Qt::DirectConnection);
    // Shows the graph in place of the layers and takes away the slice and rate stretch tools while
    // it is up. Their buttons grey out with the actions, and unchecking brings both back.
    connect(
        actions.Action(CompositionActions::ValueGraph), &QAction::triggered, &actions,
        [this](bool checked) {
            d->stackedWidgetTimelines->setCurrentIndex(checked ? 1 : 0);
            d->actions->Action(CompositionActions::SliceTool)->setEnabled(!checked);
            d->actions->Action(CompositionActions::RateStretchTool)->setEnabled(!checked);
        },
        Qt::DirectConnection);
    common::ValueGraphGraphicsView* graph = d->graphicsViewValueGraph;
    connect(actions.Action(CompositionActions::GraphAutoZoom), &QAction::triggered, graph,
            [graph](bool checked) { graph->SetAutoZoom(checked); });

    timebar->setContextMenuPolicy(Qt::ActionsContextMenu);
    timebar->addAction(actions.Action(CompositionActions::ScrollToPlayhead));
    timebar->addAction(actions.Action(CompositionActions::SetToContents));
    timebar->addAction(actions.Action(CompositionActions::SetToView));
    // Belongs to the panel; it parts the navigation entries from the cache entries in the time
    // bar's menu.
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    timebar->addAction(separator);
    timebar->addAction(actions.Action(CompositionActions::CreateTimelineCache));
    timebar->addAction(actions.Action(CompositionActions::CreateTimelineCacheInOut));
    timebar->addAction(actions.Action(CompositionActions::ClearTimelineCache));

    // Which action each button stands for. After the loop below, icon, text, tool tip, checked and
    // enabled state all come from the action, so they are to be changed there and not on the
    // button.
    const std::pair<QToolButton*, QAction*> defaults[] = {
        {d->toolButtonPointer, actions.Action(CompositionActions::SelectionTool)},
        {d->toolButtonHand, actions.Action(CompositionActions::DragTool)},
        {d->toolButtonSlice, actions.Action(CompositionActions::SliceTool)},
        {d->toolButtonStretch, actions.Action(CompositionActions::RateStretchTool)},
        {d->toolButtonMagnet, actions.Action(CompositionActions::Snapping)},
        {d->toolButtonMakeCompositeShot, actions.Action(CompositionActions::MakeComposition)},
        {d->toolButtonProperties, actions.Action(CompositionActions::CompositionProperties)},
        {d->toolButtonKeyFramePrevious, actions.Action(CompositionActions::PreviousKeyframe)},
        {d->toolButtonKeyFrameNext, actions.Action(CompositionActions::NextKeyframe)},
        {d->toolButtonKeyFrameToggle, actions.Action(CompositionActions::ToggleKeyframes)},
        {d->toolButtonKeyFrameTypeLinear, actions.KeyFrameTypeAction(QStringLiteral("Linear"))},
        {d->toolButtonKeyFrameTypeConstant, actions.KeyFrameTypeAction(QStringLiteral("Constant"))},
        {d->toolButtonKeyFrameTypeAutoSmooth, actions.KeyFrameTypeAction(QStringLiteral("Smooth"))},
        {d->toolButtonKeyFrameTypeAutoSmoothIn, actions.KeyFrameTypeAction(QStringLiteral("Smooth In"))},
        {d->toolButtonKeyFrameTypeAutoSmoothOut, actions.KeyFrameTypeAction(QStringLiteral("Smooth Out"))},
        {d->toolButtonKeyFrameTypeManualBezier, actions.KeyFrameTypeAction(QStringLiteral("Manual Bezier"))},
        {d->toolButtonGraph, actions.Action(CompositionActions::ValueGraph)},
        {d->toolButtonAutoZoom, actions.Action(CompositionActions::GraphAutoZoom)},
        {d->toolButtonTimelineRenderCache, actions.Action(CompositionActions::CreateTimelineCache)},
    };
    for (const auto& [button, action] : defaults) {
        // A lookup that yields no action leaves its button as setupUi made it.
        if (action)
            button->setDefaultAction(action);
    }
}

// Connects the views to one another, to the drop manager, to the render cache and to the
// document's signals. The document may be null and is tested wherever it is used. The model is
// reset at the very end, so that the first rows already reach all of these connections.
void CompositionPanelWidget::ConnectOthers()
{
    const auto model = Model();
    const auto document = model->Document();
    common::TimelinePropertyTree* tree = d->treeViewProperties;
    LayerTimelineGpxView* timeline = d->graphicsViewTimeline;
    common::TimebarGraphicsView* timebar = d->graphicsViewTimebar;

    // When a time has been entered, the views move to it and the focus goes to the panel, which
    // means to the tree, so shortcuts work there again.
    connect(d->spinBoxCurrentTime, &QAbstractSpinBox::editingFinished, this, [this] {
        d->graphicsViewTimebar->CenterOnPlayhead();
        setFocus(Qt::OtherFocusReason);
    });
    // The timeline side takes up all change in width, and the layer pane keeps its own when the
    // panel is resized.
    d->splitter->setStretchFactor(1, 1);
    kivo::MiniSplitter* splitter = d->splitter;
    // Sent when a handle is dragged, not by setSizes, so a width the panel chose by itself is
    // neither stored in the shot nor taken for the user's choice.
    connect(
        splitter, &QSplitter::splitterMoved, splitter,
        [this, splitter] {
            d->defaultPaneWidth = false;
            if (const auto shown = Model())
                shown->Composition()->SetSplitterPosition(splitter->sizes().value(0));
        },
        Qt::DirectConnection);
    // Rows shown in a pane that still has its default width may want more of it: their editors
    // open as the rows are inserted, so the pane is measured once the insertion is done.
    // Rows shown in a pane that still has its default width may want more of it: they come as
    // insertions or as one layout change, and their editors open after, so the pane is measured
    // once the event loop comes round.
    d->paneWidthTimer.setSingleShot(true);
    d->paneWidthTimer.setInterval(0);
    // The pane grows but does not shrink here: at 300 wide, a wish for 340 widens it and a wish
    // for 260 is ignored. The flag is tested again because the user may have moved the splitter
    // since the timer was started. The 0 for the right side is no final size: it cannot collapse
    // and its stretch factor gives it the rest.
    connect(&d->paneWidthTimer, &QTimer::timeout, this, [this] {
        const int wanted = DefaultLayerPaneWidth();
        if (d->defaultPaneWidth && wanted > d->splitter->sizes().value(0))
            d->splitter->setSizes({wanted, 0});
    });
    // Does nothing once the user has set a width, or before the first show, which measures for
    // itself.
    const auto measurePane = [this] {
        if (d->defaultPaneWidth && !d->firstShow)
            d->paneWidthTimer.start();
    };
    connect(d->treeViewProperties->model(), &QAbstractItemModel::rowsInserted, this, measurePane);
    connect(d->treeViewProperties->model(), &QAbstractItemModel::layoutChanged, this, measurePane);
    // A reset brings a shot's rows all at once. Heard from the rows' own model, which outlives
    // the panel: the tree's filter model also resets while the panel is torn down.
    connect(&model->PropertyTreeModel(), &QAbstractItemModel::modelReset, this, measurePane);

    common::DropManager* drops = d->dropManager;
    // The mark stands where the drop would land; a drop that appends (mark at (0, 0)) shows none.
    const auto showMark = [this, tree, timeline](const common::DropManager::DropData& data) {
        // The point (0, 0) stands for no mark, so both views drop theirs and no stale line is left
        // behind.
        if (data.indicatorPos.isNull()) {
            tree->ClearDropIndicator();
            timeline->HideDropIndicators();
            return;
        }
        // The views do not move on the screen while a drag lasts: their offsets, mapped at its
        // enter, bring the mark from the screen into each.
        tree->SetDropIndicatorRow(data.indicatorPos.y() - d->treeMarkOffset.Of(tree).y());
        // The mark's height is given on the screen, and each view takes off its own offset: a mark
        // at 500 over a viewport that begins at 320 is drawn at 180. The tree has a separate
        // offset because the two need not begin at the same height.
        timeline->ShowHorizontalDropIndicator(data.indicatorPos.y()
                                              - d->timelineMarkOffset.Of(timeline->viewport()).y());
    };
    // Entering and moving draw the mark by the same function, so it is there before the first
    // move.
    connect(drops, &common::DropManager::SignalDropMarkMoved, drops, showMark, Qt::DirectConnection);
    connect(
        drops, &common::DropManager::SignalDragAccepted, drops,
        [this, tree] {
            // Offsets kept from an earlier drag may be wrong if the window has moved since, so
            // they are dropped and mapped afresh at the next mark.
            d->treeMarkOffset.Forget();
            d->timelineMarkOffset.Forget();
            tree->ClearDropIndicator();
            // The tree scrolls by itself near its edges while the drag lasts. Whatever ends the
            // drag has to stop it, which the rejected function does for both a refusal and a drop.
            tree->Scroller()->StartScrolling();
        },
        Qt::DirectConnection);
    connect(drops, &common::DropManager::SignalDragEnter, drops, showMark, Qt::DirectConnection);
    const auto rejected = [tree, timeline] {
        tree->ClearDropIndicator();
        tree->Scroller()->StopScrolling();
        timeline->HideDropIndicators();
    };
    connect(drops, &common::DropManager::SignalDragRejected, this, rejected);
    // A drop needs the same clearing up as a refusal; after it the panel is made the active one.
    connect(
        drops, &common::DropManager::SignalDrop, drops,
        [this, rejected] {
            rejected();
            SetPanelActive();
        },
        Qt::DirectConnection);
    // While a drag is over the timeline, the tree marks the row at the same height. The point is
    // mapped from the screen directly, without the kept offsets, which belong to drags over the
    // tree.
    connect(
        timeline, &LayerTimelineGpxView::SignalDragMoved, timeline,
        [tree](const common::DropManager::DropData& data) {
            tree->SetDropIndicatorRow(tree->viewport()->mapFromGlobal(data.globalPos).y());
        },
        Qt::DirectConnection);
    connect(
        timeline, &LayerTimelineGpxView::SignalDragRejected, timeline, [tree] { tree->ClearDropIndicator(); },
        Qt::DirectConnection);
    // Both signals have to keep the same parameter list: the loop takes one type of member pointer
    // for the two.
    for (auto signal : {&LayerTimelineGpxView::SignalDragAccepted, &LayerTimelineGpxView::SignalDrop}) {
        connect(
            timeline, signal, timeline,
            [this, tree] {
                tree->ClearDropIndicator();
                SetPanelActive();
            },
            Qt::DirectConnection);
    }
    // Either end of a dragged object may meet the playhead, so a change at the start and one at
    // the end lead to the same check of both.
    connect(timeline, &AbstractTimelineGpxView::SignalObjectStartSnap, this, [this] { UpdatePlayheadSnap(); });
    connect(timeline, &AbstractTimelineGpxView::SignalObjectEndSnap, this, [this] { UpdatePlayheadSnap(); });

    const auto renderManager = document ? document->RenderManager() : nullptr;
    // Without a render manager there is no cache to show, and the time bar simply gets no cached
    // frames.
    if (renderManager) {
        viewer::RenderCache* cache = &renderManager->Cache();
        connect(cache, &viewer::RenderCache::CacheFramesFound, timebar,
                &common::TimebarGraphicsView::OnCacheFramesFound);
        connect(cache, &viewer::RenderCache::CacheFrameInserted, timebar,
                &common::TimebarGraphicsView::OnCacheFrameInserted);
        connect(cache, &viewer::RenderCache::CacheFramesRemoved, timebar,
                &common::TimebarGraphicsView::OnCacheFramesRemoved);
        connect(cache, &viewer::RenderCache::CacheFramesCleared, timebar,
                &common::TimebarGraphicsView::OnCacheFramesCleared);
        // The cache asks for a fresh look; RefreshCacheFrames answers by emitting the cache's
        // CacheFramesFound, which reaches the time bar through the first of these connections.
        connect(cache, &viewer::RenderCache::RefreshCacheFrames, this, [this] { RefreshCacheFrames(); });
    }

    // Vertical scrolling runs both ways between tree and timeline. If one direction were missing,
    // the names on the left would no longer stand beside their bars.
    connect(tree, &common::PropertyTree::WasScrolledVertically, timeline,
            [timeline](int32_t y) { timeline->SetVerticalScrollPosition(y); });
    connect(timeline, &AbstractTimelineGpxView::SignalScrolledY, tree,
            [tree](int32_t y) { tree->SetVerticalScrollValue(y); });
    // What the aligner needs to keep tree rows and timeline rows at the same height: the two
    // views, their layouts, the gaps it can use and the widgets above and below the tree.
    common::RowAreaAligner::Parts rowArea;
    rowArea.panel = this;
    rowArea.tree = tree;
    rowArea.treeColumn = d->verticalLayout_2;
    rowArea.treeTopGap = d->treeTopGap;
    rowArea.treeBottomGap = d->treeBottomGap;
    rowArea.aboveTree = d->widgetLayerHeader;
    rowArea.belowTree = d->widgetScaleControl;
    rowArea.timeline = timeline;
    rowArea.timelinePage = d->widgetTimelinePage;
    rowArea.timelineLayout = d->horizontalLayout_5;
    rowArea.alsoWatched = d->stackedWidgetTimelines;
    // A child of the panel, so it is deleted with it and needs no place in the destructor.
    d->rowAreaAligner = new common::RowAreaAligner(rowArea, this);
    // Scrolling any of the three sideways sets the position in all of them, the sender included.
    for (AbstractTimelineGpxView* view : d->Views()) {
        connect(
            view, &AbstractTimelineGpxView::SignalScrolledX, view,
            [this](int32_t x) {
                for (AbstractTimelineGpxView* each : d->Views())
                    each->SetScrollPosition(x);
            },
            Qt::DirectConnection);
    }
    // The timeline and the graph pass this wish to the time bar, so the centring is done in one
    // place; the horizontal coupling above lets the others follow.
    for (AbstractTimelineGpxView* view : {static_cast<AbstractTimelineGpxView*>(timeline),
                                          static_cast<AbstractTimelineGpxView*>(d->graphicsViewValueGraph)}) {
        connect(
            view, &AbstractTimelineGpxView::ScrollToPlayhead, view, [timebar] { timebar->CenterOnPlayhead(); },
            Qt::DirectConnection);
    }
    // With this policy Qt emits customContextMenuRequested instead of opening a menu itself; the
    // three handlers connected below then choose the menu by what was hit.
    for (QWidget* view : {static_cast<QWidget*>(d->graphicsViewValueGraph), static_cast<QWidget*>(timeline),
                          static_cast<QWidget*>(tree)})
        view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(d->graphicsViewValueGraph, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ShowValueGraphMenu(pos); });
    connect(timeline, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { ShowTimelineMenu(pos); });
    connect(tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { ShowTreeMenu(pos); });

    // A drag that ends outside the timeline does not tell the view so, and its automatic scrolling
    // is stopped from here.
    if (const auto controller = document ? document->SignalSlotController() : nullptr) {
        connect(controller.get(), &common::SignalSlotController::SignalExternalDragComplete, this,
                [timeline] { timeline->Scroller()->StopScrolling(); });
    }
    // These signals are sent through the document and not to one panel. The handlers decide by the
    // viewer's timeline or a target ID whether this panel should act.
    if (const auto hub = document ? document->Signals() : nullptr) {
        connect(hub.get(), &common::KespSignals::InsertTrimmerAsset, this,
                [this](const ledra::AssetPtr& asset) { OnInsertTrimmerAsset(asset); });
        connect(hub.get(), &common::KespSignals::InsertEffectOnTimeline, this,
                [this](const ledra::PluginPtr& plugin, const qvtl::QvID& target) {
                    OnInsertEffectOnTimeline(plugin, target);
                });
        connect(hub.get(), &common::KespSignals::OverlayAudioRecording, this,
                [this](const ledra::MediaAssetPtr& media, ledra::FrameNumber start) {
                    OnOverlayAudioRecording(media, start);
                });
    }
    common::PropertyTreeFilterProxyModel* proxy = tree->FilterProxyModel();
    // Painting is off from the moment a filter is set until it has been applied, so the timeline
    // does not draw half-filtered rows. The two signals belong together: the second one turns
    // painting on again and asks for one update.
    connect(proxy, &common::PropertyTreeFilterProxyModel::FilterWasSet, this,
            [timeline] { timeline->SetRepaintEnabled(false); });
    connect(proxy, &common::PropertyTreeFilterProxyModel::FilterWasApplied, timeline, [timeline] {
        timeline->SetRepaintEnabled(true);
        timeline->ThrottledUpdate();
    });
    connect(d->actions.get(), &CompositionActions::Rename, tree, &common::PropertyTree::RenameSelectedItem);
    connect(d->actions.get(), &CompositionActions::CollapseAll, tree, &common::PropertyTree::CollapseAllIfFocused);
    // Both views can start a hand drag by themselves; OnDragModeChanged then makes the tool
    // follow.
    for (AbstractTimelineGpxView* view : {static_cast<AbstractTimelineGpxView*>(timeline),
                                          static_cast<AbstractTimelineGpxView*>(d->graphicsViewValueGraph)}) {
        connect(view, &common::AutoScrollingGpxView::DragModeChanged, this,
                [this](QGraphicsView::DragMode mode) { OnDragModeChanged(mode); });
    }

    // The same actions go to the button and to its menu, and the menu is the one a click opens.
    d->toolButtonNewLayer->addActions(d->actions->NewLayerGroup()->actions());
    auto* newLayerMenu = new QMenu(d->toolButtonNewLayer);
    newLayerMenu->addActions(d->actions->NewLayerGroup()->actions());
    d->toolButtonNewLayer->setMenu(newLayerMenu);
    auto* exportMenu = new exporter::ExportTimelineMenu(this);
    exportMenu->setObjectName(QStringLiteral("ExportTimelineMenu"));
    // The export menu works on this panel's shot, so it gets both the ID and the model.
    exportMenu->SetContextID(model->ID());
    exportMenu->SetModel(model);
    d->toolButtonExport->setMenu(exportMenu);

    // Builds the rows anew now that the listeners are connected. The search field is bound to the
    // filter afterwards, when there are rows to filter.
    model->Reset();
    proxy->SetSearchText(d->lineEditSearch);
}

// Works out the width the layer pane would like. It is used for the first show and again when rows
// arrive, as long as the user has not chosen a width.
int CompositionPanelWidget::DefaultLayerPaneWidth() const
{
    // The time bar with the whole label of every button, and each layer row shown with the room
    // its name field asks for; before any row is shown, a layer row's as the first would have it.
    int width = d->widgetLeftSplitter->sizeHint().width();
    int rows = 0;
    // Looks at the widgets lying directly in the viewport, not at what they contain, since a row's
    // own size hint already covers its contents.
    for (QWidget* row :
         d->treeViewProperties->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Asks whether the row would be visible if the tree were, because isVisible is false for
        // everything while the panel itself is not on the screen yet.
        if (row->isVisibleTo(d->treeViewProperties))
            rows = std::max(rows, row->sizeHint().width());
    }
    // With a hint of 280 for the pane, a widest row of 300, an indentation of 20 and margins of 1
    // on both sides, the result is 322. Without rows it stays 280.
    if (rows > 0) {
        const QMargins margins = d->treeViewProperties->contentsMargins();
        width = std::max(width, rows + d->treeViewProperties->indentation() + margins.left() + margins.right());
    }
    return width;
}

// Restores what the shot remembers, once. Later shows return early, so that hiding and showing the
// panel keeps the width and zoom the user has at that time.
void CompositionPanelWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!d->firstShow)
        return;
    // Cleared before the shot is looked up, so a first show without a shot is not made up for
    // later.
    d->firstShow = false;
    const auto model = Model();
    const auto shot = model ? model->Composition() : nullptr;
    if (!shot)
        return;
    // A position of 0 or less means that the shot has no width of its own. The flag then stays on
    // and lets the pane grow as its first rows come in.
    d->defaultPaneWidth = shot->SplitterPosition() <= 0;
    d->splitter->setSizes({d->defaultPaneWidth ? DefaultLayerPaneWidth() : shot->SplitterPosition(), 0});
    QSlider* slider = d->widgetScaleControl->Slider();
    // The stored zoom is passed together with the slider's limits, and from here on the restored
    // value is used for both the slider and the views.
    const double zoom = RestoredTimelineZoom(shot->TimelineZoom(), slider->minimum(), slider->maximum());
    slider->setValue(TimelineZoomSliderValue(zoom));
    // The views are set directly as well, because a slider that already stands at this value emits
    // no change and would leave them at their old scale.
    for (AbstractTimelineGpxView* view : d->Views())
        view->SetScalePower(zoom, true);
}

// Listens for one thing, a change of this shot's timeline tool, and brings the cursor, the drag
// mode and the selection options of both views into line with it. The panel is blocked while it
// handles a message and gets its former state back at the end.
void CompositionPanelWidget::OnMessage(const common::Message& message)
{
    const bool wasBlocked = IsBlocked();
    SetBlocked(true);
    // Restores the state on all ways out, the early returns and an exception from CompositionOf
    // included. If the panel was blocked before the call, it stays blocked.
    struct Unblock {
        CompositionPanelWidget* panel;
        bool keep;
        ~Unblock()
        {
            if (!keep)
                panel->SetBlocked(false);
        }
    } unblock{this, wasBlocked};

    if (message.Type() != common::MsgFieldChange)
        return;
    // The cast is valid because the type was tested just before; that order must be kept.
    const auto& change = static_cast<const common::FieldChangeMsg&>(message);
    if (change.field != common::FieldCompositeShotTimelineTool)
        return;
    const auto model = Model();
    const auto shot = CompositionOf(change.object);
    // A tool change in another shot's timeline carries another ID and is ignored.
    if (!model || !shot || shot->ID() != model->ID())
        return;

    LayerTimelineGpxView* timeline = d->graphicsViewTimeline;
    common::ValueGraphGraphicsView* graph = d->graphicsViewValueGraph;
    // Everything is first put back to neutral: no cursor, no interaction, no dragging. The switch
    // then adds what the tool needs, so nothing of the previous tool remains.
    timeline->viewport()->unsetCursor();
    for (QGraphicsView* view : {static_cast<QGraphicsView*>(timeline), static_cast<QGraphicsView*>(graph)}) {
        view->setInteractive(false);
        view->setDragMode(QGraphicsView::NoDrag);
    }
    // The tool is read from the model, so the views follow its present state and not a value
    // carried in the message.
    const int tool = model->TimelineTool();
    switch (tool) {
    // 1000 and 1007 let the user work on items, 1001 drags the view about, and 1002 shows the
    // slice cursor while items do not react. Other tools stay at the neutral state.
    case 1000:
    case 1007:
        timeline->setInteractive(true);
        graph->setInteractive(true);
        break;
    case 1001:
        timeline->setDragMode(QGraphicsView::ScrollHandDrag);
        graph->setDragMode(QGraphicsView::ScrollHandDrag);
        break;
    case 1002: {
        // Taken from the viewport when the tool changes, so the cursor image fits the screen the
        // panel is on.
        const qreal ratio = timeline->viewport()->devicePixelRatioF();
        timeline->viewport()->setCursor(CursorFromImage(QStringLiteral(":/images/images/cursor-slice.png"), ratio));
        break;
    }
    default: break;
    }
    const int options = timeline->Options();
    // Only this one option bit is touched, the rest are kept. Selecting by a rubber band belongs
    // to tool 1000; 1007 is interactive too but goes without it.
    timeline->SetOptions(tool == 1000 ? options | AbstractTimelineGpxView::RubberBandSelection
                                      : options & ~AbstractTimelineGpxView::RubberBandSelection);
}

// Lets a temporary hand drag show as the hand tool. With tool 1002 active, the start of the drag
// saves 1002 and sets 1001, and the return to NoDrag sets 1002 again. Rubber band dragging changes
// nothing.
void CompositionPanelWidget::OnDragModeChanged(QGraphicsView::DragMode mode)
{
    const auto model = Model();
    if (!model)
        return;
    if (mode == QGraphicsView::ScrollHandDrag) {
        d->savedTimelineTool = model->TimelineTool();
        model->SetTimelineTool(1001);
    } else if (mode == QGraphicsView::NoDrag) {
        model->SetTimelineTool(d->savedTimelineTool);
    }
}

// For the listed types of active panel the shortcuts of this panel's actions work in the whole
// application; for others they need the focus inside the widget that holds them. This keeps them
// from firing while a panel with keys of its own is in use.
void CompositionPanelWidget::UpdateShortcutContext(common::PanelType activePanelType)
{
    static const int kApplicationWide[] = {2, 32, 64, 128, 256, 512, 1024, 2048, 2051, 2053, 2054, 2055};
    const bool wide = std::find(std::begin(kApplicationWide), std::end(kApplicationWide), activePanelType)
        != std::end(kApplicationWide);
    for (QAction* action : Actions())
        action->setShortcutContext(wide ? Qt::ApplicationShortcut : Qt::WidgetWithChildrenShortcut);
}

// Finds out anew which frames of the shot are cached and announces them. It does nothing unless
// the viewer shows this timeline and the cache is available.
void CompositionPanelWidget::RefreshCacheFrames()
{
    const auto model = Model();
    if (!model || !model->IsViewerTimeline())
        return;
    const auto document = model->Document();
    const auto manager = document ? document->RenderManager() : nullptr;
    if (!manager || !manager->Cache().IsAvailable())
        return;
    viewer::RenderCache& cache = manager->Cache();
    const int count = static_cast<int>(model->Composition()->Settings().FrameCount());
    // Covers the shot from frame 0 over its whole length. A shot without frames keeps the range
    // empty and still sends an answer.
    ledra::FrameBlockList range;
    if (count > 0)
        range.AddBlock(0, count);
    const ledra::FrameBlockList found = manager->CachedFrames(model->ID(), range, cache.Quality());
    // Sent in the cache's name, so the answer goes to whatever listens to the cache; the model's
    // ID says which shot it concerns.
    emit cache.CacheFramesFound(model->ID(), found);
}

// The cached frames are looked up again on activation, because the refresh skips a panel whose
// timeline the viewer does not show and its time bar may be out of date.
void CompositionPanelWidget::Activated()
{
    ++m_activations;
    RefreshCacheFrames();
}

int CompositionPanelWidget::ActivationCount() const { return m_activations; }

// The same three views as in the private Views(), given out by their Qt base type.
std::vector<QGraphicsView*> CompositionPanelWidget::TimelineViews() const
{
    return {d->graphicsViewTimebar, d->graphicsViewTimeline, d->graphicsViewValueGraph};
}

// Empty when there are no actions, so callers can loop over the result without a check.
std::vector<QAction*> CompositionPanelWidget::Actions() const
{
    return d->actions ? d->actions->ControlPanelActions() : std::vector<QAction*>();
}

// Empties the cache for this shot alone and then asks for a new render. Without a render manager
// there is nothing to clear, and no render is asked for.
void CompositionPanelWidget::ClearTimelineCache()
{
    const auto model = Model();
    const auto document = model ? model->Document() : nullptr;
    const auto manager = document ? document->RenderManager() : nullptr;
    if (!manager)
        return;
    manager->Cache().ClearCompositionCache(*model->Composition());
    // The document needs no check here: the manager was reached through it.
    if (const auto hub = document->Signals())
        emit hub->RequestRender();
}

// Reports the shot's ID as the active panel; without a document or a controller it does nothing.
void CompositionPanelWidget::SetPanelActive()
{
    const auto model = Model();
    const auto document = model ? model->Document() : nullptr;
    if (const auto controller = document ? document->SignalSlotController() : nullptr)
        emit controller->SignalSetPanelActive(model->ID());
}

// Tells the time bar and the timeline whether the playhead is being snapped to, and repaints both.
// One end is enough: flags of 20 contain 16 and count as snapped, flags of 4 do not.
void CompositionPanelWidget::UpdatePlayheadSnap()
{
    LayerTimelineGpxView* timeline = d->graphicsViewTimeline;
    // 16: snapped to the playhead.
    const bool snapped = (timeline->StartSnap().flags & 16) || (timeline->EndSnap().flags & 16);
    d->graphicsViewTimebar->SetPlayheadSnapped(snapped);
    timeline->SetPlayheadSnapped(snapped);
    d->graphicsViewTimebar->viewport()->update();
    timeline->viewport()->update();
}

// Appends a new instance of the plugin to the selected layers of the addressed timeline, then
// selects and expands what it added. With no layer selected, nothing is inserted.
void CompositionPanelWidget::OnInsertEffectOnTimeline(const std::shared_ptr<ledra::AbstractPlugin>& plugin,
                                                      const qvtl::QvID& targetModelID)
{
    if (!plugin)
        return;
    const auto model = Model();
    // A panel whose model is gone throws here, where the two insert handlers below simply return.
    if (!model)
        throw std::bad_weak_ptr();
    // A null target means whichever timeline the viewer shows; any other target must be exactly
    // this model's ID. So of several open panels only the addressed one acts.
    if (targetModelID.IsNull() ? !model->IsViewerTimeline() : targetModelID != model->ID())
        return;
    const auto layers = model->SelectionLayers();
    const auto document = model->Document();
    const auto plugins = document ? document->PluginManager() : nullptr;
    const int pluginType = static_cast<int>(plugin->Type());
    // One transaction spans the loop, so the commands for all layers are pushed inside it.
    common::CommandTransaction transaction(model, Tr("Insert Effect(s)"));
    for (const auto& layer : layers) {
        // A layer that cannot take this type of plugin is passed over, and the others still get
        // theirs.
        if (!layer->SupportsPlugin(pluginType))
            continue;
        // Made inside the loop: each layer needs an instance of its own, and the messages below
        // refer to it by its ID.
        const auto effect = ledra::EffectInstance::Create(plugins, plugin);
        if (!effect)
            continue;
        // Appended after the last effect of its category's list.
        common::CommonModel::Push(model, new common::AppendEffectInstanceCmd(model, effect, layer));
        // The new effect is listed under the data type of its plugin. The same table serves the
        // selection and the expansion, so both concern the same row. Sent after the push, when the
        // effect is already in its layer.
        QHash<int, QList<qvtl::QvID>> items;
        items[common::DataUtilities::PluginDataType(pluginType)] = {effect->ID()};
        common::SelectionChangedMsg select(items, 1000, qvtl::QvID::Null(), 0, 0);
        select.broadcast = true;
        model->Notify(select);
        common::ExpandMsg expand;
        expand.items = items;
        expand.broadcast = true;
        model->Notify(expand);
    }
}

// Places the asset at the playhead, and only in the timeline the viewer shows, since the signal
// itself names no target.
void CompositionPanelWidget::OnInsertTrimmerAsset(const std::shared_ptr<ledra::AbstractAsset>& asset)
{
    const auto model = Model();
    if (model && model->IsViewerTimeline())
        CompositionTools::InsertLayer(model, asset, model->PlayheadFrame());
}

// A recording goes to the frame where it was started, not to the playhead, which may have moved on
// in the meantime.
void CompositionPanelWidget::OnOverlayAudioRecording(const std::shared_ptr<ledra::MediaAsset>& mediaAsset,
                                                     int startFrame)
{
    const auto model = Model();
    if (model && model->IsViewerTimeline())
        CompositionTools::InsertLayer(model, mediaAsset, startFrame);
}

void CompositionPanelWidget::ShowValueGraphMenu(const QPoint& pos)
{
    // For a scroll area the position arrives in viewport coordinates, so it has to be mapped from
    // the viewport, not from the view, to stand right on the screen.
    d->actions->TimelineMenu()->exec(d->graphicsViewValueGraph->viewport()->mapToGlobal(pos));
}

// Chooses the menu by what lies under the cursor: the shot's own menu over empty space or the
// root, the object's menu over an object, and the property or group menu over rows of that kind.
void CompositionPanelWidget::ShowTimelineMenu(const QPoint& pos)
{
    LayerTimelineGpxView* timeline = d->graphicsViewTimeline;
    const QPoint global = timeline->viewport()->mapToGlobal(pos);
    const LayerTimelineGpxView::Hit hit = timeline->HitTest(pos);
    if (!hit.row) {
        d->actions->BuildContextMenu(1000, nullptr, global);
        return;
    }
    switch (hit.row->RowKindOf()) {
    case common::TreeItem::RowRoot: d->actions->BuildContextMenu(1000, nullptr, global); break;
    // The data type comes from the hit test here, where ShowTreeMenu takes the row's own kind.
    case common::TreeItem::RowObject: d->actions->BuildContextMenu(hit.dataType, hit.row, global); break;
    case common::TreeItem::RowField:
    case common::TreeItem::RowProperty: d->actions->PropertyRowMenu()->exec(global); break;
    case common::TreeItem::RowGroup: d->actions->GroupRowMenu()->exec(global); break;
    default: break;
    }
}

// The counterpart of ShowTimelineMenu for the tree. It differs in two points: a disabled row gets
// no menu at all, and a click below the rows counts as one on the root.
void CompositionPanelWidget::ShowTreeMenu(const QPoint& pos)
{
    common::TimelinePropertyTree* tree = d->treeViewProperties;
    const QPoint global = tree->viewport()->mapToGlobal(pos);
    QModelIndex index = tree->indexAt(pos);
    std::shared_ptr<common::TreeItem> row;
    if (index.isValid()) {
        // The first column stands for the whole row, so a click on a value opens the same menu as
        // one on the name.
        index = index.siblingAtColumn(0);
        if (!(index.flags() & Qt::ItemIsEnabled))
            return;
        row = tree->ItemFromIndex(index);
    } else {
        const auto model = Model();
        // With the root as the row, empty space runs into the RowRoot case and gets the shot's
        // menu. The null check below covers a model that is gone or has no root yet.
        row = model ? model->PropertyTreeModel().RootItem() : nullptr;
    }
    if (!row) {
        d->actions->BuildContextMenu(1000, nullptr, global);
        return;
    }
    switch (row->RowKindOf()) {
    case common::TreeItem::RowRoot: d->actions->BuildContextMenu(1000, row, global); break;
    case common::TreeItem::RowObject: d->actions->BuildContextMenu(row->Kind(), row, global); break;
    case common::TreeItem::RowField:
    case common::TreeItem::RowProperty: d->actions->PropertyRowMenu()->exec(global); break;
    case common::TreeItem::RowGroup: d->actions->GroupRowMenu()->exec(global); break;
    default: break;
    }
}

} // namespace kesp::ui::composition
