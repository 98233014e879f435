#pragma once

#include "qvtl/QvID.h"

#include <boost/any.hpp>

#include <cstdint>
#include <memory>
#include <variant>

namespace kesp::ledra {
class AbstractLayer;
class AbstractSequenceObject;
class Model3DAssetInstance;
class Model3DTransformNode;
class PropertyManager;
} // namespace kesp::ledra

namespace kesp::pyxa {
class DeflectorShape;
class EmitterShape;
class ForceShape;
} // namespace kesp::pyxa

namespace kesp::ui::viewer {

/// The value handle of the object under a viewer that on-canvas controls, object animations and
/// selection work on: a composite-shot layer, a 3D model node or instance, a clip of the editing
/// sequence or a particle shape. It keeps the object alive, caches its identifier, its kind
/// (`DataType`) and a weak reference to its property manager, and names the transform
/// properties to edit. A layer whose clip window is being edited (3D effect and 3D model layers)
/// answers with the clip-window names.
class TimelineObject {
public:
    /// The object, by kind: 0 layer, 1 model node, 2 model instance, 3 clip, 4 emitter shape,
    /// 5 deflector shape, 6 force shape.
    using Object = std::variant<std::shared_ptr<ledra::AbstractLayer>, std::shared_ptr<ledra::Model3DTransformNode>,
                                std::shared_ptr<ledra::Model3DAssetInstance>,
                                std::shared_ptr<ledra::AbstractSequenceObject>, std::shared_ptr<pyxa::EmitterShape>,
                                std::shared_ptr<pyxa::DeflectorShape>, std::shared_ptr<pyxa::ForceShape>>;

    /// The object must not be empty (std::invalid_argument otherwise).
    explicit TimelineObject(Object object);
    ~TimelineObject();
    TimelineObject(const TimelineObject&) = delete;
    TimelineObject& operator=(const TimelineObject&) = delete;

    const Object& GetObject() const;
    /// The object's shared pointer of its own kind, for model messages and commands.
    boost::any ObjectAsAny() const;
    const qvtl::QvID& ID() const;
    std::int32_t DataType() const;
    /// The object's property manager; empty once the object has released it.
    std::shared_ptr<ledra::PropertyManager> Properties() const;

    bool ClipWindow() const;
    /// Set by the controls that edit the clip window of a 3D effect or 3D model layer.
    void SetClipWindow(bool clipWindow);

    /// The names of the transform properties to edit, or null when the object has none.
    const char* PositionPropertyName() const;
    const char* RotationZPropertyName() const;
    const char* OrientationPropertyName() const;
    const char* ScalePropertyName() const;

private:
    const char* PropertyName(const char* normal, const char* clipWindow) const;

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::viewer
