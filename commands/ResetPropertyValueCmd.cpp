/*
 * Resets one property straight through a property reference, without child commands. The
 * constructor takes a snapshot of the key frames and, where they differ, of the static and default
 * values; redo and undo replay it against the model and then dirty the object's frames.
 */
#include "commands/ResetPropertyValueCmd.h"

#include "commands/FrameDirtying.h"
#include "commands/ValidatedParent.h"
#include "common/CommonModel.h"
#include "common/CommonModelCmd.h"
#include "common/PropertyReference.h"

namespace kesp::ui::common {

// The reference is first made and read while the base class's arguments are evaluated, so a
// failure there throws before the command is constructed.
ResetPropertyValueCmd::ResetPropertyValueCmd(const std::shared_ptr<CommonModel>& model, const PropertyOwner& owner,
                                             const std::string& key)
    : AbstractCommand(CommonModelCmd::ProcessorOf(model),
                      ValidatedParent(nullptr, [&] { MakePropertyReference(owner, model, key).StaticValue(); }))
    , m_model(model)
    , m_reference(std::make_unique<PropertyReference>(MakePropertyReference(owner, model, key)))
{
    setText(tr("Reset Property"));
    const ledra::PropertyValue& current = m_reference->StaticValue();
    const ledra::PropertyValue& byDefault = m_reference->DefaultValue();
    // When the values are equal both optionals stay empty, and redo and undo leave the static
    // value alone.
    if (!PropertyReference::ValuesEqual(current, byDefault)) {
        m_staticValue = current;
        m_defaultValue = byDefault;
    }
    m_keyFrames = m_reference->KeyFrameVector();
}

ResetPropertyValueCmd::~ResetPropertyValueCmd() = default;

void ResetPropertyValueCmd::OnRedo()
{
    // Throws std::bad_weak_ptr if the model is gone, before anything is changed.
    const std::shared_ptr<CommonModel> model(m_model);
    for (const ledra::KeyFramePtr& keyFrame : m_keyFrames)
        m_reference->RemoveKeyFrame(keyFrame, *model);
    if (m_defaultValue)
        m_reference->SetStaticValue(*m_defaultValue, *model);
    FrameDirtying::ObjectChanged(model.get(), m_reference->kind, m_reference->object);
}

void ResetPropertyValueCmd::OnUndo()
{
    const std::shared_ptr<CommonModel> model(m_model);
    if (m_staticValue)
        m_reference->SetStaticValue(*m_staticValue, *model);
    for (const ledra::KeyFramePtr& keyFrame : m_keyFrames)
        m_reference->InsertKeyFrame(keyFrame, *model);
    FrameDirtying::ObjectChanged(model.get(), m_reference->kind, m_reference->object);
}

} // namespace kesp::ui::common
