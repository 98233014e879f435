#include "commands/SetStaticPropertyValueCmd.h"

#include "commands/FrameDirtying.h"
#include "commands/ValidatedParent.h"
#include "common/CommonModel.h"
#include "common/CommonModelCmd.h"
#include "common/PropertyReference.h"

#include <stdexcept>

namespace kesp::ui::common {

namespace {

const PropertyOwner& ClipOrLayer(const PropertyOwner& owner)
{
    if (std::holds_alternative<std::weak_ptr<ledra::PathPoint>>(owner))
        throw std::invalid_argument("Unknown object type");
    return owner;
}

} // namespace

SetStaticPropertyValueCmd::SetStaticPropertyValueCmd(const std::shared_ptr<CommonModel>& model,
                                                     const PropertyOwner& owner, const std::string& key,
                                                     const ledra::PropertyValue& newValue)
    : AbstractCommand(
        CommonModelCmd::ProcessorOf(model),
        ValidatedParent(nullptr, [&] { MakePropertyReference(ClipOrLayer(owner), model, key).StaticValue(); }))
    , m_model(model)
    , m_reference(std::make_unique<PropertyReference>(MakePropertyReference(ClipOrLayer(owner), model, key)))
    , m_oldValue(m_reference->StaticValue())
    , m_newValue(newValue)
{
    setText(tr("Set Property"));
}

SetStaticPropertyValueCmd::~SetStaticPropertyValueCmd() = default;

void SetStaticPropertyValueCmd::OnRedo()
{
    const std::shared_ptr<CommonModel> model(m_model);
    m_reference->SetStaticValue(m_newValue, *model);
    FrameDirtying::ObjectChanged(model.get(), m_reference->kind, m_reference->object);
}

void SetStaticPropertyValueCmd::OnUndo()
{
    const std::shared_ptr<CommonModel> model(m_model);
    m_reference->SetStaticValue(m_oldValue, *model);
    FrameDirtying::ObjectChanged(model.get(), m_reference->kind, m_reference->object);
}

} // namespace kesp::ui::common
