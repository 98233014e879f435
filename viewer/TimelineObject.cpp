/*
 * Wraps one of seven kinds of object so that callers can edit its transform without knowing the
 * kind. The constructor rejects a null pointer, stores the object and lets a visitor record its
 * identifier, data type and property manager once. The property name getters then work from the
 * recorded type and the clip window flag alone, without touching the object again.
 */
#include "viewer/TimelineObject.h"

#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/pyxa/parts/DeflectorShape.h"
#include "engines/pyxa/parts/EmitterShape.h"
#include "engines/pyxa/parts/ForceShape.h"

#include <stdexcept>

namespace kesp::ui::viewer {

using common::DataType;

// The object is held strongly but its property manager weakly, so the handle does not prolong the
// manager's life. The identifier and type are copies taken at construction and are not refreshed
// later.
struct TimelineObject::Private {
    Object object;
    qvtl::QvID id;
    std::int32_t dataType = 1000;
    std::weak_ptr<ledra::PropertyManager> properties;
    bool clipWindow = false;
};

namespace {

// Writes through references into the handle's private data, so it is used only for the one visit
// in the constructor. It dereferences the pointer unchecked and relies on the null test made
// before that visit.
struct Describe {
    qvtl::QvID& id;
    std::int32_t& dataType;
    std::weak_ptr<ledra::PropertyManager>& properties;

    void operator()(const std::shared_ptr<ledra::AbstractLayer>& layer) const
    {
        id = layer->ID();
        // Layers are the one kind whose data type depends on the object; the other overloads set a
        // fixed constant.
        dataType = common::DataUtilities::LayerDataType(static_cast<int>(layer->Type()));
        properties = layer->Properties();
    }
    void operator()(const std::shared_ptr<ledra::Model3DTransformNode>& node) const
    {
        id = node->ID();
        dataType = common::TypeModel3DTransformNode;
        properties = node->Properties();
    }
    void operator()(const std::shared_ptr<ledra::Model3DAssetInstance>& instance) const
    {
        id = instance->ID();
        dataType = common::TypeModel3DInstance;
        // An instance is edited through its transform node's properties. Without a node the weak
        // pointer stays empty and Properties() returns null, although the property names are still
        // given.
        if (instance->TransformNode())
            properties = instance->TransformNode()->Properties();
    }
    void operator()(const std::shared_ptr<ledra::AbstractSequenceObject>& clip) const
    {
        id = clip->ID();
        dataType = common::TypeVisualClip;
        properties = clip->Properties();
    }
    void operator()(const std::shared_ptr<pyxa::EmitterShape>& shape) const
    {
        id = shape->ID();
        dataType = common::TypeEmitterShape;
        properties = shape->Properties();
    }
    void operator()(const std::shared_ptr<pyxa::DeflectorShape>& shape) const
    {
        id = shape->ID();
        dataType = common::TypeDeflectorShape;
        properties = shape->Properties();
    }
    void operator()(const std::shared_ptr<pyxa::ForceShape>& shape) const
    {
        id = shape->ID();
        dataType = common::TypeForceShape;
        properties = shape->Properties();
    }
};

// Decides which types get transform property names; a type missing from this list gets null from
// PropertyName.
bool HasTransform(std::int32_t d)
{
    switch (d) {
    case common::TypeAssetLayer:
    case common::TypeEffect3DLayer:
    case common::TypeCameraLayer:
    case common::TypeLightLayer:
    case common::TypeGradeLayer:
    case common::TypePointLayer:
    case common::TypeTextLayer:
    case common::TypeModel3DLayer:
    case common::TypeVisualClip:
    case common::TypeEmitterShape:
    case common::TypeDeflectorShape:
    case common::TypeForceShape:
    case common::TypeModel3DInstance:
    case common::TypeModel3DTransformNode: return true;
    default: return false;
    }
}

} // namespace

TimelineObject::TimelineObject(Object object)
    : d(std::make_unique<Private>())
{
    // Tests the pointer inside whichever alternative is active. A default-constructed Object holds
    // a null layer pointer and is rejected as well.
    const bool empty = std::visit([](const auto& p) { return !p; }, object);
    if (empty)
        throw std::invalid_argument("A timeline object needs an object");
    d->object = std::move(object);
    std::visit(Describe{d->id, d->dataType, d->properties}, d->object);
}

TimelineObject::~TimelineObject()
{
    d->properties.reset();
    d->object = Object();
}

const TimelineObject::Object& TimelineObject::GetObject() const { return d->object; }

boost::any TimelineObject::ObjectAsAny() const
{
    // The result holds the exact pointer type, for example std::shared_ptr<pyxa::EmitterShape>,
    // and any_cast must name that same type.
    return std::visit([](const auto& p) { return boost::any(p); }, d->object);
}

const qvtl::QvID& TimelineObject::ID() const { return d->id; }

std::int32_t TimelineObject::DataType() const { return d->dataType; }

std::shared_ptr<ledra::PropertyManager> TimelineObject::Properties() const { return d->properties.lock(); }

bool TimelineObject::ClipWindow() const { return d->clipWindow; }

void TimelineObject::SetClipWindow(bool clipWindow) { d->clipWindow = clipWindow; }

// Clip window names apply to two layer types only. With the flag set, a 3D model layer gives
// "clipPosition" for the position, while a visual clip still gives "position". A type without a
// transform gives null.
const char* TimelineObject::PropertyName(const char* normal, const char* clipWindow) const
{
    const std::int32_t type = d->dataType;
    if ((type == common::TypeEffect3DLayer || type == common::TypeModel3DLayer) && d->clipWindow)
        return clipWindow;
    return HasTransform(type) ? normal : nullptr;
}

const char* TimelineObject::PositionPropertyName() const { return PropertyName("position", "clipPosition"); }

const char* TimelineObject::RotationZPropertyName() const { return PropertyName("rotationZ", "clipRotationZ"); }

const char* TimelineObject::OrientationPropertyName() const { return PropertyName("orientation", "clipOrientation"); }

const char* TimelineObject::ScalePropertyName() const { return PropertyName("scale", "clipScale"); }

} // namespace kesp::ui::viewer
