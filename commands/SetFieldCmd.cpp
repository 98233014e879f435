/*
 * Changes a field through DataUtilities and can reverse it. The constructor first checks the
 * input, then stores the new and old values and adds a child command if a light type calls for
 * another auto-orientation. Redo and undo follow the same path: gather the object's frames, write
 * the value, post the message, gather again and dirty the frames.
 */
#include "commands/SetFieldCmd.h"

#include "commands/FrameDirtying.h"
#include "commands/ValidatedParent.h"
#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/layers/AbstractLayer.h"

namespace kesp::ui::common {

namespace {

/// The light type held by a value of the light-type field: a light type or an int.
int LightTypeOf(const boost::any& value)
{
    // The pointer form of any_cast gives null on a type mismatch, so an int falls through to the
    // second cast; that one throws boost::bad_any_cast for other types.
    if (const auto* typed = boost::any_cast<ledra::LightType>(&value))
        return *typed;
    return boost::any_cast<int>(value);
}

// Makes the casts that ApplyLightTypeRule depends on, ahead of time. A null layer is rejected too,
// because the rule dereferences it.
void CheckLightTypeRule(const boost::any& object, int field, const boost::any& newValue)
{
    if (field != SetFieldCmd::FieldLightType)
        return;
    if (!boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(object))
        throw boost::bad_any_cast();
    LightTypeOf(newValue);
}

} // namespace

SetFieldCmd::SetFieldCmd(const std::shared_ptr<CommonModel>& model, int kind, const boost::any& object, int field,
                         const boost::any& newValue, const boost::any& oldValue, QUndoCommand* parent)
    : CommonModelCmd(model,
                     ValidatedParent(parent,
                                     [&] {
                                         // The results are dropped; the calls are made for what
                                         // they throw. They must come before the base constructor
                                         // takes the parent, because a QUndoCommand registers with
                                         // its parent at once and a later throw would leave the
                                         // parent holding a destroyed child.
                                         DataUtilities::ObjectID(kind, object);
                                         if (oldValue.empty())
                                             DataUtilities::GetField(kind, object, field);
                                         CheckLightTypeRule(object, field, newValue);
                                     }))
    , m_kind(kind)
    , m_objectId(DataUtilities::ObjectID(kind, object))
    , m_object(object)
    , m_field(field)
    , m_newValue(newValue)
    , m_oldValue(oldValue.empty() ? DataUtilities::GetField(kind, object, field) : oldValue)
    , m_covered(FrameDirtying::CoveredBy(parent))
{
    setText(tr("SetData"));
    ApplyLightTypeRule();
}

SetFieldCmd::~SetFieldCmd()
{
    m_oldValue = boost::any();
    m_newValue = boost::any();
    m_object = boost::any();
}

// Compares the new light type with the orientation the layer has at construction. For example,
// Point on a layer that is oriented towards its target adds a child that sets None, while Point on
// a layer already at None adds nothing. The child's own call returns at the first test because its
// field is the orientation, so the nesting ends there.
void SetFieldCmd::ApplyLightTypeRule()
{
    if (m_field != FieldLightType)
        return;
    const auto layer = boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(m_object);
    const int lightType = LightTypeOf(m_newValue);
    const ledra::AutoOrient orientation = layer->AutoOrientation();
    if ((lightType == ledra::LightType_Ambient || lightType == ledra::LightType_Point)
        && orientation != ledra::AutoOrient_None)
        new SetFieldCmd(model, m_kind, m_object, FieldAutoOrientation, ledra::AutoOrient_None, boost::any(), this);
    else if (lightType == ledra::LightType_Directional && orientation == ledra::AutoOrient_None)
        new SetFieldCmd(model, m_kind, m_object, FieldAutoOrientation, ledra::AutoOrient_TowardsTargetPosition,
                        boost::any(), this);
}

void SetFieldCmd::OnRedo()
{
    FrameDirtying::Gathered frames(DirtiesFrames() ? model.get() : nullptr);
    frames.Add(m_kind, m_object);
    setText(DataUtilities::SetField(m_kind, m_object, m_field, m_newValue));
    Post();
    frames.Add(m_kind, m_object);
    frames.Dirty();
}

void SetFieldCmd::OnUndo()
{
    FrameDirtying::Gathered frames(DirtiesFrames() ? model.get() : nullptr);
    frames.Add(m_kind, m_object);
    // The name that SetField returns is ignored here, so the entry keeps the text from the last
    // redo.
    DataUtilities::SetField(m_kind, m_object, m_field, m_oldValue);
    Post();
    frames.Add(m_kind, m_object);
    frames.Dirty();
}

bool SetFieldCmd::DirtiesFrames() const
{
    // A field can move what the object covers (a layer's start), so the frames are gathered
    // before and after the change.
    return DataUtilities::IsRenderRelevantField(m_field) && !m_covered;
}

// The message names the object and field but carries no value, so it has to be sent after SetField
// for observers to read the new state.
void SetFieldCmd::Post()
{
    FieldChangeMsg message;
    message.type = m_kind;
    message.id = m_objectId;
    message.object = m_object;
    message.field = m_field;
    model->Notify(message);
}

} // namespace kesp::ui::common
