/*
 * Creates, reads, copies and writes effects through a common base and leaves kind-specific content
 * to derived classes. The type identifier selects the class, both in Create and when an element is
 * read, so Serialize writes it along with the rest. Identifier, layer and properties are handled
 * here, and SerializeContent then appends what the kind adds. Each effect owns one observer, which
 * announces its changes and can be connected to a hub.
 */
#include "engines/pyxa/effects/Effect3D.h"

#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/core/PyxaXml.h"
#include "engines/pyxa/effects/Builtin3DEffect.h"
#include "engines/pyxa/effects/MuzzleFlash3DEffect.h"
#include "engines/pyxa/effects/Particle3DEffect.h"

#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <stdexcept>

namespace kesp::pyxa {

using ledra::XmlHelper;
using ledra::XmlNode;

namespace {
const QString kElement = QStringLiteral("Effect");
}

std::shared_ptr<Effect3D> Effect3D::Create(const qvtl::QvID& typeID)
{
    if (typeID == EffectGUID::Particle3DEffect)
        return Particle3DEffect::Create();
    if (typeID == EffectGUID::MuzzleFlash3DEffect)
        return MuzzleFlash3DEffect::Create();
    return Builtin3DEffect::Create(typeID);
}

bool Effect3D::IsEffectType(const qvtl::QvID& typeID)
{
    return typeID == EffectGUID::Particle3DEffect || typeID == EffectGUID::MuzzleFlash3DEffect ||
           Builtin3DEffect::IsBuiltinType(typeID);
}

std::shared_ptr<Effect3D> Effect3D::CreateFromXml(const XmlNode& element, const LayerIDSet& validLayers)
{
    PyxaXml::ExpectElement(element, kElement);
    // The type is read before any effect exists, because it decides which constructor gets the
    // element.
    const XmlNode typeNode = XmlHelper::RequiredChild(element, QStringLiteral("TypeID"));
    const qvtl::QvID typeID = XmlHelper::ToQvID(typeNode);
    std::shared_ptr<Effect3D> effect;
    if (typeID == EffectGUID::Particle3DEffect)
        effect = std::make_shared<Particle3DEffect>(element);
    else if (typeID == EffectGUID::MuzzleFlash3DEffect)
        effect = std::make_shared<MuzzleFlash3DEffect>(element);
    else if (Builtin3DEffect::IsBuiltinType(typeID))
        effect = std::make_shared<Builtin3DEffect>(typeID, element);
    else
        XmlHelper::ThrowInvalidValue(typeNode);
    // The pickers are cleared after construction, when the virtual call reaches the derived class.
    // In the last branch above the pointer is still null, so this line relies on ThrowInvalidValue
    // leaving by exception.
    effect->ClearInvalidLayerPickerValues(validLayers);
    return effect;
}

std::shared_ptr<Effect3D> Effect3D::Copy(const std::shared_ptr<const Effect3D>& source, unsigned options)
{
    return source->Clone(options);
}

// The table is an argument because Table() is pure virtual and cannot be called while the base is
// under construction.
Effect3D::Effect3D(const PropertyTable& table) : m_properties(PropertySets::Create(table)) {}

Effect3D::Effect3D(const XmlNode& element, const PropertyTable& table)
    : m_id(XmlHelper::ReadQvID(element, QStringLiteral("ID"))),
      m_layerId(XmlHelper::ReadQvID(element, QStringLiteral("LayerID"))),
      m_properties(PropertySets::CreateFromXml(element, table))
{
}

// With the keep flag the copy takes the source's identifier, otherwise a generated one; the layer
// identifier is taken over either way. The copy gets its own observer, so it does not inherit the
// source's connections.
Effect3D::Effect3D(const Effect3D& source, unsigned options)
    : m_id((options & ledra::CopyOption_KeepIdentifiers) ? source.m_id : qvtl::QvID::Generate()),
      m_layerId(source.m_layerId),
      m_properties(PropertySets::Copy(source.m_properties, options))
{
}

XmlNode Effect3D::Serialize(ledra::XmlDocument& document, XmlNode parent) const
{
    XmlNode element = PyxaXml::AppendElement(parent, kElement);
    XmlHelper::Append(element, QStringLiteral("TypeID"), TypeID());
    XmlHelper::Append(element, QStringLiteral("ID"), m_id);
    XmlHelper::Append(element, QStringLiteral("LayerID"), m_layerId);
    PropertySets::Serialize(*m_properties, document, element);
    SerializeContent(document, element);
    return element;
}

void Effect3D::SerializeContent(ledra::XmlDocument&, XmlNode&) const {}

void Effect3D::ClearInvalidLayerPickerValues(const LayerIDSet& valid)
{
    // Observers are told only if a picker was changed.
    if (PropertySets::ClearInvalidLayerIDs(*m_properties, Table(), valid))
        Notify();
}

void Effect3D::Follow(const std::shared_ptr<ledra::ChangeObserver>& hub)
{
    // Unfollow must be given the same hub to undo this connection; a null hub is ignored by both.
    if (hub)
        hub->SetConnection(m_observer, ledra::ChangeObserver::Connect);
}

void Effect3D::Unfollow(const std::shared_ptr<ledra::ChangeObserver>& hub)
{
    if (hub)
        hub->SetConnection(m_observer, ledra::ChangeObserver::Disconnect);
}

void Effect3D::Notify()
{
    m_observer->NotifyObservers(ledra::NotificationData::AllChanged());
}

} // namespace kesp::pyxa
