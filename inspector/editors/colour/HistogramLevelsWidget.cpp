/*
 * Binds two levels controls to one channel of an effect through a two-row item model and a widget
 * mapper. An edit in a control commits through the delegate to the model's setData, which pushes
 * one command per property. In the other direction OnMessage either announces a single changed row
 * or resets the whole model, and the mapper then refills the controls. The model's property names,
 * time and effect decide what is read and written, so they must be up to date before a reset ends.
 */
#include "inspector/editors/colour/HistogramLevelsWidget.h"

#include "commands/MergePropertyCmd.h"
#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/KeyFrameFieldChangeMsg.h"
#include "common/KeyFrameMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/PluginHost.h"
#include "engines/kivo/WidgetMapperDelegate.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "inspector/editors/colour/LevelsWidgets.h"

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QMap>
#include <QPointer>
#include <QVBoxLayout>

#include <boost/any.hpp>

#include <array>

namespace kesp::ui::common {

namespace {

// The field change that carries a plug-in's UI state for one of its instances.
constexpr int kPluginUIStateField = 6000;

// OnMessage answers these fields with a full Reset, because the model's stored time is refreshed
// only there.
bool MovesTheFrame(int field) { return field == 2609 || field == 3005 || field == 5551; }

/// Row 0 the input levels, row 1 the output levels of the channel bound now.
class LevelsModel : public QAbstractListModel {
    Q_DECLARE_TR_FUNCTIONS(LevelsModel)

public:
    // The slots are input black, input white, input gamma, output black and output white. An empty
    // name marks an unbound slot, which reads as its fallback and is skipped on writing.
    std::array<std::string, 5> propertyNames;
    std::shared_ptr<ledra::EffectInstance> effect;
    // Both reads and writes use this time, which is taken from the effect's playhead in
    // SetTimelineModel.
    int time = 0;
    std::shared_ptr<TimelineModel> model;
    // Maps each bound property name back to its row, so that OnMessage can tell which control a
    // change concerns.
    QMap<std::string, int> rows;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 2; }

    float Value(int n, float fallback) const
    {
        const std::string& name = propertyNames[std::size_t(n)];
        if (!effect || !effect->Properties() || name.empty() || !effect->Properties()->HasProperty(name))
            return fallback;
        // A property that exists but holds another type also yields the fallback instead of
        // letting the exception reach the view.
        try {
            return DataUtilities::FloatValueAtTime(*effect->Properties(), name.c_str(), time);
        } catch (const boost::bad_get&) {
            return fallback;
        }
    }

    QVariant data(const QModelIndex& index, int = Qt::DisplayRole) const override
    {
        if (!effect)
            return QVariant();
        // The fallbacks are black 0, white 1 and gamma 1, so an unbound channel shows the full
        // range.
        if (index.row() == 0)
            return QVariant::fromValue(InputLevelsData{Value(0, 0.0f), Value(1, 1.0f), Value(2, 1.0f)});
        if (index.row() == 1)
            return QVariant::fromValue(OutputLevelsData{Value(3, 0.0f), Value(4, 1.0f)});
        return QVariant();
    }

    bool setData(const QModelIndex& index, const QVariant& value, int = Qt::EditRole) override
    {
        std::vector<std::pair<int, float>> writes; // name, value
        QString label;
        if (index.row() == 0) {
            InputLevelsData input{0.0f, 0.0f, 0.0f};
            if (value.canConvert<InputLevelsData>())
                input = value.value<InputLevelsData>();
            writes = {{0, input.black}, {1, input.white}, {2, input.gamma}};
            label = tr("Input Levels");
        } else if (index.row() == 1) {
            OutputLevelsData output{0.0f, 0.0f};
            if (value.canConvert<OutputLevelsData>())
                output = value.value<OutputLevelsData>();
            writes = {{3, output.black}, {4, output.white}};
            label = tr("Output Levels");
        } else {
            return false;
        }
        if (!model || !effect)
            return true;
        // Each bound slot gets its own command, all with the same label and time. No dataChanged
        // is emitted here: rows are announced by OnMessage when a change message arrives.
        for (const auto& [n, number] : writes) {
            const std::string& name = propertyNames[std::size_t(n)];
            if (name.empty())
                continue;
            CommonModel::Push(model,
                              new MergePropertyCmd(model, TypeVisualEffect, boost::any(effect), name, label, time,
                                                   ledra::PropertyValue(number)));
        }
        return true;
    }

    void EmitRowDataChanged(int row) { emit dataChanged(index(row), index(row)); }

    void SelectChannel(int channel, const std::vector<std::string>& names)
    {
        if (channel >= 1 && channel <= 6) {
            // Channels 1 and 2 share the first five names, and each later channel has the next
            // five. Channel 4 gives group 2 and so names 10 to 14.
            const int group = channel <= 2 ? 0 : channel - 2;
            for (int i = 0; i < 5; ++i) {
                // A list too short for the channel leaves the remaining slots unbound instead of
                // reading past its end.
                const std::size_t at = std::size_t(group * 5 + i);
                propertyNames[std::size_t(i)] = at < names.size() ? names[at] : std::string();
            }
        }
        // The lookup must follow the names, or changes to the previous channel's properties would
        // still refresh the controls.
        rows.clear();
        for (int i = 0; i < 5; ++i)
            if (!propertyNames[std::size_t(i)].empty())
                rows.insert(propertyNames[std::size_t(i)], i < 3 ? 0 : 1);
    }

    void SetTimelineModel(const std::shared_ptr<TimelineModel>& timelineModel)
    {
        beginResetModel();
        model = timelineModel;
        // The time is read before endResetModel, because modelReset makes the mapper read both
        // rows at once.
        if (model && effect)
            time = model->ObjectTimeRange(effect->ID()).playheadTime;
        endResetModel();
    }
};

} // namespace

struct HistogramLevelsWidget::Private {
    QPointer<InputLevels> input;
    QPointer<OutputLevels> output;
    // Declared before the mapper, so it is destroyed after the mapper that points to it.
    LevelsModel model;
    QDataWidgetMapper mapper;
    kivo::WidgetMapperDelegate* delegate = nullptr;
    int channel = 1;
};

HistogramLevelsWidget::HistogramLevelsWidget(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->input = new InputLevels(this);
    d->output = new OutputLevels(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->input);
    layout->addSpacing(3);
    layout->addWidget(d->output);
    layout->addStretch();
    // The layout's widgets and this delegate are children of the widget, which deletes them. The
    // model and the mapper belong to the private struct.
    d->delegate = new kivo::WidgetMapperDelegate(this);
    // Vertical orientation makes each mapped section a row, so both controls are filled together
    // from the model's single column.
    d->mapper.setOrientation(Qt::Vertical);
    d->mapper.setModel(&d->model);
    d->mapper.setItemDelegate(d->delegate);
    d->mapper.addMapping(d->input, 0, "widgetData");
    d->mapper.addMapping(d->output, 1, "widgetData");
    // The mapper listens to its delegate's commitData and, under its default automatic submit
    // policy, writes the named control's value into the model.
    connect(d->input, &InputLevels::LevelsChanged, this, [this] { emit d->delegate->commitData(d->input); });
    connect(d->output, &OutputLevels::LevelsChanged, this, [this] { emit d->delegate->commitData(d->output); });
    // The mapper does not refill its widgets on a reset by itself. Going to the first index does
    // so, even when it is already the current one.
    connect(&d->model, &QAbstractItemModel::modelReset, this, [this] { d->mapper.toFirst(); });
}

HistogramLevelsWidget::~HistogramLevelsWidget()
{
    d.reset();
    Detach();
}

void HistogramLevelsWidget::SetPropertyNames(const HistogramEditor& editor)
{
    // The names of all channels are kept, since a later channel change picks its five from this
    // list.
    m_keys.assign(editor.keys.begin(), editor.keys.end());
    d->model.SelectChannel(d->channel, m_keys);
    // With no timeline model yet there is no playhead to read. ModelChanged does the reset once a
    // model arrives.
    if (Model())
        Reset();
}

void HistogramLevelsWidget::SetEffect(const std::shared_ptr<ledra::EffectInstance>& effect)
{
    d->model.effect = effect;
    // The reset also fetches the time again, as the playhead time is asked for by the effect's ID.
    if (Model())
        Reset();
}

std::shared_ptr<ledra::EffectInstance> HistogramLevelsWidget::Effect() const { return d->model.effect; }
InputLevels* HistogramLevelsWidget::Input() const { return d->input; }
OutputLevels* HistogramLevelsWidget::Output() const { return d->output; }
int HistogramLevelsWidget::Channel() const { return d->channel; }

std::vector<std::string> HistogramLevelsWidget::BoundKeys() const
{
    // There are five entries in slot order, with an empty string for each unbound slot.
    return std::vector<std::string>(d->model.propertyNames.begin(), d->model.propertyNames.end());
}

void HistogramLevelsWidget::ModelChanged(const std::shared_ptr<TimelineModel>&,
                                         const std::shared_ptr<TimelineModel>& newModel)
{
    if (newModel)
        Reset();
}

void HistogramLevelsWidget::Reset()
{
    ++m_refreshes;
    // Passing the same model again is intended: it is how the time is read anew and both controls
    // are refilled.
    d->model.SetTimelineModel(Model());
}

void HistogramLevelsWidget::OnMessage(const Message& message)
{
    const BlockGuard guard(this);
    const auto& effect = d->model.effect;
    const auto changed = [&](const boost::any& object, const std::string& property) {
        // The pointer form of any_cast gives null for an object of another type, so messages about
        // other things are ignored. So are changes to another effect or to a property of a channel
        // not bound now.
        const auto* changedEffect = boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(&object);
        if (changedEffect && effect && *changedEffect == effect && d->model.rows.contains(property))
            d->model.EmitRowDataChanged(d->model.rows.value(property));
    };
    switch (message.Type()) {
    case MsgFieldChange: {
        const auto& change = static_cast<const FieldChangeMsg&>(message);
        if (MovesTheFrame(change.field)) {
            Reset();
        } else if (change.field == kPluginUIStateField) {
            // UI state messages may concern any instance, so those whose ID is not that of the
            // bound effect are left out.
            const auto* state = boost::any_cast<std::shared_ptr<PluginHost::PropertyUIState>>(&change.object);
            if (!state || !*state || !effect || (*state)->instanceID != effect->ID())
                break;
            d->channel = (*state)->state;
            // The rows are indexed by channel - 1. Channels 1 and 2 run from black to white, 3, 4
            // and 5 to red, green and blue, and 6 from transparent black to opaque white.
            static const QColor ends[6][2] = {
                {QColor(0, 0, 0, 255), QColor(255, 255, 255, 255)}, {QColor(0, 0, 0, 255), QColor(255, 255, 255, 255)},
                {QColor(0, 0, 0, 255), QColor(255, 0, 0, 255)},     {QColor(0, 0, 0, 255), QColor(0, 255, 0, 255)},
                {QColor(0, 0, 0, 255), QColor(0, 0, 255, 255)},     {QColor(0, 0, 0, 0), QColor(255, 255, 255, 255)}};
            if (d->channel >= 1 && d->channel <= 6 && d->output)
                d->output->SetGradientColors(ends[d->channel - 1][0], ends[d->channel - 1][1]);
            // The names are switched before the reset, so the controls are refilled with the new
            // channel's values.
            d->model.SelectChannel(d->channel, m_keys);
            Reset();
        }
        break;
    }
    case MsgPropertyChange: {
        const auto& change = static_cast<const PropertyChangeMsg&>(message);
        changed(change.object, change.property);
        break;
    }
    // Adding, removing or moving a key frame can change the value at the current time, so the row
    // is read again as for a plain property change.
    case MsgInsertKeyFrame:
    case MsgRemoveKeyFrame:
    case MsgMoveKeyFrame: {
        const auto& change = static_cast<const KeyFrameMsg&>(message);
        changed(change.object, change.property);
        break;
    }
    case MsgKeyFrameFieldChange: {
        const auto& change = static_cast<const KeyFrameFieldChangeMsg&>(message);
        changed(change.object, change.property);
        break;
    }
    default: break;
    }
}

} // namespace kesp::ui::common
