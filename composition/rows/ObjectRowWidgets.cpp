/*
 * Shows and renames objects of unrelated classes through one shared base. The base knows its
 * object only through two closures, one returning it as a boost::any and one returning its name,
 * plus the type and field numbers that a rename command needs. Each derived constructor first
 * hands the base empty closures, then fetches its object with RowObject and installs the real ones
 * with SetObject. Updating or committing a name before that would call an empty std::function,
 * which throws.
 */
#include "composition/rows/ObjectRowWidgets.h"

#include "commands/SetFieldCmd.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "engines/kivo/InLineEdit.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DMaterialOverride.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"

namespace kesp::ui::composition {

namespace {

/// The object of a weak reference as a boost::any of its shared pointer; empty once gone.
template <class T>
std::function<boost::any()> Held(const std::weak_ptr<T>& object)
{
    // The weak pointer is copied into the closure and locked afresh on each call, so the row never
    // keeps the object alive and sees its end at once. While it lives, the any holds exactly a
    // std::shared_ptr<T>.
    return [object]() -> boost::any {
        if (auto held = object.lock())
            return held;
        return {};
    };
}

template <class T>
std::function<std::wstring()> NameOf(const std::weak_ptr<T>& object)
{
    return [object] {
        const auto held = object.lock();
        // The name is copied out because the lock ends with the call. A vanished object gives an
        // empty string, the same as an empty name, so callers check the object closure first.
        return held ? std::wstring(held->Name()) : std::wstring();
    };
}

} // namespace

NamedObjectRowWidget::NamedObjectRowWidget(const std::shared_ptr<CompositionModel>& model,
                                           const std::shared_ptr<common::TreeItem>& row, QWidget* parent, int kind,
                                           int field, std::function<boost::any()> object,
                                           std::function<std::wstring()> name)
    : LabelledRowWidget(model, row, parent, PartNameEdit)
    , m_kind(kind)
    , m_field(field)
    , m_object(std::move(object))
    , m_name(std::move(name))
{
    // Connected once here for all derived rows; the closures are looked up when the signal
    // arrives, so it does not matter that they are still empty now.
    connect(NameEdit(), &QLineEdit::editingFinished, this, &NamedObjectRowWidget::NameEditingFinished);
}

NamedObjectRowWidget::~NamedObjectRowWidget() = default;

// Defined in this source file, so only the constructors below can instantiate it.
template <class T>
std::shared_ptr<T> NamedObjectRowWidget::RowObject(const std::shared_ptr<CompositionModel>& model,
                                                   const std::shared_ptr<common::TreeItem>& row)
{
    // A missing model or row is reported with the same exception as a wrong class, which leaves
    // callers one failure to handle.
    if (!model || !row)
        throw boost::bad_any_cast();
    // any_cast compares exact types: an empty any fails, and so does a shared pointer to a base or
    // derived class of T.
    return boost::any_cast<std::shared_ptr<T>>(model->Object(row->ID(), common::TypeNone));
}

void NamedObjectRowWidget::UpdateAll() { UpdateField(m_field); }

void NamedObjectRowWidget::UpdateField(int field)
{
    // The field is compared first, so a change of another field does not touch the object. Once
    // the object is gone the old text stays.
    if (field != m_field || m_object().empty())
        return;
    NameEdit()->SetEditableText(QString::fromStdWString(m_name()));
}

void NamedObjectRowWidget::NameEditingFinished()
{
    // Holding the any for the whole method keeps the object alive between the name comparison and
    // the push.
    const boost::any object = m_object();
    const auto model = Model();
    if (object.empty() || !model)
        return;
    const std::wstring name = NameEdit()->text().toStdWString();
    // Return and the later loss of focus can both end up here. Renaming "Wind" to "Gust" pushes a
    // command the first time; the second time the stored name already equals the text.
    if (name == m_name())
        return;
    // Push and the command take the model as a CommonModel pointer; the upcast still shares
    // ownership.
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    common::CommonModel::Push(
        self, new common::SetFieldCmd(self, m_kind, object, m_field, boost::any(name), boost::any(), nullptr));
}

Model3DAssetInstanceWidget::Model3DAssetInstanceWidget(const std::shared_ptr<CompositionModel>& model,
                                                       const std::shared_ptr<common::TreeItem>& row, QWidget* parent)
    : NamedObjectRowWidget(model, row, parent, common::TypeModel3DInstance, common::FieldModel3DInstanceName, {}, {})
{
    // Converted to a weak pointer straight away, so ownership stays with the model. If RowObject
    // throws, C++ destroys the base already built and no half-made row remains.
    const std::weak_ptr<ledra::Model3DAssetInstance> held = RowObject<ledra::Model3DAssetInstance>(model, row);
    SetObject(Held(held), NameOf(held));
}

Model3DMaterialOverrideWidget::Model3DMaterialOverrideWidget(const std::shared_ptr<CompositionModel>& model,
                                                             const std::shared_ptr<common::TreeItem>& row,
                                                             QWidget* parent)
    : NamedObjectRowWidget(model, row, parent, common::TypeModel3DMaterialOverride,
                           common::FieldModel3DMaterialOverrideName, {}, {})
{
    const std::weak_ptr<ledra::Model3DMaterialOverride> held = RowObject<ledra::Model3DMaterialOverride>(model, row);
    // Both closures take their own copy of the weak pointer, so the local may go out of scope.
    SetObject(Held(held), NameOf(held));
}

LayerPropertyTreeForceWidget::LayerPropertyTreeForceWidget(const std::shared_ptr<CompositionModel>& model,
                                                           const std::shared_ptr<common::TreeItem>& row,
                                                           QWidget* parent)
    : NamedObjectRowWidget(model, row, parent, common::TypeForce, common::FieldForceName, {}, {})
{
    const std::weak_ptr<pyxa::Force> held = RowObject<pyxa::Force>(model, row);
    SetObject(Held(held), NameOf(held));
}

LayerPropertyTreeDeflectorWidget::LayerPropertyTreeDeflectorWidget(const std::shared_ptr<CompositionModel>& model,
                                                                   const std::shared_ptr<common::TreeItem>& row,
                                                                   QWidget* parent)
    : NamedObjectRowWidget(model, row, parent, common::TypeDeflector, common::FieldDeflectorName, {}, {})
{
    // Kept alive with its row.
    const std::shared_ptr<pyxa::Deflector> held = RowObject<pyxa::Deflector>(model, row);
    // With a strong pointer the object closure never returns an empty any, so for this row only
    // the end of the model stops a rename.
    SetObject([held]() -> boost::any { return held; }, [held] { return std::wstring(held->Name()); });
}

LayerPropertyTreeEmitterSystemWidget::LayerPropertyTreeEmitterSystemWidget(
    const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<common::TreeItem>& row, QWidget* parent)
    : NamedObjectRowWidget(model, row, parent, common::TypeEmitter, common::FieldEmitterName, {}, {})
{
    // Only a pointer held as RootEmitterSystem is accepted; mobile emitters have their own row
    // class at the end.
    const std::weak_ptr<pyxa::RootEmitterSystem> held = RowObject<pyxa::RootEmitterSystem>(model, row);
    SetObject(Held(held), NameOf(held));
}

TrackerWidget::TrackerWidget(const std::shared_ptr<CompositionModel>& model,
                             const std::shared_ptr<common::TreeItem>& row, QWidget* parent)
    : NamedObjectRowWidget(model, row, parent, common::TypeTracker, common::FieldTrackerName, {}, {})
{
    const std::weak_ptr<ledra::Tracker> held = RowObject<ledra::Tracker>(model, row);
    // Held and NameOf must be given the same object, since the base compares the name from one and
    // renames the object from the other.
    SetObject(Held(held), NameOf(held));
}

LayerPropertyTreeParticleSystemWidget::LayerPropertyTreeParticleSystemWidget(
    const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<common::TreeItem>& row, QWidget* parent)
    : NamedObjectRowWidget(model, row, parent, common::TypeParticleSystem, common::FieldParticleSystemName, {}, {})
{
    const std::weak_ptr<pyxa::ParticleSystem> held = RowObject<pyxa::ParticleSystem>(model, row);
    SetObject(Held(held), NameOf(held));
}

FreeEmitterSystemWidget::FreeEmitterSystemWidget(const std::shared_ptr<CompositionModel>& model,
                                                 const std::shared_ptr<common::TreeItem>& row, QWidget* parent)
    : NamedObjectRowWidget(model, row, parent, common::TypeMobileEmitter, common::FieldEmitterName, {}, {})
{
    const std::weak_ptr<pyxa::FreeEmitterSystem> held = RowObject<pyxa::FreeEmitterSystem>(model, row);
    SetObject(Held(held), NameOf(held));
}

} // namespace kesp::ui::composition
