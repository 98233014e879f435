/*
 * Edits how a particle system's or free emitter system's colour or alpha develops over a
 * particle's life, with a gradient whose stops stand for keyframes. A stop at location n
 * corresponds to time 10 x n. The selected property key decides which of the two gradients is
 * shown and which half of the settings is read and written. User actions arrive in slots that push
 * commands to the model, and changes made elsewhere come back through OnMessage, which updates the
 * controls. While the code itself fills the controls, a shared `updating` flag keeps the setting
 * slots from treating that as user input.
 */
#include "editors/LifeTimeColor.h"

#include "commands/InsertKeyFrameCmd.h"
#include "commands/MergePropertyCmd.h"
#include "commands/MoveKeyFrameCmd.h"
#include "commands/RemoveKeyFrameCmd.h"
#include "commands/SetFieldCmd.h"
#include "common/CommandTransaction.h"
#include "common/FieldChangeMsg.h"
#include "common/KeyFrameFieldChangeMsg.h"
#include "common/KeyFrameMsg.h"
#include "composition/CompositionModel.h"
#include "editors/OverlifeListModel.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/kivo/IntegerComboBox.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/objects/ColorSettings.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "widgets/ColorGradient.h"
#include "widgets/ColorGradientValue.h"
#include "widgets/ColorGradientWidget.h"
#include "widgets/LabelScrubber.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kesp::ui::composition {

namespace {

// The two property keys this editor handles. IsColor compares with the first only, so any other
// key would pass for alpha; that is why keys are checked with IsColorProperty before use.
const std::string ColorKey = "colorOverlife";
const std::string AlphaKey = "alphaOverlife";

/// The unsigned value type of the loop scrubber.
constexpr int32_t UnsignedValueType = 1001;

// Returns null only for an empty target. The pointer refers to settings inside the system and is
// not owned by the caller; it is meant for immediate use while the target still holds that system.
pyxa::ColorSettings* SettingsOf(const OverlifeTarget& target)
{
    if (!target)
        return nullptr;
    if (const auto* system = boost::get<std::shared_ptr<pyxa::ParticleSystem>>(&*target))
        return &(*system)->Color();
    return &boost::get<std::shared_ptr<pyxa::FreeEmitterSystem>>(*target)->Color();
}

// Dereferences the target without a check, so callers must have made sure that one is set.
// ObjectOf has the same precondition.
qvtl::QvID IdOf(const OverlifeTarget& target)
{
    if (const auto* system = boost::get<std::shared_ptr<pyxa::ParticleSystem>>(&*target))
        return (*system)->ID();
    return boost::get<std::shared_ptr<pyxa::FreeEmitterSystem>>(*target)->ID();
}

// boost::any remembers the exact type put into it, so the shared pointer is stored with its
// concrete system type rather than as the variant. The copy shares ownership, which keeps the
// system alive as long as the holder of the any exists.
boost::any ObjectOf(const OverlifeTarget& target)
{
    if (const auto* system = boost::get<std::shared_ptr<pyxa::ParticleSystem>>(&*target))
        return boost::any(*system);
    return boost::any(boost::get<std::shared_ptr<pyxa::FreeEmitterSystem>>(*target));
}

// A colour is taken over channel by channel. An alpha value is shown as an opaque grey with three
// equal channels, which is why ValueOf can read it back from red. A value of another type gives an
// invalid colour.
QColor ColorOf(const ledra::PropertyValue& value)
{
    if (const auto* color = boost::get<ledra::KespColor>(&value))
        return QColor::fromRgbF(color->R(false), color->G(false), color->B(false), color->A());
    if (const auto* alpha = boost::get<float>(&value)) {
        const ledra::KespColor grey(*alpha, *alpha, *alpha, 1.0f, false);
        return QColor::fromRgbF(grey.R(false), grey.G(false), grey.B(false), grey.A());
    }
    return QColor();
}

// A value that cannot be read as a number counts as 0.
unsigned UnsignedOf(const QVariant& value)
{
    bool ok = false;
    const unsigned number = value.toUInt(&ok);
    return ok ? number : 0u;
}

} // namespace

struct LifeTimeColor::Private {
    OverlifeTarget target;
    std::string propertyKey;
    QLabel* mixLabel = nullptr;
    QLabel* loopLabel = nullptr;
    QLabel* useKeyLabel = nullptr;
    common::ColorGradientWidget* colorGradient = nullptr;
    common::ColorGradientWidget* alphaGradient = nullptr;
    kivo::IntegerComboBox* typeBox = nullptr;
    kivo::IntegerComboBox* mixBox = nullptr;
    common::LabelScrubber* loopScrubber = nullptr;
    QCheckBox* useKeyBox = nullptr;
    // The type last read from the settings or chosen in the box; it decides which controls are
    // visible.
    int32_t type = 0;
    // Set while Refresh or OnMessage fills the controls. Combo boxes and check boxes also signal
    // changes made by code, and without this flag each refresh would be pushed back to the model
    // as a new command.
    bool updating = false;

    bool IsColor() const { return propertyKey == ColorKey; }
    // The gradient belonging to the selected property. The other one stays hidden and is not
    // updated.
    common::ColorGradientWidget* Shown() const { return IsColor() ? colorGradient : alphaGradient; }
    // Dereferences the property manager unchecked, so Ready or an equal test has to come first.
    // The list is the system's live one, not a copy.
    ledra::KeyFrameList& Keys() const { return OverlifeProperties(target)->KeyFrames(propertyKey); }
    // The inverse of ColorOf: a full colour for the colour property, the red channel alone for
    // alpha, where the gradient shows greys.
    ledra::PropertyValue ValueOf(const QColor& color) const
    {
        if (IsColor())
            return ledra::PropertyValue(
                ledra::KespColor(static_cast<float>(color.redF()), static_cast<float>(color.greenF()),
                                 static_cast<float>(color.blueF()), static_cast<float>(color.alphaF()), false));
        return ledra::PropertyValue(static_cast<float>(color.redF()));
    }
};

LifeTimeColor::LifeTimeColor()
    : QWidget(nullptr)
    , d(std::make_unique<Private>())
{
    common::RegisterColorGradientValueType();
    d->mixLabel = new QLabel(tr("Mix With Appearance:"));
    d->loopLabel = new QLabel(tr("Loop Number:"));
    d->loopLabel->setToolTip(
        QStringLiteral("Number of times that the gradient will loop through during the particle's lifetime"));
    d->useKeyLabel = new QLabel(tr("Use Keyframes Only:"));
    d->useKeyLabel->setToolTip(
        QStringLiteral("With this selected only the actual keyframe values will be applied to particles"));
    d->colorGradient = new common::ColorGradientWidget(0, Qt::white, Qt::black);
    d->alphaGradient = new common::ColorGradientWidget(1, Qt::white, Qt::black);
    d->typeBox = new kivo::IntegerComboBox();
    // The slot reads these numbers back from the item data and casts them to the settings' type,
    // so they have to agree with that enumeration.
    d->typeBox->SetEditorData(kivo::IntegerListEditor{{{tr("Off"), 0}, {tr("Gradient"), 1}, {tr("Random"), 2}}});
    d->typeBox->SetValue(0);
    d->mixBox = new kivo::IntegerComboBox();
    // The values are not consecutive: the second entry has index 1 but value 2. The slot therefore
    // has to read the item data and must not use the index.
    d->mixBox->SetEditorData(
        kivo::IntegerListEditor{{{tr("Off"), 0}, {tr("First Keyframe"), 2}, {tr("Last Keyframe"), 3}}});
    // Set before the signals are connected, so the initial values reach no slot.
    d->mixBox->SetValue(0);
    d->loopScrubber = new common::LabelScrubber(UnsignedValueType, 0, 20);
    d->useKeyBox = new QCheckBox();
    d->useKeyBox->setFocusPolicy(Qt::NoFocus);

    // The common label width lines the controls up in one column.
    const auto row = [](QLabel* label, QWidget* control, int spacing) {
        auto* layout = new QHBoxLayout();
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        label->setAlignment(Qt::AlignRight);
        label->setFixedWidth(170);
        layout->addWidget(label);
        if (spacing > 0)
            layout->addSpacing(spacing);
        layout->addWidget(control);
        return layout;
    };
    // Adding the controls to a layout installed on this widget makes the widget their parent. They
    // are deleted with it, and the bare pointers in Private need no cleanup.
    auto* vertical = new QVBoxLayout(this);
    vertical->setContentsMargins(0, 6, 0, 0);
    vertical->setSpacing(0);
    vertical->addLayout(row(new QLabel(tr("Type:")), d->typeBox, 10));
    vertical->addSpacing(6);
    vertical->addWidget(d->colorGradient);
    vertical->addWidget(d->alphaGradient);
    vertical->addSpacing(6);
    vertical->addLayout(row(d->mixLabel, d->mixBox, 10));
    vertical->addLayout(row(d->loopLabel, d->loopScrubber, 0));
    vertical->addLayout(row(d->useKeyLabel, d->useKeyBox, 10));
    vertical->addStretch(1);

    // Both gradients share the same slots, which tell them apart by the selected property key and
    // not by the sender. That works because only the gradient of the selected property is visible.
    for (common::ColorGradientWidget* gradient : {d->colorGradient, d->alphaGradient}) {
        connect(gradient, &common::ColorGradientWidget::SignalInsertStop, this, &LifeTimeColor::SlotInsertStop);
        connect(gradient, &common::ColorGradientWidget::SignalDeleteStop, this, &LifeTimeColor::SlotDeleteStop);
        connect(gradient, &common::ColorGradientWidget::SignalMoveStop, this, &LifeTimeColor::SlotMoveStop);
        connect(gradient, &common::ColorGradientWidget::SignalColorChanged, this, &LifeTimeColor::SlotColorChanged);
    }
    connect(d->typeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &LifeTimeColor::SlotTypeChanged);
    connect(d->mixBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &LifeTimeColor::SlotMixChanged);
    // The scrubber reports in two stages: each change while dragging is applied live, and the end
    // of the edit pushes a single command.
    connect(d->loopScrubber, &common::LabelScrubber::SignalValueChanged, this, &LifeTimeColor::SlotLoopValueChanged);
    connect(d->loopScrubber, &common::LabelScrubber::SignalEditingFinished, this,
            &LifeTimeColor::SlotLoopEditingFinished);
    connect(d->useKeyBox, &QAbstractButton::toggled, this, &LifeTimeColor::SlotUseKeyCheckBoxChanged);
}

LifeTimeColor::~LifeTimeColor() = default;

// Gives write access to the target itself. Assigning a new one refreshes nothing; the controls
// follow with the next SlotListSelectionChanged or Refresh.
OverlifeTarget& LifeTimeColor::Target() { return d->target; }

common::ColorGradientWidget* LifeTimeColor::ColorGradient() const { return d->colorGradient; }
common::ColorGradientWidget* LifeTimeColor::AlphaGradient() const { return d->alphaGradient; }
QWidget* LifeTimeColor::TypeBox() const { return d->typeBox; }
QWidget* LifeTimeColor::MixBox() const { return d->mixBox; }
common::LabelScrubber* LifeTimeColor::LoopScrubber() const { return d->loopScrubber; }
QWidget* LifeTimeColor::UseKeyBox() const { return d->useKeyBox; }
QWidget* LifeTimeColor::MixLabel() const { return d->mixLabel; }
QWidget* LifeTimeColor::LoopLabel() const { return d->loopLabel; }
QWidget* LifeTimeColor::UseKeyLabel() const { return d->useKeyLabel; }

// The precondition of the editing slots. It covers what they dereference later without asking: the
// model, the target, its property manager and a key that this editor handles.
bool LifeTimeColor::Ready() const
{
    return Model() && d->target && OverlifeProperties(d->target) && OverlifeListModel::IsColorProperty(d->propertyKey);
}

void LifeTimeColor::SlotListSelectionChanged(std::string propertyKey)
{
    // For a property of another kind the previous key and controls stay as they were.
    if (!Model() || !d->target || !OverlifeListModel::IsColorProperty(propertyKey))
        return;
    // Stored first, because IsColor and everything Refresh reads depend on it.
    d->propertyKey = propertyKey;
    d->colorGradient->setVisible(d->IsColor());
    d->alphaGradient->setVisible(!d->IsColor());
    Refresh();
}

void LifeTimeColor::Refresh()
{
    // The previous value is restored at the end instead of plain false, so a refresh inside
    // another update does not unlock the slots too early.
    const bool updating = d->updating;
    d->updating = true;
    const pyxa::ColorSettings& settings = *SettingsOf(d->target);
    const bool color = d->IsColor();
    d->type = color ? settings.ColorType() : settings.AlphaType();
    d->typeBox->SetValue(d->type);
    UpdateControlsForType(d->type);
    d->mixBox->SetValue(color ? settings.ColorMix() : settings.AlphaMix());
    d->loopScrubber->SetValue(QVariant(color ? settings.ColorLoops() : settings.AlphaLoops()));
    d->useKeyBox->setChecked(color ? settings.ColorUseKey() : settings.AlphaUseKey());
    RebuildGradient();
    d->updating = updating;
}

void LifeTimeColor::RebuildGradient()
{
    common::ColorGradientValue stops;
    const ledra::KeyFrameList& keys = d->Keys();
    // Without keyframes the static value appears as one stop at 50, matching the key at time 500
    // that SeedKeyFrame creates once the user edits it.
    if (keys.IsEmpty())
        stops.insert(50, ColorOf(OverlifeProperties(d->target)->StaticValue(d->propertyKey)));
    else
        keys.ForEach([&](const ledra::KeyFramePtr& key) { stops.insert(key->Time() / 10, ColorOf(key->Value())); });
    d->Shown()->SetValue(QVariant::fromValue(stops));
}

void LifeTimeColor::UpdateControlsForType(int type)
{
    // Both selections are dropped even for an unknown type; such a type then leaves the visibility
    // and the enabled state as they were.
    d->colorGradient->ClearSelection();
    d->alphaGradient->ClearSelection();
    if (type < 0 || type > 2)
        return;
    // A gradient offers mix and loops, a random type offers the keyframes-only box, and with the
    // type off the gradients are disabled but still visible.
    const bool gradient = type == pyxa::ColorSettings::Gradient;
    const bool random = type == pyxa::ColorSettings::Random;
    d->mixLabel->setVisible(gradient);
    d->mixBox->setVisible(gradient);
    d->loopLabel->setVisible(gradient);
    d->loopScrubber->setVisible(gradient);
    d->useKeyLabel->setVisible(random);
    d->useKeyBox->setVisible(random);
    d->colorGradient->setEnabled(type != pyxa::ColorSettings::Off);
    d->alphaGradient->setEnabled(type != pyxa::ColorSettings::Off);
}

// Makes the stop that RebuildGradient shows for an empty list into a real key, so that commands
// have something to act on. It adds to the list directly, without a command. A list that already
// has keys is not changed.
void LifeTimeColor::SeedKeyFrame()
{
    ledra::KeyFrameList& keys = d->Keys();
    if (!keys.IsEmpty())
        return;
    keys.Add(ledra::KeyFrame::Create(500, OverlifeProperties(d->target)->StaticValue(d->propertyKey), 1));
}

void LifeTimeColor::PushField(int colorField, const boost::any& value, const boost::any& old)
{
    const auto model = Model();
    // The alpha setting's number directly follows that of its colour counterpart: 4402 becomes
    // 4403, 4408 becomes 4409. Callers therefore pass the colour number for both properties.
    const int field = d->IsColor() ? colorField : colorField + 1;
    try {
        const BlockGuard block(this);
        common::CommonModel::Push(model,
                                  new common::SetFieldCmd(model, OverlifeTargetKind(d->target), ObjectOf(d->target),
                                                          field, value, old, nullptr));
    } catch (const std::exception& error) {
        qWarning("colour setting %d: %s", field, error.what());
    }
}

void LifeTimeColor::SlotTypeChanged(int index)
{
    if (d->updating || !Ready())
        return;
    d->type = d->typeBox->itemData(index, Qt::UserRole).toInt();
    UpdateControlsForType(d->type);
    // The any has to hold the enumeration type and not an int, since a later cast checks for the
    // exact type.
    PushField(4402, boost::any(static_cast<pyxa::ColorSettings::Type>(d->type)), boost::any());
}

void LifeTimeColor::SlotMixChanged(int index)
{
    if (d->updating || !Ready())
        return;
    // Two of the choices refer to the first or last keyframe, so there should be at least one
    // before the setting changes.
    SeedKeyFrame();
    const int mix = d->mixBox->itemData(index, Qt::UserRole).toInt();
    PushField(4404, boost::any(static_cast<pyxa::ColorSettings::Mix>(mix)), boost::any());
}

void LifeTimeColor::SlotUseKeyCheckBoxChanged(bool checked)
{
    if (d->updating || !Ready())
        return;
    PushField(4408, boost::any(checked), boost::any());
}

void LifeTimeColor::SlotLoopValueChanged(int32_t)
{
    if (d->updating || !Ready())
        return;
    const unsigned loops = UnsignedOf(d->loopScrubber->Value());
    pyxa::ColorSettings& settings = *SettingsOf(d->target);
    // Writes straight into the settings, without a command, so that dragging shows its effect
    // without an undo entry for each intermediate value.
    d->IsColor() ? settings.SetColorLoops(loops) : settings.SetAlphaLoops(loops);
    const auto model = Model();
    const BlockGuard block(this);
    common::FieldChangeMsg message;
    message.type = OverlifeTargetKind(d->target);
    message.id = IdOf(d->target);
    message.object = ObjectOf(d->target);
    message.field = d->IsColor() ? 4406 : 4407;
    message.broadcast = true;
    // Since no command is pushed, the other observers have to be told about the new value here.
    model->Notify(message);
}

void LifeTimeColor::SlotLoopEditingFinished()
{
    if (d->updating || !Ready())
        return;
    // By now the settings already contain the new number, so the value from before the edit is
    // passed explicitly. Dragging from 3 to 7 pushes 7 with 3 as the old value; returning to 3
    // pushes nothing.
    const unsigned now = UnsignedOf(d->loopScrubber->Value());
    const unsigned before = UnsignedOf(d->loopScrubber->PreviousValue());
    if (now == before)
        return;
    PushField(4406, boost::any(now), boost::any(before));
}

void LifeTimeColor::SlotColorChanged(QColor color, int32_t location)
{
    if (!color.isValid() || !Ready())
        return;
    const auto model = Model();
    const ledra::PropertyValue value = d->ValueOf(color);
    const QString label = d->IsColor() ? tr("Color Keyframe") : tr("Alpha Keyframe");
    // Ensures that the stop shown for an empty list has a key to change: the colour of stop 50
    // then goes to time 500.
    SeedKeyFrame();
    try {
        const BlockGuard block(this);
        common::CommonModel::Push(model,
                                  new common::MergePropertyCmd(model, OverlifeTargetKind(d->target),
                                                               ObjectOf(d->target), d->propertyKey, label,
                                                               10 * location, value));
    } catch (const std::exception& error) {
        qWarning("stop colour: %s", error.what());
    }
}

// Frees the exact time of a location for a key about to be inserted or moved there. Callers open a
// transaction first, so this removal and their own change undo as one step. With no key at that
// time nothing happens.
void LifeTimeColor::ClearLocation(int location)
{
    const ledra::KeyFrameList& keys = d->Keys();
    const ledra::KeyFramePtr there = keys.At(10 * location);
    if (!there)
        return;
    common::ColorGradientValue stops = d->Shown()->Value().value<common::ColorGradientValue>();
    const QColor kept = stops.value(location);
    stops.remove(location);
    stops.insert(location, kept);
    d->Shown()->SetValue(QVariant::fromValue(stops));
    const auto model = Model();
    common::CommonModel::Push(model,
                              new common::RemoveKeyFrameCmd(model, OverlifeTargetKind(d->target), ObjectOf(d->target),
                                                            d->propertyKey, there, nullptr, false));
}

namespace {

/// The keyframe a stop stands for: the first one from 10 x location to 10 x location + 9.
ledra::KeyFramePtr KeyFrameOfStop(const ledra::KeyFrameList& keys, int location)
{
    const int from = 10 * location;
    // Starts at the last key within the stop's range and walks back to the earliest one. With keys
    // at 495, 503 and 507, location 50 covers 500 to 509: the search begins at 507, passes 503,
    // stops at 495 and returns 503. If no key lies in the range the result is null.
    const int at = keys.IndexAtOrBefore(from + 9);
    if (at < 0)
        return nullptr;
    ledra::KeyFramePtr found;
    for (int i = at; i >= 0; --i) {
        const ledra::KeyFramePtr key = keys.AtIndex(i);
        if (!key || key->Time() < from)
            break;
        found = key;
    }
    return found;
}

} // namespace

void LifeTimeColor::SlotInsertStop(int32_t location, QColor color)
{
    if (!Ready())
        return;
    const ledra::KeyFramePtr added = ledra::KeyFrame::Create(10 * location, d->ValueOf(color), 1);
    // Keeps the static value as a key beside the new stop: inserting at 20 into an empty list
    // leaves keys at 200 and 500. If the new stop is itself at 50, ClearLocation removes the
    // seeded key again.
    SeedKeyFrame();
    const auto model = Model();
    try {
        const BlockGuard block(this);
        // Declared after the guard and so destroyed before it: the transaction ends while the
        // guard is still in force. The delete and move slots rely on the same order.
        const common::CommandTransaction step(model, tr("Add Keyframe"));
        ClearLocation(location);
        common::CommonModel::Push(model,
                                  new common::InsertKeyFrameCmd(model, OverlifeTargetKind(d->target),
                                                                ObjectOf(d->target), d->propertyKey, added, nullptr,
                                                                false));
    } catch (const std::exception& error) {
        qWarning("insert stop: %s", error.what());
    }
}

void LifeTimeColor::SlotDeleteStop(int32_t location)
{
    if (!Ready())
        return;
    // Looked up by range, so a stop whose key lies at 503 can be deleted as well. Nothing is
    // seeded here: for an empty list there is no key, and the slot returns.
    const ledra::KeyFramePtr key = KeyFrameOfStop(d->Keys(), location);
    if (!key)
        return;
    const auto model = Model();
    try {
        const BlockGuard block(this);
        const common::CommandTransaction step(model, tr("Remove Keyframe"));
        common::CommonModel::Push(model,
                                  new common::RemoveKeyFrameCmd(model, OverlifeTargetKind(d->target),
                                                                ObjectOf(d->target), d->propertyKey, key, nullptr,
                                                                false));
    } catch (const std::exception& error) {
        qWarning("delete stop: %s", error.what());
    }
}

void LifeTimeColor::SlotMoveStop(int32_t prevLocation, int32_t newLocation)
{
    if (!Ready() || prevLocation == newLocation)
        return;
    // Lets the stop shown for an empty list be dragged too, by giving it a key before the lookup.
    SeedKeyFrame();
    const ledra::KeyFramePtr key = KeyFrameOfStop(d->Keys(), prevLocation);
    if (!key)
        return;
    const auto model = Model();
    try {
        const BlockGuard block(this);
        const common::CommandTransaction step(model, tr("Move Keyframe"));
        // The moving key was looked up before this, and the target location differs from its own,
        // so only a different key can be removed.
        ClearLocation(newLocation);
        // The new time is always a multiple of 10: a key at 503 dragged from 50 to 60 lands at
        // 600. Its previous time is passed along as it was.
        common::CommonModel::Push(model,
                                  new common::MoveKeyFrameCmd(model, nullptr, OverlifeTargetKind(d->target),
                                                              ObjectOf(d->target), d->propertyKey, key->ID(),
                                                              10 * newLocation, key->Time()));
    } catch (const std::exception& error) {
        qWarning("move stop: %s", error.what());
    }
}

void LifeTimeColor::OnMessage(const common::Message& message)
{
    if (!d->target || !OverlifeProperties(d->target) || !OverlifeListModel::IsColorProperty(d->propertyKey))
        return;
    const qvtl::QvID target = IdOf(d->target);
    const int type = message.Type();
    if (type == common::MsgFieldChange) {
        const auto& change = static_cast<const common::FieldChangeMsg&>(message);
        if (change.id != target)
            return;
        const bool updating = d->updating;
        d->updating = true;
        const pyxa::ColorSettings& settings = *SettingsOf(d->target);
        // Maps an alpha field to the number of its colour counterpart, so one chain of comparisons
        // serves both. With alpha selected, field 4405 gives base 4404 and an odd distance from
        // 4402, which matches; with colour selected the same field fails the parity test and is
        // ignored.
        const int base = change.field - (d->IsColor() ? 0 : 1);
        const bool mine = (change.field - 4402) % 2 == (d->IsColor() ? 0 : 1);
        if (mine && base == 4402) {
            d->type = d->IsColor() ? settings.ColorType() : settings.AlphaType();
            d->typeBox->SetValue(d->type);
            UpdateControlsForType(d->type);
        } else if (mine && base == 4404) {
            d->mixBox->SetValue(d->IsColor() ? settings.ColorMix() : settings.AlphaMix());
        } else if (mine && base == 4406) {
            d->loopScrubber->SetValue(QVariant(d->IsColor() ? settings.ColorLoops() : settings.AlphaLoops()));
        } else if (mine && base == 4408) {
            d->useKeyBox->setChecked(d->IsColor() ? settings.ColorUseKey() : settings.AlphaUseKey());
        }
        d->updating = updating;
        return;
    }
    // Relies on the keyframe message types being numbered without a gap from insert to field
    // change.
    if (type < common::MsgInsertKeyFrame || type > common::MsgKeyFrameFieldChange)
        return;
    qvtl::QvID objectId;
    std::string key;
    ledra::KeyFramePtr keyFrame;
    // A field change comes as a message class of its own, so the type must be tested before the
    // cast. It leaves `keyFrame` null, which the selection code below allows for.
    if (type == common::MsgKeyFrameFieldChange) {
        const auto& field = static_cast<const common::KeyFrameFieldChangeMsg&>(message);
        objectId = field.id;
        key = field.property;
    } else {
        const auto& keyMessage = static_cast<const common::KeyFrameMsg&>(message);
        objectId = keyMessage.id;
        key = keyMessage.property;
        keyFrame = keyMessage.keyFrame;
    }
    if (objectId != target || key != d->propertyKey)
        return;
    RebuildGradient();
    common::ColorGradientWidget* shown = d->Shown();
    const int selected = shown->SelectedLocation();
    // The selection needs care only when its key is gone. With nothing selected, or with a key
    // still at the selected location, it stays as it is.
    if (selected == -1 || d->Keys().Exists(10 * selected))
        return;
    // After a removal there is nothing left to select. After a move the selection follows the key:
    // with 50 selected and the key now at 700, location 70 becomes selected.
    if (type == common::MsgRemoveKeyFrame)
        shown->ClearSelection();
    else if (type == common::MsgMoveKeyFrame && keyFrame)
        shown->SetSelectedLocation(keyFrame->Time() / 10);
}

} // namespace kesp::ui::composition
