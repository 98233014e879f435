#include "viewer/controls/ObjectChildControls.h"

#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "viewer/TimelineObject.h"
#include "viewer/TimelineProxy.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/PropertyModifier.h"
#include "viewer/controls/SelectedParts.h"

#include <QCoreApplication>

#include <variant>

namespace kesp::ui::viewer {

ParticleShapeControl::ParticleShapeControl(const std::shared_ptr<TimelineObject>& object,
                                           const std::shared_ptr<ControlManager>& manager)
    : Control(manager, object, object->ID(), object->DataType(), 1017, 603)
{
}

OutlineControl::OutlineControl(const std::shared_ptr<TimelineObject>& object,
                               const std::shared_ptr<ControlManager>& manager)
    : Control(manager, object, object->ID(), object->DataType(), 1022, 608)
{
}

std::shared_ptr<OutlineControl> OutlineControl::Create(const std::shared_ptr<TimelineObject>& object,
                                                       const std::shared_ptr<ControlManager>& manager)
{
    return std::make_shared<OutlineControl>(object, manager);
}

MaskOutlineControl::MaskOutlineControl(const std::shared_ptr<TimelineObject>& object,
                                       const std::shared_ptr<ControlManager>& manager)
    : Control(manager, object, object->ID(), object->DataType(), 1034, 613)
{
}

std::shared_ptr<MaskOutlineControl> MaskOutlineControl::Create(const std::shared_ptr<TimelineObject>& object,
                                                               const std::shared_ptr<ControlManager>& manager)
{
    const auto* layer = object ? std::get_if<std::shared_ptr<ledra::AbstractLayer>>(&object->GetObject()) : nullptr;
    const auto proxy = manager ? manager->Proxy() : nullptr;
    if (!layer || SelectedMasks(*layer, proxy).empty())
        return nullptr;
    return std::make_shared<MaskOutlineControl>(object, manager);
}

MaskBoundingBoxControl::MaskBoundingBoxControl(const std::shared_ptr<ledra::Mask>& mask,
                                               const std::shared_ptr<TimelineObject>& object,
                                               const std::shared_ptr<ControlManager>& manager)
    : Control(manager, object, mask->ID(), 1600, 1035, 401)
    , m_mask(mask)
{
}

std::shared_ptr<MaskBoundingBoxControl> MaskBoundingBoxControl::Create(const std::shared_ptr<ledra::Mask>& mask,
                                                                       const std::shared_ptr<TimelineObject>& object,
                                                                       const std::shared_ptr<ControlManager>& manager)
{
    return mask ? std::make_shared<MaskBoundingBoxControl>(mask, object, manager) : nullptr;
}

Effect2DControl::Effect2DControl(const std::shared_ptr<TimelineObject>& object,
                                 const std::shared_ptr<ControlManager>& manager,
                                 const std::shared_ptr<ledra::EffectInstance>& effect)
    : Control(manager, object, object->ID(), object->DataType(), 1008, 602)
    , m_effect(effect)
{
}

std::shared_ptr<Effect2DControl> Effect2DControl::Create(const std::shared_ptr<TimelineObject>& object,
                                                         const std::shared_ptr<ControlManager>& manager,
                                                         const std::shared_ptr<ledra::EffectInstance>& effect)
{
    return std::make_shared<Effect2DControl>(object, manager, effect);
}

} // namespace kesp::ui::viewer
