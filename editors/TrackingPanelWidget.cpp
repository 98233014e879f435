/*
 * Builds the tracking panel and keeps it in step with the tracker that the timeline selection
 * leads to. Two mappers bind the widgets to a table model; a user's edit passes from widget to
 * table to tracker and then out as a field change message. Changes made elsewhere arrive in
 * OnMessage and go the other way, under a flag that stops them from being written back. The track
 * actions start the tracking manager, whose signals then update the icons and the rows that depend
 * on a track. The panel stays hidden unless the selection leads to exactly one tracker.
 */
#include "editors/TrackingPanelWidget.h"

#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/KeyFrameMsg.h"
#include "common/Message.h"
#include "common/MoveMsg.h"
#include "common/PanelType.h"
#include "common/RemoveMsg.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/TimelineSelection.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "editors/FeatureTrackingManager.h"
#include "editors/TrackingPanelWidgetModel.h"
#include "editors/TrackingSettingsDialog.h"
#include "engines/kivo/CursorUtilities.h"
#include "engines/kivo/ElidedLabel.h"
#include "engines/kivo/WidgetMapperDelegate.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/tracking/TrackingPoint.h"
#include "inspector/editors/LayerComboBox.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <set>

namespace kesp::ui::composition {

namespace {

using PanelModel = TrackingPanelWidgetModel;
using Engine = ledra::TrackingActiveObject;

constexpr int kTrackerType = 2400;
constexpr int kTrackingPointType = 2401;
constexpr int kPropertyRowType = 2111;
constexpr int kGroupRowType = 2102;
// Passed to the model's Object for trackers as well as for layers, so the callers tell the results
// apart by any_cast.
constexpr int kLayerLookupType = 1000;

// These values travel in FieldChangeMsg::field. OnModelDataChanged sends them and OnMessage
// switches on them, so a new editable field needs an entry here and a case in both methods.
enum TrackerField : int {
    FieldType = 7001,
    FieldMethod = 7002,
    FieldPurpose = 7003,
    FieldDestination = 7004,
    FieldOptions = 7005,
};

struct TrackAction {
    const char* text;
    const char* icon;
    Engine::Direction direction;
    Engine::Duration duration;
};

// The position in this table is shared by the actions, the tool buttons and the object names in
// the constructor. OnTrackingStarted and OnTrackingEnded also address entries 1 and 2 directly as
// the continuous backward and forward runs, so reordering the rows means changing those places
// too.
const TrackAction kTrackActions[] = {
    {QT_TRANSLATE_NOOP("TrackingPanelWidget", "Track back by 1 frame"), "frame-previous", Engine::Backward,
     Engine::OneFrame},
    {QT_TRANSLATE_NOOP("TrackingPanelWidget", "Track back"), "play-backwards", Engine::Backward, Engine::Continuous},
    {QT_TRANSLATE_NOOP("TrackingPanelWidget", "Track forward"), "play", Engine::Forward, Engine::Continuous},
    {QT_TRANSLATE_NOOP("TrackingPanelWidget", "Track forward by 1 frame"), "frame-next", Engine::Forward,
     Engine::OneFrame},
};

/// The reasons a tracking point cannot be tracked, by precedence.
struct Reason {
    int bit;
    const char* text;
};
const Reason kReasons[] = {
    {common::DataUtilities::TrackingNoVideo, QT_TRANSLATE_NOOP("TrackingPanelWidget", "the layer has no video.")},
    {common::DataUtilities::TrackingLayerTooSmall,
     QT_TRANSLATE_NOOP("TrackingPanelWidget", "the tracking point is not visible.")},
    {common::DataUtilities::TrackingNegativeDimension,
     QT_TRANSLATE_NOOP("TrackingPanelWidget", "the feature or search area is too small.")},
    {common::DataUtilities::TrackingFeatureTooSmall,
     QT_TRANSLATE_NOOP("TrackingPanelWidget", "the feature area is too small.")},
    {common::DataUtilities::TrackingFeatureOutsideLayer,
     QT_TRANSLATE_NOOP("TrackingPanelWidget", "the feature area is outside of the layer.")},
    {common::DataUtilities::TrackingFeatureLargerThanSearch,
     QT_TRANSLATE_NOOP("TrackingPanelWidget",
                       "the search area is too small.\n\nThe search area must be larger than "
                       "the feature area and must also contain the feature area.")},
    {common::DataUtilities::TrackingFeatureOutsideSearch,
     QT_TRANSLATE_NOOP("TrackingPanelWidget", "the feature area is not inside the search area.")},
};

// The context has to match the one given to QT_TRANSLATE_NOOP in the tables above; under another
// context their texts would not be found and would come back untranslated.
QString Tr(const char* text) { return QCoreApplication::translate("TrackingPanelWidget", text); }

/// The layer of an id; none for a null id, an id naming nothing, or (a damaged file) an
/// object that is not a layer.
ledra::LayerPtr LayerOf(const CompositionModel& model, const qvtl::QvID& id)
{
    if (id.IsNull())
        return nullptr;
    const boost::any object = model.Object(id, kLayerLookupType);
    // The pointer form of any_cast yields null on a type mismatch, where the value form would
    // throw.
    const auto* layer = boost::any_cast<ledra::LayerPtr>(&object);
    return layer ? *layer : nullptr;
}

// An object that holds the layer type but a null pointer does not count as a layer.
bool IsLayer(const boost::any& object)
{
    const auto* layer = boost::any_cast<ledra::LayerPtr>(&object);
    return layer && *layer;
}

QLabel* FieldLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setProperty("special-style", QStringLiteral("property-label"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Returns the widget it was given, with its own type, so that it can wrap a new expression in one
// line. With NoFocus neither a click nor the Tab key moves the keyboard focus to these controls.
template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setFocusPolicy(Qt::NoFocus);
    return widget;
}

// Changing a dynamic property does not by itself make the style look at the button again;
// unpolishing and polishing it forces the style to be applied with the new value.
void SetIcon(QToolButton* button, const char* icon)
{
    button->setProperty("icon-image", QString::fromLatin1(icon));
    button->style()->unpolish(button);
    button->style()->polish(button);
}

} // namespace

// The widget pointers are owned by Qt through their parents, while the table model, the manager
// and the mappers are owned by value. Members are destroyed in reverse order, so both mappers go
// before the model they are attached to; keep them declared after it.
struct TrackingPanelWidget::Private {
    QPointer<TrackingPanelWidget> self;
    kivo::ElidedLabel* labelBreadcrumb = nullptr;
    QGroupBox* groupBoxStep2 = nullptr;
    QComboBox* comboBoxType = nullptr;
    QComboBox* comboBoxMethod = nullptr;
    QToolButton* toolButtonOptions = nullptr;
    QToolButton* trackButtons[4] = {};
    QComboBox* comboBoxPurpose = nullptr;
    common::LayerComboBox* comboBoxLayer = nullptr;
    QCheckBox* checkBoxXPosition = nullptr;
    QCheckBox* checkBoxYPosition = nullptr;
    QCheckBox* checkBoxRotation = nullptr;
    QCheckBox* checkBoxScale = nullptr;
    QToolButton* toolButtonApply = nullptr;
    PanelModel model;
    QPointer<QActionGroup> actions;
    QPointer<QAction> trackActions[4];
    FeatureTrackingManager manager;
    /// True while the panel reads the shown tracker again after a change made elsewhere: the rows
    /// it sets then are not written back into the tracker nor told to anyone.
    bool reading = false;
    QDataWidgetMapper valueMapper;
    QDataWidgetMapper enableMapper;
};

TrackingPanelWidget::TrackingPanelWidget(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->self = this;
    d->actions = new QActionGroup(this);
    d->actions->setExclusive(false);
    // An action created with an action group as its parent joins that group by itself, so the
    // group's triggered signal reports all four without an addAction call.
    for (int i = 0; i < 4; ++i)
        d->trackActions[i] = new QAction(Tr(kTrackActions[i].text), d->actions);

    setObjectName(QStringLiteral("TrackingPanelWidget"));
    setWindowTitle(Tr("Track"));
    setProperty("fill-background", QStringLiteral("panel"));
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    d->labelBreadcrumb = new kivo::ElidedLabel(this);
    d->labelBreadcrumb->setObjectName(QStringLiteral("labelBreadcrumb"));
    d->labelBreadcrumb->setText(Tr("<Breadcrumb (navigation)>"));
    d->labelBreadcrumb->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    verticalLayout->addWidget(d->labelBreadcrumb);

    // Step 1: track.
    auto* groupBoxStep1 = new QGroupBox(this);
    groupBoxStep1->setObjectName(QStringLiteral("groupBoxStep1"));
    auto* verticalLayout4 = new QVBoxLayout(groupBoxStep1);
    verticalLayout4->setObjectName(QStringLiteral("verticalLayout_4"));
    auto* labelStep1 = new QLabel(Tr("STEP 1 : Track your points"), groupBoxStep1);
    labelStep1->setObjectName(QStringLiteral("labelStep1"));
    labelStep1->setProperty("heading", true);
    verticalLayout4->addWidget(labelStep1);
    auto* widgetStep1 = new QWidget(groupBoxStep1);
    widgetStep1->setObjectName(QStringLiteral("widgetStep1"));
    verticalLayout4->addWidget(widgetStep1);
    auto* gridLayout = new QGridLayout(widgetStep1);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    auto* labelType = FieldLabel(Tr("Type:"), "labelType", widgetStep1);
    d->comboBoxType = Named(new QComboBox(widgetStep1), "comboBoxType");
    d->comboBoxType->addItems({Tr("Single Point (Position Only)"), Tr("Double Points (Position/Scale/Rotation)")});
    labelType->setBuddy(d->comboBoxType);
    gridLayout->addWidget(labelType, 0, 0);
    gridLayout->addWidget(d->comboBoxType, 0, 1, 1, 2);
    auto* labelMethod = FieldLabel(Tr("Method:"), "labelMethod", widgetStep1);
    d->comboBoxMethod = Named(new QComboBox(widgetStep1), "comboBoxMethod");
    d->comboBoxMethod->addItems({Tr("Optical Flow"), Tr("Template Match")});
    labelMethod->setBuddy(d->comboBoxMethod);
    d->toolButtonOptions = Named(new QToolButton(widgetStep1), "toolButtonOptions");
    d->toolButtonOptions->setText(Tr("Options..."));
    d->toolButtonOptions->setToolButtonStyle(Qt::ToolButtonTextOnly);
    gridLayout->addWidget(labelMethod, 1, 0);
    gridLayout->addWidget(d->comboBoxMethod, 1, 1);
    gridLayout->addWidget(d->toolButtonOptions, 1, 2);
    auto* labelTrackControls = FieldLabel(Tr("Track Controls:"), "labelTrackControls", widgetStep1);
    auto* controls = new QWidget(widgetStep1);
    controls->setObjectName(QStringLiteral("widget"));
    auto* controlsLayout = new QHBoxLayout(controls);
    controlsLayout->setContentsMargins(0, 0, 0, 0);
    const char* const buttonNames[] = {"toolButtonPreviousFrame", "toolButtonPlayBackwards", "toolButtonPlay",
                                       "toolButtonNextFrame"};
    for (int i = 0; i < 4; ++i) {
        auto* button = Named(new QToolButton(controls), buttonNames[i]);
        button->setProperty("icon-only", true);
        button->setProperty("no-background", true);
        button->setProperty("icon-image", QString::fromLatin1(kTrackActions[i].icon));
        button->setArrowType(Qt::LeftArrow);
        // A click on the button triggers this action, which reaches StartTracking through the
        // group's signal; the button needs no connection of its own.
        button->setDefaultAction(d->trackActions[i]);
        controlsLayout->addWidget(button);
        d->trackButtons[i] = button;
    }
    controlsLayout->addStretch();
    labelTrackControls->setBuddy(d->trackButtons[0]);
    gridLayout->addWidget(labelTrackControls, 2, 0);
    gridLayout->addWidget(controls, 2, 1, 1, 2);
    verticalLayout->addWidget(groupBoxStep1);

    // Step 2: apply.
    d->groupBoxStep2 = new QGroupBox(this);
    d->groupBoxStep2->setObjectName(QStringLiteral("groupBoxStep2"));
    auto* verticalLayout5 = new QVBoxLayout(d->groupBoxStep2);
    verticalLayout5->setObjectName(QStringLiteral("verticalLayout_5"));
    auto* labelStep2 = new QLabel(Tr("STEP 2 : Apply to layer"), d->groupBoxStep2);
    labelStep2->setObjectName(QStringLiteral("labelStep2"));
    labelStep2->setProperty("heading", true);
    verticalLayout5->addWidget(labelStep2);
    auto* widgetStep2 = new QWidget(d->groupBoxStep2);
    widgetStep2->setObjectName(QStringLiteral("widgetPStep2"));
    verticalLayout5->addWidget(widgetStep2);
    auto* gridLayout2 = new QGridLayout(widgetStep2);
    gridLayout2->setObjectName(QStringLiteral("gridLayout_2"));
    auto* labelPurpose = FieldLabel(Tr("Purpose:"), "labelPurpose", widgetStep2);
    d->comboBoxPurpose = Named(new QComboBox(widgetStep2), "comboBoxPurpose");
    d->comboBoxPurpose->addItems({Tr("Stabilize"), Tr("Transform")});
    labelPurpose->setBuddy(d->comboBoxPurpose);
    gridLayout2->addWidget(labelPurpose, 0, 0);
    gridLayout2->addWidget(d->comboBoxPurpose, 0, 1, 1, 2);
    auto* labelLayer = FieldLabel(Tr("Layer:"), "labelLayer", widgetStep2);
    d->comboBoxLayer = Named(new common::LayerComboBox(widgetStep2), "comboBoxLayer");
    labelLayer->setBuddy(d->comboBoxLayer);
    gridLayout2->addWidget(labelLayer, 1, 0);
    gridLayout2->addWidget(d->comboBoxLayer, 1, 1, 1, 2);
    d->checkBoxXPosition = Named(new QCheckBox(Tr("X-position"), widgetStep2), "checkBoxXPosition");
    d->checkBoxYPosition = Named(new QCheckBox(Tr("Y-position"), widgetStep2), "checkBoxYPosition");
    d->checkBoxRotation = Named(new QCheckBox(Tr("Rotation"), widgetStep2), "checkBoxRotation");
    d->checkBoxScale = Named(new QCheckBox(Tr("Scale"), widgetStep2), "checkBoxScale");
    gridLayout2->addWidget(d->checkBoxXPosition, 2, 1);
    gridLayout2->addWidget(d->checkBoxYPosition, 2, 2);
    gridLayout2->addWidget(d->checkBoxRotation, 3, 1);
    gridLayout2->addWidget(d->checkBoxScale, 3, 2);
    d->toolButtonApply = Named(new QToolButton(widgetStep2), "toolButtonApply");
    d->toolButtonApply->setText(Tr("Apply"));
    d->toolButtonApply->setToolButtonStyle(Qt::ToolButtonTextOnly);
    d->toolButtonApply->setProperty("special-style", QStringLiteral("bloated"));
    d->toolButtonApply->setProperty("icon-image", QString());
    gridLayout2->addWidget(d->toolButtonApply, 4, 1);
    verticalLayout->addWidget(d->groupBoxStep2);
    verticalLayout->addStretch();

    d->comboBoxLayer->SetFilter(common::LayerListEditor({0, 4, 5, 6}, {0, 1, 2}));

    d->valueMapper.setModel(&d->model);
    // With vertical orientation the mapper takes rows as sections and columns as records, so the
    // second argument of addMapping is a row and moving to the first record selects column 0.
    d->valueMapper.setOrientation(Qt::Vertical);
    d->valueMapper.setItemDelegate(new kivo::WidgetMapperDelegate(this));
    d->valueMapper.addMapping(d->comboBoxType, PanelModel::RowTypeText);
    d->valueMapper.addMapping(d->comboBoxMethod, PanelModel::RowMethodText);
    d->valueMapper.addMapping(d->comboBoxPurpose, PanelModel::RowPurposeText);
    d->valueMapper.addMapping(d->comboBoxLayer, PanelModel::RowDestinationLayer, "layer");
    d->valueMapper.addMapping(d->checkBoxXPosition, PanelModel::RowApplyX);
    d->valueMapper.addMapping(d->checkBoxYPosition, PanelModel::RowApplyY);
    d->valueMapper.addMapping(d->checkBoxRotation, PanelModel::RowApplyRotation);
    d->valueMapper.addMapping(d->checkBoxScale, PanelModel::RowApplyScale);
    d->valueMapper.addMapping(d->labelBreadcrumb, PanelModel::RowBreadcrumb, "text");
    // Mapping the panel's own visible property makes the table decide whether it is shown: writing
    // the property calls the setVisible override below, which tests the same row again.
    d->valueMapper.addMapping(this, PanelModel::RowHasTracker, "visible");
    // QDataWidgetMapper allows only one section for each widget and one widget for each section.
    // The rotation and scale boxes and the layer box already have their values mapped above, so
    // their enabled state needs a second mapper. For the same reason the rotation and scale boxes
    // use two separate rows for the double points condition.
    d->enableMapper.setModel(&d->model);
    d->enableMapper.setOrientation(Qt::Vertical);
    d->enableMapper.addMapping(d->checkBoxRotation, PanelModel::RowIsDoublePoints, "enabled");
    d->enableMapper.addMapping(d->checkBoxScale, PanelModel::RowIsDoublePointsToo, "enabled");
    d->enableMapper.addMapping(d->comboBoxLayer, PanelModel::RowIsTransform, "enabled");
    d->enableMapper.addMapping(d->toolButtonApply, PanelModel::RowApplyAllowed, "enabled");
    d->enableMapper.addMapping(d->groupBoxStep2, PanelModel::RowHasTrack, "enabled");

    // A mapper fills its widgets when it is given a current index, so each one is sent back to the
    // first record after a reset of the table.
    connect(&d->model, &QAbstractItemModel::modelReset, &d->valueMapper, &QDataWidgetMapper::toFirst);
    connect(&d->model, &QAbstractItemModel::modelReset, &d->enableMapper, &QDataWidgetMapper::toFirst);
    connect(d->actions, &QActionGroup::triggered, this, [this](QAction* action) { StartTracking(action); });
    // This is the way back to the tracker: whatever changes a row, be it the delegate or the layer
    // box, ends up in OnModelDataChanged.
    connect(&d->model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles) {
                OnModelDataChanged(topLeft, bottomRight, roles);
            });
    // The delegate writes the combo boxes' texts and the check states (their user properties) as
    // the user changes them; the layer combo box tells its layer itself.
    connect(d->comboBoxLayer, &common::LayerComboBox::LayerChanged, this, [this](const ledra::LayerPtr& layer) {
        d->model.setData(d->model.index(PanelModel::RowDestinationLayer, 0), QVariant::fromValue(layer), Qt::EditRole);
    });
    connect(d->toolButtonApply, &QToolButton::clicked, this, [this] { Apply(); });
    connect(d->toolButtonOptions, &QToolButton::clicked, this, [this] { OpenOptions(); });
    connect(&d->manager, &FeatureTrackingManager::SignalTrackingStarted, this,
            [this](Engine::Direction direction, Engine::Duration duration) { OnTrackingStarted(direction, duration); });
    connect(&d->manager, &FeatureTrackingManager::SignalTrackingEnded, this,
            [this](Engine::FinishReason reason) { OnTrackingEnded(reason); });

    // Comes last, when the mappers and the connections are in place to react to it.
    d->model.Reset();
}

TrackingPanelWidget::~TrackingPanelWidget() = default;

// Null when the panel has no model or when its model is not a composition model; the callers test
// for that before they use it.
std::shared_ptr<CompositionModel> TrackingPanelWidget::ShotModel() const
{
    return std::dynamic_pointer_cast<CompositionModel>(Model());
}

// A request to show the panel is granted only while a tracker is set, so a caller that shows it
// without one leaves it hidden. Hiding always goes through.
void TrackingPanelWidget::setVisible(bool visible)
{
    QWidget::setVisible(visible && d && d->model.Flag(PanelModel::RowHasTracker));
}

// Reports rows as changed without setting them, so that the enable mapper reads them again and
// updates the widgets bound to them. It is called after events that can alter these conditions,
// such as the end of a run or a keyframe change. None of these rows has a case in
// OnModelDataChanged, so the announcement writes nothing to the tracker.
void TrackingPanelWidget::AnnounceTrackRows()
{
    for (int row : {PanelModel::RowHasTrack, PanelModel::RowIsTransform, PanelModel::RowIsDoublePoints,
                    PanelModel::RowIsDoublePointsToo, PanelModel::RowApplyAllowed}) {
        const QModelIndex at = d->model.index(row, 0);
        emit d->model.dataChanged(at, at, {});
    }
}

// Reduces the selection to trackers: each selected row is followed up to its tracker row, and rows
// without one are skipped, such as properties that belong to something else. The set drops
// duplicates, so two selected points of one tracker still count as a single tracker.
void TrackingPanelWidget::UpdateFromSelection(const std::shared_ptr<CompositionModel>& model)
{
    const QList<qvtl::QvID> ids = common::TimelineSelection::ItemsOfTypes(
        model->Selection(), {kTrackerType, kTrackingPointType, kPropertyRowType, kGroupRowType});
    std::set<ledra::TrackerPtr> trackers;
    for (const qvtl::QvID& id : ids) {
        const auto row = model->TreeItemForID(id);
        if (!row)
            continue;
        const auto trackerRow = common::TreeItem::FindAncestorByDataType(row, kTrackerType);
        if (!trackerRow)
            continue;
        const boost::any object = model->Object(trackerRow->ID(), kLayerLookupType);
        if (const auto* tracker = boost::any_cast<ledra::TrackerPtr>(&object); tracker && *tracker)
            trackers.insert(*tracker);
    }
    // Covers both an empty result and several trackers; the panel can edit just one, so either
    // case clears it.
    if (trackers.size() != 1) {
        d->model.Reset();
        return;
    }
    const ledra::TrackerPtr tracker = *trackers.begin();
    // A destination that has been deleted is forgotten.
    if (!tracker->DestinationLayerID().IsNull() && !model->TreeItemForID(tracker->DestinationLayerID()))
        tracker->ClearDestinationLayerID();
    d->model.SetTracker(tracker, model);
    AnnounceTrackRows();
}

// Refills the layer list for the shown tracker. The tracker's own layer is handed to Populate
// unless the purpose is Stabilize, so the list has to be rebuilt whenever the purpose or the
// tracker changes.
void TrackingPanelWidget::RefreshLayerComboBox(const std::shared_ptr<CompositionModel>& model)
{
    const auto tracker = d->model.CurrentTracker();
    if (!tracker || !model)
        return;
    // Without the blocker, a LayerChanged sent while the list is being filled would be taken for a
    // user's choice and written to the destination row.
    const QSignalBlocker blocker(d->comboBoxLayer);
    const ledra::LayerPtr own = LayerOf(*model, tracker->ParentLayerID());
    d->comboBoxLayer->Populate(model->Composition(),
                               d->model.CurrentPurpose() != ledra::Tracker::Stabilize ? own : nullptr);
}

// Checks the points at the current frame before it calls the manager, so that a problem can be
// explained in detail. Nothing happens without a tracker, a composition model or a layer, or while
// a run is already going on.
void TrackingPanelWidget::StartTracking(QAction* action)
{
    const auto tracker = d->model.CurrentTracker();
    const auto model = ShotModel();
    if (!tracker || !model || d->manager.IsTracking())
        return;
    const auto layer = d->model.data(d->model.index(PanelModel::RowTrackerLayer, 0)).value<ledra::LayerPtr>();
    if (!layer)
        return;
    // The check needs the playhead in the layer's own time, not in that of the composition.
    const int frame = layer->PlayheadRelativeTime(model->Project()->Assets());
    int problems =
        common::DataUtilities::TrackingPointProblems(frame, tracker->PrimaryTrackingPoint(), layer, model->Document());
    // A second point that is absent or not visible must not hold tracking back, so its problems
    // are added only when it is shown.
    if (tracker->SecondaryTrackingPoint() && tracker->SecondaryTrackingPoint()->IsVisible())
        problems |= common::DataUtilities::TrackingPointProblems(frame, tracker->SecondaryTrackingPoint(), layer,
                                                                 model->Document());
    if (problems > 0) {
        // Several bits can be set at once, but only the first match in table order is reported. If
        // both TrackingNoVideo and TrackingFeatureTooSmall are set, the user reads only that the
        // layer has no video.
        for (const Reason& reason : kReasons) {
            if (problems & reason.bit) {
                QMessageBox::warning(window(), QString(),
                                     Tr("Tracking could not start because %1").arg(Tr(reason.text)), QMessageBox::Ok);
                return;
            }
        }
    }
    // The signal delivers just the action, so its position is looked up to find the direction and
    // duration. It stays at -1 for an action that is not one of the four.
    int which = -1;
    for (int i = 0; i < 4; ++i) {
        if (d->trackActions[i] == action)
            which = i;
    }
    if (which < 0)
        return;
    // The options are loaded anew for each run, so what the settings dialog has saved applies from
    // the next start.
    const auto result = d->manager.Start(model, tracker, common::DataUtilities::LoadTrackingOptions(),
                                         kTrackActions[which].direction, kTrackActions[which].duration);
    if (result == Engine::Started)
        return;
    QString why;
    switch (result) {
    case Engine::NoVideo: why = Tr("There is no video to track."); break;
    case Engine::InvalidStartFrame: why = Tr("The start frame is invalid."); break;
    case Engine::InvalidDirection: why = Tr("The direction is invalid for the start frame."); break;
    default: break;
    }
    QMessageBox::warning(window(), QString(), Tr("Tracking could not be started because %1").arg(why), QMessageBox::Ok);
}

// Only a continuous run changes an icon: button 1 for backward, button 2 for forward. A run of one
// frame leaves the buttons alone. The layer panel is then requested through the document, if there
// is one with a controller.
void TrackingPanelWidget::OnTrackingStarted(Engine::Direction direction, Engine::Duration duration)
{
    if (duration == Engine::Continuous)
        SetIcon(d->trackButtons[direction == Engine::Backward ? 1 : 2], "pause");
    const auto model = ShotModel();
    const auto document = model ? model->Document() : nullptr;
    if (document && document->SignalSlotController())
        emit document->SignalSlotController()->SignalSetCurrentPanel(common::PanelTypeLayer);
}

void TrackingPanelWidget::OnTrackingEnded(Engine::FinishReason reason)
{
    // The reason does not tell which direction was running, so both continuous buttons get their
    // own icons back.
    SetIcon(d->trackButtons[1], "play-backwards");
    SetIcon(d->trackButtons[2], "play");
    if (reason == Engine::Failed) {
        QMessageBox::critical(window(), QString(), Tr("There was a problem tracking the layer."), QMessageBox::Ok);
        return;
    }
    // The run may have produced the first keyframes, on which the second step of the panel
    // depends.
    AnnounceTrackRows();
}

// Writes one changed row into the tracker and tells the model about it. Only the top left index is
// looked at, so each change has to be announced for its own row. Rows without a case, such as the
// text rows and those from AnnounceTrackRows, return early and send no message. The reading flag
// breaks the loop in which a value just taken from the tracker would be written to it again.
void TrackingPanelWidget::OnModelDataChanged(const QModelIndex& topLeft, const QModelIndex&, const QVector<int>&)
{
    const auto tracker = d->model.CurrentTracker();
    const auto model = ShotModel();
    if (!tracker || !model || d->reading)
        return;
    // Blocks this panel as an observer until the method returns, so that the message sent below
    // does not come back to it through OnMessage. If it is already blocked, no second guard is
    // needed.
    std::unique_ptr<common::CommonModel::Observer::BlockGuard> guard;
    if (!IsBlocked())
        guard = std::make_unique<common::CommonModel::Observer::BlockGuard>(this);
    const auto row = [this](int r) { return d->model.data(d->model.index(r, 0)); };
    int field = 0;
    switch (topLeft.row()) {
    case PanelModel::RowType:
        tracker->SetType(row(PanelModel::RowType).value<ledra::Tracker::TrackerType>());
        field = FieldType;
        break;
    case PanelModel::RowMethod:
        tracker->SetMethod(row(PanelModel::RowMethod).value<ledra::Tracker::TrackerMethod>());
        field = FieldMethod;
        break;
    case PanelModel::RowPurpose:
        tracker->SetPurpose(row(PanelModel::RowPurpose).value<ledra::Tracker::TrackerPurpose>());
        field = FieldPurpose;
        break;
    case PanelModel::RowDestinationLayer: {
        const auto layer = row(PanelModel::RowDestinationLayer).value<ledra::LayerPtr>();
        if (layer)
            tracker->SetDestinationLayerID(layer->ID());
        else
            tracker->ClearDestinationLayerID();
        field = FieldDestination;
        break;
    }
    case PanelModel::RowApplyX:
    case PanelModel::RowApplyY:
    case PanelModel::RowApplyRotation:
    case PanelModel::RowApplyScale:
        // The four boxes form one bit mask, so it is built from all of them whichever one changed.
        // X-position and rotation together give 1 + 4 = 5; OnMessage takes the mask apart with the
        // same bits.
        tracker->SetTransformationOptions((d->model.Flag(PanelModel::RowApplyX) ? 1u : 0u)
                                          | (d->model.Flag(PanelModel::RowApplyY) ? 2u : 0u)
                                          | (d->model.Flag(PanelModel::RowApplyRotation) ? 4u : 0u)
                                          | (d->model.Flag(PanelModel::RowApplyScale) ? 8u : 0u));
        field = FieldOptions;
        break;
    default: return;
    }
    common::FieldChangeMsg message;
    message.type = kTrackerType;
    message.id = tracker->ID();
    message.object = tracker;
    message.field = field;
    model->Notify(message);
    // OnMessage does this for a purpose changed elsewhere; for a change made here the panel is
    // blocked, so the list is refreshed directly.
    if (field == FieldPurpose)
        RefreshLayerComboBox(model);
}

// The busy cursor lasts until the method returns, by whichever path. Transform needs a destination
// layer and does nothing without one, while Stabilize goes ahead without asking for it.
void TrackingPanelWidget::Apply()
{
    const kivo::CursorUtilities::AutoRevertCursor busy(Qt::BusyCursor);
    const auto tracker = d->model.CurrentTracker();
    const auto model = ShotModel();
    if (!tracker || !model)
        return;
    if (tracker->Purpose() == ledra::Tracker::Stabilize)
        ApplyStabilize(model, tracker);
    else if (tracker->Purpose() == ledra::Tracker::Transform && !tracker->DestinationLayerID().IsNull())
        ApplyTransform(model, tracker);
}

// The options are not kept in the panel: the dialog's signal saves them, and both this method and
// StartTracking load them from there.
void TrackingPanelWidget::OpenOptions()
{
    auto* dialog = new TrackingSettingsDialog(common::DataUtilities::LoadTrackingOptions(), window());
    connect(dialog, &TrackingSettingsDialog::SetTrackingOptions, this,
            [](const ledra::TrackingOptions& options) { common::DataUtilities::SaveTrackingOptions(options); });
    dialog->exec();
}

// Brings the panel up to date with changes made elsewhere. Each message is cast according to its
// type, so a case must match the class that carries that type. Field values are read from the
// shown tracker and not from the message, so a change to another tracker merely sets the same
// values again.
void TrackingPanelWidget::OnMessage(const common::Message& message)
{
    const auto model = ShotModel();
    if (!model)
        return;
    const auto tracker = d->model.CurrentTracker();
    // Sets a row with the reading flag raised, so the widgets follow while OnModelDataChanged
    // ignores the change. The earlier flag value is put back, not simply false, so that a nested
    // call does not lower it too soon.
    const auto set = [this](int row, const QVariant& value) {
        const bool reading = d->reading;
        d->reading = true;
        d->model.setData(d->model.index(row, 0), value, Qt::EditRole);
        d->reading = reading;
    };
    // Uses the tracker without a test, so it may be called only after the null check in the field
    // change case. A tracker with no destination gives a null layer, which empties the row.
    const auto destination = [&] { return QVariant::fromValue(LayerOf(*model, tracker->DestinationLayerID())); };
    switch (message.Type()) {
    case common::MsgFieldChange: {
        if (!tracker)
            return;
        const auto& change = static_cast<const common::FieldChangeMsg&>(message);
        switch (change.field) {
        case 2505:
        case 3000:
        case 7000:
        case 7006:
            d->comboBoxLayer->Refresh();
            {
                const QModelIndex at = d->model.index(PanelModel::RowBreadcrumb, 0);
                emit d->model.dataChanged(at, at, {});
            }
            break;
        // Returns at once, so this field does not even cause the track rows to be announced.
        case 5600: return;
        case FieldType: set(PanelModel::RowType, QVariant::fromValue(tracker->Type())); break;
        case FieldMethod: set(PanelModel::RowMethod, QVariant::fromValue(tracker->Method())); break;
        case FieldPurpose:
            set(PanelModel::RowPurpose, QVariant::fromValue(tracker->Purpose()));
            // Back to Transform, the tracker's destination shows again.
            if (tracker->Purpose() == ledra::Tracker::Transform)
                set(PanelModel::RowDestinationLayer, destination());
            RefreshLayerComboBox(model);
            break;
        case FieldDestination: set(PanelModel::RowDestinationLayer, destination()); break;
        case FieldOptions: {
            // The mask is copied before the first row is set, and the reading flag matters here:
            // without it, setting the first row would write back a mask mixed from one new and
            // three old boxes. A mask of 5 checks X-position and rotation and clears the other
            // two.
            const unsigned options = tracker->TransformationOptions();
            set(PanelModel::RowApplyX, bool(options & 1u));
            set(PanelModel::RowApplyY, bool(options & 2u));
            set(PanelModel::RowApplyRotation, bool(options & 4u));
            set(PanelModel::RowApplyScale, bool(options & 8u));
            break;
        }
        default: break;
        }
        AnnounceTrackRows();
        return;
    }
    case common::MsgInsertKeyFrame:
    case common::MsgRemoveKeyFrame: {
        if (!tracker)
            return;
        // Only the primary point's keyframes decide whether there is a track.
        if (static_cast<const common::KeyFrameMsg&>(message).id == tracker->PrimaryTrackingPoint()->ID())
            AnnounceTrackRows();
        return;
    }
    // The order matters: RefreshLayerComboBox reads the current tracker and its purpose, so the
    // selection has to be resolved first.
    case common::MsgSelectionChanged:
        UpdateFromSelection(model);
        RefreshLayerComboBox(model);
        return;
    // A layer that is added or removed changes what the list contains, so it is filled again;
    // other objects are of no concern to it.
    case common::MsgInsert:
        if (IsLayer(static_cast<const common::InsertMsg&>(message).object))
            RefreshLayerComboBox(model);
        return;
    case common::MsgRemove:
        if (IsLayer(static_cast<const common::RemoveMsg&>(message).object))
            RefreshLayerComboBox(model);
        return;
    // A move leaves the set of layers as it was, so a refresh is enough.
    case common::MsgMove:
        if (IsLayer(static_cast<const common::MoveMsg&>(message).object))
            d->comboBoxLayer->Refresh();
        return;
    default: return;
    }
}

// Any model that is not a composition model, null included, clears the panel. Otherwise the new
// model's selection decides at once which tracker is shown.
void TrackingPanelWidget::ModelChanged(const std::shared_ptr<common::CommonModel>&,
                                       const std::shared_ptr<common::CommonModel>& newModel)
{
    const auto model = std::dynamic_pointer_cast<CompositionModel>(newModel);
    if (!model) {
        d->model.Reset();
        return;
    }
    // The layer list is filled from the new composition before a tracker is set, so that the
    // destination row meets a list it can belong to.
    d->comboBoxLayer->Populate(model->Composition(), nullptr);
    UpdateFromSelection(model);
    AnnounceTrackRows();
}

} // namespace kesp::ui::composition
