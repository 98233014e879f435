#include "inspector/TimelinePropertyTree.h"

#include "commands/KeyFrameActions.h"
#include "commands/MergePropertyCmd.h"
#include "commands/SetFieldCmd.h"
#include "commands/SetPropertyCmd.h"
#include "common/AheadOfPaintCall.h"
#include "common/CommandProcessor.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/KespSignals.h"
#include "common/KeyFrameMsg.h"
#include "common/MoveMsg.h"
#include "common/PanelType.h"
#include "common/PropertyChangeMsg.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/ShortcutsController.h"
#include "common/SignalSlotController.h"
#include "common/TimelineModel.h"
#include "common/TovelPlaybackData.h"
#include "common/application/KespDocument.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/PropertyTreeItemModel.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/ColorEditorWidget.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/kivo/InLineEdit.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/CompositionRenderSettings.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/plugin/AbstractPlugin.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/PropertyTreeItemDelegate.h"
#include "inspector/PropertyTreeTitleWidget.h"
#include "inspector/PropertyTreeWidget.h"
#include "inspector/TimelineDelegates.h"
#include "inspector/editors/ChannelEditorWidget.h"
#include "inspector/editors/MaskComboBox.h"
#include "inspector/editors/OpenGLEditorWidget.h"
#include "inspector/editors/PresetEditorWidget.h"
#include "inspector/editors/SequenceObjectComboBox.h"
#include "inspector/editors/colour/ColorWheelsEditorWidget.h"
#include "inspector/editors/colour/HistogramLevelsWidget.h"
#include "inspector/editors/colour/TonalRangeCurveWidget.h"
#include "widgets/Drag.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUndoStack>

#include <boost/any.hpp>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kesp::ui::common {

namespace {

constexpr int FieldExpansion = 5600;
constexpr int KindKeyFrame = 2300;
constexpr int KindProperty = 2111;

using Selection = QHash<int, QList<qvtl::QvID>>;

/// The row of the object that owns `item`, its kind and the object itself.
struct RowOwner {
    std::shared_ptr<TreeItem> row;
    int type = 0;
    boost::any object;
};

RowOwner ResolveOwner(const TimelineModel& model, const TreeItem& item)
{
    RowOwner owner;
    owner.row = model.ItemForObject(item.OwnerID());
    if (!owner.row)
        throw std::logic_error("owner row not found");
    owner.type = owner.row->Kind();
    owner.object = model.Object(owner.row->ID(), owner.type);
    return owner;
}

bool UseLinearColor(const TimelineModel& model)
{
    const std::shared_ptr<ledra::Project>& project = model.Project();
    return project && project->Settings().UseLinearColor();
}

/// The int of a field that holds one of the data model's enumerations; false otherwise.
bool EnumerationValue(const boost::any& value, int& number)
{
    if (const auto* blend = boost::any_cast<ledra::Blend>(&value))
        number = int(*blend);
    else if (const auto* dimensions = boost::any_cast<ledra::LayerDimensions>(&value))
        number = int(*dimensions);
    else if (const auto* orient = boost::any_cast<ledra::AutoOrient>(&value))
        number = int(*orient);
    else if (const auto* axis = boost::any_cast<ledra::AutoOrientPathAxis>(&value))
        number = int(*axis);
    else if (const auto* light = boost::any_cast<ledra::LightType>(&value))
        number = int(*light);
    else if (const auto* falloff = boost::any_cast<ledra::CompositionRenderSettings::FalloffType>(&value))
        number = int(*falloff);
    else
        return false;
    return true;
}

/// `number` in the enumeration type that `like` holds (`like` itself for other types).
boost::any AsEnumerationLike(const boost::any& like, int number)
{
    if (boost::any_cast<ledra::Blend>(&like))
        return ledra::Blend(number);
    if (boost::any_cast<ledra::LayerDimensions>(&like))
        return ledra::LayerDimensions(number);
    if (boost::any_cast<ledra::AutoOrient>(&like))
        return ledra::AutoOrient(number);
    if (boost::any_cast<ledra::AutoOrientPathAxis>(&like))
        return ledra::AutoOrientPathAxis(number);
    if (boost::any_cast<ledra::LightType>(&like))
        return ledra::LightType(number);
    if (boost::any_cast<ledra::CompositionRenderSettings::FalloffType>(&like))
        return ledra::CompositionRenderSettings::FalloffType(number);
    return boost::any();
}

/// Whether the model's selection holds the row under `dataType` (2110 field rows, 2111 property
/// rows).
bool IsRowSelected(const TimelineModel& model, const std::shared_ptr<TreeItem>& item, int dataType)
{
    const auto list = model.Selection().find(dataType);
    if (list == model.Selection().end())
        return false;
    for (const qvtl::QvID& id : list.value()) {
        const boost::any object = model.Object(id, dataType);
        const auto* row = boost::any_cast<std::shared_ptr<TreeItem>>(&object);
        if (row && *row == item)
            return true;
    }
    return false;
}

void SelectRow(TimelineModel& model, const std::shared_ptr<TreeItem>& item, int dataType)
{
    SelectionChangedMsg message(dataType, item->ID(), qvtl::QvID::Null());
    model.Notify(message);
}

/// The linked-scale key of a scale row; boost::bad_any_cast without a linked-scale editor.
const std::string& LinkedScaleKey(const TreeItem& item)
{
    return boost::any_cast<const kivo::Scale3DLinkedEditor&>(item.Editor()).LinkKey();
}

bool IsLayerKind(int kind) { return kind >= 1500 && kind <= 1507; }

/// Tells the trees of the model that the row's expansion changed.
void PostExpansion(const std::shared_ptr<TimelineModel>& model, const std::shared_ptr<TreeItem>& row)
{
    FieldChangeMsg message;
    message.type = 2500;
    message.id = row->ID();
    message.object = row;
    message.field = FieldExpansion;
    message.marker = 1;
    model->Notify(message);
}

/// Turns the tree's painting off for a scope; a tree destroyed meanwhile is not touched again.
class UpdatesBlocker {
public:
    explicit UpdatesBlocker(QWidget* widget)
        : m_widget(widget)
        , m_wasEnabled(widget->updatesEnabled())
    {
        if (m_wasEnabled)
            widget->setUpdatesEnabled(false);
    }
    UpdatesBlocker(const UpdatesBlocker&) = delete;
    UpdatesBlocker& operator=(const UpdatesBlocker&) = delete;
    ~UpdatesBlocker()
    {
        if (m_wasEnabled && m_widget)
            m_widget->setUpdatesEnabled(true);
    }

private:
    QPointer<QWidget> m_widget;
    bool m_wasEnabled = false;
};

} // namespace

boost::any TimelinePropertyTree::ReadRowValue(const std::shared_ptr<TimelineModel>& model,
                                              const std::shared_ptr<TreeItem>& item)
{
    if (item->RowKindOf() != TreeItem::RowField && item->RowKindOf() != TreeItem::RowProperty)
        throw std::runtime_error("no editor value");
    const RowOwner owner = ResolveOwner(*model, *item);
    if (item->RowKindOf() == TreeItem::RowField) {
        boost::any value = DataUtilities::GetField(owner.type, owner.object, item->FieldID());
        int number = 0;
        if (boost::any_cast<kivo::IntegerListEditor>(&item->Editor()) && EnumerationValue(value, number))
            return number;
        return value;
    }
    if (item->RowKindOf() == TreeItem::RowProperty) {
        const std::shared_ptr<ledra::PropertyManager> manager =
            DataUtilities::PropertyManager(owner.type, owner.object);
        const int time = model->ObjectTimeRange(owner.row->ID()).playheadTime;
        const ledra::PropertyValue value = manager->ValueAtTime(item->PropertyKey(), UseLinearColor(*model), time);
        if (const auto* scale = boost::get<ledra::Scale3D>(&value)) {
            Scale3DLinked linked;
            linked.scale = *scale;
            linked.linked = PropertyStaticBool(*manager, LinkedScaleKey(*item).c_str()) != 0;
            return linked;
        }
        return DataUtilities::ValueToAny(value);
    }
    throw std::runtime_error("no editor value");
}

void TimelinePropertyTree::CommitRowValue(const std::shared_ptr<TimelineModel>& model,
                                          const std::shared_ptr<TreeItem>& item, const boost::any& value)
{
    if (item->RowKindOf() != TreeItem::RowField && item->RowKindOf() != TreeItem::RowProperty)
        throw std::runtime_error("no editor value");
    const RowOwner owner = ResolveOwner(*model, *item);
    if (item->RowKindOf() == TreeItem::RowField) {
        if (!IsRowSelected(*model, item, TypeFieldRow))
            SelectRow(*model, item, TypeFieldRow);
        const boost::any old = DataUtilities::GetField(owner.type, owner.object, item->FieldID());
        boost::any newValue = value;
        if (boost::any_cast<kivo::IntegerListEditor>(&item->Editor())) {
            int unused = 0;
            if (const auto* number = boost::any_cast<int>(&value); number && EnumerationValue(old, unused))
                newValue = AsEnumerationLike(old, *number);
        }
        CommonModel::Push(model,
                          new SetFieldCmd(model, owner.type, owner.object, item->FieldID(), newValue, old, nullptr));
        return;
    }
    if (item->RowKindOf() != TreeItem::RowProperty)
        throw std::runtime_error("no editor value");

    if (!IsRowSelected(*model, item, TypePropertyRow))
        SelectRow(*model, item, TypePropertyRow);
    if (!value.empty()) {
        const auto* linked = boost::any_cast<Scale3DLinked>(&value);
        const ledra::PropertyValue property =
            linked ? ledra::PropertyValue(linked->scale) : DataUtilities::AnyToValue(value);
        const int time = model->ObjectTimeRange(owner.row->ID()).playheadTime;
        auto command = std::make_unique<MergePropertyCmd>(model, owner.type, owner.object, item->PropertyKey(),
                                                          item->Label(), time, property);
        const std::vector<ledra::KeyFramePtr> keyFrames = command->KeyFrames();
        if (linked) {
            const QString label = QCoreApplication::translate("TimelinePropertyTree", "Link Scale");
            auto* link = new SetPropertyCmd(model, owner.type, owner.object, LinkedScaleKey(*item), label,
                                            ledra::PropertyValue(linked->linked), command.get(), false);
            link->setText(label);
        }
        if (item->ItemFlags() & TreeItem::ItemNoUndo)
            command->redo();
        else
            CommonModel::Push(model, command.release());
        if (!keyFrames.empty()) {
            Selection selection;
            selection[TypePropertyRow].append(item->ID());
            QList<qvtl::QvID>& keys = selection[TypeKeyFrame];
            for (const ledra::KeyFramePtr& keyFrame : keyFrames)
                keys.append(keyFrame->ID());
            SelectionChangedMsg message(selection, TypeNone, qvtl::QvID::Null(), 0, 2);
            model->Notify(message);
        }
    } else {
        PropertyChangeMsg message;
        message.type = owner.type;
        message.id = DataUtilities::ObjectID(owner.type, owner.object);
        message.object = owner.object;
        message.property = item->PropertyKey();
        message.marker = 1;
        model->Notify(message);
    }
    if (const auto* effect = boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(&owner.object); effect && *effect)
        (*effect)->PropertyChanged(item->PropertyKey(), 0);
}

int PropertyStaticBool(ledra::PropertyManager& manager, const char* key)
{
    return boost::get<bool>(manager.StaticValue(key)) ? 1 : 0;
}

struct TimelinePropertyTree::Private {
    QPointer<PropertyTreeItemDelegate> delegate;
    QTimer layerListTimer;
    /// The end of a step that renumbered layer rows (see `FinishStep`).
    std::unique_ptr<AheadOfPaintCall> layerListRefresh;
    /// The width the header's last section had when the rows last began to change (-1 once it
    /// was reported resized since), to tell the header's restretch after the change from a
    /// real change of the column.
    int lastSectionWidth = -1;
    QTimer maskListTimer;
    QTimer sequenceObjectListTimer;
    QPointer<QAction> filterAction;
    int filterMode = FilterNone;
    qvtl::QvID shortcutContext = qvtl::QvID::Null();
    bool largeEditors = false;
    QMetaObject::Connection revealConnection;
    /// The rows inserted while a command runs: their spans, expansion and editors are set up
    /// together when the command's step ends (laid out once, not once per row).
    std::vector<std::weak_ptr<TreeItem>> insertedRows;
    /// A hidden tree's geometry, left for the end of the step as the inserted rows are.
    bool geometriesPending = false;
    QMetaObject::Connection stepConnection;
    /// The end of a step that the undo stack does not announce (a command that failed or
    /// recorded nothing): the next turn of the event loop.
    QTimer stepEndTimer;
    /// The number in the shot each layer row was last refreshed for (its row shows "number.
    /// name"): a change of the layer list refreshes the rows whose number changed. Emptied with
    /// the model.
    struct ShownLayer {
        int position = -1;
        /// The refresh that last found the layer in the shot.
        uint64_t pass = 0;
    };
    std::unordered_map<qvtl::QvID, ShownLayer> shownLayers;
    uint64_t layerListPass = 0;
    /// The next refresh of the layer list updates every layer row (a change that may alter
    /// any row, such as a layer's dimensions).
    bool refreshEveryLayerRow = true;
    /// Whether a reset of the filter model opens the rows it brings (connected once).
    bool resetOpensRows = false;
};

TimelinePropertyTree::TimelinePropertyTree(QWidget* parent)
    : PropertyTree(parent)
    , d(std::make_unique<Private>())
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setDragEnabled(true);
    viewport()->setAcceptDrops(true);
    setMinimumWidth(175);

    auto* header = new KespHeaderView(this);
    header->setStretchLastSection(true);
    header->setTextElideMode(Qt::ElideRight);
    setHeader(header);
    // A change of the rows makes the header put its stretched last section back to the width
    // it had before stretching and stretch it again at the next layout, reporting it resized to
    // the width it shows: the view would repaint the column for that, after the paint of the
    // change. Only a real change of a column's width reaches the view. (The proxy's signals
    // reach this tree before the header, which connects to them when the model is set.)
    connect(FilterProxyModel(), &QAbstractItemModel::layoutAboutToBeChanged, this, [this, header] {
        d->lastSectionWidth = header->count() > 0 ? header->sectionSize(header->logicalIndex(header->count() - 1)) : -1;
    });
    disconnect(header, SIGNAL(sectionResized(int, int, int)), this, SLOT(columnResized(int, int, int)));
    connect(header, &QHeaderView::sectionResized, this, [this, header](int column, int oldSize, int newSize) {
        if (header->count() > 0 && column == header->logicalIndex(header->count() - 1)
            && std::exchange(d->lastSectionWidth, -1) == newSize)
            return;
        columnResized(column, oldSize, newSize);
    });

    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) { OnExpandedOrCollapsed(index, true); });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { OnExpandedOrCollapsed(index, false); });
    setDefaultDropAction(Qt::MoveAction);

    for (QTimer* timer : {&d->layerListTimer, &d->maskListTimer, &d->sequenceObjectListTimer}) {
        timer->setSingleShot(true);
        timer->setInterval(0);
    }
    d->stepEndTimer.setSingleShot(true);
    d->stepEndTimer.setInterval(0);
    connect(&d->stepEndTimer, &QTimer::timeout, this, &TimelinePropertyTree::FinishStep);
    connect(&d->layerListTimer, &QTimer::timeout, this, &TimelinePropertyTree::RefreshLayerList);
    connect(&d->maskListTimer, &QTimer::timeout, this, &TimelinePropertyTree::MaskListDidChange);
    connect(&d->sequenceObjectListTimer, &QTimer::timeout, this, [this] {
        const auto model = Model();
        if (model && model->ModelKind() == CommonModel::ModelEditingSequence)
            emit SequenceObjectListDidChange();
    });
    connect(this, &QAbstractItemView::doubleClicked, this, &TimelinePropertyTree::OnDoubleClicked);

    d->filterAction = new QAction(tr("Filter: Animated"), this);
    d->filterAction->setAutoRepeat(false);
    d->filterAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(d->filterAction);
    connect(d->filterAction, &QAction::triggered, this, [this] {
        const int next = d->filterMode == FilterNone ? FilterAnimated
            : d->filterMode == FilterAnimated        ? FilterModified
                                                     : FilterNone;
        SetFilterMode(next);
    });
}

TimelinePropertyTree::~TimelinePropertyTree()
{
    // The observer base leaves the model after this body; nothing may reach the tree then.
    Detach();
}

PropertyTreeItemDelegate* TimelinePropertyTree::Delegate() const { return d->delegate; }

std::shared_ptr<TreeItem> TimelinePropertyTree::ItemAt(const QPoint& viewportPos) const
{
    const QModelIndex index = indexAt(viewportPos);
    if (index.isValid())
        return ItemFromIndex(index);
    return SourceModel() ? SourceModel()->RootItem() : nullptr;
}

bool TimelinePropertyTree::LargeEditors() const { return d->largeEditors; }

void TimelinePropertyTree::SetLargeEditors(bool large)
{
    d->largeEditors = large;
    if (d->delegate) {
        d->delegate->SetLargeEditors(large);
        emit d->delegate->ResizeEditors();
    }
}

QAction* TimelinePropertyTree::FilterAction() const { return d->filterAction; }

int TimelinePropertyTree::CurrentFilterMode() const { return d->filterMode; }

// The model and its messages.

void TimelinePropertyTree::ModelChanged(const std::shared_ptr<TimelineModel>& oldModel,
                                        const std::shared_ptr<TimelineModel>& newModel)
{
    Q_UNUSED(newModel);
    if (d->delegate) {
        setItemDelegate(nullptr);
        disconnect(d->delegate, nullptr, this, nullptr);
        delete d->delegate.data();
    }
    if (d->revealConnection)
        disconnect(d->revealConnection);
    if (d->stepConnection)
        disconnect(d->stepConnection);
    d->insertedRows.clear();
    d->geometriesPending = false;
    d->stepEndTimer.stop();
    d->shownLayers.clear();
    d->refreshEveryLayerRow = true;
    Q_UNUSED(oldModel);

    const auto model = Model();
    if (!model) {
        SetSourceModel(nullptr);
        return;
    }
    InstallDelegate(model);
    SetSourceModel(&model->PropertyTreeModel());
    if (!d->resetOpensRows) {
        d->resetOpensRows = true;
        // A reset that brings rows (a shot's rows are built apart and handed over at once) opens
        // them as their insertion one by one does: expansions restored, editors opened. Connected
        // after the view's own handling of the reset, which forgets every expansion.
        connect(FilterProxyModel(), &QAbstractItemModel::modelReset, this, [this] {
            if ((Options() & OptionRootItem) || !this->model() || this->model()->rowCount(rootIndex()) == 0)
                return;
            OpenAllRowEditors();
        });
    }
    if (model->OwnerRow())
        SetSelectedItems(model->Selection());
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TimelinePropertyTree::OnViewSelectionChanged, Qt::UniqueConnection);

    const auto document = model->Document();
    if (document && document->ShortcutsController() && d->shortcutContext.IsNull()) {
        d->shortcutContext = qvtl::QvID::Generate();
        document->ShortcutsController()->RegisterAction(1137, d->filterAction, d->shortcutContext);
    }
    if (document && document->Signals())
        d->revealConnection = connect(document->Signals().get(), &KespSignals::RevealInstance, this,
                                      &TimelinePropertyTree::OnRevealInstance);
    if (document)
        d->stepConnection = connect(document->CommandProcessor().UndoStack(), &QUndoStack::indexChanged, this,
                                    &TimelinePropertyTree::FinishStep);
}

bool TimelinePropertyTree::BelowCollapsedRow(const TreeItem& row) const
{
    const uint32_t bit = ExpansionStateBit();
    const std::shared_ptr<TreeItem> top = (Options() & OptionRootItem) ? RootItem() : nullptr;
    for (std::shared_ptr<TreeItem> up = row.Parent(); up && up != top; up = up->Parent()) {
        // The model's root is never collapsed.
        if (up->RowKindOf() == TreeItem::RowRoot)
            break;
        if ((up->State() & bit) == 0)
            return true;
    }
    return false;
}

bool TimelinePropertyTree::InStep() const
{
    const auto model = Model();
    const auto document = model ? model->Document() : nullptr;
    return document && document->CommandProcessor().IsRunning();
}

void TimelinePropertyTree::FinishStep()
{
    d->stepEndTimer.stop();
    // The layer rows a step renumbered are refreshed with their editors before the tree is
    // painted with the step's change: the timer would run after that paint, and paint again.
    // The call is posted so that it follows the step's other ends, at a priority that runs it
    // ahead of the events the step posted (the timeline scene's, which paints the window). The
    // rows are laid out first, as for the paint, so that each open editor is found at its row,
    // and again after the refresh, so that the editors are in place before the paint: placed
    // by the paint, they would move while it runs and make the panel paint a second time.
    if (d->layerListTimer.isActive()) {
        if (!d->layerListRefresh)
            d->layerListRefresh = std::make_unique<AheadOfPaintCall>([this] {
                if (!d->layerListTimer.isActive())
                    return;
                d->layerListTimer.stop();
                executeDelayedItemsLayout();
                RefreshLayerList();
                FlushQueuedRowUpdates();
                executeDelayedItemsLayout();
            });
        d->layerListRefresh->Post();
    }
    if (d->geometriesPending) {
        d->geometriesPending = false;
        if (!isVisible())
            updateGeometries();
    }
    if (d->insertedRows.empty() || !SourceModel())
        return;
    const std::vector<std::weak_ptr<TreeItem>> inserted = std::exchange(d->insertedRows, {});
    // Rows that went again within the step, or that the filter hides now, have nothing to open;
    // nor have rows in a collapsed branch, which get theirs when the branch is expanded (as in a
    // tree opened on the finished shot; a span kept there would only be carried through every
    // later change of the rows).
    // A row the typed search hides ends the search, as for a row inserted outside a step.
    std::vector<QModelIndex> rows;
    rows.reserve(inserted.size());
    bool hiddenBySearch = false;
    for (auto it = inserted.rbegin(); it != inserted.rend(); ++it) {
        const std::shared_ptr<TreeItem> row = it->lock();
        if (!row)
            continue;
        const QModelIndex source = SourceModel()->IndexFromItem(row);
        if (!source.isValid())
            continue;
        const QModelIndex proxy = FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0));
        if (!proxy.isValid()) {
            hiddenBySearch = hiddenBySearch || !FilterProxyModel()->TypedSearchText().isEmpty();
            continue;
        }
        if ((Options() & OptionRootItem) && TreeItem::TopLevelItem(row) != RootItem())
            continue;
        if (IsRowVisible(proxy))
            rows.push_back(proxy);
    }
    if (hiddenBySearch) {
        FilterProxyModel()->ClearSearch();
        OpenAllRowEditors();
        return;
    }
    OpenRowEditorsFrom(std::move(rows));
}

void TimelinePropertyTree::InstallDelegate(const std::shared_ptr<TimelineModel>& model)
{
    const std::weak_ptr<TimelineModel> weakModel = model;
    // The delegate's value callbacks run inside Qt's event handlers: a failure is reported once
    // and skipped rather than ending the program.
    auto reader = [weakModel](const std::shared_ptr<TreeItem>& item, const std::string&) -> boost::any {
        const std::shared_ptr<TimelineModel> shown = weakModel.lock();
        if (!shown)
            return boost::any();
        try {
            return ReadRowValue(shown, item);
        } catch (const std::exception& error) {
            WarnRowFailureOnce("Could not show the value of", *item, error);
            return boost::any();
        }
    };
    auto committer = [weakModel](const std::shared_ptr<TreeItem>& item, const boost::any& value, const std::string&) {
        const std::shared_ptr<TimelineModel> shown = weakModel.lock();
        if (!shown)
            return;
        try {
            CommitRowValue(shown, item, value);
        } catch (const std::exception& error) {
            // What the edit pushed before the failure stays (and can be undone).
            WarnRowFailureOnce("Could not finish the edit of", *item, error);
        }
    };
    // The delegate of the model's kind, which the kind's own folder registers.
    PropertyTreeItemDelegate* delegate = TimelineDelegates::Make(model, this, reader, committer);
    if (!delegate)
        return;
    d->delegate = delegate;
    delegate->SetLargeEditors(d->largeEditors);
    emit delegate->ResizeEditors();
    setItemDelegate(delegate);
    connect(delegate, &PropertyTreeItemDelegate::EditorWasCreated, this,
            [this](std::shared_ptr<TreeItem> row, QWidget* editor) { OnEditorWasCreated(row, editor); });
    connect(delegate, &PropertyTreeItemDelegate::EditorWillBeDestroyed, this,
            [this](QWidget* editor) { OnEditorWillBeDestroyed(editor); });
}

void TimelinePropertyTree::OnMessage(const Message& message)
{
    const auto model = Model();
    if (!model)
        return;
    const PluginHost::PropertyIndex& rows = model->Rows();
    switch (message.Type()) {
    case MsgFieldChange: OnFieldChange(message); break;
    case MsgInsert: {
        const auto& insert = static_cast<const InsertMsg&>(message);
        if (insert.type == 2501)
            break;
        const auto row = rows.FindByID(insert.id);
        if (!row)
            break;
        StartListTimerFor(insert.type);
        if (insert.type == 3100)
            AnnounceAnimationOwner(insert.parentId);
        // A row below a row marked collapsed is not shown, and gets its span and editors when
        // that row is expanded: without a typed search (which a hidden row may end) nothing is
        // looked at for it. Mapping it through the filter would make the filter take in the
        // children of every collapsed branch a shot's rows come into.
        if (BelowCollapsedRow(*row) && FilterProxyModel()->TypedSearchText().isEmpty())
            break;
        // Within a step the row is looked at when the step ends: mapping it through the filter
        // now would make the tree's model report every row of the step on its own.
        if (InStep()) {
            d->insertedRows.push_back(row);
            if (!d->stepEndTimer.isActive())
                d->stepEndTimer.start();
            break;
        }
        const QModelIndex source = SourceModel()->IndexFromItem(row);
        const QModelIndex proxy = FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0));
        if (!proxy.isValid()) {
            if (!FilterProxyModel()->TypedSearchText().isEmpty()) {
                FilterProxyModel()->ClearSearch();
                OpenAllRowEditors();
            }
            break;
        }
        if ((Options() & OptionRootItem) && TreeItem::TopLevelItem(row) != RootItem())
            break;
        // A row in a collapsed branch gets its span and editors when the branch is expanded.
        if (IsRowVisible(proxy))
            OpenRowEditors(proxy);
        break;
    }
    case MsgRemove: {
        const auto& remove = static_cast<const RemoveMsg&>(message);
        if (remove.type == 2501)
            break;
        const auto row = rows.FindByID(remove.id);
        if (!row)
            break;
        StartListTimerFor(remove.type);
        if (remove.type == 3100)
            AnnounceAnimationOwner(remove.parentId);
        if ((Options() & OptionRootItem) && RootItem() == row)
            SetRootItem(nullptr);
        if (isVisible())
            break;
        if (InStep()) {
            d->geometriesPending = true;
            if (!d->stepEndTimer.isActive())
                d->stepEndTimer.start();
        } else {
            updateGeometries();
        }
        break;
    }
    case MsgMove: {
        const auto& move = static_cast<const MoveMsg&>(message);
        switch (move.field) {
        case 2051:
        case 2255: d->sequenceObjectListTimer.start(); break;
        case 3010:
        case 3802:
        case 4103:
        case 4202:
        case 4303:
        case 4410:
        case 9400: d->layerListTimer.start(); break;
        case 3502: d->maskListTimer.start(); break;
        case 9700: {
            if (move.oldParentID != move.newParentID)
                AnnounceAnimationOwner(move.oldParentID);
            AnnounceAnimationOwner(move.newParentID);
            break;
        }
        default: break;
        }
        break;
    }
    case MsgPropertyChange: {
        const auto& change = static_cast<const PropertyChangeMsg&>(message);
        UpdateRowAndChildren(rows.FindByKey(TreeItem::MakePropertyKey(change.id, change.property)));
        break;
    }
    case MsgInsertKeyFrame:
    case MsgRemoveKeyFrame:
    case MsgMoveKeyFrame:
    case MsgKeyFrameFieldChange: {
        const auto& keyFrame = static_cast<const KeyFrameMsg&>(message);
        UpdateRowAndChildren(rows.FindByKey(TreeItem::MakePropertyKey(keyFrame.id, keyFrame.property)));
        break;
    }
    case MsgSelectionChanged: SetSelectedItems(static_cast<const SelectionChangedMsg&>(message).selection); break;
    default: break;
    }
}

void TimelinePropertyTree::OnFieldChange(const Message& message)
{
    const auto model = Model();
    const auto& change = static_cast<const FieldChangeMsg&>(message);
    if (change.type == 2501)
        return;
    const PluginHost::PropertyIndex& rows = model->Rows();
    if (const auto row = rows.FindByID(change.id))
        UpdateItem(row);
    if (const auto row = rows.FindByKey(TreeItem::MakeFieldKey(change.id, change.field)))
        UpdateItem(row);

    switch (change.field) {
    case 1101: emit ColorBitDepthWasChanged(model->Project()->Settings().ColorBitDepth()); break;
    case 1106: emit UseLinearColorWasChanged(model->Project()->Settings().UseLinearColor()); break;
    case 1203:
    case 2609:
        if (change.id == model->ID())
            UpdateKeyFrameRowsFromTop();
        break;
    case 2251:
    case 2252:
    case 2255: d->sequenceObjectListTimer.start(); break;
    case 2501:
    case 2625:
    case 2814: {
        const auto asset = boost::any_cast<std::shared_ptr<ledra::AbstractAsset>>(change.object);
        // The list holds its instances weakly; one that has gone has no row to refresh.
        asset->Instances().ForEach([&](const std::shared_ptr<ledra::AbstractAssetInstance>& instance) {
            if (!instance)
                return;
            if (const auto row = rows.FindByID(instance->ID()))
                UpdateItem(row);
        });
        break;
    }
    case 3000:
    case 3004: d->layerListTimer.start(); break;
    case 3007:
        d->refreshEveryLayerRow = true;
        d->layerListTimer.start();
        break;
    case 3005:
        if (const auto row = rows.FindByID(change.id))
            UpdateKeyFrameRows(row);
        break;
    case 3500: d->maskListTimer.start(); break;
    case 5560: {
        const auto playback = boost::any_cast<std::shared_ptr<timeline::TovelPlaybackData>>(change.object);
        if (playback && playback->state == 2)
            UpdateKeyFrameRowsFromTop();
        break;
    }
    case FieldExpansion: OnExpansionMessage(boost::any_cast<std::shared_ptr<TreeItem>>(change.object)); break;
    case TreeItem::FieldVisible: RefreshItem(boost::any_cast<std::shared_ptr<TreeItem>>(change.object)); break;
    // A row's name, editor, published and enabled changes name the row itself: it was updated
    // above by its identifier.
    default: break;
    }
}

void TimelinePropertyTree::AnnounceAnimationOwner(const qvtl::QvID& modelInstanceId)
{
    const auto model = Model();
    std::shared_ptr<ledra::Model3DAssetInstance> owner;
    try {
        owner = model->GetModel3DAssetInstance(modelInstanceId, 1000);
    } catch (const boost::bad_any_cast&) {
        // The model instance has gone with its layer: no row is left to relabel.
        return;
    }
    emit UpdateModelAnimationInstanceNameSuffix(owner);
}

void TimelinePropertyTree::StartListTimerFor(int objectKind)
{
    if ((objectKind >= 1201 && objectKind <= 1204) || objectKind == 1208)
        d->sequenceObjectListTimer.start();
    else if (IsLayerKind(objectKind))
        d->layerListTimer.start();
    else if (objectKind == 1600)
        d->maskListTimer.start();
}

void TimelinePropertyTree::RefreshLayerList()
{
    const auto model = Model();
    if (!model || model->ModelKind() != CommonModel::ModelCompositeShot)
        return;
    const auto shot = model->Composition();
    if (shot) {
        // Only the rows whose number changed show anything new (their parent combos follow the
        // list on their own): a removal near the bottom of a long shot leaves the rows above it
        // alone.
        const auto& layers = shot->Layers();
        const uint64_t pass = ++d->layerListPass;
        const bool every = std::exchange(d->refreshEveryLayerRow, false);
        d->shownLayers.reserve(layers.size());
        std::vector<std::shared_ptr<TreeItem>> changed;
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const auto& layer = layers.At(i);
            Private::ShownLayer& shown = d->shownLayers[layer->ID()];
            const bool known = shown.pass + 1 == pass;
            if (every || !known || shown.position != static_cast<int>(i))
                if (auto row = model->Rows().FindByID(layer->ID()))
                    changed.push_back(std::move(row));
            shown.position = static_cast<int>(i);
            shown.pass = pass;
        }
        // The layers that left the shot are forgotten.
        for (auto it = d->shownLayers.begin(); it != d->shownLayers.end();)
            it = it->second.pass == pass ? std::next(it) : d->shownLayers.erase(it);
        UpdateItems(changed);
    }
    emit LayerListDidChange();
}

void TimelinePropertyTree::UpdateRowAndChildren(const std::shared_ptr<TreeItem>& row)
{
    if (!row)
        return;
    UpdateItem(row);
    for (const auto& child : row->Children())
        UpdateItem(child);
}

void TimelinePropertyTree::UpdateKeyFrameRowsFromTop()
{
    std::shared_ptr<TreeItem> top = ItemFromIndex(rootIndex());
    if (!top && SourceModel())
        top = SourceModel()->RootItem();
    UpdateKeyFrameRows(top);
}

void TimelinePropertyTree::UpdateKeyFrameRows(const std::shared_ptr<TreeItem>& row)
{
    const auto model = Model();
    if (!row || !model || !SourceModel())
        return;
    const QModelIndex source = SourceModel()->IndexFromItem(row);
    QModelIndex proxy = FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0));
    const bool isRoot = row->RowKindOf() == TreeItem::RowRoot;
    if (!proxy.isValid() && !isRoot)
        return;
    if ((row->ItemFlags() & TreeItem::ItemAnimatable) && !(row->ItemFlags() & TreeItem::ItemNoKeyFrames)
        && !model->KeyFrameTimes(row->Key()).empty())
        UpdateItem(row);
    if (isRoot)
        proxy = QModelIndex();
    if (FilterProxyModel()->rowCount(proxy) == 0)
        return;
    for (const auto& child : row->Children())
        UpdateKeyFrameRows(child);
}

// Expansion, shared between the trees of one kind on one model.

void TimelinePropertyTree::OnExpandedOrCollapsed(const QModelIndex& index, bool expanded)
{
    const auto model = Model();
    const auto row = ItemFromIndex(index);
    if (!model || !row)
        return;
    const bool rootItemMode = (Options() & OptionRootItem) != 0;
    // The root row of a root-item tree stays marked expanded.
    const bool on = expanded || (rootItemMode && row == RootItem());
    const BlockGuard guard(this);
    row->SetStateFlags(ExpansionStateBit(), on);
    PostExpansion(model, row);
}

void TimelinePropertyTree::OnExpansionMessage(const std::shared_ptr<TreeItem>& row)
{
    if (!row || row == RootItem() || !SourceModel())
        return;
    const bool expandedNow = (row->State() & ExpansionStateBit()) != 0;
    const QModelIndex source = SourceModel()->IndexFromItem(row);
    const QModelIndex proxy = FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0));
    if (proxy.isValid())
        setExpanded(proxy, expandedNow);
    if (expandedNow && currentIndex().isValid() && IsRowVisible(currentIndex()))
        scrollTo(currentIndex(), QAbstractItemView::EnsureVisible);
}

void TimelinePropertyTree::OnRevealInstance(const qvtl::QvID& timelineID, const qvtl::QvID& instanceID)
{
    const auto model = Model();
    if (!model || timelineID != model->ID())
        return;
    const auto row = model->Rows().FindByID(instanceID);
    if (!row)
        return;
    row->ExpandAncestors(TreeItem::StateExpanded | TreeItem::StateExpandedInTimeline, model);
    // The object of the row: its owner, which for an object row is the row's own object.
    QHash<int, QList<qvtl::QvID>> selection;
    selection[row->Kind()].append(row->OwnerID().IsNull() ? row->ID() : row->OwnerID());
    PostSelection(selection);
}

// Selection.

QModelIndex TimelinePropertyTree::SourceIndexOfID(const qvtl::QvID& id) const
{
    const auto model = Model();
    const PropertyTreeItemModel* source = SourceModel();
    if (model && source && source == &model->PropertyTreeModel()) {
        if (const auto row = model->Rows().FindByID(id)) {
            const QModelIndex at = source->IndexFromItem(row);
            if (at.isValid())
                return at;
        }
    }
    return PropertyTree::SourceIndexOfID(id);
}

void TimelinePropertyTree::SetSelectedItems(const QHash<int, QList<qvtl::QvID>>& selection)
{
    const auto model = Model();
    const bool rooted = (Options() & OptionRootItem) && model && model->OwnerRow();
    // Only a new root repaints the whole tree; the selection repaints itself when it changes.
    std::optional<UpdatesBlocker> blocker;
    if (rooted && model->OwnerRow() != RootItem())
        blocker.emplace(this);
    if (rooted)
        SetRootItem(model->OwnerRow());
    PropertyTree::SetSelectedItems(selection);
    if (!selection.isEmpty() && currentIndex().isValid() && IsRowVisible(currentIndex()))
        scrollTo(currentIndex(), QAbstractItemView::EnsureVisible);
}

void TimelinePropertyTree::CollectKeyFrames(const std::shared_ptr<TimelineModel>& model,
                                            const std::shared_ptr<TreeItem>& row, KeyFrameIds& keyFrames) const
{
    if (row->PropertyKey().empty() || model->KeyFrameTimes(row->Key()).empty())
        return;
    // Rows of one owner come together: its property manager is looked up once for them.
    if (!keyFrames.manager || keyFrames.ownerID != row->OwnerID()) {
        keyFrames.manager = nullptr;
        keyFrames.ownerID = row->OwnerID();
        const auto ownerRow = model->Rows().FindByID(row->OwnerID());
        if (!ownerRow)
            return;
        boost::any owner = model->Object(ownerRow->ID(), ownerRow->Kind());
        keyFrames.manager = DataUtilities::PropertyManager(ownerRow->Kind(), owner);
        if (!keyFrames.manager)
            return;
    }
    const ledra::KeyFrameList& list = keyFrames.manager->KeyFrames(row->PropertyKey());
    if (list.KeyFrames().empty())
        return;
    keyFrames.taken.push_back(&list);
    keyFrames.count += list.KeyFrames().size();
}

QList<qvtl::QvID> TimelinePropertyTree::KeyFrameIds::Ids() const
{
    // A list taken twice (two rows of one property) gives its key frames once, where it was
    // first taken; one sort tells whether any was.
    std::vector<const ledra::KeyFrameList*> sorted(taken);
    std::sort(sorted.begin(), sorted.end());
    const bool repeated = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
    std::unordered_set<const ledra::KeyFrameList*> seen;
    // Sized once: the selection of many animated rows holds thousands of key frames.
    QList<qvtl::QvID> ids;
    ids.reserve(static_cast<int>(count));
    for (const ledra::KeyFrameList* list : taken) {
        if (repeated && !seen.insert(list).second)
            continue;
        for (const ledra::KeyFramePtr& keyFrame : list->KeyFrames())
            ids.append(keyFrame->ID());
    }
    return ids;
}

void TimelinePropertyTree::OnViewSelectionChanged()
{
    const auto model = Model();
    if (!model || FilterProxyModel()->IsApplyingFilter())
        return;
    QHash<int, QList<qvtl::QvID>> selection;
    KeyFrameIds keyFrames;
    {
        const QSignalBlocker signalBlocker(this);
        const BlockGuard guard(this);
        // The selection's ranges row by row: the rows selectedRows gives, without its check of
        // every column of every row.
        const QItemSelection ranges = selectionModel()->selection();
        std::size_t rowCount = 0;
        for (const QItemSelectionRange& range : ranges)
            rowCount += static_cast<std::size_t>(range.height());
        // A row is taken once: ranges that share rows (a row's columns given apart) are told
        // by one sort of the ranges, and only then is every row looked up among those taken.
        const bool rowsRepeat = RangesShareARow(ranges);
        std::unordered_set<const TreeItem*> rowsSeen;
        if (rowsRepeat)
            rowsSeen.reserve(rowCount);
        keyFrames.taken.reserve(rowCount);
        // Rows of one kind come together: the kind's list is looked up again only when it changes.
        int lastKind = 0;
        QList<qvtl::QvID>* ofKind = nullptr;
        for (const QItemSelectionRange& range : ranges) {
            for (int at = range.top(); at <= range.bottom(); ++at) {
                const auto row = ItemFromIndex(range.model()->index(at, 0, range.parent()));
                if (!row || row->RowKindOf() == TreeItem::RowRoot || (rowsRepeat && !rowsSeen.insert(row.get()).second))
                    continue;
                if (!ofKind || lastKind != row->Kind()) {
                    lastKind = row->Kind();
                    ofKind = &selection[lastKind];
                }
                ofKind->append(row->ID());
                CollectKeyFrames(model, row, keyFrames);
            }
        }
        if (keyFrames.count > 0)
            selection[KindKeyFrame] = keyFrames.Ids();
        SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 0);
        model->Notify(message);
    }
}

void TimelinePropertyTree::PostSelection(const QHash<int, QList<qvtl::QvID>>& selection)
{
    const auto model = Model();
    if (!model)
        return;
    SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 0);
    model->Notify(message);
}

void TimelinePropertyTree::SelectRowOf(const std::shared_ptr<TreeItem>& row)
{
    if (!row || !SourceModel())
        return;
    const QModelIndex source = SourceModel()->IndexFromItem(row);
    const QModelIndex proxy = FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0));
    if (proxy.isValid() && !selectionModel()->isSelected(proxy))
        selectionModel()->select(
            proxy, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current | QItemSelectionModel::Rows);
}

void TimelinePropertyTree::OnSetPropertyIsAnimated(bool isAnimated)
{
    const auto model = Model();
    if (!model)
        return;
    const auto selection = KeyFrameActions::ToggleAnimation(model, isAnimated);
    if (!selection.isEmpty())
        PostSelection(selection);
}

// Filter modes.

void TimelinePropertyTree::SetFilterMode(int mode)
{
    if (!Model())
        return;
    d->filterMode = mode;
    switch (mode) {
    case FilterAnimated:
    case FilterModified:
        FilterProxyModel()->SetFilterIDs(CollectFilterItems(mode), true);
        d->filterAction->setText(mode == FilterAnimated ? tr("Filter: Animated") : tr("Filter: Modified"));
        break;
    case FilterNone:
        FilterProxyModel()->ClearFilterIDs();
        d->filterAction->setText(tr("Filter: None"));
        break;
    default: break;
    }
}

std::set<std::shared_ptr<TreeItem>> TimelinePropertyTree::CollectFilterItems(int mode) const
{
    std::set<std::shared_ptr<TreeItem>> result;
    const auto model = Model();
    if (!model)
        return result;
    std::vector<std::pair<int, boost::any>> objects;
    const auto root = (Options() & OptionRootItem) ? RootItem() : nullptr;
    const auto wanted = [&](const qvtl::QvID& id) { return !root || root->ID() == id; };
    if (model->ModelKind() == CommonModel::ModelEditingSequence) {
        const auto& sequence = model->Project()->Sequence();
        const auto visit = [&](const auto& tracks) {
            for (const auto& track : tracks)
                for (const auto& object : track->Objects()) {
                    const int kind = object->ObjectKind() == 0 ? 1203 : object->ObjectKind() == 1 ? 1204 : -1;
                    if (kind < 0)
                        throw std::invalid_argument("Unknown object type");
                    if (wanted(object->ID()))
                        objects.emplace_back(kind, boost::any(object));
                }
        };
        if (sequence) {
            visit(sequence->VideoTracks());
            visit(sequence->AudioTracks());
        }
    } else if (model->ModelKind() == CommonModel::ModelCompositeShot) {
        const auto shot =
            std::dynamic_pointer_cast<ledra::CompositionAsset>(model->Project()->Assets().GetByID(model->ID()));
        if (shot)
            for (const auto& layer : shot->Layers())
                if (wanted(layer->ID()))
                    objects.emplace_back(DataUtilities::LayerDataType(layer->Type()), boost::any(layer));
    }
    const PluginHost::PropertyIndex& rows = model->Rows();
    for (auto& [kind, object] : objects) {
        DataUtilities::ForEachChild(
            kind, object,
            [&](DataType childKind, boost::any& child, const std::shared_ptr<ledra::PropertyManager>& manager) {
                if (!manager)
                    return;
                const qvtl::QvID id = DataUtilities::ObjectID(childKind, child);
                for (const std::string& name : manager->PropertyNames()) {
                    const auto row = rows.FindByKey(TreeItem::MakePropertyKey(id, name));
                    if (!row)
                        continue;
                    if ((mode == FilterAnimated && !manager->IsStatic(name))
                        || (mode == FilterModified && !manager->IsDefault(name)))
                        result.insert(row);
                }
            });
    }
    return result;
}

bool TimelinePropertyTree::MethodIsValid(QString methodName, QString actionID)
{
    const auto model = Model();
    if (methodName != QLatin1String("insertEffect") || !model)
        return false;
    const auto document = model->Document();
    if (!document || !document->PluginManager())
        return false;
    std::shared_ptr<ledra::AbstractPlugin> plugin;
    try {
        plugin = document->PluginManager()->FindPlugin(qvtl::QvID(actionID.toStdString().c_str()));
    } catch (const std::exception&) {
        // Not an identifier: no plug-in is named, so nothing can be inserted.
        return false;
    }
    if (!plugin)
        return false;
    if (model->ModelKind() == CommonModel::ModelCompositeShot) {
        for (const auto& layer : DataUtilities::SelectionOwningLayers(model, qvtl::QvID::Null()))
            if (layer && layer->SupportsPlugin(plugin->Type()))
                return true;
        return false;
    }
    if (model->ModelKind() == CommonModel::ModelEditingSequence) {
        for (const auto& object : DataUtilities::SelectionOwningSequenceObjects(model, qvtl::QvID::Null()))
            if (object && object->SupportsPlugin(plugin->Type()))
                return true;
    }
    return false;
}

// User input.

void TimelinePropertyTree::mousePressEvent(QMouseEvent* event)
{
    PropertyTree::mousePressEvent(event);
    const auto model = Model();
    if (!model || model->ModelKind() != CommonModel::ModelCompositeShot || event->button() != Qt::LeftButton
        || event->modifiers() != (Qt::ControlModifier | Qt::AltModifier))
        return;
    const auto row = ItemFromIndex(indexAt(event->pos()));
    if (!row || !IsLayerKind(row->Kind()))
        return;
    const auto shot = model->Composition();
    const auto clicked = model->ObjectAs<ledra::AbstractLayer>(row->ID(), 1000);
    if (!shot || !clicked)
        return;
    QHash<int, QList<qvtl::QvID>> selection;
    for (const auto& layer : shot->Layers())
        if (layer->Label() == clicked->Label())
            selection[DataUtilities::LayerDataType(layer->Type())].append(layer->ID());
    PostSelection(selection);
}

void TimelinePropertyTree::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->modifiers() == Qt::AltModifier) {
        event->accept();
        return;
    }
    const auto model = Model();
    if (model && event->modifiers() == Qt::NoModifier && event->button() == Qt::LeftButton) {
        const auto row = ItemFromIndex(indexAt(event->pos()));
        if (row && row->Kind() == KindProperty && !model->KeyFrameTimes(row->Key()).empty()) {
            QHash<int, QList<qvtl::QvID>> selection;
            selection[KindProperty].append(row->ID());
            KeyFrameIds keyFrames;
            CollectKeyFrames(model, row, keyFrames);
            if (keyFrames.count > 0)
                selection[KindKeyFrame] = keyFrames.Ids();
            PostSelection(selection);
        }
    }
    PropertyTree::mouseReleaseEvent(event);
}

void TimelinePropertyTree::keyPressEvent(QKeyEvent* event)
{
    // The panels around the tree hold the shortcuts; the tree has no keyboard navigation.
    event->ignore();
}

void TimelinePropertyTree::scrollContentsBy(int dx, int dy)
{
    Q_UNUSED(dx);
    // The tree never scrolls sideways.
    PropertyTree::scrollContentsBy(0, dy);
}

void TimelinePropertyTree::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    PropertyTree::currentChanged(current, previous);
    if (!previous.isValid())
        return;
    if (PropertyTreeWidget* widget = RowWidgetAt(this, previous))
        if (kivo::InLineEdit* edit = widget->NameEdit(); edit && !edit->isReadOnly())
            edit->Revert();
}

void TimelinePropertyTree::startDrag(Qt::DropActions supportedActions)
{
    const auto model = Model();
    if (!model || !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return;
    // The row pressed, wherever the pointer is by now.
    const QModelIndex pressed = DragPressedIndex();
    if (!pressed.isValid() || !(pressed.flags() & Qt::ItemIsDragEnabled))
        return;
    const auto draggedRow = ItemFromIndex(pressed);
    if (!draggedRow)
        return;
    const int kind = draggedRow->Kind();
    static const QList<int> narrowedKinds = {1600, 1700, 1703, 1705, 1706, 1712, 1900, 1901, 1904, 1905, 2700, 3100};
    if (IsLayerKind(kind) || narrowedKinds.contains(kind)) {
        for (const QModelIndex& index : selectionModel()->selectedRows(0)) {
            const auto row = ItemFromIndex(index);
            const bool same = row && (IsLayerKind(kind) ? IsLayerKind(row->Kind()) : row->Kind() == kind);
            if (!same)
                selectionModel()->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        }
    }
    QMimeData* data = FilterProxyModel()->mimeData(selectionModel()->selectedRows(0));
    if (!data)
        return;
    if (data->formats().isEmpty()) {
        delete data;
        return;
    }
    data->setText(QString::fromStdString(model->ID().ToStdString()));
    auto* drag = new Drag(this);
    drag->setMimeData(data);
    drag->exec(supportedActions, defaultDropAction());
}

void TimelinePropertyTree::OnDoubleClicked(const QModelIndex& index)
{
    const auto model = Model();
    const auto row = ItemFromIndex(index);
    if (!model || !row || row->Kind() == 1000 || row->RowKindOf() == TreeItem::RowRoot)
        return;
    const auto document = model->Document();
    const auto controller = document ? document->SignalSlotController() : nullptr;
    const int kind = row->Kind();
    if (kind == 1500) {
        const auto layer = model->ObjectAs<ledra::AbstractLayer>(row->ID(), 1000);
        const auto assetLayer = std::dynamic_pointer_cast<ledra::AssetLayer>(layer);
        if (!assetLayer)
            return;
        const auto nested = std::dynamic_pointer_cast<ledra::CompositionAsset>(
            model->Project()->Assets().GetByID(assetLayer->AssetID()));
        const auto parent = std::dynamic_pointer_cast<ledra::CompositionAsset>(
            model->Project()->Assets().GetByID(layer->ParentCompositionID()));
        if (!nested || !parent || !nested->Template().IsEditable() || !controller)
            return;
        const auto frame = parent->CurrentFrame() + assetLayer->AssetStartFrame() - layer->StartFrame();
        const double conformed = static_cast<double>(ledra::AudioVideoSettings::SourceFrameToConformedFrame(
            frame, parent->Settings().FrameRate(), nested->Settings().FrameRate()));
        emit controller->SignalOpenComposition(nested->ID(), conformed);
        return;
    }
    if (kind == 2400 || kind == 2401) {
        if (!controller)
            return;
        emit controller->SignalOpenPanelFromType(1024);
        emit controller->SignalSetPanelActive(PanelType(1024));
        emit controller->SignalOpenPanelFromType(512);
        emit controller->SignalSetCurrentPanel(PanelType(512));
        return;
    }
    // The row opens in the other kind of tree: the controls panel's tree opens it in the
    // composite-shot panel and the other way round.
    const BlockGuard guard(this);
    const bool rootItemMode = (Options() & OptionRootItem) != 0;
    const uint32_t bit = rootItemMode ? TreeItem::StateExpanded : TreeItem::StateExpandedInTimeline;
    row->ExpandAncestors(static_cast<int>(bit), model);
    if (row->RowKindOf() == TreeItem::RowObject || row->RowKindOf() == TreeItem::RowGroup) {
        row->SetStateFlags(bit, true);
        PostExpansion(model, row);
    }
    if (!controller)
        return;
    if (rootItemMode)
        emit controller->SignalSetPanelActive(model->ID());
    else
        emit controller->SignalSetControlPanelActiveItem(row->ID());
}

// Row editors.

void TimelinePropertyTree::OnEditorWasCreated(const std::shared_ptr<TreeItem>& row, QWidget* editor)
{
    const auto model = Model();
    if (!model || !row || !editor)
        return;
    const std::type_info& type = typeid(*editor);
    const int kind = model->ModelKind();
    const auto floatingDepth = [](ledra::BPC depth) {
        return depth == ledra::BPC_16BitFloat || depth == ledra::BPC_32BitFloat;
    };
    const auto effectOf = [&] { return model->ObjectAs<ledra::EffectInstance>(row->OwnerID(), 1000); };

    if (type == typeid(PropertyTreeTitleWidget)) {
        auto* title = static_cast<PropertyTreeTitleWidget*>(editor);
        connect(title, &PropertyTreeTitleWidget::SelectItem, this, [this, row] { SelectRowOf(row); });
        connect(title, &PropertyTreeTitleWidget::SetPropertyIsAnimated, this,
                &TimelinePropertyTree::OnSetPropertyIsAnimated);
    } else if (type == typeid(kivo::ColorEditorWidget)) {
        auto* color = static_cast<kivo::ColorEditorWidget*>(editor);
        color->SetFloatingPoint(floatingDepth(model->Project()->Settings().ColorBitDepth()));
        connect(this, &TimelinePropertyTree::ColorBitDepthWasChanged, color,
                [color, floatingDepth](ledra::BPC depth) { color->SetFloatingPoint(floatingDepth(depth)); });
        connect(this, &TimelinePropertyTree::UseLinearColorWasChanged, color, [this, row] { UpdateItem(row); });
    } else if (type == typeid(ChannelEditorWidget)) {
        auto* channel = static_cast<ChannelEditorWidget*>(editor);
        channel->SetFloatingPoint(floatingDepth(model->Project()->Settings().ColorBitDepth()));
        connect(this, &TimelinePropertyTree::ColorBitDepthWasChanged, channel,
                [channel, floatingDepth](ledra::BPC depth) { channel->SetFloatingPoint(floatingDepth(depth)); });
    } else if (type == typeid(TonalRangeCurveWidget)) {
        auto* curves = static_cast<TonalRangeCurveWidget*>(editor);
        curves->SetEffect(effectOf());
        curves->SetModel(model);
    } else if (type == typeid(ColorWheelsEditorWidget)) {
        auto* wheels = static_cast<ColorWheelsEditorWidget*>(editor);
        wheels->SetEffect(effectOf());
        wheels->SetModel(model);
    } else if (type == typeid(HistogramLevelsWidget)) {
        auto* levels = static_cast<HistogramLevelsWidget*>(editor);
        levels->SetEffect(effectOf());
        levels->SetModel(model);
    } else if (type == typeid(OpenGLEditorWidget)) {
        static_cast<OpenGLEditorWidget*>(editor)->Attach(model, effectOf(), row->PropertyKey().c_str());
    } else if (type == typeid(PresetEditorWidget)) {
        auto* presets = static_cast<PresetEditorWidget*>(editor);
        presets->SetEffectInstance(effectOf());
        presets->RefreshPresets();
    } else if (type == typeid(SequenceObjectComboBox) && kind == CommonModel::ModelEditingSequence) {
        auto* combo = static_cast<SequenceObjectComboBox*>(editor);
        const auto top = TreeItem::TopLevelItem(row);
        combo->Populate(model->Project()->Sequence(),
                        top ? model->ObjectAs<ledra::AbstractSequenceObject>(top->ID(), 1000) : nullptr);
        connect(this, &TimelinePropertyTree::SequenceObjectListDidChange, combo, &SequenceObjectComboBox::Refresh,
                Qt::UniqueConnection);
    } else if (type == typeid(MaskComboBox) && kind == CommonModel::ModelEditingSequence) {
        auto* combo = static_cast<MaskComboBox*>(editor);
        const auto top = TreeItem::TopLevelItem(row);
        const auto object = top ? model->ObjectAs<ledra::AbstractSequenceObject>(top->ID(), 1000) : nullptr;
        const auto clip = object && object->Type() == ledra::AbstractSequenceObject::Visual
            ? std::dynamic_pointer_cast<ledra::VisualObject>(object)
            : nullptr;
        if (clip) {
            combo->Populate(model->Project()->Sequence(), clip);
            connect(this, &TimelinePropertyTree::MaskListDidChange, combo, &MaskComboBox::Refresh,
                    Qt::UniqueConnection);
        }
    }
}

void TimelinePropertyTree::OnEditorWillBeDestroyed(QWidget* editor)
{
    // The effect editors that follow the model leave it before they go.
    if (!editor)
        return;
    const std::type_info& type = typeid(*editor);
    if (type == typeid(TonalRangeCurveWidget))
        static_cast<TonalRangeCurveWidget*>(editor)->Detach();
    else if (type == typeid(ColorWheelsEditorWidget))
        static_cast<ColorWheelsEditorWidget*>(editor)->Detach();
    else if (type == typeid(HistogramLevelsWidget))
        static_cast<HistogramLevelsWidget*>(editor)->Detach();
}

} // namespace kesp::ui::common
