/*
 * Builds, copies, saves and loads layers that own a 3D effect. Create and the copy constructor, as
 * well as RenewOwnIdentifiers, tie the effect to the layer by giving it the layer's ID. Saving
 * writes the clip window layer's parts first and then the effect; loading follows the same order
 * and accepts both the project form and the preset form.
 */
#include "engines/ledra/layers/Effect3DLayer.h"

#include "engines/ledra/project/CopyOptions.h"

#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlParseException.h"

#include <stdexcept>

namespace kesp::ledra {

std::shared_ptr<Effect3DLayer> Effect3DLayer::Create(const std::wstring& name, const Abstract3DEffectPtr& effect,
                                                     int width, int height, FrameNumber startFrame,
                                                     FrameNumber endFrame)
{
    // Other methods dereference the effect without a check, so a null one is refused before a
    // layer exists.
    if (!effect)
        throw std::invalid_argument("A 3D effect layer needs an effect");
    std::shared_ptr<Effect3DLayer> layer(new Effect3DLayer());
    layer->SetUp(name, width, height, startFrame, endFrame);
    // The pointer is shared, not the content copied: the caller's effect becomes the layer's own
    // and gets its parent ID changed.
    layer->m_effect = effect;
    effect->SetParentLayerID(layer->ID());
    layer->InitializeProperties();
    return layer;
}

// The copy gets an effect of its own, so later changes to one layer's effect do not reach the
// other. The base part is built first, so ID() already gives the copy's ID here.
Effect3DLayer::Effect3DLayer(const Effect3DLayer& source, unsigned options)
    : ClipWindowLayer(source, options)
    , m_effect(Abstract3DEffect::Copy(*source.m_effect, options))
{
    m_effect->SetParentLayerID(ID());
}

QString Effect3DLayer::ElementName() const { return QStringLiteral("Effect3DLayer"); }

LayerPtr Effect3DLayer::Clone(unsigned options) const { return LayerPtr(new Effect3DLayer(*this, options)); }

// The effect's content (particle systems and their parts) is renewed as a copy of the layer
// renews it: through a copy of the effect.
void Effect3DLayer::RenewOwnIdentifiers()
{
    // This replaces the effect object, so a pointer taken earlier from Effect() still refers to
    // the old one.
    m_effect = Abstract3DEffect::Copy(*m_effect, CopyOption_None);
    m_effect->SetParentLayerID(ID());
}

void Effect3DLayer::WriteContent(XmlNode& element) const
{
    ClipWindowLayer::WriteContent(element);
    m_effect->Serialize(element);
}

void Effect3DLayer::ReadContent(const XmlNode& element)
{
    ClipWindowLayer::ReadContent(element);
    const XmlNode wrapped = element.ChildNode(QStringLiteral("Effect"));
    // The preset form is chosen only when "Effect" is present and a direct "Effect3D" is not. If
    // both are there, the direct one is read.
    m_effect = !wrapped.IsNull() && element.ChildNode(QStringLiteral("Effect3D")).IsNull()
        ? Abstract3DEffect::CreateFromPresetXml(wrapped)
        : Abstract3DEffect::CreateFromXml(XmlHelper::RequiredChild(element, QStringLiteral("Effect3D")));
}

XmlNode Effect3DLayer::SerializePreset(const std::wstring& name, XmlNode& node) const
{
    // Works on a copy because the preset's name must not end up on this layer; keeping the
    // identifiers makes the element otherwise describe the same layer.
    const LayerPtr named = Copy(*this, CopyOption_KeepIdentifiers);
    named->SetName(name);
    XmlNode element = named->Serialize(node);
    const XmlNode effect = element.ChildNode(QStringLiteral("Effect3D"));
    element.AppendElementNode(QStringLiteral("Effect")).AppendChildNode(effect);
    return element;
}

std::shared_ptr<Effect3DLayer> Effect3DLayer::CreateFromXml(const XmlNode& element,
                                                            const std::shared_ptr<AbstractPluginManager>& plugins)
{
    auto layer = std::dynamic_pointer_cast<Effect3DLayer>(AbstractLayer::CreateFromXml(element, plugins));
    if (!layer)
        throw XmlParseException(4, "Expected:Effect3DLayer");
    return layer;
}

void Effect3DLayer::RemapOwnLayerReferences(const LayerIdMap& map)
{
    ClipWindowLayer::RemapOwnLayerReferences(map);
    // Besides the depth layer handled by the base, the effect refers to layers in two more places:
    // its ID properties and its layer pickers.
    RemapIDProperties(*m_effect->Properties(), map);
    m_effect->RemapLayerPickers(map);
}

} // namespace kesp::ledra
