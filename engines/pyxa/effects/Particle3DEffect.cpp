#include "engines/pyxa/effects/Particle3DEffect.h"

#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/core/PropertyTables.h"

#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::pyxa {

using ledra::XmlHelper;
using ledra::XmlNode;

namespace {

template <typename List, typename Read>
void ReadList(const XmlNode& element, const QString& listName, const QString& itemName, const qvtl::QvID& parent,
              List& list, Read read)
{
    const XmlNode holder = XmlHelper::RequiredChild(element, listName);
    for (XmlNode child = holder.ChildNode(itemName); !child.IsNull(); child = child.NextSiblingNode(itemName)) {
        auto item = read(child);
        item->SetParentID(parent);
        list.PushBack(item);
    }
}

template <typename List>
void WriteList(ledra::XmlDocument& document, XmlNode& element, const QString& listName, const List& list)
{
    XmlNode holder = element.AppendElementNode(listName);
    for (const auto& item : list)
        item->Serialize(document, holder);
}

template <typename List>
void CopyList(const List& source, List& target, const qvtl::QvID& parent, unsigned options)
{
    for (const auto& item : source) {
        auto copy = std::remove_const_t<std::remove_reference_t<decltype(*item)>>::Copy(item, options);
        copy->SetParentID(parent);
        target.PushBack(copy);
    }
}

} // namespace

std::shared_ptr<Particle3DEffect> Particle3DEffect::Create()
{
    return std::make_shared<Particle3DEffect>();
}

Particle3DEffect::Particle3DEffect() : Effect3D(PropertyTables::Particle3DEffect())
{
    FollowLists();
}

Particle3DEffect::Particle3DEffect(const XmlNode& element) : Effect3D(element, PropertyTables::Particle3DEffect())
{
    FollowLists();
    ReadList(element, QStringLiteral("RootEmitterSystems"), QStringLiteral("RootEmitterSystem"), ID(), m_emitters,
             [](const XmlNode& node) { return RootEmitterSystem::CreateFromXml(node); });
    ReadList(element, QStringLiteral("Deflectors"), QStringLiteral("Deflector"), ID(), m_deflectors,
             [](const XmlNode& node) { return Deflector::CreateFromXml(node); });
    ReadList(element, QStringLiteral("Forces"), QStringLiteral("Force"), ID(), m_forces,
             [](const XmlNode& node) { return Force::CreateFromXml(node); });
}

Particle3DEffect::Particle3DEffect(const Particle3DEffect& source, unsigned options) : Effect3D(source, options)
{
    FollowLists();
    CopyList(source.m_emitters, m_emitters, ID(), options);
    CopyList(source.m_deflectors, m_deflectors, ID(), options);
    CopyList(source.m_forces, m_forces, ID(), options);
}

void Particle3DEffect::FollowLists()
{
    Follow(m_emitters.Observer());
    Follow(m_deflectors.Observer());
    Follow(m_forces.Observer());
}

const qvtl::QvID& Particle3DEffect::TypeID() const
{
    return EffectGUID::Particle3DEffect;
}

void Particle3DEffect::LayerPickerPropertyNames(int selector, std::vector<LayerPickerEntry>& list) const
{
    for (const auto& emitter : m_emitters)
        emitter->LayerPickerPropertyNames(selector, list);
    for (const auto& deflector : m_deflectors)
        deflector->LayerPickerPropertyNames(selector, list);
}

void Particle3DEffect::ClearInvalidLayerPickerValues(const LayerIDSet& valid)
{
    Effect3D::ClearInvalidLayerPickerValues(valid);
    for (const auto& emitter : m_emitters)
        emitter->ClearInvalidLayerPickerValues(valid);
    for (const auto& deflector : m_deflectors)
        deflector->ClearInvalidLayerPickerValues(valid);
}

void Particle3DEffect::SerializeContent(ledra::XmlDocument& document, XmlNode& element) const
{
    WriteList(document, element, QStringLiteral("RootEmitterSystems"), m_emitters);
    WriteList(document, element, QStringLiteral("Deflectors"), m_deflectors);
    WriteList(document, element, QStringLiteral("Forces"), m_forces);
}

std::shared_ptr<Effect3D> Particle3DEffect::Clone(unsigned options) const
{
    return std::make_shared<Particle3DEffect>(*this, options);
}

const PropertyTable& Particle3DEffect::Table() const
{
    return PropertyTables::Particle3DEffect();
}

} // namespace kesp::pyxa
