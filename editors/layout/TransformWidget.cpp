/*
 * Shows the selection's position and size in a panel and turns edits in it into changes of the
 * selected objects. TransformSettingsModel holds the numbers, the selected entries and their
 * measurement, and a QDataWidgetMapper ties its rows to the controls. A number typed by the user
 * goes through setData and dataChanged to ApplyPositionAndSize. In the other direction, timeline
 * messages lead to Collect or Refresh, which measure anew and reset the model, so the controls
 * reload without that counting as an edit. The four buttons skip the rows and pass the entries and
 * the centre of the measured box straight to the mirror and rotate operations.
 */
#include "editors/layout/TransformWidget.h"

#include "common/DataField.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/KeyFrameMsg.h"
#include "common/Message.h"
#include "common/PropertyChangeMsg.h"
#include "common/rows/TreeItem.h"
#include "editors/layout/SelectionCollect.h"
#include "editors/layout/SelectionMeasurement.h"
#include "editors/layout/TransformOperations.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/kivo/WidgetMapperDelegate.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "inspector/editors/DirectionWidget.h"

#include <QAbstractListModel>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <boost/any.hpp>

#include <array>
#include <cmath>

namespace kesp::ui::common {

namespace {

// The order matters: RowX to RowHeight must stay adjacent because row - RowX indexes m_values, and
// setData refuses rows from RowEnabled on.
enum Row : int { RowDirection = 0, RowX, RowY, RowWidth, RowHeight, RowLinked, RowEnabled, RowCount };

// The current-frame changes of the timeline models.
constexpr int32_t kFieldCurrentFrame = 5550;
constexpr int32_t kFieldCurrentFrameOfShot = 5551;

/// The rows the controls show and the measurement of the selection they describe.
class TransformSettingsModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : RowCount; }

    // The role is ignored, so display and edit requests get the same value. RowEnabled is not
    // stored but follows from whether there are entries.
    QVariant data(const QModelIndex& index, int /*role*/) const override
    {
        switch (index.row()) {
        case RowDirection: return QVariant::fromValue(static_cast<DirectionWidget::Direction>(m_direction));
        case RowX:
        case RowY:
        case RowWidth:
        case RowHeight: return m_values[static_cast<size_t>(index.row() - RowX)];
        case RowLinked: return m_linked;
        case RowEnabled: return !m_entries.empty();
        default: return {};
        }
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || index.row() < 0 || index.row() >= RowEnabled)
            return false;
        const int row = index.row();
        if (row == RowDirection) {
            // A value that cannot become an int falls back to direction 0. The signal that follows
            // does not move anything, since the widget applies only the four number rows.
            m_direction = value.canConvert<int>() ? value.toInt() : 0;
            Emit(RowDirection);
            return true;
        }
        if (row == RowLinked) {
            // A text is true only when it says so; other texts cannot be converted.
            m_linked = value.type() == QVariant::String
                ? (value.toString() == QLatin1String("true") || value.toString() == QLatin1String("1"))
                : value.toBool();
            Emit(RowLinked);
            return true;
        }
        bool converted = false;
        // Text that is not a number counts as 0, and goes on as an edit to 0.
        double next = value.toDouble(&converted);
        if (!converted)
            next = 0.0;
        double& stored = Value(row);
        const double old = stored;
        // A relative comparison: a difference of at most about one part in 10^12 is no edit, so
        // submitting the number already held changes nothing. 0 against 0 passes as equal, while 0
        // against 5 gives 0 >= 5e12, which is false, and is taken as an edit.
        if (std::min(std::fabs(old), std::fabs(next)) >= std::fabs(next - old) * 1e12)
            return false;
        // Keeps the proportions: width 200 set to 300 with height 100 adds 100 * 100 / 200 and
        // makes the height 150. A side of 0 has no ratio and would divide by zero, so the other
        // side then stays.
        if (m_linked && (row == RowWidth || row == RowHeight) && old != 0.0) {
            const int other = row == RowWidth ? RowHeight : RowWidth;
            Value(other) += Value(other) * (next - old) / old;
            Emit(other);
        }
        stored = next;
        Emit(row);
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
    }

    int Direction() const { return m_direction; }
    double X() const { return m_values[0]; }
    double Y() const { return m_values[1]; }
    double Width() const { return m_values[2]; }
    double Height() const { return m_values[3]; }
    const std::vector<SelectionEntry>& Entries() const { return m_entries; }
    const SelectionMeasurement& Measured() const { return m_measured; }

    // Replaces the whole selection. Without a project, or when no layer is eligible, it ends in
    // Clear, which disables the panel.
    void SetLayers(const TimelineModel& model, const std::set<std::shared_ptr<ledra::AbstractLayer>>& layers)
    {
        m_entries.clear();
        if (model.Project())
            m_entries = EligibleLayers(*model.Project(), {layers.begin(), layers.end()});
        if (m_entries.empty())
            Clear();
        else
            Refresh(model);
    }

    void SetVisualObjects(const TimelineModel& model,
                          const std::set<std::shared_ptr<ledra::AbstractSequenceObject>>& clips)
    {
        m_entries.clear();
        if (model.Project())
            m_entries = EligibleClips(*model.Project(), {clips.begin(), clips.end()});
        if (m_entries.empty())
            Clear();
        else
            Refresh(model);
    }

    /// Forgets the selection; the numbers shown stay.
    void Clear()
    {
        // The measured bounds stay behind, but without entries the operations find no objects and
        // return before changing anything.
        m_entries.clear();
        m_measured.records.clear();
        // Reports only the enabled row. A reset would make the mapper reload every control.
        emit dataChanged(index(RowEnabled), index(RowEnabled), {});
    }

    void Refresh(const TimelineModel& model)
    {
        // The values change inside a reset, not through setData. No dataChanged is sent, so
        // measured numbers are not applied to the objects again as if the user had typed them.
        beginResetModel();
        m_measured = MeasureSelection(model, m_entries, m_direction);
        m_values = {m_measured.x, m_measured.y, m_measured.width, m_measured.height};
        endResetModel();
    }

private:
    // Valid for RowX to RowHeight only; any other row would index outside the array.
    double& Value(int row) { return m_values[static_cast<size_t>(row - RowX)]; }
    void Emit(int row) { emit dataChanged(index(row), index(row), {Qt::EditRole}); }

    int m_direction = 1;
    std::array<double, 4> m_values{};
    bool m_linked = true;
    std::vector<SelectionEntry> m_entries;
    SelectionMeasurement m_measured;
};

QToolButton* OperationButton(QWidget* parent, const char* name, const QString& tip, const char* icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(tip);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setArrowType(Qt::LeftArrow);
    button->setProperty("no-background", true);
    button->setProperty("icon-image", QString::fromLatin1(icon));
    return button;
}

kivo::DoubleScrubberSpinBox* NumberBox(QWidget* parent, const char* name)
{
    auto* box = new kivo::DoubleScrubberSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFocusPolicy(Qt::StrongFocus);
    box->setRange(-99999.0, 99999.0);
    return box;
}

// The properties that can move or resize what is measured. The anchor point is among them although
// the panel's own edits do not write it.
bool IsTransformKey(const std::string& key)
{
    return key == "position" || key == "scale" || key == "anchorPoint" || key == "rotationZ";
}

// Changes outside the transform properties after which the numbers shown may be stale: the current
// frame, since animated values differ from frame to frame, and also frame rates, pixel aspect
// ratios, parents, start times and text boxes. The two constants defined above must differ from
// the other labels, as duplicate case values do not compile.
bool RereadsOnField(int32_t field)
{
    switch (field) {
    case FieldSequenceCTI:
    case FieldSequenceFrameRate:
    case FieldClipStartFrame:
    case FieldCompositeShotAssetFrameRate:
    case FieldCompositeShotAssetPixelAspectRatio:
    case FieldCompositeShotCTI:
    case FieldPlanePixelAspectRatio:
    case FieldMediaPixelAspectRatio:
    case FieldImagePixelAspectRatio:
    case FieldLayerParent:
    case FieldLayerStart:
    case FieldTextBoxMinX:
    case FieldTextBoxMaxX:
    case FieldTextBoxMinY:
    case FieldTextBoxMaxY:
    case kFieldCurrentFrame:
    case kFieldCurrentFrameOfShot: return true;
    default: return false;
    }
}

// Edits of a key's value or curve. They do not name the property, so OnMessage still has to find
// the key's entry before it can tell whether the transform is affected.
bool IsKeyFrameField(int32_t field)
{
    return field == FieldKeyframeValue || field == FieldKeyframeIncomingControlPoint
        || field == FieldKeyframeOutgoingControlPoint || field == FieldKeyframeSpatialIncomingControlPoint
        || field == FieldKeyframeSpatialOutgoingControlPoint;
}

} // namespace

struct TransformWidget::Private {
    // Declared before the mapper so that it is destroyed after it; the mapper holds a plain
    // pointer to this model.
    TransformSettingsModel settings;
    std::unique_ptr<QDataWidgetMapper> mapper = std::make_unique<QDataWidgetMapper>();
    DirectionWidget* direction = nullptr;

    /// Takes the layers above the selected rows as the new selection.
    void Collect(const std::shared_ptr<TimelineModel>& model) { CollectSelection(settings, model); }
};

TransformWidget::TransformWidget(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("TransformWidget"));
    setProperty("fill-background", QStringLiteral("panel"));
    // Matches the empty selection at the start; from then on the mapping of RowEnabled switches
    // the panel on and off.
    setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    QMargins margins = layout->contentsMargins();
    margins.setBottom(0);
    layout->setContentsMargins(margins);

    auto* operations = new QWidget(this);
    operations->setObjectName(QStringLiteral("widget"));
    auto* row = new QHBoxLayout(operations);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    auto* mirrorVertical =
        OperationButton(operations, "toolButtonMirrorVertical", tr("Mirror Vertical"), "mirror-vertical");
    auto* mirrorHorizontal =
        OperationButton(operations, "toolButtonMirrorHorizontal", tr("Mirror Horizontal"), "mirror-horizontal");
    auto* anticlockwise = OperationButton(operations, "toolButtonCounterClockWise",
                                          tr("Rotate 90 Degrees Counter Clockwise"), "anticlockwise90");
    auto* clockwise =
        OperationButton(operations, "toolButtonClockWise", tr("Rotate 90 Degrees Clockwise"), "clockwise90");
    row->addWidget(mirrorVertical);
    row->addWidget(mirrorHorizontal);
    row->addSpacing(10);
    row->addWidget(anticlockwise);
    row->addWidget(clockwise);
    row->addStretch();
    layout->addWidget(operations);

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("groupBox"));
    auto* groupGrid = new QGridLayout(group);
    groupGrid->setObjectName(QStringLiteral("gridLayout_3"));
    groupGrid->setContentsMargins(6, 6, 6, 6);
    d->direction = new DirectionWidget(group);
    d->direction->setObjectName(QStringLiteral("widgetDirection"));
    groupGrid->addWidget(d->direction, 0, 0);
    // Column 1 holds no widget. Taking all the stretch, it keeps the direction control at the left
    // and the number fields at the right.
    groupGrid->setColumnStretch(1, 1);
    auto* grid = new QGridLayout();
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    const char* labelNames[] = {"label", "label_2", "label_3", "label_4"};
    const QString labelTexts[] = {tr("X:"), tr("Y:"), tr("Width:"), tr("Height:")};
    const char* boxNames[] = {"spinBoxX", "spinBoxY", "spinBoxWidth", "spinBoxHeight"};
    kivo::DoubleScrubberSpinBox* boxes[4];
    // The index i is the grid row here and the offset from RowX in the mapping below, so the
    // names, labels and boxes must keep the order X, Y, width, height.
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(labelTexts[i], group);
        label->setObjectName(QString::fromLatin1(labelNames[i]));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, i, 0);
        boxes[i] = NumberBox(group, boxNames[i]);
        grid->addWidget(boxes[i], i, 1);
    }
    boxes[0]->setMinimumWidth(100);
    auto* linked = new QToolButton(group);
    linked->setObjectName(QStringLiteral("toolButtonScaleLinked"));
    linked->setCheckable(true);
    linked->setFocusPolicy(Qt::NoFocus);
    linked->setArrowType(Qt::LeftArrow);
    linked->setProperty("icon-image", QStringLiteral("linked"));
    linked->setProperty("special-style", QStringLiteral("property-scale-linked"));
    // Spans grid rows 2 and 3, beside the width and height that it links.
    grid->addWidget(linked, 2, 2, 2, 1);
    groupGrid->addLayout(grid, 0, 2);
    layout->addWidget(group);
    layout->addStretch();
    setTabOrder(boxes[0], boxes[1]);
    setTabOrder(boxes[1], boxes[2]);
    setTabOrder(boxes[2], boxes[3]);
    setTabOrder(boxes[3], linked);

    QDataWidgetMapper& mapper = *d->mapper;
    // The model and the orientation are set before any addMapping, because setting either one
    // clears the existing mappings. Vertical makes each mapped section a row of the model, with
    // its single column as the current record.
    mapper.setModel(&d->settings);
    mapper.setOrientation(Qt::Vertical);
    mapper.setItemDelegate(new kivo::WidgetMapperDelegate(this));
    mapper.addMapping(d->direction, RowDirection, "direction");
    for (int i = 0; i < 4; ++i)
        mapper.addMapping(boxes[i], RowX + i);
    mapper.addMapping(linked, RowLinked);
    // The panel itself is the mapped widget: with no entries all of its controls are disabled
    // together.
    mapper.addMapping(this, RowEnabled, "enabled");
    mapper.toFirst();

    // A reset invalidates the mapper's current index; going to the first record again is what
    // reloads the controls.
    connect(&d->settings, &QAbstractItemModel::modelReset, this, [this] { d->mapper->toFirst(); });
    connect(d->direction, &DirectionWidget::DirectionChanged, this, [this](DirectionWidget::Direction direction) {
        // Writing row 0 back into the control emits this signal again; only a new direction
        // is an edit, so the reset that follows ends here.
        if (static_cast<int>(direction) == d->settings.Direction())
            return;
        // Stored before Refresh, which measures with the direction held by the model. Without a
        // timeline model the choice is kept, and the next measurement uses it.
        d->settings.setData(d->settings.index(RowDirection), QVariant::fromValue(direction), Qt::EditRole);
        if (const auto model = Model())
            d->settings.Refresh(*model);
    });
    // Looking at topLeft alone is enough because each signal from the settings model covers a
    // single row. A linked edit sends two, one for each side.
    connect(&d->settings, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& topLeft) {
        const int changed = topLeft.row();
        const auto model = Model();
        if (changed < RowX || changed > RowHeight || !model)
            return;
        // No Refresh may run during this call: ApplyPositionAndSize reads Measured() by reference
        // throughout its loop, and Refresh would replace the records under it. The earlier state
        // is put back instead of plain false, so a block set further out stays in force.
        const bool wasBlocked = IsBlocked();
        SetBlocked(true);
        ApplyPositionAndSize(model, d->settings.Entries(), d->settings.Measured(), d->settings.X(), d->settings.Y(),
                             d->settings.Width(), d->settings.Height());
        SetBlocked(wasBlocked);
    });
    // Wraps an operation for a button. The model, entries and centre are read at the click, not
    // when the connection is made, so the latest selection is used.
    auto groupOperation = [this](auto operation) {
        return [this, operation] {
            if (const auto model = Model())
                operation(model, d->settings.Entries(), d->settings.Measured().bounds.Centre());
        };
    };
    connect(mirrorVertical, &QToolButton::clicked, this,
            groupOperation([](const auto& m, const auto& e, const Point3f& c) { MirrorSelection(m, e, c, 1); }));
    connect(mirrorHorizontal, &QToolButton::clicked, this,
            groupOperation([](const auto& m, const auto& e, const Point3f& c) { MirrorSelection(m, e, c, 0); }));
    connect(anticlockwise, &QToolButton::clicked, this,
            groupOperation([](const auto& m, const auto& e, const Point3f& c) { RotateSelection(m, e, c, -90.0f); }));
    connect(clockwise, &QToolButton::clicked, this,
            groupOperation([](const auto& m, const auto& e, const Point3f& c) { RotateSelection(m, e, c, 90.0f); }));
}

TransformWidget::~TransformWidget()
{
    // Goes before Detach on purpose of order: ModelChanged and OnMessage test d, so a call that
    // arrives while detaching finds it null and does nothing.
    d.reset();
    Detach();
}

QAbstractItemModel* TransformWidget::SettingsModel() const { return &d->settings; }

void TransformWidget::ModelChanged(const std::shared_ptr<TimelineModel>&,
                                   const std::shared_ptr<TimelineModel>& newModel)
{
    // When the model goes away the old entries stay, but the handlers above do nothing while
    // Model() is null.
    if (newModel && d)
        d->Collect(newModel);
}

void TransformWidget::OnMessage(const Message& message)
{
    const auto model = Model();
    if (!model || !d)
        return;
    // With nothing selected there is nothing to measure, so most changes are ignored until a
    // Collect brings in entries.
    const bool holding = !d->settings.Entries().empty();
    switch (message.Type()) {
    case MsgSelectionChanged: d->Collect(model); break;
    case MsgFieldChange: {
        const auto& change = static_cast<const FieldChangeMsg&>(message);
        // Collects again instead of only measuring, and does so even with nothing held, because
        // the set of entries itself is rebuilt.
        if (change.field == FieldLayerDimensions && model->ModelKind() == CommonModel::ModelCompositeShot) {
            d->Collect(model);
        } else if (holding && RereadsOnField(change.field)) {
            d->settings.Refresh(*model);
        } else if (holding && IsKeyFrameField(change.field)) {
            // The pointer form of any_cast gives null for an object of another type instead of
            // throwing, so such a change is passed over.
            const auto* keyFrame = boost::any_cast<std::shared_ptr<ledra::KeyFrame>>(&change.object);
            const auto entry = keyFrame ? model->FindKeyFrameEntry(*keyFrame) : nullptr;
            if (entry && IsTransformKey(entry->PropertyKey()))
                d->settings.Refresh(*model);
        }
        break;
    }
    case MsgPropertyChange:
        // The message type decides the cast, here and in the other cases: each type must arrive
        // with its matching message class.
        if (holding && IsTransformKey(static_cast<const PropertyChangeMsg&>(message).property))
            d->settings.Refresh(*model);
        break;
    case MsgMoveKeyFrame:
        if (holding && IsTransformKey(static_cast<const KeyFrameMsg&>(message).property))
            d->settings.Refresh(*model);
        break;
    default: break;
    }
}

} // namespace kesp::ui::common
