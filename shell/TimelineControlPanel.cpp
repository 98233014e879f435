/*
 * Shows the properties of one timeline row as a tree, next to its key-frame rows or value graph,
 * and keeps these parts scrolled and scaled together. The constructor builds the form, wires it
 * and then restores the settings. ModelChanged unhooks the previous model's actions before it
 * attaches the new model; after that OnMessage follows the selection, edits and removals. The row
 * on show is a weak reference on which the breadcrumb, the time range and the panel's visibility
 * depend: without a live row the panel cannot be shown. A checked pin button holds the row as long
 * as it is alive.
 */
#include "shell/TimelineControlPanel.h"

#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/ShortcutsController.h"
#include "common/TimelineModel.h"
#include "common/rows/PropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "composition/CompositionModel.h"
#include "composition/actions/CompositionActions.h"
#include "composition/dragdrop/TreeDragDelegate.h"
#include "composition/dragdrop/TreeDropDelegate.h"
#include "engines/kivo/ElidedLabel.h"
#include "engines/kivo/MiniSplitter.h"
#include "engines/kivo/SearchLineEdit.h"
#include "engines/kivo/ViewScroller.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/TimeCode.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/Transition.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"
#include "sequence/SequenceActions.h"
#include "sequence/SequenceModel.h"
#include "sequence/tree/SequenceTreeDragDelegate.h"
#include "sequence/tree/SequenceTreeDropDelegate.h"
#include "timeline/ControlPanelTimelineGraphicsView.h"
#include "timeline/ControlPanelValueGraphGraphicsView.h"
#include "timeline/RowAreaAligner.h"
#include "timeline/ScaleControlWidget.h"
#include "timeline/TimebarGraphicsView.h"
#include "timeline/TimebarItems.h"
#include "timeline/TimelineDurationSpinBox.h"
#include "timeline/TopLevelObject.h"
#include "widgets/ElidedToolButton.h"
#include "widgets/ThemeIcons.h"

#include <QAction>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSlider>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <stdexcept>

namespace kesp::ui::common {

namespace {

// Written by the destructor and read by RestoreSettings; both sides must use the same group and
// keys.
const QString SettingsGroup = QStringLiteral("ControlPanel");
const QString SplitterKey = QStringLiteral("SplitterState");
const QString TimelineKey = QStringLiteral("TimelineIsVisible");

// Compared with ModelKind() to choose between the sequence and the composition branch. A model of
// another kind gets no actions and no drop delegates of its own.
constexpr int KindSequence = 2;
constexpr int KindComposition = 3;

// There are two translation contexts: texts of the form are looked up under ControlPanelWidget,
// those of the breadcrumb and the scale actions under TimelineControlPanel. Moving a text from one
// helper to the other cuts it off from its existing translation.
QString FormTr(const char* text) { return QCoreApplication::translate("ControlPanelWidget", text); }
QString PanelTr(const char* text) { return QCoreApplication::translate("TimelineControlPanel", text); }

void FixHeight(QWidget* widget, int height)
{
    widget->setMinimumHeight(height);
    widget->setMaximumHeight(height);
}

// Sets only the borders asked for and never writes false, so calling it again with fewer sides
// does not take a border away.
void SetBorders(QWidget* widget, bool left, bool top, bool right, bool bottom)
{
    if (left)
        widget->setProperty("border-left", true);
    if (top)
        widget->setProperty("border-top", true);
    if (right)
        widget->setProperty("border-right", true);
    if (bottom)
        widget->setProperty("border-bottom", true);
}

QHBoxLayout* RowLayout(QWidget* widget, int spacing, int left, int right)
{
    auto* layout = new QHBoxLayout(widget);
    layout->setSpacing(spacing);
    layout->setContentsMargins(left, 0, right, 0);
    return layout;
}

QVBoxLayout* ColumnLayout(QWidget* widget)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// Configures a button the caller has made, which may be of a derived class, and returns it. The
// overload below creates a plain one. A QToolButton as first argument selects this version, so it
// cannot serve as a parent there.
QToolButton* MakeButton(QToolButton* button, const char* name, const char* icon)
{
    button->setObjectName(QString::fromLatin1(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setProperty("no-background", true);
    button->setProperty("icon-only", true);
    if (icon)
        ThemeIcons::SetIconImage(button, QString::fromLatin1(icon));
    return button;
}

QToolButton* MakeButton(QWidget* parent, const char* name, const char* icon)
{
    return MakeButton(new QToolButton(parent), name, icon);
}

QLabel* MakePixmapLabel(QWidget* parent, const char* name, const char* path)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setPixmap(QPixmap(QString::fromLatin1(path)));
    label->setProperty("pixmap-path", QString::fromLatin1(path));
    return label;
}

// A stored bool: a real bool, or the text a settings file keeps it as. Anything else does not
// convert and counts as false.
bool StoredBool(const QVariant& value)
{
    if (value.type() == QVariant::Bool)
        return value.toBool();
    // Text counts as true only when it spells true in any letter case, so TRUE passes while the
    // text 1 does not. The integer 1 passes in the next test, and a double such as 1.0 falls
    // through to false.
    if (value.type() == QVariant::String || value.type() == QVariant::ByteArray)
        return value.toString().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
    if (value.type() == QVariant::Int || value.type() == QVariant::LongLong || value.type() == QVariant::UInt)
        return value.toLongLong() != 0;
    return false;
}

std::shared_ptr<composition::CompositionActions> ShotActions(const std::shared_ptr<TimelineModel>& model)
{
    const auto shot = std::dynamic_pointer_cast<composition::CompositionModel>(model);
    return shot ? shot->Actions() : nullptr;
}

std::shared_ptr<sequence::SequenceActions> SequenceActionsOf(const std::shared_ptr<TimelineModel>& model)
{
    const auto cut = std::dynamic_pointer_cast<sequence::SequenceModel>(model);
    return cut ? cut->Actions() : nullptr;
}

// Returns a bare pointer taken from a temporary shared pointer, so it is valid only as long as the
// model itself keeps its actions; the caller must hold the model while using it.
QObject* ActionsObject(const std::shared_ptr<TimelineModel>& model)
{
    if (!model)
        return nullptr;
    if (model->ModelKind() == KindComposition)
        return ShotActions(model).get();
    if (model->ModelKind() == KindSequence)
        return SequenceActionsOf(model).get();
    return nullptr;
}

// Empty, not an error, when the model has no asset or sequence behind it or is of another kind;
// the breadcrumb then starts with its row part.
QString TimelineName(const std::shared_ptr<TimelineModel>& model)
{
    if (const auto shot = std::dynamic_pointer_cast<composition::CompositionModel>(model)) {
        const auto asset = shot->Composition();
        return asset ? QString::fromStdWString(asset->Name()) : QString();
    }
    if (const auto cut = std::dynamic_pointer_cast<sequence::SequenceModel>(model)) {
        const auto edit = cut->Sequence();
        return edit ? QString::fromStdWString(edit->Name()) : QString();
    }
    return {};
}

// With display format 1000 the length becomes a time code at the timeline's frame rate; otherwise
// it stays a frame count, so 48 frames read as 48.
QString LengthText(const TimelineModel& model, int64_t length)
{
    if (model.TimeDisplayFormat() == 1000) {
        const double rate = model.Settings().FrameRate();
        return QString::fromStdWString(ledra::TimeCode::FromFrame(length, rate).ToWideString());
    }
    return QString::number(length);
}

} // namespace

// Plain pointers to the form's widgets and layouts, filled by BuildForm. The widgets belong to
// their Qt parents, so destroying this struct deletes none of them.
struct TimelineControlPanel::Form {
    QGridLayout* outer = nullptr;
    kivo::ElidedLabel* labelBreadcrumb = nullptr;
    kivo::MiniSplitter* splitter = nullptr;
    QWidget* widgetLeftSplitter = nullptr;
    QWidget* widgetRightSplitter = nullptr;
    QWidget* widgetTime = nullptr;
    QLabel* labelTimeIcon = nullptr;
    TimelineDurationSpinBox* spinBoxCurrentTime = nullptr;
    QToolButton* toolButtonPin = nullptr;
    QToolButton* toolButtonTimeline = nullptr;
    QWidget* widgetTreeHeader = nullptr;
    QLabel* labelSearch = nullptr;
    kivo::SearchLineEdit* lineEditSearch = nullptr;
    QToolButton* toolButtonLargeEditors = nullptr;
    QToolButton* toolButtonSmallEditors = nullptr;
    QVBoxLayout* leftColumn = nullptr;
    QSpacerItem* treeTopGap = nullptr;
    TimelinePropertyTree* treeViewProperties = nullptr;
    QSpacerItem* treeBottomGap = nullptr;
    ScaleControlWidget* widgetScale = nullptr;
    QWidget* widgetTopToolBar = nullptr;
    QToolButton* toolButtonKeyFramePrevious = nullptr;
    QToolButton* toolButtonKeyFrameToggle = nullptr;
    QToolButton* toolButtonKeyFrameNext = nullptr;
    QToolButton* toolButtonKeyFrameTypeLinear = nullptr;
    QToolButton* toolButtonKeyFrameTypeConstant = nullptr;
    QToolButton* toolButtonKeyFrameTypeAutoSmooth = nullptr;
    QToolButton* toolButtonKeyFrameTypeAutoSmoothIn = nullptr;
    QToolButton* toolButtonKeyFrameTypeAutoSmoothOut = nullptr;
    QToolButton* toolButtonKeyFrameTypeManualBezier = nullptr;
    ElidedToolButton* toolButtonGraph = nullptr;
    QToolButton* toolButtonAutoZoom = nullptr;
    ControlPanelTimebarGraphicsView* graphicsViewTimebar = nullptr;
    QWidget* widgetCornerSpacer = nullptr;
    QStackedWidget* stackedWidgetTimelines = nullptr;
    QWidget* widgetTimelinePage = nullptr;
    QVBoxLayout* timelinePageLayout = nullptr;
    QWidget* widgetGraphPage = nullptr;
    ControlPanelTimelineGraphicsView* graphicsViewTimeline = nullptr;
    ControlPanelValueGraphGraphicsView* graphicsViewValueGraph = nullptr;

    // The three views that must agree on scroll position, scale and object range. Loops over this
    // list keep them in step, so a new view with a time axis belongs here as well.
    std::vector<AbstractTimelineGpxView*> Views() const
    {
        return {graphicsViewTimebar, graphicsViewTimeline, graphicsViewValueGraph};
    }
    // The order is a contract with AttachActions, which pairs buttons and actions by position:
    // previous, toggle, next, then the six key-frame types.
    std::vector<QToolButton*> KeyFrameButtons() const
    {
        return {toolButtonKeyFramePrevious,
                toolButtonKeyFrameToggle,
                toolButtonKeyFrameNext,
                toolButtonKeyFrameTypeLinear,
                toolButtonKeyFrameTypeConstant,
                toolButtonKeyFrameTypeAutoSmooth,
                toolButtonKeyFrameTypeAutoSmoothIn,
                toolButtonKeyFrameTypeAutoSmoothOut,
                toolButtonKeyFrameTypeManualBezier};
    }
};

TimelineControlPanel::TimelineControlPanel(const qvtl::QvID& panelId,
                                           const std::shared_ptr<ShortcutsController>& shortcuts, QWidget* parent)
    : QWidget(parent)
    , f(std::make_unique<Form>())
    , m_panelId(panelId)
{
    BuildForm();
    setProperty("fill-background", QStringLiteral("panel"));

    f->graphicsViewTimeline->SetControlPanelLayout(true);
    f->treeViewProperties->SetOptions(PropertyTree::OptionRootItem | PropertyTree::OptionPersistentEditors);
    f->treeViewProperties->setUniformRowHeights(false);

    ConnectViews();

    // The timeline side's action: the button shows it, the tracking records it.
    m_timelineAction = new QAction(f->toolButtonTimeline->text(), this);
    m_timelineAction->setToolTip(f->toolButtonTimeline->toolTip());
    m_timelineAction->setCheckable(true);
    // Checked before toggled is connected, so the handler does not run here; it runs first when
    // RestoreSettings changes the state.
    m_timelineAction->setChecked(true);
    m_timelineAction->setProperty("track-action", true);
    m_timelineAction->setProperty("tracked-action-event-name", QStringLiteral("show controls timeline toggled"));
    // Becoming the default action copies the action's text, tool tip and check state onto the
    // button, which is why text and tool tip were taken from the button beforehand.
    f->toolButtonTimeline->setDefaultAction(m_timelineAction);
    connect(m_timelineAction, &QAction::toggled, this, [this](bool on) { OnTimelineToggled(on); });

    connect(f->toolButtonPin, &QToolButton::toggled, this, [this](bool locked) { OnLockToggled(locked); });

    // The scale keys move the slider only while scaling is possible.
    const auto step = [this](int delta) {
        if (f->widgetScale->isEnabled())
            f->widgetScale->Slider()->setValue(f->widgetScale->Slider()->value() + delta);
    };
    m_increment = new QAction(PanelTr("Increment Scale"), this);
    m_decrement = new QAction(PanelTr("Decrement Scale"), this);
    // Five slider units per key press, kept within the slider's range by the slider itself.
    // OnTimelineToggled reads the slider as hundredths, so going from 50 to 55 means a power of
    // 0.55 instead of 0.5.
    connect(m_increment, &QAction::triggered, this, [step] { step(5); });
    connect(m_decrement, &QAction::triggered, this, [step] { step(-5); });
    for (QAction* action : {m_increment.data(), m_decrement.data()}) {
        // The shortcut works only while the focus is in this panel or one of its children, and it
        // needs the action to be added to the panel as well.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    if (shortcuts) {
        shortcuts->RegisterAction(1104, m_increment, m_panelId);
        shortcuts->RegisterAction(1105, m_decrement, m_panelId);
    }

    // Has to follow the toggled connection, so that a timeline stored as hidden is really applied
    // to the widgets.
    RestoreSettings();

    setFocusProxy(f->treeViewProperties);
    f->stackedWidgetTimelines->setCurrentWidget(f->widgetTimelinePage);
    // No row is set yet; ModelChanged or a later selection message shows the panel once there is
    // one.
    hide();
}

TimelineControlPanel::~TimelineControlPanel()
{
    // Saved while the widgets still exist: the child widgets are deleted by the QWidget
    // destructor, which runs after this body.
    KespUserPref::SetValue(SettingsGroup, SplitterKey, f->splitter->saveState());
    KespUserPref::SetValue(SettingsGroup, TimelineKey, m_timelineAction && m_timelineAction->isChecked());
    // The drop manager filters the tree's viewport: it goes before the tree and its delegates.
    if (m_dropManager)
        f->treeViewProperties->viewport()->removeEventFilter(m_dropManager.get());
    // The manager was given bare pointers to both delegates, so it is released before them.
    m_dropManager.reset();
    m_dropDelegate.reset();
    m_dragDelegate.reset();
}

// Creates the widgets once, for the life of the panel. The upper rows on both sides of the
// splitter share their heights: 26 for the time row and the tool bar, 30 for the tree header and
// the timebar. Tree and key-frame rows thus both begin 56 pixels down, apart from the gaps and
// margins used for alignment. Changing a height on one side only shifts the two against each
// other.
void TimelineControlPanel::BuildForm()
{
    setObjectName(QStringLiteral("ControlPanelWidget"));
    f->outer = new QGridLayout(this);
    f->outer->setSpacing(0);
    f->outer->setContentsMargins(0, 4, 0, 0);

    f->labelBreadcrumb = new kivo::ElidedLabel(this);
    f->labelBreadcrumb->setObjectName(QStringLiteral("labelBreadcrumb"));
    // Ignoring the width hint keeps a long breadcrumb from forcing the panel wider; the label has
    // to make do with the width it gets.
    f->labelBreadcrumb->setSizePolicy(QSizePolicy::Ignored, f->labelBreadcrumb->sizePolicy().verticalPolicy());
    FixHeight(f->labelBreadcrumb, 22);
    f->labelBreadcrumb->setProperty("special-style", QStringLiteral("breadcrumb"));
    f->labelBreadcrumb->setText(FormTr("Breadcrumb"));
    f->outer->addWidget(f->labelBreadcrumb, 0, 0);

    f->splitter = new kivo::MiniSplitter(Qt::Horizontal, this);
    f->splitter->setObjectName(QStringLiteral("splitter"));
    f->outer->addWidget(f->splitter, 1, 0);
    f->widgetLeftSplitter = new QWidget(f->splitter);
    f->widgetLeftSplitter->setObjectName(QStringLiteral("widgetLeftSplitter"));
    f->widgetRightSplitter = new QWidget(f->splitter);
    f->widgetRightSplitter->setObjectName(QStringLiteral("widgetRightSplitter"));
    f->splitter->addWidget(f->widgetLeftSplitter);
    f->splitter->addWidget(f->widgetRightSplitter);
    // Only the right page has a stretch factor, so it takes up the extra width when the panel
    // grows and the tree column keeps its size.
    f->splitter->setStretchFactor(1, 1);

    // The left page: time, tree header, tree, scale.
    auto* left = ColumnLayout(f->widgetLeftSplitter);
    f->leftColumn = left;
    f->widgetTime = new QWidget(f->widgetLeftSplitter);
    f->widgetTime->setObjectName(QStringLiteral("widgetTime"));
    FixHeight(f->widgetTime, 26);
    SetBorders(f->widgetTime, true, true, true, true);
    auto* time = RowLayout(f->widgetTime, 6, 6, 6);
    f->labelTimeIcon = MakePixmapLabel(f->widgetTime, "labelTimeIcon", ":/images/images/clock.png");
    time->addWidget(f->labelTimeIcon);
    f->spinBoxCurrentTime = new TimelineDurationSpinBox(f->widgetTime);
    f->spinBoxCurrentTime->setObjectName(QStringLiteral("spinBoxCurrentTime"));
    f->spinBoxCurrentTime->setProperty("special-style", QStringLiteral("timeline-counter"));
    f->spinBoxCurrentTime->setFocusPolicy(Qt::NoFocus);
    time->addWidget(f->spinBoxCurrentTime);
    time->addStretch(1);
    f->toolButtonPin = MakeButton(f->widgetTime, "toolButtonPin", nullptr);
    f->toolButtonPin->setCheckable(true);
    f->toolButtonPin->setProperty("special-style", QStringLiteral("control-panel-pin"));
    f->toolButtonPin->setToolTip(FormTr("Lock Selection"));
    f->toolButtonPin->setText(FormTr("P"));
    time->addWidget(f->toolButtonPin);
    f->toolButtonTimeline = MakeButton(f->widgetTime, "toolButtonTimeline", nullptr);
    f->toolButtonTimeline->setCheckable(true);
    f->toolButtonTimeline->setChecked(true);
    f->toolButtonTimeline->setProperty("special-style", QStringLiteral("control-panel-toggle"));
    f->toolButtonTimeline->setToolTip(FormTr("Display Timeline"));
    f->toolButtonTimeline->setText(FormTr("T"));
    time->addWidget(f->toolButtonTimeline);
    left->addWidget(f->widgetTime);

    f->widgetTreeHeader = new QWidget(f->widgetLeftSplitter);
    f->widgetTreeHeader->setObjectName(QStringLiteral("widgetTreeHeader"));
    FixHeight(f->widgetTreeHeader, 30);
    f->widgetTreeHeader->setProperty("special-style", QStringLiteral("composition-layers-header"));
    SetBorders(f->widgetTreeHeader, true, false, true, false);
    auto* header = RowLayout(f->widgetTreeHeader, 6, 6, 6);
    f->labelSearch = MakePixmapLabel(f->widgetTreeHeader, "labelSearch", ":/images/images/filter.png");
    header->addWidget(f->labelSearch);
    f->lineEditSearch = new kivo::SearchLineEdit(f->widgetTreeHeader);
    f->lineEditSearch->setObjectName(QStringLiteral("lineEditSearch"));
    f->lineEditSearch->setPlaceholderText(FormTr("Search in Controls"));
    f->lineEditSearch->setAcceptDrops(false);
    f->lineEditSearch->setFocusPolicy(Qt::StrongFocus);
    header->addWidget(f->lineEditSearch, 1);
    f->toolButtonLargeEditors = MakeButton(f->widgetTreeHeader, "toolButtonLargeEditors", "file-list-large");
    f->toolButtonLargeEditors->setCheckable(true);
    // Exclusivity comes from the shared parent: both editor buttons are children of the tree
    // header, so checking one unchecks the other. Another auto-exclusive button placed there would
    // join the pair.
    f->toolButtonLargeEditors->setAutoExclusive(true);
    f->toolButtonLargeEditors->setToolTip(FormTr("Use Large Editors"));
    header->addWidget(f->toolButtonLargeEditors);
    f->toolButtonSmallEditors = MakeButton(f->widgetTreeHeader, "toolButtonSmallEditors", "file-list-small");
    f->toolButtonSmallEditors->setCheckable(true);
    f->toolButtonSmallEditors->setAutoExclusive(true);
    f->toolButtonSmallEditors->setChecked(true);
    f->toolButtonSmallEditors->setToolTip(FormTr("Use Small Editors"));
    header->addWidget(f->toolButtonSmallEditors);
    left->addWidget(f->widgetTreeHeader);

    f->treeViewProperties = new TimelinePropertyTree(f->widgetLeftSplitter);
    f->treeViewProperties->setObjectName(QStringLiteral("treeViewProperties"));
    f->treeViewProperties->setProperty("special-style", QStringLiteral("composition-layer-properties"));
    f->treeViewProperties->setProperty("show-focus-rect", false);
    f->treeViewProperties->setFocusPolicy(Qt::StrongFocus);
    // The gaps around the tree and the timeline page's margins line up the tree's rows with
    // their tracks (see RowAreaAligner).
    f->treeTopGap = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    left->addItem(f->treeTopGap);
    left->addWidget(f->treeViewProperties, 1);
    f->treeBottomGap = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    left->addItem(f->treeBottomGap);

    f->widgetScale = new ScaleControlWidget(f->widgetLeftSplitter);
    f->widgetScale->setObjectName(QStringLiteral("widgetScale"));
    FixHeight(f->widgetScale, 16);
    SetBorders(f->widgetScale, true, true, true, false);
    left->addWidget(f->widgetScale);

    // The right page: key-frame tool bar, timebar, key-frame rows or value graph.
    auto* right = new QGridLayout(f->widgetRightSplitter);
    right->setSpacing(0);
    right->setContentsMargins(0, 0, 0, 0);
    f->widgetTopToolBar = new QWidget(f->widgetRightSplitter);
    f->widgetTopToolBar->setObjectName(QStringLiteral("widgetTopToolBar"));
    FixHeight(f->widgetTopToolBar, 26);
    SetBorders(f->widgetTopToolBar, false, true, false, true);
    auto* bar = new QHBoxLayout(f->widgetTopToolBar);
    bar->setSpacing(1);
    bar->setContentsMargins(0, 0, 0, 0);
    // One entry of the tables below. The first member points to the Form field to fill, so the
    // loops create each button and store it in one go.
    struct KeyButton {
        QToolButton** button;
        const char* name;
        const char* icon;
        const char* toolTip;
        const char* text;
    };
    const KeyButton keys[] = {
        {&f->toolButtonKeyFramePrevious, "toolButtonKeyFramePrevious", "key-frame-previous",
         "Select the previous keyframe for the selected property or properties.", "Previous KeyFrame"},
        {&f->toolButtonKeyFrameToggle, "toolButtonKeyFrameToggle", "key-frame-full",
         "Toggle keyframe(s) for the selected property or properties.", "Toggle KeyFrame(s)"},
        {&f->toolButtonKeyFrameNext, "toolButtonKeyFrameNext", "key-frame-next",
         "Select the next keyframe for the selected property or properties.", "Next KeyFrame"},
    };
    for (const KeyButton& key : keys) {
        *key.button = MakeButton(f->widgetTopToolBar, key.name, key.icon);
        (*key.button)->setToolTip(FormTr(key.toolTip));
        (*key.button)->setText(FormTr(key.text));
        bar->addWidget(*key.button);
    }
    bar->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    // Tool tip and text are null here and the loop below does not read them; these buttons take
    // both from the default actions that AttachActions sets.
    const KeyButton types[] = {
        {&f->toolButtonKeyFrameTypeLinear, "toolButtonKeyFrameTypeLinear", "key-frame", nullptr, nullptr},
        {&f->toolButtonKeyFrameTypeConstant, "toolButtonKeyFrameTypeConstant", "key-frame-hold", nullptr, nullptr},
        {&f->toolButtonKeyFrameTypeAutoSmooth, "toolButtonKeyFrameTypeAutoSmooth", "key-frame-easy-ease", nullptr,
         nullptr},
        {&f->toolButtonKeyFrameTypeAutoSmoothIn, "toolButtonKeyFrameTypeAutoSmoothIn", "key-frame-ease-in", nullptr,
         nullptr},
        {&f->toolButtonKeyFrameTypeAutoSmoothOut, "toolButtonKeyFrameTypeAutoSmoothOut", "key-frame-ease-out", nullptr,
         nullptr},
        {&f->toolButtonKeyFrameTypeManualBezier, "toolButtonKeyFrameTypeManualBezier", "key-frame-manual-bezier",
         nullptr, nullptr},
    };
    for (const KeyButton& type : types) {
        *type.button = MakeButton(f->widgetTopToolBar, type.name, type.icon);
        bar->addWidget(*type.button);
    }
    bar->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    f->toolButtonGraph = new ElidedToolButton(f->widgetTopToolBar);
    MakeButton(f->toolButtonGraph, "toolButtonGraph", "animation-graph");
    // MakeButton has marked the button as icon-only. Setting an invalid QVariant removes that
    // property again, since this button shows its text beside the icon.
    f->toolButtonGraph->setProperty("icon-only", QVariant());
    f->toolButtonGraph->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    f->toolButtonGraph->setCheckable(true);
    f->toolButtonGraph->setToolTip(FormTr("Display Graph"));
    f->toolButtonGraph->setText(FormTr("Value Graph"));
    bar->addWidget(f->toolButtonGraph);
    f->toolButtonAutoZoom = MakeButton(f->widgetTopToolBar, "toolButtonAutoZoom", "auto-scale");
    f->toolButtonAutoZoom->setCheckable(true);
    f->toolButtonAutoZoom->setChecked(true);
    // Starts checked but disabled: it acts on the value graph, and the key-frame rows are the page
    // shown first.
    f->toolButtonAutoZoom->setEnabled(false);
    bar->addWidget(f->toolButtonAutoZoom);
    right->addWidget(f->widgetTopToolBar, 0, 0, 1, 2);

    f->graphicsViewTimebar = new ControlPanelTimebarGraphicsView(f->widgetRightSplitter);
    f->graphicsViewTimebar->setObjectName(QStringLiteral("graphicsViewTimebar"));
    FixHeight(f->graphicsViewTimebar, 30);
    f->graphicsViewTimebar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    f->graphicsViewTimebar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (TimebarInOutMarker* marker = f->graphicsViewTimebar->InOutMarker())
        marker->setVisible(false);
    right->addWidget(f->graphicsViewTimebar, 1, 0);
    f->widgetCornerSpacer = new QWidget(f->widgetRightSplitter);
    f->widgetCornerSpacer->setObjectName(QStringLiteral("widgetCornerSpacer"));
    // Fills the second column beside the timebar, while the tool bar above and the stack below
    // span both columns. The timebar therefore ends at least 16 pixels before the stack does.
    f->widgetCornerSpacer->setMinimumSize(16, 16);
    SetBorders(f->widgetCornerSpacer, true, false, false, false);
    right->addWidget(f->widgetCornerSpacer, 1, 1);

    f->stackedWidgetTimelines = new QStackedWidget(f->widgetRightSplitter);
    f->stackedWidgetTimelines->setObjectName(QStringLiteral("stackedWidgetTimelines"));
    // Created without a parent, like the graph page; adding the pages to the stack further down
    // hands them over to it.
    f->widgetTimelinePage = new QWidget;
    f->widgetTimelinePage->setObjectName(QStringLiteral("widgetTimelinePage"));
    f->graphicsViewTimeline = new ControlPanelTimelineGraphicsView(f->widgetTimelinePage);
    f->graphicsViewTimeline->setObjectName(QStringLiteral("graphicsViewTimeline"));
    f->timelinePageLayout = ColumnLayout(f->widgetTimelinePage);
    f->timelinePageLayout->addWidget(f->graphicsViewTimeline);
    f->widgetGraphPage = new QWidget;
    f->widgetGraphPage->setObjectName(QStringLiteral("widgetGraphPage"));
    f->graphicsViewValueGraph = new ControlPanelValueGraphGraphicsView(f->widgetGraphPage);
    f->graphicsViewValueGraph->setObjectName(QStringLiteral("graphicsViewValueGraph"));
    ColumnLayout(f->widgetGraphPage)->addWidget(f->graphicsViewValueGraph);
    f->stackedWidgetTimelines->addWidget(f->widgetTimelinePage);
    f->stackedWidgetTimelines->addWidget(f->widgetGraphPage);
    right->addWidget(f->stackedWidgetTimelines, 2, 0, 1, 2);

    for (AbstractTimelineGpxView* view : f->Views()) {
        // A scene smaller than its view would be centred by default, and the time axes of the
        // three views would no longer start at the same edge.
        view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Without focus of their own the views leave the keyboard with the tree, which is the
        // panel's focus proxy.
        view->setFocusPolicy(Qt::NoFocus);
    }
    for (QWidget* view :
         {static_cast<QWidget*>(f->graphicsViewTimeline), static_cast<QWidget*>(f->graphicsViewValueGraph)})
        view->setProperty("border-top", true);
    // Qt builds this menu from the actions added to the timebar, and AttachActions supplies them.
    f->graphicsViewTimebar->setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Wires the parts of the form to each other. These connections are made once and do not depend on
// the model, so a model change leaves them in place.
void TimelineControlPanel::ConnectViews()
{
    TimelinePropertyTree* tree = f->treeViewProperties;
    ControlPanelTimelineGraphicsView* timeline = f->graphicsViewTimeline;
    ControlPanelValueGraphGraphicsView* graph = f->graphicsViewValueGraph;
    ControlPanelTimebarGraphicsView* timebar = f->graphicsViewTimebar;
    ScaleControlWidget* scale = f->widgetScale;

    // Vertical coupling; both receivers ignore a request while their own view scrolls.
    connect(tree, &PropertyTree::WasScrolledVertically, timeline,
            [timeline](int32_t y) { timeline->SetVerticalScrollPosition(y); });
    connect(timeline, &AbstractTimelineGpxView::SignalScrolledY, tree,
            [tree](int32_t y) { tree->SetVerticalScrollValue(y); });
    RowAreaAligner::Parts rowArea;
    rowArea.panel = this;
    rowArea.tree = tree;
    rowArea.treeColumn = f->leftColumn;
    rowArea.treeTopGap = f->treeTopGap;
    rowArea.treeBottomGap = f->treeBottomGap;
    rowArea.aboveTree = f->widgetTreeHeader;
    rowArea.belowTree = f->widgetScale;
    rowArea.timeline = timeline;
    rowArea.timelinePage = f->widgetTimelinePage;
    rowArea.timelineLayout = f->timelinePageLayout;
    rowArea.alsoWatched = f->stackedWidgetTimelines;
    new RowAreaAligner(rowArea, this);
    for (AbstractTimelineGpxView* view : f->Views()) {
        // Horizontal scrolling in one view is passed to all three, the sender included, so they
        // stay at one position. SetScrollPosition therefore has to tolerate the position a view
        // already has.
        connect(view, &AbstractTimelineGpxView::SignalScrolledX, this, [this](int32_t x) {
            for (AbstractTimelineGpxView* each : f->Views())
                each->SetScrollPosition(x);
        });
        connect(view, &AbstractTimelineGpxView::IncrementScale, scale, &ScaleControlWidget::IncrementScale);
        connect(view, &AbstractTimelineGpxView::DecrementScale, scale, &ScaleControlWidget::DecrementScale);
        // Whichever view reports last decides whether scaling is possible. Disabling the widget
        // also blocks the scale shortcuts, which check its state.
        connect(view, &AbstractTimelineGpxView::ScaleValueDidChange, scale,
                [scale](double, bool enableScaling) { scale->setEnabled(enableScaling); });
    }
    for (AbstractTimelineGpxView* view :
         {static_cast<AbstractTimelineGpxView*>(timeline), static_cast<AbstractTimelineGpxView*>(graph)})
        connect(view, &AbstractTimelineGpxView::ScrollToPlayhead, timebar, [timebar] { timebar->CenterOnPlayhead(); });
    connect(scale, &ScaleControlWidget::ScaleWasChanged, this, [this](double power) {
        for (AbstractTimelineGpxView* view : f->Views())
            view->SetScalePower(power, true);
    });

    // These three raise a signal with the position and get their menu from a handler below, unlike
    // the timebar with its action-based menu.
    for (QWidget* view : {static_cast<QWidget*>(tree), static_cast<QWidget*>(timeline), static_cast<QWidget*>(graph)})
        view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { ShowTreeMenu(pos); });
    connect(timeline, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { ShowTimelineMenu(pos); });
    connect(graph, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { ShowValueGraphMenu(pos); });

    // The tree and the key-frame rows have to switch together: if only one side changed its editor
    // size, the rows would no longer match their tracks.
    const auto editors = [tree, timeline](bool large) {
        tree->SetLargeEditors(large);
        timeline->SetLargeEditors(large);
        timeline->ThrottledUpdate();
    };
    connect(f->toolButtonLargeEditors, &QToolButton::clicked, this, [editors] { editors(true); });
    connect(f->toolButtonSmallEditors, &QToolButton::clicked, this, [editors] { editors(false); });

    if (PropertyTreeFilterProxyModel* proxy = tree->FilterProxyModel()) {
        proxy->SetSearchText(f->lineEditSearch);
        // Between the two filter signals the set of rows may still change, so the key-frame side
        // suspends its row layout and catches up once the filter has been applied.
        connect(proxy, &PropertyTreeFilterProxyModel::FilterWasSet, timeline,
                [timeline] { timeline->SetRowLayoutEnabled(false); });
        connect(proxy, &PropertyTreeFilterProxyModel::FilterWasApplied, timeline, [timeline] {
            timeline->SetRowLayoutEnabled(true);
            timeline->ThrottledUpdate();
        });
    }

    // Connected to clicked, which setChecked does not raise: checking the button from code would
    // leave both the page and the auto-zoom button as they were.
    connect(f->toolButtonGraph, &QToolButton::clicked, this, [this](bool checked) {
        f->stackedWidgetTimelines->setCurrentWidget(checked ? f->widgetGraphPage : f->widgetTimelinePage);
        f->toolButtonAutoZoom->setEnabled(checked);
    });
    connect(f->toolButtonAutoZoom, &QToolButton::clicked, graph, [graph](bool on) { graph->SetAutoZoom(on); });
}

void TimelineControlPanel::RestoreSettings()
{
    if (KespUserPref::Contains(SettingsGroup, SplitterKey)) {
        const QVariant state = KespUserPref::Value(SettingsGroup, SplitterKey);
        // A value of another type leaves the form's own sizes.
        if (state.type() == QVariant::ByteArray)
            f->splitter->restoreState(state.toByteArray());
    }
    // Without a stored value the timeline starts hidden. The constructor left the action checked,
    // so false is a change and runs OnTimelineToggled, which hides the right page and the scale.
    const bool visible = StoredBool(KespUserPref::Value(SettingsGroup, TimelineKey, false));
    m_timelineAction->setChecked(visible);
}

void TimelineControlPanel::OnTimelineToggled(bool on)
{
    f->widgetScale->setVisible(on);
    f->widgetRightSplitter->setVisible(on);
    // The slider's value is read as hundredths, so 50 gives a power of 0.5. Sending it on each
    // toggle gives views that have just been shown the scale the slider stands for.
    const double power = f->widgetScale->Slider()->value() / 100.0;
    for (AbstractTimelineGpxView* view : f->Views())
        view->SetScalePower(power, true);
    // With the timeline shown the tree needs no scroll bar of its own, as it scrolls together with
    // the key-frame rows; alone it shows one when needed.
    f->treeViewProperties->setVerticalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

// show() and hide() both end up in this virtual method, so the rule also holds for code that knows
// the panel only as a QWidget. A row that dies while the panel is visible does not hide it until
// the next call.
void TimelineControlPanel::setVisible(bool visible) { QWidget::setVisible(visible && !m_currentRow.expired()); }

QToolButton* TimelineControlPanel::PinButton() const { return f->toolButtonPin; }
QToolButton* TimelineControlPanel::TimelineButton() const { return f->toolButtonTimeline; }
QAction* TimelineControlPanel::TimelineAction() const { return m_timelineAction; }
QAction* TimelineControlPanel::IncrementScaleAction() const { return m_increment; }
QAction* TimelineControlPanel::DecrementScaleAction() const { return m_decrement; }
kivo::ElidedLabel* TimelineControlPanel::Breadcrumb() const { return f->labelBreadcrumb; }
kivo::MiniSplitter* TimelineControlPanel::Splitter() const { return f->splitter; }
kivo::SearchLineEdit* TimelineControlPanel::SearchField() const { return f->lineEditSearch; }
TimelineDurationSpinBox* TimelineControlPanel::TimeCounter() const { return f->spinBoxCurrentTime; }
ScaleControlWidget* TimelineControlPanel::ScaleWidget() const { return f->widgetScale; }
TimelinePropertyTree* TimelineControlPanel::PropertyTree() const { return f->treeViewProperties; }
ControlPanelTimebarGraphicsView* TimelineControlPanel::Timebar() const { return f->graphicsViewTimebar; }
ControlPanelTimelineGraphicsView* TimelineControlPanel::KeyFrameRows() const { return f->graphicsViewTimeline; }
ControlPanelValueGraphGraphicsView* TimelineControlPanel::ValueGraph() const { return f->graphicsViewValueGraph; }
QToolButton* TimelineControlPanel::ValueGraphButton() const { return f->toolButtonGraph; }
QToolButton* TimelineControlPanel::AutoZoomButton() const { return f->toolButtonAutoZoom; }
QToolButton* TimelineControlPanel::LargeEditorsButton() const { return f->toolButtonLargeEditors; }
QToolButton* TimelineControlPanel::SmallEditorsButton() const { return f->toolButtonSmallEditors; }
// Null once the row has been deleted, even if no removal message has arrived.
std::shared_ptr<TreeItem> TimelineControlPanel::CurrentRow() const { return m_currentRow.lock(); }
DropManager::Validator* TimelineControlPanel::DragDelegate() const { return m_dragDelegate.get(); }
DropManager::Delegate* TimelineControlPanel::DropDelegate() const { return m_dropDelegate.get(); }
// Owned by the panel and replaced when a new model is set, so the pointer must not be kept across
// a model change.
DropManager* TimelineControlPanel::TreeDropManager() const { return m_dropManager.get(); }

// Leaves out actions that were deleted after being installed; their guarded pointers have turned
// null.
std::vector<QAction*> TimelineControlPanel::InstalledActions() const
{
    std::vector<QAction*> actions;
    for (const QPointer<QAction>& action : m_installed) {
        if (action)
            actions.push_back(action);
    }
    return actions;
}

// Broadcasts a selection message with an empty list and does nothing without a model. No call here
// changes the selection held by the model itself.
void PostEmptySelection(TimelineControlPanel& panel)
{
    if (const auto model = panel.Model()) {
        SelectionChangedMsg message({}, 1000, qvtl::QvID::Null(), 0, 0);
        message.broadcast = true;
        model->Notify(message);
    }
}

// The order is fixed: hide and forget the old row, unhook the old actions, give each view the new
// model, attach its actions and drop handling, and only then pick a row. FollowSelection comes
// late because a new row acts on views that should already have the model. The previous model is
// needed to find the action object to disconnect.
void TimelineControlPanel::ModelChanged(const std::shared_ptr<TimelineModel>& previous,
                                        const std::shared_ptr<TimelineModel>& current)
{
    hide();
    f->labelBreadcrumb->clear();
    // This also frees a pinned panel: with no live row FollowSelection ignores the pin, so the new
    // model's selection can be taken up.
    SetCurrentRow(nullptr);
    DetachActions(previous);
    if (!current) {
        f->spinBoxCurrentTime->SetModel(nullptr);
        f->graphicsViewTimebar->SetModel(nullptr);
        f->graphicsViewTimeline->SetModel(nullptr);
        f->treeViewProperties->SetModel(nullptr);
        f->graphicsViewValueGraph->SetModel(nullptr);
        ReplaceDropHandlers(nullptr);
        return;
    }
    f->spinBoxCurrentTime->SetModel(current);
    f->graphicsViewTimebar->SetModel(current);
    f->graphicsViewTimeline->SetModel(current);
    f->treeViewProperties->SetModel(current);
    f->graphicsViewValueGraph->SetModel(current);
    AttachActions(current);
    ReplaceDropHandlers(current);
    // Auto zoom is usable only while the graph is chosen, and the page choice survives a model
    // change.
    f->toolButtonAutoZoom->setEnabled(f->toolButtonGraph->isChecked());
    FollowSelection();
    // Takes effect only if FollowSelection found a row; otherwise the panel stays hidden.
    setVisible(true);
}

// Undoes AttachActions. The stored connections are cut one by one, and the action object is
// disconnected from the tree as well if the previous model is still there. Everything goes, not
// just what a new model would replace, or the tree and the buttons would go on offering actions of
// the old timeline.
void TimelineControlPanel::DetachActions(const std::shared_ptr<TimelineModel>& previous)
{
    for (const QMetaObject::Connection& connection : m_actionConnections)
        disconnect(connection);
    m_actionConnections.clear();
    if (QObject* actions = ActionsObject(previous))
        disconnect(actions, nullptr, f->treeViewProperties, nullptr);
    // An action may have been deleted in the meantime; its guarded pointer is null then, and Qt
    // has already taken it off the tree.
    for (const QPointer<QAction>& action : m_installed) {
        if (action)
            f->treeViewProperties->removeAction(action);
    }
    m_installed.clear();
    // actions() returns a copy of the list, so removing entries does not disturb the loop.
    for (QAction* action : f->graphicsViewTimebar->actions())
        f->graphicsViewTimebar->removeAction(action);
    for (QToolButton* button : f->KeyFrameButtons()) {
        // The action is removed as well as cleared as the default, because clearing the default
        // alone leaves it in the button's list of actions.
        if (QAction* action = button->defaultAction()) {
            button->removeAction(action);
            button->setDefaultAction(nullptr);
        }
    }
}

// Collects a scroll action, the key-frame actions and a list for the tree from the model's action
// object, then installs them in a part shared by both kinds. Each branch must list its nine
// key-frame actions in the order of KeyFrameButtons().
void TimelineControlPanel::AttachActions(const std::shared_ptr<TimelineModel>& current)
{
    f->graphicsViewTimebar->setContextMenuPolicy(Qt::ActionsContextMenu);
    QAction* scrollToPlayhead = nullptr;
    std::vector<QAction*> keyActions;
    std::vector<QAction*> listed;
    TimelinePropertyTree* tree = f->treeViewProperties;
    if (const auto shot = current->ModelKind() == KindComposition ? ShotActions(current) : nullptr) {
        scrollToPlayhead = shot->Action(composition::CompositionActions::ScrollToPlayhead);
        keyActions = {shot->Action(composition::CompositionActions::PreviousKeyframe),
                      shot->Action(composition::CompositionActions::ToggleKeyframes),
                      shot->Action(composition::CompositionActions::NextKeyframe),
                      shot->KeyFrameTypeAction(QStringLiteral("Linear")),
                      shot->KeyFrameTypeAction(QStringLiteral("Constant")),
                      shot->KeyFrameTypeAction(QStringLiteral("Smooth")),
                      shot->KeyFrameTypeAction(QStringLiteral("Smooth In")),
                      shot->KeyFrameTypeAction(QStringLiteral("Smooth Out")),
                      shot->KeyFrameTypeAction(QStringLiteral("Manual Bezier"))};
        listed = shot->ControlPanelActions();
        // Stored so that DetachActions can cut it; otherwise a model that lives on would still
        // rename and collapse rows in this tree after the panel has moved to another one.
        m_actionConnections.push_back(
            connect(shot.get(), &composition::CompositionActions::Rename, tree, &PropertyTree::RenameSelectedItem));
        m_actionConnections.push_back(connect(shot.get(), &composition::CompositionActions::CollapseAll, tree,
                                              &PropertyTree::CollapseAllIfFocused));
    } else if (const auto cut = current->ModelKind() == KindSequence ? SequenceActionsOf(current) : nullptr) {
        scrollToPlayhead = cut->ScrollToPlayheadAction();
        keyActions = {cut->PreviousKeyFrameAction(), cut->ToggleKeyFramesAction(), cut->NextKeyFrameAction(),
                      cut->LinearAction(),           cut->ConstantAction(),        cut->SmoothAction(),
                      cut->SmoothInAction(),         cut->SmoothOutAction(),       cut->ManualBezierAction()};
        listed = cut->FillActionGroups();
        m_actionConnections.push_back(
            connect(cut.get(), &sequence::SequenceActions::RenameAction, tree, &PropertyTree::RenameSelectedItem));
        m_actionConnections.push_back(
            connect(cut.get(), &sequence::SequenceActions::CollapseAll, tree, &PropertyTree::CollapseAllIfFocused));
    }
    // A model of another kind ends here, with nothing installed on the tree, the timebar or the
    // buttons.
    if (!scrollToPlayhead && keyActions.empty())
        return;
    if (scrollToPlayhead) {
        f->graphicsViewTimebar->addAction(scrollToPlayhead);
        ControlPanelTimebarGraphicsView* timebar = f->graphicsViewTimebar;
        // Tied to the action itself, so this timebar centres however the action is triggered, by
        // its menu or otherwise.
        m_actionConnections.push_back(
            connect(scrollToPlayhead, &QAction::triggered, timebar, [timebar] { timebar->CenterOnPlayhead(); }));
    }
    const std::vector<QToolButton*> buttons = f->KeyFrameButtons();
    // Pairs by position and stops at the shorter list. A null action is skipped but still uses up
    // its place, so the buttons after it keep their own actions.
    for (std::size_t i = 0; i < buttons.size() && i < keyActions.size(); ++i) {
        if (keyActions[i])
            buttons[i]->setDefaultAction(keyActions[i]);
    }
    for (QAction* action : listed) {
        if (!action)
            continue;
        tree->addAction(action);
        // Recorded so that DetachActions removes just what was installed here and leaves other
        // actions of the tree alone.
        m_installed.emplace_back(action);
    }
}

void TimelineControlPanel::ReplaceDropHandlers(const std::shared_ptr<TimelineModel>& current)
{
    TimelinePropertyTree* tree = f->treeViewProperties;
    // The old manager is unhooked at once but kept until a new one takes its place, so after a
    // null model it still exists without receiving the viewport's events.
    if (m_dropManager) {
        disconnect(m_dropManager.get(), nullptr, this, nullptr);
        tree->viewport()->removeEventFilter(m_dropManager.get());
    }
    if (!current)
        return;
    std::unique_ptr<DropManager::Validator> drag;
    std::unique_ptr<DropManager::Delegate> drop;
    if (current->ModelKind() == KindSequence) {
        drag = std::make_unique<sequence::SequenceTreeDragDelegate>(tree);
        drop = std::make_unique<sequence::SequenceTreeDropDelegate>(tree);
    } else if (current->ModelKind() == KindComposition) {
        drag = std::make_unique<composition::TreeDragDelegate>(tree);
        drop = std::make_unique<composition::TreeDropDelegate>(tree);
    }
    // Other kinds keep the delegates they had; the manager is made anew either way.
    auto manager = std::make_unique<DropManager>(current->ID(), drag ? drag.get() : m_dragDelegate.get(),
                                                 drop ? drop.get() : m_dropDelegate.get(), nullptr);
    // The order matters. This assignment destroys the old manager while the delegates it was given
    // are still alive, and only then are those replaced. The new manager already points to the new
    // delegates, whose addresses do not change when their unique_ptr is moved.
    m_dropManager = std::move(manager);
    if (drag)
        m_dragDelegate = std::move(drag);
    if (drop)
        m_dropDelegate = std::move(drop);
    // Reached when the first model is of another kind: there are no earlier delegates to keep, so
    // no manager stays and no event filter is installed.
    if (!m_dragDelegate || !m_dropDelegate) {
        m_dropManager.reset();
        return;
    }
    m_dropManager->SetModel(current);
    tree->viewport()->setAcceptDrops(true);
    tree->viewport()->installEventFilter(m_dropManager.get());

    ControlPanelTimelineGraphicsView* timeline = f->graphicsViewTimeline;
    connect(m_dropManager.get(), &DropManager::SignalDragMoved, this,
            [tree, timeline](const DropManager::DropData& data) {
                // The line goes where the validator says the drop lands, else under the cursor.
                const QPoint at = data.indicatorPos.isNull() ? data.globalPos : data.indicatorPos;
                // Both lines come from one global point, mapped into each viewport separately, so
                // they appear at the same height on the screen.
                tree->SetDropIndicatorRow(tree->viewport()->mapFromGlobal(at).y());
                timeline->ShowHorizontalDropIndicator(timeline->viewport()->mapFromGlobal(at).y());
            });
    // Automatic scrolling starts while a drag is accepted and has to stop on each way out, which
    // is why rejection and drop both go through ClearIndicators.
    connect(m_dropManager.get(), &DropManager::SignalDragAccepted, this, [tree, timeline] {
        tree->ClearDropIndicator();
        tree->Scroller()->StartScrolling();
        timeline->HideDropIndicators();
    });
    connect(m_dropManager.get(), &DropManager::SignalDragRejected, this, [this] { ClearIndicators(); });
    connect(m_dropManager.get(), &DropManager::SignalDrop, this, [this] { ClearIndicators(); });
}

void TimelineControlPanel::ClearIndicators()
{
    f->treeViewProperties->ClearDropIndicator();
    f->treeViewProperties->Scroller()->StopScrolling();
    f->graphicsViewTimeline->HideDropIndicators();
}

// Keeps only a weak reference, so the panel does not prolong the row's life. Breadcrumb and time
// range are not refreshed here; FollowSelection does that after setting a new row.
void TimelineControlPanel::SetCurrentRow(const std::shared_ptr<TreeItem>& row)
{
    m_currentRow = row;
    f->graphicsViewTimeline->SetRootItem(row);
}

void TimelineControlPanel::FollowSelection()
{
    // The pin holds only while the pinned row exists; once it is gone the panel follows the
    // selection again even with the button still checked.
    if (f->toolButtonPin->isChecked() && !m_currentRow.expired())
        return;
    const auto model = Model();
    const auto row = model ? model->OwnerRow() : nullptr;
    // With no owner row the present one stays, so clearing the selection does not empty the panel.
    // An unchanged row needs no refresh.
    if (!row || row == m_currentRow.lock())
        return;
    SetCurrentRow(row);
    UpdateBreadcrumb();
    UpdateTimeRange();
}

void TimelineControlPanel::UpdateBreadcrumb()
{
    const auto model = Model();
    const auto row = m_currentRow.lock();
    if (!model || !row) {
        f->labelBreadcrumb->clear();
        return;
    }
    QString text;
    // The root is left out because the timeline's name takes its place. A layer labelled Title
    // right under the root, 48 frames long in a shot named Intro, reads Intro > Title [48] when
    // lengths are shown as frames.
    for (auto each = row; each && each->RowKindOf() != TreeItem::RowRoot; each = each->Parent())
        text += QStringLiteral(" > ") + each->Label();
    TopLevelObject object;
    try {
        object = TopLevelObjectOf(model, row);
    } catch (const std::runtime_error&) {
        // Inside a model message an unknown owner must not end the program: no breadcrumb.
        f->labelBreadcrumb->clear();
        return;
    }
    const QString name = TimelineName(model);
    // The index follows the order of the alternatives in TopLevelObject: clip, track, transition,
    // layer. Reordering them there means changing these cases. A track is the one kind shown
    // without a length.
    switch (object.index()) {
    case 0: {
        const auto& clip = std::get<0>(object);
        text = name + text + QStringLiteral(" [%1]").arg(LengthText(*model, clip->Length()));
        text += clip->Type() == ledra::AbstractSequenceObject::Audio ? PanelTr(" (Audio)") : PanelTr(" (Video)");
        break;
    }
    case 1: {
        const auto& track = std::get<1>(object);
        text = name + text;
        text += track->Type() == ledra::AbstractSequenceTrack::Audio ? PanelTr(" (Audio)") : PanelTr(" (Video)");
        break;
    }
    case 2: {
        const auto& transition = std::get<2>(object);
        text = name + text + QStringLiteral(" [%1]").arg(LengthText(*model, transition->Length()));
        text += PanelTr(" (Transition)");
        break;
    }
    default: {
        const auto& layer = std::get<3>(object);
        text = name + text + QStringLiteral(" [%1]").arg(LengthText(*model, layer->Length()));
        break;
    }
    }
    f->labelBreadcrumb->setText(text);
}

// Gives the three views the start and end frame of the row's object. Without a live row they keep
// the last range they were given.
void TimelineControlPanel::UpdateTimeRange()
{
    const auto model = Model();
    const auto row = m_currentRow.lock();
    if (!model || !row)
        return;
    const TimelineModel::ObjectTimes times = model->ObjectTimeRange(row->ID());
    for (AbstractTimelineGpxView* view : f->Views())
        view->SetObjectRange(times.startFrame, times.endFrame);
}

void TimelineControlPanel::OnLockToggled(bool locked)
{
    f->treeViewProperties->SetRootItemPinned(locked);
    f->graphicsViewTimeline->SetPinned(locked);
    f->graphicsViewValueGraph->SetSelectionLocked(locked);
    if (locked)
        return;
    // The button is already unchecked when toggled arrives, so FollowSelection no longer stops at
    // the pin. The selection may have moved on while the panel was locked; the panel catches up
    // first, then the current selection is broadcast again.
    FollowSelection();
    setVisible(true);
    if (const auto model = Model()) {
        SelectionChangedMsg message(model->Selection(), 1000, qvtl::QvID::Null(), 0, 0);
        message.broadcast = true;
        model->Notify(message);
    }
}

void TimelineControlPanel::OnMessage(const Message& message)
{
    switch (message.Type()) {
    case MsgFieldChange: {
        const auto& change = static_cast<const FieldChangeMsg&>(message);
        switch (change.field) {
        // Fields of this first group refresh the breadcrumb, those of the second the time range,
        // and a field in neither is ignored. A new field that affects one of them has to be listed
        // here.
        case 1210:
        case 2050:
        case 2250:
        case 2618:
        case 3000: UpdateBreadcrumb(); break;
        case 2251:
        case 2252:
        case 2300:
        case 2301:
        case 2302:
        case 3005:
        case 3006: UpdateTimeRange(); break;
        default: break;
        }
        break;
    }
    case MsgSelectionChanged:
        // An earlier removal may have hidden the panel, so it is asked to show itself again;
        // setVisible refuses if there is still no row.
        FollowSelection();
        setVisible(true);
        break;
    case MsgRemove: {
        const auto& remove = static_cast<const RemoveMsg&>(message);
        // Both ranges include their ends, so 1207 counts as shown and 1208 does not.
        const bool shown = (remove.type >= 1201 && remove.type <= 1207) || (remove.type >= 1500 && remove.type <= 1508);
        if (shown) {
            const auto row = m_currentRow.lock();
            const auto model = Model();
            // The removed identifier may be that of the row itself or of the object behind it,
            // whose row the model looks up. The locked pointer keeps the row alive during the
            // comparison.
            if (row && (row->ID() == remove.id || (model && model->ItemForObject(remove.id) == row))) {
                // The row is forgotten before the pin is released. Unchecking the pin runs
                // OnLockToggled at once, which may pick a new row and show the panel, so the
                // hide() at the end has the last word.
                SetCurrentRow(nullptr);
                f->labelBreadcrumb->clear();
                if (f->toolButtonPin->isChecked())
                    f->toolButtonPin->setChecked(false);
                hide();
            }
        } else if (remove.type == 1803 && f->toolButtonPin->isChecked()) {
            f->toolButtonPin->setChecked(false);
        }
        break;
    }
    default: break;
    }
}

// The call returns only after the menu has closed, and an action chosen there may have changed the
// model or the selection; callers do nothing more with either afterwards. A null menu is allowed
// and shows nothing.
void TimelineControlPanel::RunMenu(QMenu* menu, const QPoint& globalPos)
{
    if (menu)
        menu->exec(globalPos);
}

// Chooses by model kind first and then by row kind: value rows, group rows, and everything else. A
// missing row counts as everything else, since its kind is taken as -1. Whether the request came
// from the tree matters only in that last case of a sequence.
void TimelineControlPanel::ShowRowMenu(const std::shared_ptr<TimelineModel>& model,
                                       const std::shared_ptr<TreeItem>& row, int objectKind, const QPoint& global,
                                       bool fromTree)
{
    const int rowKind = row ? row->RowKindOf() : -1;
    const bool valueRow = rowKind == TreeItem::RowField || rowKind == TreeItem::RowProperty;
    if (model->ModelKind() == KindSequence) {
        const auto cut = SequenceActionsOf(model);
        if (!cut)
            return;
        if (valueRow)
            RunMenu(cut->BuildTimelineMenu(), global);
        else if (rowKind == TreeItem::RowGroup)
            RunMenu(cut->BuildTreeMenu(), global);
        else if (fromTree)
            cut->ShowTreeSelectionMenu(global);
        else
            cut->ShowTreeContextMenu(global);
    } else if (model->ModelKind() == KindComposition) {
        const auto shot = ShotActions(model);
        if (!shot)
            return;
        if (valueRow)
            RunMenu(shot->PropertyRowMenu(), global);
        else if (rowKind == TreeItem::RowGroup)
            RunMenu(shot->GroupRowMenu(), global);
        else
            shot->BuildContextMenu(row ? objectKind : 1000, row, global);
    }
}

void TimelineControlPanel::ShowTreeMenu(const QPoint& viewportPos)
{
    const auto model = Model();
    if (!model)
        return;
    TimelinePropertyTree* tree = f->treeViewProperties;
    // For scroll areas Qt reports the menu position in viewport coordinates, so it is mapped from
    // the viewport and not from the tree.
    const QPoint global = tree->viewport()->mapToGlobal(viewportPos);
    const QModelIndex index = tree->indexAt(viewportPos);
    std::shared_ptr<TreeItem> row;
    if (index.isValid()) {
        // The flags are read from column 0, so a disabled row gives no menu whichever of its
        // columns was hit.
        if (!(index.sibling(index.row(), 0).flags() & Qt::ItemIsEnabled))
            return;
        row = tree->ItemFromIndex(index);
    }
    // A click on no row, such as below the last one, is treated as a click on the root item.
    if (!row && tree->SourceModel())
        row = tree->SourceModel()->RootItem();
    ShowRowMenu(model, row, row ? row->Kind() : 1000, global, true);
}

void TimelineControlPanel::ShowTimelineMenu(const QPoint& viewportPos)
{
    const auto model = Model();
    if (!model)
        return;
    ControlPanelTimelineGraphicsView* timeline = f->graphicsViewTimeline;
    const QPoint global = timeline->viewport()->mapToGlobal(viewportPos);
    const TreeItemTimelineGraphicsView::Hit hit = timeline->HitTest(viewportPos);
    // The hit refers to its row weakly. The locked pointer may be null, which ShowRowMenu accepts,
    // and otherwise keeps the row alive while the menu is open.
    const auto row = hit.row.lock();
    ShowRowMenu(model, row, hit.objectKind, global, false);
}

void TimelineControlPanel::ShowValueGraphMenu(const QPoint& viewportPos)
{
    const auto model = Model();
    if (!model)
        return;
    const QPoint global = f->graphicsViewValueGraph->viewport()->mapToGlobal(viewportPos);
    // No row is looked up in the graph, so the model's kind alone decides which menu appears.
    if (model->ModelKind() == KindSequence) {
        if (const auto cut = SequenceActionsOf(model))
            RunMenu(cut->BuildTreeSubMenu(), global);
    } else if (model->ModelKind() == KindComposition) {
        if (const auto shot = ShotActions(model))
            RunMenu(shot->TimelineMenu(), global);
    }
}

} // namespace kesp::ui::common
