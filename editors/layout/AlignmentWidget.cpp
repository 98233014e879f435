/*
 * Shows a panel with an align-to choice and twelve buttons that move the selected layers or clips.
 * A small list model holds the movable items and the choice; one mapper ties the choice to the
 * combo box, and another switches the controls on and off. A selection change collects the items
 * again, and the model's reset or data signals then bring the widgets up to date. A click hands
 * the current items to AlignObjects or DistributeObjects, together with the attached timeline
 * model.
 */
#include "editors/layout/AlignmentWidget.h"

#include "common/DataField.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/Message.h"
#include "editors/layout/AlignOperations.h"
#include "editors/layout/SelectionCollect.h"
#include "engines/kivo/WidgetMapperDelegate.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace kesp::ui::common {

namespace {

// Each row is one value that a mapper section refers to, so the row numbers here must match the
// addMapping calls in the constructor. RowCount stays last to give the number of rows.
enum Row : int { RowAlignEnabled = 0, RowDistributeEnabled, RowAlignTo, RowCount };

/// The layers the buttons move and the align-to choice.
class AlignmentSettingsModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : RowCount; }

    // The role is ignored, so a mapper gets the same value whichever role it asks for. The enabled
    // rows are worked out from the item list on each read and are never stored.
    QVariant data(const QModelIndex& index, int /*role*/) const override
    {
        switch (index.row()) {
        case RowAlignEnabled: return !items.empty();
        // Distributing needs an item between the two outermost ones, hence at least three.
        case RowDistributeEnabled: return items.size() > 2;
        case RowAlignTo: return alignTo;
        default: return {};
        }
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // Only the align-to choice can be written; the enabled rows follow from the items.
        if (role != Qt::EditRole || index.row() != RowAlignTo)
            return false;
        alignTo = value.toInt();
        emit dataChanged(index, index, {Qt::EditRole});
        return true;
    }

    // A plain list model offers its items as read-only, so the editable flag is added for the
    // mapped widgets.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
    }

    /// Lists the flat layers with a picture and point layers, in the shot's layer order.
    void SetLayers(const TimelineModel& model, const std::set<std::shared_ptr<ledra::AbstractLayer>>& layers)
    {
        items.clear();
        // The set is ordered by pointer, which says nothing about the shot, so the layers are
        // sorted again below.
        std::vector<std::shared_ptr<ledra::AbstractLayer>> ordered(layers.begin(), layers.end());
        const auto& project = model.Project();
        if (project) {
            // When the model's ID does not lead to a composition, the layers are still listed, in
            // the order of the set.
            const auto shot = std::dynamic_pointer_cast<ledra::CompositionAsset>(project->Assets().GetByID(model.ID()));
            if (shot) {
                std::unordered_map<qvtl::QvID, size_t> place;
                size_t at = 0;
                for (const auto& layer : shot->Layers())
                    place[layer->ID()] = at++;
                auto placeOf = [&place](const auto& layer) {
                    const auto found = place.find(layer->ID());
                    // A layer the shot does not hold ranks behind all the others: with four known
                    // layers it gets 4, after 0 to 3.
                    return found == place.end() ? place.size() : found->second;
                };
                std::sort(ordered.begin(), ordered.end(),
                          [&placeOf](const auto& a, const auto& b) { return placeOf(a) < placeOf(b); });
            }
            // Only the entries EligibleLayers returns become items, so the list can be shorter
            // than the selection or empty.
            for (const SelectionEntry& entry : EligibleLayers(*project, ordered))
                items.push_back({entry.layer, {}, {}, 0, {}});
        }
        Rebuilt();
    }

    /// Lists the clips with a picture, the highest video track first.
    void SetVisualObjects(const TimelineModel& model,
                          const std::set<std::shared_ptr<ledra::AbstractSequenceObject>>& clips)
    {
        items.clear();
        std::vector<std::shared_ptr<ledra::AbstractSequenceObject>> ordered(clips.begin(), clips.end());
        const auto& project = model.Project();
        if (project) {
            if (const auto& sequence = project->Sequence()) {
                std::unordered_map<qvtl::QvID, size_t> place;
                size_t at = 0;
                for (const auto& track : sequence->VideoTracks())
                    place[track->ID()] = at++;
                auto placeOf = [&place](const auto& clip) {
                    const auto found = place.find(clip->ParentTrackID());
                    // An unknown track counts as the lowest one, which puts its clips last in the
                    // descending sort.
                    return found == place.end() ? size_t(0) : found->second;
                };
                // The comparison is reversed to put the highest track index first. Clips on one
                // track rank equal, so their order among themselves is not fixed.
                std::sort(ordered.begin(), ordered.end(),
                          [&placeOf](const auto& a, const auto& b) { return placeOf(a) > placeOf(b); });
            }
            for (const SelectionEntry& entry : EligibleClips(*project, ordered))
                items.push_back({{}, {}, {}, 0, entry.clip});
        }
        Rebuilt();
    }

    // Empties the list but keeps the align-to choice. Announcing the two enabled rows is enough to
    // switch the controls off.
    void Clear()
    {
        items.clear();
        EmitEnabled();
    }

    // The click handlers read this list directly at the time of the click, so a refill needs no
    // new connections.
    std::vector<AlignmentItem> items;
    int alignTo = AlignToSelection;

private:
    // Call this after the items have changed. It picks the default choice again, so an earlier
    // pick by the user does not survive a new selection.
    void Rebuilt()
    {
        // A single item is its own selection box and would not move, so the frame becomes the
        // reference.
        alignTo = items.size() < 2 ? AlignToTimeline : AlignToSelection;
        // An empty list skips the reset, so the combo box keeps the entry it shows while it is
        // switched off.
        if (items.empty()) {
            EmitEnabled();
            return;
        }
        // The data has already changed at this point; the reset serves to make the widget move
        // both mappers to the first record, which fills every mapped control.
        beginResetModel();
        endResetModel();
    }

    void EmitEnabled()
    {
        // An empty role list tells listeners that any role may have changed.
        emit dataChanged(index(RowAlignEnabled), index(RowAlignEnabled), {});
        emit dataChanged(index(RowDistributeEnabled), index(RowDistributeEnabled), {});
    }
};

// The button belongs to its parent widget. The icon is passed as a dynamic property holding its
// name, and no QIcon is set here.
QToolButton* Button(QWidget* parent, const char* name, const char* icon, const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setArrowType(Qt::LeftArrow);
    button->setProperty("icon-image", QString::fromLatin1(icon));
    button->setProperty("no-background", true);
    button->setToolTip(tip);
    return button;
}

} // namespace

struct AlignmentWidget::Private {
    AlignmentSettingsModel settings;
    std::unique_ptr<QDataWidgetMapper> valueMapper = std::make_unique<QDataWidgetMapper>();
    // A second mapper is needed because a mapper keeps one mapping per widget, and the combo box
    // needs two: its current index and its enabled state.
    std::unique_ptr<QDataWidgetMapper> enableMapper = std::make_unique<QDataWidgetMapper>();
    // Owned by the widget tree, not by this struct.
    QComboBox* alignTo = nullptr;

    void Collect(const std::shared_ptr<TimelineModel>& model) { CollectSelection(settings, model); }

    // Both mappers point at the settings model, so they are destroyed while it still exists.
    ~Private()
    {
        enableMapper.reset();
        valueMapper.reset();
    }
};

AlignmentWidget::AlignmentWidget(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("AlignmentWidget"));
    setProperty("fill-background", QStringLiteral("panel"));
    resize(416, 276);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    const QMargins base = outer->contentsMargins();
    outer->setContentsMargins(base.left(), 6, base.right(), 0);
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("groupBox"));
    auto* column = new QVBoxLayout(group);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(tr("Alignment"), group);
    heading->setObjectName(QStringLiteral("labelClipping"));
    heading->setProperty("heading", true);
    column->addWidget(heading);
    auto* body = new QWidget(group);
    body->setObjectName(QStringLiteral("widget"));
    column->addWidget(body);
    outer->addWidget(group);
    outer->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* grid = new QGridLayout(body);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto* alignToLabel = new QLabel(tr("Align to:"), body);
    alignToLabel->setObjectName(QStringLiteral("label"));
    alignToLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    grid->addWidget(alignToLabel, 0, 0);
    d->alignTo = new QComboBox(body);
    d->alignTo->setObjectName(QStringLiteral("comboBoxAlignTo"));
    d->alignTo->addItems({tr("Selection"), tr("Timeline")});
    // The controls start disabled and are switched on by the enable mapper once a selection has
    // been collected.
    d->alignTo->setEnabled(false);
    d->alignTo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grid->addWidget(d->alignTo, 0, 1);
    // Builds a disabled container with a horizontal layout. A negative bottom keeps the style's
    // own margin, as the align row does with -1; the distribute row asks for 3.
    auto buttonRow = [body](const char* name, const char* layoutName, int bottom) {
        auto* row = new QWidget(body);
        row->setObjectName(QString::fromLatin1(name));
        row->setEnabled(false);
        auto* layout = new QHBoxLayout(row);
        layout->setObjectName(QString::fromLatin1(layoutName));
        layout->setSizeConstraint(QLayout::SetMaximumSize);
        const QMargins margins = layout->contentsMargins();
        layout->setContentsMargins(margins.left(), 3, margins.right(), bottom < 0 ? margins.bottom() : bottom);
        return row;
    };
    auto* alignRow = buttonRow("widgetAlignment", "horizontalLayout", -1);
    grid->addWidget(alignRow, 1, 0, 1, 2);
    auto* distributeLabel = new QLabel(tr("Distribute Clips:"), body);
    distributeLabel->setObjectName(QStringLiteral("label_3"));
    grid->addWidget(distributeLabel, 2, 0);
    auto* distributeRow = buttonRow("widgetDistribute", "horizontalLayout_2", 3);
    grid->addWidget(distributeRow, 3, 0, 1, 2);

    struct Spec {
        const char* name;
        const char* icon;
        QString tip;
        std::function<void(const std::shared_ptr<TimelineModel>&, const std::vector<AlignmentItem>&, int)> run;
    };
    // Binds the flag now and leaves the model, the items and the align-to choice to the click. The
    // distribute version has the same signature but drops the choice, since it takes its span from
    // the items.
    auto align = [](int flag) {
        return [flag](const auto& model, const auto& items, int to) { AlignObjects(model, items, flag, to); };
    };
    auto distribute = [](int mode) {
        return [mode](const auto& model, const auto& items, int) { DistributeObjects(model, items, mode); };
    };
    // The order matters: the loop below puts the first six entries in the align row and the rest
    // in the distribute row.
    const Spec specs[] = {
        {"toolButtonAlignHorizontalLeft", "align-left", tr("Align Horizontal Left"), align(Qt::AlignLeft)},
        {"toolButtonAlignHorizontalCenter", "align-horizontally", tr("Align Horizontal Center"),
         align(Qt::AlignHCenter)},
        {"toolButtonAlignHorizontalRight", "align-right", tr("Align Horizontal Right"), align(Qt::AlignRight)},
        {"toolButtonAlignVerticalTop", "align-top", tr("Align Vertical Top"), align(Qt::AlignTop)},
        {"toolButtonAlignVerticalMiddle", "align-vertically", tr("Align Vertical Middle"), align(Qt::AlignVCenter)},
        {"toolButtonAlignVerticalBottom", "align-bottom", tr("Align Vertical Bottom"), align(Qt::AlignBottom)},
        {"toolButtonDistributeTop", "distribute-top", tr("Distribute Top"), distribute(DistributeTop)},
        {"toolButtonDistributeVertically", "distribute-vertically", tr("Distribute Vertically"),
         distribute(DistributeVertically)},
        {"toolButtonDistributeBottom", "distribute-bottom", tr("Distribute Bottom"), distribute(DistributeBottom)},
        {"toolButtonDistributeLeft", "distribute-left", tr("Distribute Left"), distribute(DistributeLeft)},
        {"toolButtonDistributeHorizontally", "distribute-horizontally", tr("Distribute Horizontally"),
         distribute(DistributeHorizontally)},
        {"toolButtonDistributeRight", "distribute-right", tr("Distribute  Right"), distribute(DistributeRight)},
    };
    for (int i = 0; i < 12; ++i) {
        QWidget* row = i < 6 ? alignRow : distributeRow;
        // The cast holds because buttonRow gives each row a QHBoxLayout.
        auto* layout = static_cast<QHBoxLayout*>(row->layout());
        // True for i = 3 and i = 9, so a stretching gap splits each row into two groups of three.
        if (i % 6 == 3)
            layout->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        auto* button = Button(row, specs[i].name, specs[i].icon, specs[i].tip);
        layout->addWidget(button);
        // The function is copied into the handler because the specs array ends with the
        // constructor. Without a model the click does nothing.
        connect(button, &QToolButton::clicked, this, [this, run = specs[i].run] {
            if (const auto model = Model())
                run(model, d->settings.items, d->settings.alignTo);
        });
    }

    // The model and the orientation are set before the mappings, because changing either one
    // clears a mapper's mappings.
    d->valueMapper->setModel(&d->settings);
    // With a vertical orientation a section is a row, so one column of the model forms the whole
    // record.
    d->valueMapper->setOrientation(Qt::Vertical);
    auto* delegate = new kivo::WidgetMapperDelegate(this);
    d->valueMapper->setItemDelegate(delegate);
    // The combo box is mapped through "currentIndex", which the delegate does not fill, so it
    // does not watch it either: a pick commits the index through the mapper here.
    connect(d->alignTo, QOverload<int>::of(&QComboBox::activated), delegate,
            [delegate, box = d->alignTo] { emit delegate->commitData(box); });
    d->valueMapper->addMapping(d->alignTo, RowAlignTo, "currentIndex");
    d->enableMapper->setModel(&d->settings);
    d->enableMapper->setOrientation(Qt::Vertical);
    d->enableMapper->addMapping(d->alignTo, RowAlignEnabled, "enabled");
    d->enableMapper->addMapping(alignRow, RowAlignEnabled, "enabled");
    d->enableMapper->addMapping(distributeRow, RowDistributeEnabled, "enabled");
    // Moving to the first record reads the mapped rows again and fills the widgets from them.
    connect(&d->settings, &QAbstractItemModel::modelReset, this, [this] {
        d->valueMapper->toFirst();
        d->enableMapper->toFirst();
    });
    // Acts only on the align-to row. Entry 0 of the combo box is the selection choice, and with
    // fewer than two items it loses its enabled flag so that it cannot be picked.
    connect(&d->settings, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& topLeft) {
        if (topLeft.row() != RowAlignTo)
            return;
        // The flags belong to the combo box's own item model; the cast gives null for another kind
        // of model, and the step is then skipped.
        auto* items = qobject_cast<QStandardItemModel*>(d->alignTo->model());
        if (auto* selection = items ? items->item(0) : nullptr) {
            selection->setFlags(d->settings.items.size() < 2 ? Qt::ItemIsSelectable
                                                             : Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        }
    });
}

// The private part goes first, while the child widgets still exist. The checks on d in
// ModelChanged and OnMessage cover a call that comes after this point.
AlignmentWidget::~AlignmentWidget()
{
    d.reset();
    Detach();
}

// The returned model belongs to this widget and must not be used after it is destroyed.
QAbstractItemModel* AlignmentWidget::SettingsModel() const { return &d->settings; }

// A new model is collected from at once, without waiting for a selection message. A null one
// leaves the list as it was.
void AlignmentWidget::ModelChanged(const std::shared_ptr<TimelineModel>&,
                                   const std::shared_ptr<TimelineModel>& newModel)
{
    if (newModel && d)
        d->Collect(newModel);
}

// Collects again on a selection change and, in a composite shot only, on a change of layer
// dimensions. The message type is tested before the cast to FieldChangeMsg, and that order has to
// stay, since other messages have no such field to read.
void AlignmentWidget::OnMessage(const Message& message)
{
    const auto model = Model();
    if (!model || !d)
        return;
    if (message.Type() == MsgSelectionChanged) {
        d->Collect(model);
    } else if (message.Type() == MsgFieldChange && model->ModelKind() == CommonModel::ModelCompositeShot
               && static_cast<const FieldChangeMsg&>(message).field == FieldLayerDimensions) {
        d->Collect(model);
    }
}

} // namespace kesp::ui::common
