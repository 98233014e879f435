/*
 * Shows three hue wheels, each with an "S" and an "L" editor, over one effect's float properties
 * by way of a 15-row list model. A wheel commits its data through the mapper's delegate, an "S" or
 * "L" editor calls setData directly, and setData pushes one command per property written. Changes
 * come back as dataChanged, from setData or from OnMessage: the mapper rereads the wheels, while
 * ReadEditors and RefreshGradient redo the rest. Values are read at a stored time that only Reset
 * renews, so a change of frame needs a full Reset.
 */
#include "inspector/editors/colour/ColorWheelsEditorWidget.h"

#include "commands/MergePropertyCmd.h"
#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/KeyFrameFieldChangeMsg.h"
#include "common/KeyFrameMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/application/KespApplication.h"
#include "common/rows/EditorDescriptors.h"
#include "engines/kivo/DoubleEditorWidget.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/kivo/WidgetMapperDelegate.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "inspector/editors/colour/ColorWheelWidget.h"

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QMouseEvent>
#include <QPointer>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

#include <boost/any.hpp>

#include <array>

namespace kesp::ui::common {

namespace {

constexpr int kRowCount = 15;
// The wheel rows of the highlights, midtones and shadows groups.
constexpr int kWheelRows[3] = {4, 9, 14};

// A change of one of these fields makes OnMessage reread everything, since the time stored in the
// model may no longer hold.
bool MovesTheFrame(int field) { return field == 2609 || field == 3005 || field == 5551; }

// Gives the text setData hands to its commands. The strings are only marked here and translated
// there, under a context written out by hand because the model has no Q_OBJECT. Rows that setData
// refuses get an empty text.
const char* RowLabel(int row)
{
    switch (row) {
    case 2: return QT_TRANSLATE_NOOP("ColorWheelsModel", "Highlight Strength");
    case 3: return QT_TRANSLATE_NOOP("ColorWheelsModel", "Highlight Lightness");
    case 4: return QT_TRANSLATE_NOOP("ColorWheelsModel", "Highlight Hue and Strength");
    case 7: return QT_TRANSLATE_NOOP("ColorWheelsModel", "Midtone Strength");
    case 8: return QT_TRANSLATE_NOOP("ColorWheelsModel", "Midtone Lightness");
    case 9: return QT_TRANSLATE_NOOP("ColorWheelsModel", "Midtone Hue and Strength");
    case 12: return QT_TRANSLATE_NOOP("ColorWheelsModel", "Shadow Strength");
    case 13: return QT_TRANSLATE_NOOP("ColorWheelsModel", "Shadow Lightness");
    case 14: return QT_TRANSLATE_NOOP("ColorWheelsModel", "Shadow Hue and Strength");
    default: return "";
    }
}

/// Fifteen rows, five per wheel: hue, (none), strength, lightness, then the wheel's hue and wheel
/// strength together.
class ColorWheelsModel : public QAbstractListModel {
public:
    // Indexed by position, not by row: four names per wheel without a gap, so position 4 is the
    // second wheel's hue while its row is 5.
    std::array<std::string, 12> propertyNames;
    std::shared_ptr<ledra::EffectInstance> effect;
    // The time at which Value reads each property; it is renewed in SetTimelineModel and nowhere
    // else.
    int time = 0;
    std::shared_ptr<TimelineModel> model;
    // Property name to row, without the empty names. setData searches it backwards, from row to
    // name, and PropertyChanged forwards.
    QMap<std::string, int> rows;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : kRowCount; }

    // The name at position `n` of the twelve, when it is one an effect has.
    bool Readable(const std::string& name) const
    {
        return effect && effect->Properties() && !name.empty() && effect->Properties()->HasProperty(name);
    }

    // Reads position `n`, 0 to 11. A missing effect, an empty or unknown name and a property that
    // does not hold the expected type all read as 0, so the controls can be shown before anything
    // is bound.
    float Value(int n) const
    {
        const std::string& name = propertyNames[std::size_t(n)];
        if (!Readable(name))
            return 0.0f;
        try {
            return DataUtilities::FloatValueAtTime(*effect->Properties(), name.c_str(), time);
        } catch (const boost::bad_get&) {
            return 0.0f;
        }
    }

    // Turns a row into a position with group * 4 + row % 5: row 12 is group 2, offset 2, so
    // position 10. A wheel row joins two positions instead: row 9 takes 4 and 5, the hue and wheel
    // strength of group 1.
    QVariant data(const QModelIndex& index, int = Qt::DisplayRole) const override
    {
        const int row = index.row();
        // Row 1 of each five (1, 6, 11) stays without a value although a property is filed there;
        // that property is shown through the wheel row.
        if (!effect || row < 0 || row >= kRowCount || row % 5 == 1)
            return QVariant();
        const int group = row / 5;
        if (row % 5 == 4)
            return QVariant::fromValue(ColorWheelWidgetData{Value(group * 4), Value(group * 4 + 1)});
        return QVariant(Value(group * 4 + row % 5));
    }

    // Collects the property rows to write, pushes one command for each and then announces the
    // changed rows. The hue rows, the wheel strength rows and rows out of range are refused with
    // false.
    bool setData(const QModelIndex& index, const QVariant& value, int = Qt::EditRole) override
    {
        const int row = index.row();
        std::vector<std::pair<int, float>> writes; // row of the property, value
        if (row == 2 || row == 3 || row == 7 || row == 8 || row == 12 || row == 13) {
            bool ok = false;
            const double number = value.type() == QVariant::Double ? value.toDouble() : value.toDouble(&ok);
            // A value that cannot be read as a number is written as 0, not refused.
            writes.emplace_back(row, float(value.type() == QVariant::Double || ok ? number : 0.0));
        } else if (row == 4 || row == 9 || row == 14) {
            ColorWheelWidgetData wheel;
            if (value.canConvert<ColorWheelWidgetData>())
                wheel = value.value<ColorWheelWidgetData>();
            // A wheel row stands for two properties further up in its group: row 14 writes the hue
            // to row 10 and the strength to row 11.
            writes.emplace_back(row - 4, wheel.hue);
            writes.emplace_back(row - 3, wheel.strength);
        } else {
            return false;
        }
        // Without a model or an effect the edit is accepted but nothing is written and no
        // dataChanged is sent.
        if (!model || !effect)
            return true;
        const QString label = QCoreApplication::translate("ColorWheelsModel", RowLabel(row));
        for (const auto& [propertyRow, number] : writes) {
            const std::string name = rows.key(propertyRow);
            // QMap::key gives an empty string for a row that has no name, so a property the owner
            // left unnamed is skipped while the other one of the wheel is still written.
            if (name.empty())
                continue;
            CommonModel::Push(model,
                              new MergePropertyCmd(model, TypeVisualEffect, boost::any(effect), name, label, time,
                                                   ledra::PropertyValue(number)));
            EmitRowDataChanged(propertyRow);
        }
        // After a strength edit or a wheel edit the wheel row is announced too: row 7 gives 7 - 2
        // + 4 = 9. For a wheel row the sum gives the row itself, which the loop above has not
        // announced.
        if (row == 2 || row == 7 || row == 12 || row % 5 == 4)
            EmitRowDataChanged(row - row % 5 + 4);
        return true;
    }

    void EmitRowDataChanged(int row) { emit dataChanged(index(row), index(row)); }

    void SetTimelineModel(const std::shared_ptr<TimelineModel>& timelineModel)
    {
        // The reset signals enclose the change of both model and time, so the modelReset handler
        // rereads with the new values. Attaching the same model again is how Reset forces a full
        // reread.
        beginResetModel();
        model = timelineModel;
        if (model && effect)
            time = model->ObjectTimeRange(effect->ID()).playheadTime;
        endResetModel();
    }

    // Announces the row of a property changed elsewhere, and its wheel row as well, because hue
    // and wheel strength are visible only there. Changes of another effect or of a property not
    // shown here are dropped.
    void PropertyChanged(const std::shared_ptr<ledra::EffectInstance>& changed, const std::string& name)
    {
        if (!changed || changed != effect || !rows.contains(name))
            return;
        const int row = rows.value(name);
        EmitRowDataChanged(row);
        EmitRowDataChanged(row - row % 5 + 4);
    }
};

} // namespace

// The widgets are children of the editor and belong to it; the QPointers turn null if one goes
// first. `mapper` is declared after `model`, so it is destroyed before the model it reads.
struct ColorWheelsEditorWidget::Private {
    std::array<QPointer<ColorWheelWidget>, 3> wheels;
    std::array<QPointer<kivo::DoubleEditorWidget>, 3> strength;
    std::array<QPointer<kivo::DoubleEditorWidget>, 3> lightness;
    ColorWheelsModel model;
    QDataWidgetMapper mapper;
    kivo::WidgetMapperDelegate* delegate = nullptr;
    // True while ReadEditors sets the editors; their ValueChanged handlers then write nothing.
    bool filling = false;
};

ColorWheelsEditorWidget::ColorWheelsEditorWidget(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    const char* pictures[3] = {":/images/images/color-wheel-highlights.png", ":/images/images/color-wheel-midtones.png",
                               ":/images/images/color-wheel-shadows.png"};
    // The wheels are placed by hand outside the layout, alternating left, right, left. The last
    // one ends at 162 + 122 = 284, the fixed height set below; the x of the middle one follows the
    // width in resizeEvent.
    const QPoint places[3] = {QPoint(0, 0), QPoint(width() - 122, 81), QPoint(0, 162)};
    for (int w = 0; w < 3; ++w) {
        auto* wheel = new ColorWheelWidget(this);
        wheel->move(places[w]);
        wheel->SetBackground(KespApplication::LoadPixmap(QString::fromLatin1(pictures[w]), wheel->devicePixelRatioF()));
        // Routes the wheel's mouse events through eventFilter, which commits the dot's distance as
        // well as the hue.
        wheel->installEventFilter(this);
        wheel->show();
        d->wheels[std::size_t(w)] = wheel;
    }
    // Builds one labelled row and hands the new editor back through `editor`. Both editors run
    // from 0 to 1 with two decimals.
    const auto editorRow = [this](const QString& text, kivo::DoubleEditorWidget*& editor, bool bottom) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addSpacing(5);
        auto* label = new QLabel(text, this);
        if (bottom)
            row->addWidget(label, 0, Qt::AlignBottom);
        else
            row->addWidget(label);
        row->addSpacing(5);
        editor = new kivo::DoubleEditorWidget(this);
        editor->SetRange(0.0, 1.0);
        editor->SpinBox()->setDecimals(2);
        row->addWidget(editor, 1);
        return row;
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int w = 0; w < 3; ++w) {
        kivo::DoubleEditorWidget* s = nullptr;
        kivo::DoubleEditorWidget* l = nullptr;
        QLayout* sRow = editorRow(tr("S"), s, w == 0);
        QLayout* lRow = editorRow(tr("L"), l, w == 0);
        l->Slider()->setProperty("fill-background", QStringLiteral("alpha-gradient"));
        d->strength[std::size_t(w)] = s;
        d->lightness[std::size_t(w)] = l;
        auto* block = new QHBoxLayout;
        block->setContentsMargins(0, 0, 0, 0);
        block->setSpacing(0);
        auto* editors = new QVBoxLayout;
        editors->setContentsMargins(0, 0, 0, 0);
        editors->setSpacing(0);
        if (w != 1)
            editors->addSpacing(41);
        editors->addLayout(sRow);
        editors->addLayout(lRow);
        if (w != 1) {
            editors->addSpacing(41);
            // Leaves free the 122 pixels where the hand-placed wheel lies: left of the editors for
            // the outer wheels, right of them for the middle one.
            block->addSpacing(122);
            block->addLayout(editors);
        } else {
            block->addLayout(editors);
            block->addSpacing(122);
        }
        layout->addLayout(block);
        // "S" and "L" write their rows themselves; the wheels go through the mapper.
        const int first = w * 5;
        // The row offset is captured by value, so each pair of editors keeps its own group. The
        // `filling` test stops a refresh from being pushed as a new command.
        connect(s, &kivo::DoubleEditorWidget::ValueChanged, this, [this, first](double value) {
            if (!d->filling)
                d->model.setData(d->model.index(first + 2), QVariant(value));
        });
        connect(l, &kivo::DoubleEditorWidget::ValueChanged, this, [this, first](double value) {
            if (!d->filling)
                d->model.setData(d->model.index(first + 3), QVariant(value));
        });
    }
    setFixedHeight(284);
    setMinimumWidth(240);

    // The order matters: changing the mapper's orientation or model clears its mappings, and
    // addMapping installs the current delegate as event filter on the widget. So all three are set
    // before the wheels are mapped.
    d->delegate = new kivo::WidgetMapperDelegate(this);
    d->mapper.setOrientation(Qt::Vertical);
    d->mapper.setModel(&d->model);
    d->mapper.setItemDelegate(d->delegate);
    for (int w = 0; w < 3; ++w) {
        ColorWheelWidget* wheel = d->wheels[std::size_t(w)];
        d->mapper.addMapping(wheel, kWheelRows[w], "widgetData");
        // The mapper answers the delegate's commitData by reading the wheel's "widgetData" and
        // passing it to setData. When dataChanged then writes the wheel again nothing loops,
        // because writing that property emits no valueChanged.
        connect(wheel, &QAbstractSlider::valueChanged, this, [this, wheel] { emit d->delegate->commitData(wheel); });
    }
    // The mapper does not reread on a reset by itself; toFirst makes it fill the wheels. That
    // comes first because RefreshGradient takes its colour from the wheel.
    connect(&d->model, &QAbstractItemModel::modelReset, this, [this] {
        d->mapper.toFirst();
        for (int w = 0; w < 3; ++w) {
            ReadEditors(w);
            RefreshGradient(w);
        }
    });
    // Connected after the mapper was given the model, so the mapper's own handler has already
    // updated the wheel when this one reads its colour. Looking at the first index is enough,
    // since the model announces one row at a time.
    connect(&d->model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& first) {
        const int row = first.row();
        const int w = row / 5;
        if (w < 0 || w > 2)
            return;
        if (row % 5 == 4) {
            // The mapper rereads a wheel on its own; the wheel's colour tints its "S" groove.
            RefreshGradient(w);
            return;
        }
        // The editors are read before the gradient, which takes its grey from the "L" editor's new
        // value.
        ReadEditors(w);
        RefreshGradient(w);
    });
}

ColorWheelsEditorWidget::~ColorWheelsEditorWidget()
{
    // The mapper and model go before the child widgets, which QWidget destroys later; an event
    // still reaching eventFilter then finds `d` null and is passed on.
    d.reset();
    Detach();
}

void ColorWheelsEditorWidget::SetPropertyNames(const ColorCorrectionWheelsEditor& editor)
{
    m_keys.clear();
    d->model.rows.clear();
    for (int i = 0; i < int(editor.keys.size()); ++i) {
        // Four rows per wheel, each wheel's block five apart.
        const int row = (i / 4) * 5 + i % 4;
        // Key 6 gets row 5 + 2 = 7, and the model's data finds row 7 at position 4 + 2 = 6 again.
        // The two formulas must be changed together.
        m_keys.emplace_back(editor.keys[std::size_t(i)], row);
        d->model.propertyNames[std::size_t(i)] = editor.keys[std::size_t(i)];
        // If a name is given twice, the map keeps only its later row; the earlier row still shows
        // the value but can no longer write it.
        if (!editor.keys[std::size_t(i)].empty())
            d->model.rows.insert(editor.keys[std::size_t(i)], row);
    }
    if (Model())
        Reset();
}

void ColorWheelsEditorWidget::SetEffect(const std::shared_ptr<ledra::EffectInstance>& effect)
{
    d->model.effect = effect;
    if (Model())
        Reset();
}

std::shared_ptr<ledra::EffectInstance> ColorWheelsEditorWidget::Effect() const { return d->model.effect; }

ColorWheelWidget* ColorWheelsEditorWidget::Wheel(int wheel) const
{
    // Gives null for an index outside 0 to 2, and also once the widget has been destroyed.
    return wheel >= 0 && wheel < 3 ? d->wheels[std::size_t(wheel)].data() : nullptr;
}

kivo::DoubleEditorWidget* ColorWheelsEditorWidget::StrengthEditor(int wheel) const
{
    return wheel >= 0 && wheel < 3 ? d->strength[std::size_t(wheel)].data() : nullptr;
}

kivo::DoubleEditorWidget* ColorWheelsEditorWidget::LightnessEditor(int wheel) const
{
    return wheel >= 0 && wheel < 3 ? d->lightness[std::size_t(wheel)].data() : nullptr;
}

QAbstractItemModel* ColorWheelsEditorWidget::ValuesModel() const { return &d->model; }

void ColorWheelsEditorWidget::ModelChanged(const std::shared_ptr<TimelineModel>&,
                                           const std::shared_ptr<TimelineModel>& newModel)
{
    if (newModel)
        Reset();
}

// Rereads everything: the time is taken anew from the timeline model, and the model reset that
// follows refills wheels, editors and gradients.
void ColorWheelsEditorWidget::Reset()
{
    ++m_refreshes;
    d->model.SetTimelineModel(Model());
}

// Copies one group's strength and lightness from the model into its editors, with `filling` set so
// that the copies are not written back.
void ColorWheelsEditorWidget::ReadEditors(int wheel)
{
    d->filling = true;
    const int first = wheel * 5;
    if (d->strength[std::size_t(wheel)])
        d->strength[std::size_t(wheel)]->SetValue(d->model.data(d->model.index(first + 2)).toDouble());
    if (d->lightness[std::size_t(wheel)])
        d->lightness[std::size_t(wheel)]->SetValue(d->model.data(d->model.index(first + 3)).toDouble());
    d->filling = false;
}

// Paints the "S" slider's groove from a grey of the "L" value to the wheel's current hue, so it
// must run after both have been updated.
void ColorWheelsEditorWidget::RefreshGradient(int wheel)
{
    ColorWheelWidget* shown = d->wheels[std::size_t(wheel)];
    kivo::DoubleEditorWidget* strength = d->strength[std::size_t(wheel)];
    kivo::DoubleEditorWidget* lightness = d->lightness[std::size_t(wheel)];
    if (!shown || !strength || !lightness)
        return;
    // The fraction is cut off: a lightness of 0.5 gives 127, and 1.0 gives 255.
    const int grey = int(lightness->Value() * 255);
    const QString sheet = QStringLiteral("QSlider::groove:horizontal {"
                                         "                background: qlineargradient(x1: 0, y1: 0, x2: 1, y2: 0, "
                                         "stop:0 %1, stop:1 %2);            }")
                              .arg(QColor(grey, grey, grey, 255).name(), shown->Color().name());
    QSlider* slider = strength->Slider();
    slider->setStyleSheet(sheet);
    slider->style()->polish(slider);
}

void ColorWheelsEditorWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (d->wheels[1])
        d->wheels[1]->move(width() - 122, 81);
}

// Delivers a wheel's presses and moves itself, so that it can act after the wheel has handled
// them, which a filter normally cannot. Other events, the release among them, take the usual way.
bool ColorWheelsEditorWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The wheel tells of a step only when its hue changes, before it moves its dot; so that the
    // dot's distance of every step is kept too, its data is committed after each press and move.
    const QEvent::Type type = event->type();
    if (!d || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove))
        return QWidget::eventFilter(watched, event);
    for (const QPointer<ColorWheelWidget>& wheel : d->wheels) {
        if (wheel && watched == wheel) {
            const int mode = wheel->DragMode();
            // QWidget::event is protected but QObject::event is public and virtual, so the call
            // through the base class reaches the wheel's own handler. It also goes past the event
            // filters, so this one is not entered again.
            static_cast<QObject*>(wheel.data())->event(event);
            // Commits when a press has started a drag (mode 10 becoming 11 or 12) or while the
            // slider is held down; a plain hover move writes nothing. The pointer is tested again
            // because handling the event may have destroyed the wheel.
            if (wheel && (wheel->DragMode() != mode || wheel->isSliderDown()))
                emit d->delegate->commitData(wheel);
            // The wheel has already had the event; passing it on would deliver it twice.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ColorWheelsEditorWidget::OnMessage(const Message& message)
{
    const BlockGuard guard(this);
    const auto effectOf = [](const boost::any& object) {
        // The pointer form of any_cast gives null for an object of another type instead of
        // throwing, and PropertyChanged ignores a null effect.
        const auto* effect = boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(&object);
        return effect ? *effect : nullptr;
    };
    switch (message.Type()) {
    case MsgFieldChange:
        // Only a full Reset helps here: PropertyChanged would reread the values at the old time.
        if (MovesTheFrame(static_cast<const FieldChangeMsg&>(message).field))
            Reset();
        break;
    case MsgPropertyChange: {
        const auto& change = static_cast<const PropertyChangeMsg&>(message);
        d->model.PropertyChanged(effectOf(change.object), change.property);
        break;
    }
    case MsgInsertKeyFrame:
    case MsgRemoveKeyFrame:
    case MsgMoveKeyFrame: {
        const auto& change = static_cast<const KeyFrameMsg&>(message);
        d->model.PropertyChanged(effectOf(change.object), change.property);
        break;
    }
    case MsgKeyFrameFieldChange: {
        const auto& change = static_cast<const KeyFrameFieldChangeMsg&>(message);
        d->model.PropertyChanged(effectOf(change.object), change.property);
        break;
    }
    default: break;
    }
}

} // namespace kesp::ui::common
