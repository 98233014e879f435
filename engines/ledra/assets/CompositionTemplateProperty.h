#pragma once

#include "qvtl/QvID.h"

#include <memory>
#include <string>

namespace kesp::ledra {

class AbstractLayer;
class EffectInstance;
class Mask;

/// One publishable property of a composite shot: a property of a layer, of one of its masks or
/// effects, a layer attribute (the layer itself, its visibility or blend mode), or the text of a
/// text layer (the layer itself). An empty property stands for none.
class CompositionTemplateProperty {
public:
    /// What owns the property.
    enum ObjectType : int { ObjectLayer = 0, ObjectMask = 1, ObjectEffect = 2 };
    /// Layer attributes: 0 an ordinary property, 1 the layer itself, 2 visibility, 3 blend mode.
    enum Attribute : int { AttributeNone = 0, AttributeLayer = 1, AttributeVisibility = 2, AttributeBlendMode = 3 };

    CompositionTemplateProperty() = default;
    /// A property of the layer (null sub-object) or of one of its sub-objects (an effect).
    CompositionTemplateProperty(const qvtl::QvID& layerId, const qvtl::QvID& subObjectId, const std::wstring& key);

    static CompositionTemplateProperty ForLayer(const AbstractLayer& layer, const std::string& key);
    static CompositionTemplateProperty ForLayer(const AbstractLayer& layer, int attribute);
    /// The mask's layer is its parent.
    static CompositionTemplateProperty ForMask(const Mask& mask, const std::string& key);
    /// The effect's layer is its parent.
    static CompositionTemplateProperty ForEffect(const EffectInstance& effect, const std::string& key);
    static CompositionTemplateProperty ForText(const AbstractLayer& textLayer);

    bool IsEmpty() const { return m_layerId.IsNull(); }
    int Type() const { return m_type; }
    const qvtl::QvID& LayerID() const { return m_layerId; }
    const qvtl::QvID& SubObjectID() const { return m_subObjectId; }
    /// The property key (empty for a layer attribute).
    const std::string& Name() const { return m_name; }
    void SetName(const std::string& key) { m_name = key; }
    int LayerAttribute() const { return m_attribute; }

    bool operator==(const CompositionTemplateProperty& other) const;
    bool operator!=(const CompositionTemplateProperty& other) const { return !(*this == other); }

    struct Hash {
        std::size_t operator()(const CompositionTemplateProperty& property) const noexcept;
    };

    // Reading and writing (CompositionTemplate).
    void SetType(int type) { m_type = type; }
    void SetLayerAttribute(int attribute) { m_attribute = attribute; }
    void SetLayerID(const qvtl::QvID& id) { m_layerId = id; }
    void SetSubObjectID(const qvtl::QvID& id) { m_subObjectId = id; }

private:
    int m_type = ObjectLayer;
    qvtl::QvID m_layerId = qvtl::QvID::Null();
    qvtl::QvID m_subObjectId = qvtl::QvID::Null();
    std::string m_name;
    int m_attribute = AttributeNone;
};

} // namespace kesp::ledra
