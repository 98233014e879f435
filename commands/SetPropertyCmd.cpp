#include "commands/SetPropertyCmd.h"

#include "commands/PropertyEditing.h"
#include "commands/PropertyRowTarget.h"
#include "commands/ValidatedParent.h"
#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/PropertyReference.h"
#include "common/TimelineModel.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <stdexcept>

namespace kesp::ui::common {

namespace {

ledra::PropertyValue StaticValueOf(int kind, const boost::any& object, const std::string& key)
{
    const auto manager = DataUtilities::PropertyManager(kind, object);
    if (!manager)
        throw std::invalid_argument("Unknown object type");
    return manager->StaticValue(key);
}

} // namespace

QString SetPropertyCmd::MakeText(int kind, const QString& label)
{
    return tr("Set %1 %2").arg(DataUtilities::TypeName(kind), 0, QLatin1Char(' ')).arg(label, 0, QLatin1Char(' '));
}

SetPropertyCmd::SetPropertyCmd(const std::shared_ptr<CommonModel>& model, int kind, const boost::any& object,
                               const std::string& key, const QString& label, const ledra::PropertyValue& newValue,
                               const ledra::PropertyValue& oldValue, QUndoCommand* parent)
    : CommonModelCmd(model, ValidatedParent(parent, [&] { MakeText(kind, label); }))
    , m_kind(kind)
    , m_object(object)
    , m_key(key)
    , m_newValue(newValue)
    , m_oldValue(oldValue)
{
    setText(MakeText(kind, label));
}

SetPropertyCmd::SetPropertyCmd(const std::shared_ptr<CommonModel>& model, int kind, const boost::any& object,
                               const std::string& key, const QString& label, const ledra::PropertyValue& newValue,
                               QUndoCommand* parent, bool notifyOnFirstRun)
    : SetPropertyCmd(model, kind, object, key, label, newValue, StaticValueOf(kind, object, key),
                     ValidatedParent(parent, [&] { MakeText(kind, label); }))
{
    m_notifyOnFirstRun = notifyOnFirstRun;
}

SetPropertyCmd::SetPropertyCmd(const std::shared_ptr<TimelineModel>& model, const std::shared_ptr<TreeItem>& row,
                               const ledra::PropertyValue& newValue, const ledra::PropertyValue& oldValue,
                               QUndoCommand* parent)
    : SetPropertyCmd(model, PropertyRowTarget::Require(*model, row), newValue, oldValue, parent)
{
}

SetPropertyCmd::SetPropertyCmd(const std::shared_ptr<CommonModel>& model, const PropertyRowTarget& target,
                               const ledra::PropertyValue& newValue, const ledra::PropertyValue& oldValue,
                               QUndoCommand* parent)
    : SetPropertyCmd(model, target.kind, target.object, target.key, target.label, newValue, oldValue, parent)
{
}

SetPropertyCmd::~SetPropertyCmd() = default;

void SetPropertyCmd::Notify(int reason) const
{
    if (m_kind != TypeTransition && m_kind != TypeSequenceObject && m_kind != TypeAnyEffect)
        return;
    PropertyReference(model->Project(), static_cast<DataType>(m_kind), m_object, m_key).NotifyObjectOfChange(reason);
}

void SetPropertyCmd::OnRedo()
{
    PropertyEditing::SetStaticValueAndNotify(m_kind, m_object, m_key, m_newValue, model.get());
    const bool firstRun = CommandState() == StateFirstRedo;
    if (firstRun && !m_notifyOnFirstRun)
        return;
    Notify(firstRun ? PropertyReference::ReasonFirstRun : PropertyReference::ReasonRedo);
}

void SetPropertyCmd::OnUndo()
{
    PropertyEditing::SetStaticValueAndNotify(m_kind, m_object, m_key, m_oldValue, model.get());
    Notify(PropertyReference::ReasonUndo);
}

} // namespace kesp::ui::common
