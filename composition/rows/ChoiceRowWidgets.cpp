/*
 * Lets the user pick the type of a particle object's part, such as a shape or strategy, from a
 * combo box in its property row. The base class fills the combo, shows the current type when its
 * field is refreshed, and sends a differing pick to Replace. The derived classes supply the field
 * number, the choices, the owner and the two hooks CurrentType and Replace. Owners are held weakly
 * and locked at each use, so a row may outlive its object and then does nothing. Replace builds a
 * new part from the picked value and pushes a command to the model instead of changing the owner
 * itself.
 */
#include "composition/rows/ChoiceRowWidgets.h"

#include "commands/SetFrameStrategyCmd.h"
#include "commands/particles/SetDeflectorShapeCmd.h"
#include "commands/particles/SetEmitterShapeCmd.h"
#include "commands/particles/SetEmitterStrategyCmd.h"
#include "commands/particles/SetForceShapeCmd.h"
#include "commands/particles/SetForceStrategyCmd.h"
#include "common/DataType.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/kivo/IntegerComboBox.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleTexture.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "engines/pyxa/parts/DirectionStrategy.h"
#include "engines/pyxa/parts/EmitterShape.h"
#include "engines/pyxa/parts/FrameStrategy.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QSignalBlocker>
#include <QVariant>

#include <boost/any.hpp>

#include <stdexcept>

namespace kesp::ui::composition {

// Builds the row without reading the current type: CurrentType belongs to the derived class, whose
// members do not exist yet while this constructor runs. A refresh must therefore wait until the
// whole object is built.
PartChoiceRowWidget::PartChoiceRowWidget(const std::shared_ptr<CompositionModel>& model,
                                         const std::shared_ptr<common::TreeItem>& row, QWidget* parent, int field,
                                         const char* context, const Choices& choices)
    : LabelledRowWidget(model, row, parent)
    , m_field(field)
{
    m_combo = new kivo::IntegerComboBox(this);
    m_combo->setProperty("special-style", QStringLiteral("property-combo"));
    // Without focus the combo does not take the keyboard from the widget that has it, neither by
    // click nor by Tab.
    m_combo->setFocusPolicy(Qt::NoFocus);
    m_combo->setFixedWidth(100);
    // The combo shows no value until the first refresh.
    SetChoices(context, choices);
    Layout()->insertWidget(1, m_combo);
    connect(m_combo, &kivo::IntegerComboBox::ValueChanged, this, [this](int32_t value) { ChoiceChanged(value); });
}

// Looks up the object that owns the row's property and returns it as T, or null when model, row or
// a matching object is absent. Derived constructors call it in their initialiser lists, which
// works because the base, and with it Model and Item, is complete by then.
template <class T>
std::shared_ptr<T> PartChoiceRowWidget::Owner() const
{
    const auto model = Model();
    const auto row = Item();
    if (!model || !row)
        return nullptr;
    const boost::any object = model->Object(row->OwnerID(), common::TypeNone);
    // The pointer form of any_cast yields null on a mismatch instead of throwing. The held type
    // must be exactly shared_ptr<T>; a pointer to a base or derived class does not match.
    const auto* held = boost::any_cast<std::shared_ptr<T>>(&object);
    return held ? *held : nullptr;
}

// Replaces the whole list, translating each text in the given context. That context has to equal
// the one in the QT_TRANSLATE_NOOP marks, or the lookup finds nothing and the source text is
// shown.
void PartChoiceRowWidget::SetChoices(const char* context, const Choices& choices)
{
    if (!m_combo)
        return;
    kivo::IntegerListEditor list;
    for (const auto& [text, value] : choices)
        list.entries.push_back({QCoreApplication::translate(context, text), value});
    // Filling the list is no pick.
    const QSignalBlocker block(m_combo.data());
    // Read before the list is filled, since filling may select an entry. A combo that showed
    // nothing is put back to index -1, so it does not display a type the object may not have.
    const bool shown = m_combo->currentIndex() >= 0;
    m_combo->SetEditorData(list);
    if (!shown)
        m_combo->setCurrentIndex(-1);
}

void PartChoiceRowWidget::UpdateAll() { UpdateField(m_field); }

// Ignores changes of other fields. A negative type means there is no owner or no part, and the
// combo then keeps what it shows.
void PartChoiceRowWidget::UpdateField(int field)
{
    if (field != m_field || !m_combo)
        return;
    const int type = CurrentType();
    if (type < 0)
        return;
    // Showing the model's value must not come back through ValueChanged as if the user had picked
    // it.
    const QSignalBlocker block(m_combo.data());
    m_combo->SetValue(type);
}

// Forwards a pick only if it changes something. With force strategy 2 (Detraction) in place,
// picking 3 calls Replace with 3, while picking 2 again pushes no command. A pick for a vanished
// owner is dropped.
void PartChoiceRowWidget::ChoiceChanged(int value)
{
    const int type = CurrentType();
    const auto model = Model();
    if (type < 0 || value == type || !model)
        return;
    Replace(model, value);
}

// The values, not the positions in the list, are what the model uses: Layer stands first but has
// value 1, and Cuboid stands second with value 0. Entries can be reordered as long as each keeps
// its value.
LayerPropertyTreeDeflectorShapeWidget::LayerPropertyTreeDeflectorShapeWidget(
    const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<common::TreeItem>& row, QWidget* parent)
    : PartChoiceRowWidget(model, row, parent, 4201, "LayerPropertyTreeDeflectorShapeWidget",
                          {{QT_TRANSLATE_NOOP("LayerPropertyTreeDeflectorShapeWidget", "Layer"), 1},
                           {QT_TRANSLATE_NOOP("LayerPropertyTreeDeflectorShapeWidget", "Cuboid"), 0}})
    , m_deflector(Owner<pyxa::Deflector>())
{
}

// Returns -1 both when the deflector is gone and when it has no shape, which the base class takes
// as nothing to show or replace.
int LayerPropertyTreeDeflectorShapeWidget::CurrentType() const
{
    const auto deflector = m_deflector.lock();
    return deflector && deflector->Shape() ? int(deflector->Shape()->Type()) : -1;
}

// Locks the deflector again because it may have gone since the type was read. The local shared
// pointer keeps it alive while the command is built.
void LayerPropertyTreeDeflectorShapeWidget::Replace(const std::shared_ptr<CompositionModel>& model, int value)
{
    const auto deflector = m_deflector.lock();
    if (!deflector)
        return;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    common::CommonModel::Push(self,
                              new common::SetDeflectorShapeCmd(self, deflector, pyxa::DeflectorShape::Create(value)));
}

// The numbering is separate from that of the deflector shapes: Cuboid is 1 here and 0 there, so
// the two tables cannot be shared.
LayerPropertyTreeForceShapeWidget::LayerPropertyTreeForceShapeWidget(const std::shared_ptr<CompositionModel>& model,
                                                                     const std::shared_ptr<common::TreeItem>& row,
                                                                     QWidget* parent)
    : PartChoiceRowWidget(model, row, parent, 4301, "LayerPropertyTreeForceShapeWidget",
                          {{QT_TRANSLATE_NOOP("LayerPropertyTreeForceShapeWidget", "Global"), 0},
                           {QT_TRANSLATE_NOOP("LayerPropertyTreeForceShapeWidget", "Cuboid"), 1}})
    , m_force(Owner<pyxa::Force>())
{
}

int LayerPropertyTreeForceShapeWidget::CurrentType() const
{
    const auto force = m_force.lock();
    return force && force->Shape() ? int(force->Shape()->Type()) : -1;
}

void LayerPropertyTreeForceShapeWidget::Replace(const std::shared_ptr<CompositionModel>& model, int value)
{
    const auto force = m_force.lock();
    if (!force)
        return;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    common::CommonModel::Push(self, new common::SetForceShapeCmd(self, force, pyxa::ForceShape::Create(value)));
}

// Works on the same kind of owner as the force shape row but listens to field 4302 instead of
// 4301, so a change of one part does not refresh the other row.
LayerPropertyTreeForceStrategyWidget::LayerPropertyTreeForceStrategyWidget(
    const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<common::TreeItem>& row, QWidget* parent)
    : PartChoiceRowWidget(model, row, parent, 4302, "LayerPropertyTreeForceStrategyWidget",
                          {{QT_TRANSLATE_NOOP("LayerPropertyTreeForceStrategyWidget", "Direction"), 0},
                           {QT_TRANSLATE_NOOP("LayerPropertyTreeForceStrategyWidget", "Attraction"), 1},
                           {QT_TRANSLATE_NOOP("LayerPropertyTreeForceStrategyWidget", "Detraction"), 2},
                           {QT_TRANSLATE_NOOP("LayerPropertyTreeForceStrategyWidget", "Turbulence"), 3}})
    , m_force(Owner<pyxa::Force>())
{
}

int LayerPropertyTreeForceStrategyWidget::CurrentType() const
{
    const auto force = m_force.lock();
    return force && force->Strategy() ? int(force->Strategy()->Type()) : -1;
}

void LayerPropertyTreeForceStrategyWidget::Replace(const std::shared_ptr<CompositionModel>& model, int value)
{
    const auto force = m_force.lock();
    if (!force)
        return;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    common::CommonModel::Push(self, new common::SetForceStrategyCmd(self, force, pyxa::ForceStrategy::Create(value)));
}

// The owner here is the particle texture, and the frame strategy is replaced as a whole, like the
// other parts.
FrameStrategyWidget::FrameStrategyWidget(const std::shared_ptr<CompositionModel>& model,
                                         const std::shared_ptr<common::TreeItem>& row, QWidget* parent)
    : PartChoiceRowWidget(model, row, parent, 9600, "FrameStrategyWidget",
                          {{QT_TRANSLATE_NOOP("FrameStrategyWidget", "Single"), 0},
                           {QT_TRANSLATE_NOOP("FrameStrategyWidget", "Random"), 1},
                           {QT_TRANSLATE_NOOP("FrameStrategyWidget", "Animated"), 2}})
    , m_texture(Owner<pyxa::ParticleTexture>())
{
}

int FrameStrategyWidget::CurrentType() const
{
    const auto texture = m_texture.lock();
    return texture && texture->FrameStrategy() ? int(texture->FrameStrategy()->Type()) : -1;
}

void FrameStrategyWidget::Replace(const std::shared_ptr<CompositionModel>& model, int value)
{
    const auto texture = m_texture.lock();
    if (!texture)
        return;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    common::CommonModel::Push(self, new common::SetFrameStrategyCmd(self, texture, pyxa::FrameStrategy::Create(value)));
}

// Passes an empty list to the base because the choices depend on the emitter; the derived
// constructors fill them afterwards with SetChoices. The owner row's kind decides which of the two
// weak pointers is set. A null model or row, or an owner row that is not found, leaves the kind at
// 0, and a kind that is neither emitter type throws.
EmitterPartChoiceRowWidget::EmitterPartChoiceRowWidget(const std::shared_ptr<CompositionModel>& model,
                                                       const std::shared_ptr<common::TreeItem>& row, QWidget* parent,
                                                       int field)
    : PartChoiceRowWidget(model, row, parent, field, "", {})
{
    const auto ownerRow = model && row ? model->Rows().FindByID(row->OwnerID()) : nullptr;
    const int kind = ownerRow ? ownerRow->Kind() : 0;
    if (kind == common::TypeEmitter) {
        m_underRoot = true;
        m_root = Owner<pyxa::RootEmitterSystem>();
    } else if (kind == common::TypeMobileEmitter) {
        m_mobile = Owner<pyxa::FreeEmitterSystem>();
    } else {
        throw std::runtime_error("invalid emitter system type");
    }
}

// Stores the emitter in the variant under its concrete type, as the commands expect it. The
// variant is assigned even on failure and then holds a null pointer, so callers must test the
// result before using it.
bool EmitterPartChoiceRowWidget::LockOwner(common::EmitterVariant& owner) const
{
    if (m_underRoot) {
        const auto root = m_root.lock();
        owner = root;
        return root != nullptr;
    }
    const auto mobile = m_mobile.lock();
    owner = mobile;
    return mobile != nullptr;
}

// Gives read access through the common base class, for code that need not know which emitter type
// it has. Null once the emitter is gone.
std::shared_ptr<pyxa::EmitterSystem> EmitterPartChoiceRowWidget::Emitter() const
{
    if (m_underRoot)
        return m_root.lock();
    return m_mobile.lock();
}

namespace {

// Built once, on the first call, and shared by the shape rows. Layer has to stay the last entry,
// because the row of a mobile emitter removes it by position.
const PartChoiceRowWidget::Choices& EmitterShapes()
{
    static const PartChoiceRowWidget::Choices shapes{
        {QT_TRANSLATE_NOOP("LayerPropertyTreeEmitterShapeWidget", "Point"), 0},
        {QT_TRANSLATE_NOOP("LayerPropertyTreeEmitterShapeWidget", "Circle"), 1},
        {QT_TRANSLATE_NOOP("LayerPropertyTreeEmitterShapeWidget", "Quad"), 2},
        {QT_TRANSLATE_NOOP("LayerPropertyTreeEmitterShapeWidget", "Sphere"), 3},
        {QT_TRANSLATE_NOOP("LayerPropertyTreeEmitterShapeWidget", "Cube"), 4},
        {QT_TRANSLATE_NOOP("LayerPropertyTreeEmitterShapeWidget", "Layer"), 5}};
    return shapes;
}

} // namespace

LayerPropertyTreeEmitterShapeWidget::LayerPropertyTreeEmitterShapeWidget(const std::shared_ptr<CompositionModel>& model,
                                                                         const std::shared_ptr<common::TreeItem>& row,
                                                                         QWidget* parent)
    : EmitterPartChoiceRowWidget(model, row, parent, 4101)
{
    // A mobile emitter cannot take its shape from a layer.
    Choices shapes = EmitterShapes();
    // Works on a copy, so the shared table keeps its six entries; a mobile emitter is left with
    // values 0 to 4.
    if (!IsUnderRootEmitter())
        shapes.pop_back();
    SetChoices("LayerPropertyTreeEmitterShapeWidget", shapes);
}

int LayerPropertyTreeEmitterShapeWidget::CurrentType() const
{
    const auto emitter = Emitter();
    return emitter && emitter->Shape() ? int(emitter->Shape()->Type()) : -1;
}

void LayerPropertyTreeEmitterShapeWidget::Replace(const std::shared_ptr<CompositionModel>& model, int value)
{
    common::EmitterVariant owner;
    if (!LockOwner(owner))
        return;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    common::CommonModel::Push(self, new common::SetEmitterShapeCmd(self, owner, pyxa::EmitterShape::Create(value)));
}

// The direction choices depend on the emitter's shape, yet this row refreshes for field 4102 and
// not for the shape's 4101. The event filter makes up for that by rebuilding the list when the
// combo is pressed.
LayerPropertyTreeDirectionStrategyWidget::LayerPropertyTreeDirectionStrategyWidget(
    const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<common::TreeItem>& row, QWidget* parent)
    : EmitterPartChoiceRowWidget(model, row, parent, 4102)
{
    UpdateChoices();
    Combo()->installEventFilter(this);
}

std::shared_ptr<pyxa::EmitterShape> LayerPropertyTreeDirectionStrategyWidget::CurrentEmitterShape() const
{
    const auto emitter = Emitter();
    return emitter ? emitter->Shape() : nullptr;
}

// Leaves the list as it is when there is no emitter or shape. For a point (0) the values are 0, 3,
// 4, 5, so Disc is at index 1; for a sphere (3) all six are offered and Disc is at index 3. Its
// value is 3 in both, which is why picks go by value.
void LayerPropertyTreeDirectionStrategyWidget::UpdateChoices()
{
    const auto shape = CurrentEmitterShape();
    if (!shape)
        return;
    // A point sends its particles neither outwards nor inwards.
    if (shape->Type() == 0) {
        SetChoices("QObject",
                   {{QT_TRANSLATE_NOOP("QObject", "Cone"), 0},
                    {QT_TRANSLATE_NOOP("QObject", "Disc"), 3},
                    {QT_TRANSLATE_NOOP("QObject", "Random"), 4},
                    {QT_TRANSLATE_NOOP("QObject", "Target"), 5}});
        return;
    }
    SetChoices("QObject",
               {{QT_TRANSLATE_NOOP("QObject", "Cone"), 0},
                {QT_TRANSLATE_NOOP("QObject", "Explode"), 1},
                {QT_TRANSLATE_NOOP("QObject", "Implode"), 2},
                {QT_TRANSLATE_NOOP("QObject", "Disc"), 3},
                {QT_TRANSLATE_NOOP("QObject", "Random"), 4},
                {QT_TRANSLATE_NOOP("QObject", "Target"), 5}});
}

// The filter runs before the combo handles the press, so the popup opens with choices that fit the
// present shape. The event is passed on to the base class rather than swallowed, since the combo
// still needs it to open.
bool LayerPropertyTreeDirectionStrategyWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Combo() && event->type() == QEvent::MouseButtonPress)
        UpdateChoices();
    return PartChoiceRowWidget::eventFilter(watched, event);
}

int LayerPropertyTreeDirectionStrategyWidget::CurrentType() const
{
    const auto emitter = Emitter();
    return emitter && emitter->DirectionStrategy() ? int(emitter->DirectionStrategy()->Type()) : -1;
}

// Covers both emitter types through the variant, so the command receives the concrete owner.
// Nothing is pushed if the emitter has gone.
void LayerPropertyTreeDirectionStrategyWidget::Replace(const std::shared_ptr<CompositionModel>& model, int value)
{
    common::EmitterVariant owner;
    if (!LockOwner(owner))
        return;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    auto* command = new common::SetEmitterStrategyCmd(self, owner, pyxa::DirectionStrategy::Create(value), nullptr);
    common::CommonModel::Push(self, command);
}

} // namespace kesp::ui::composition
