/*
 * Holds a particle effect's emitters, deflectors and forces and carries them through reading,
 * writing and copying. The three lists go through the same templates, which also give each item
 * the effect's identifier as its parent. Changes in a list reach the effect's observer through
 * connections made in the constructor. Layer-picker requests are passed on to emitters and
 * deflectors, while remapping and the clearing of unrolled layers take a detour through
 * EffectTypes, which calls back LayerPickerPropertyNames.
 */
#include "engines/pyxa/effects/Particle3DEffect.h"

#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/core/PropertyTables.h"
#include "engines/pyxa/effects/EffectTypes.h"

#include "engines/ledra/xml/XmlHelper.h"

#include <type_traits>

namespace kesp::pyxa {

using ledra::XmlHelper;
using ledra::XmlNode;

namespace {

// Appends the items in document order without clearing the list first, so the list should be empty
// beforehand. Children with another name are skipped.
template <typename List, typename Read>
void ReadList(const XmlNode& content, const QString& listName, const QString& itemName, const qvtl::QvID& parent,
              List& list, Read read)
{
    const XmlNode holder = XmlHelper::RequiredChild(content, listName);
    for (XmlNode child = holder.ChildNode(itemName); !child.IsNull(); child = child.NextSiblingNode(itemName)) {
        auto item = read(child);
        // The parent is set before insertion, so an observer of the list finds the item complete.
        item->SetParentID(parent);
        list.PushBack(item);
    }
}

template <typename List>
void WriteList(XmlNode& content, const QString& listName, const List& list)
{
    // The list element is written even when the list is empty, because ReadList asks for it with
    // RequiredChild.
    XmlNode holder = content.AppendElementNode(listName);
    for (const auto& item : list)
        item->Serialize(holder);
}

// Front() stands only inside decltype and is never evaluated, so an empty source is fine. Source
// and target must be different lists, since the target is cleared before the source is walked.
template <typename List>
void CopyList(const List& source, List& target, const qvtl::QvID& parent, unsigned options)
{
    using Item = std::remove_const_t<std::remove_reference_t<decltype(*source.Front())>>;
    // The list is emptied and refilled rather than replaced, which leaves its observer connection
    // to the effect in place.
    target.Clear();
    for (const auto& item : source) {
        auto copy = Item::Copy(item, options);
        copy->SetParentID(parent);
        target.PushBack(copy);
    }
}

} // namespace

std::shared_ptr<Particle3DEffect> Particle3DEffect::Create(const std::wstring& name)
{
    return std::static_pointer_cast<Particle3DEffect>(EffectTypes::Create(EffectGUID::Particle3DEffect, name));
}

Particle3DEffect::Particle3DEffect()
{
    // The connections are made per list, once, and m_observer already exists here because its
    // member initializer runs before the constructor body.
    for (const auto* hub : {&m_emitters.Observer(), &m_deflectors.Observer(), &m_forces.Observer()})
        (*hub)->SetConnection(m_observer, ledra::ChangeObserver::Connect);
}

void Particle3DEffect::LayerPickerPropertyNames(int selector, std::vector<LayerPickerEntry>& list) const
{
    // Entries come in list order, emitters before deflectors; forces are not asked for pickers,
    // here or when clearing.
    for (const auto& emitter : m_emitters)
        emitter->LayerPickerPropertyNames(selector, list);
    for (const auto& deflector : m_deflectors)
        deflector->LayerPickerPropertyNames(selector, list);
}

void Particle3DEffect::ClearInvalidLayerPickerValues(const LayerIDSet& valid)
{
    for (const auto& emitter : m_emitters)
        emitter->ClearInvalidLayerPickerValues(valid);
    for (const auto& deflector : m_deflectors)
        deflector->ClearInvalidLayerPickerValues(valid);
}

void Particle3DEffect::CopyContent(const ledra::Abstract3DEffect& source, unsigned options)
{
    const auto& effect = static_cast<const Particle3DEffect&>(source);
    // The copies get this effect's identifier as parent, not the source's, so ID() must be settled
    // before this runs.
    CopyList(effect.m_emitters, m_emitters, ID(), options);
    CopyList(effect.m_deflectors, m_deflectors, ID(), options);
    CopyList(effect.m_forces, m_forces, ID(), options);
}

void Particle3DEffect::WriteContent(XmlNode& content) const
{
    WriteList(content, QStringLiteral("RootEmitterSystems"), m_emitters);
    WriteList(content, QStringLiteral("Deflectors"), m_deflectors);
    WriteList(content, QStringLiteral("Forces"), m_forces);
}

void Particle3DEffect::ReadContent(const XmlNode& content)
{
    // The list and item names must match those written by WriteContent and by the items' own
    // Serialize.
    ReadList(content, QStringLiteral("RootEmitterSystems"), QStringLiteral("RootEmitterSystem"), ID(), m_emitters,
             [](const XmlNode& node) { return RootEmitterSystem::CreateFromXml(node); });
    ReadList(content, QStringLiteral("Deflectors"), QStringLiteral("Deflector"), ID(), m_deflectors,
             [](const XmlNode& node) { return Deflector::CreateFromXml(node); });
    ReadList(content, QStringLiteral("Forces"), QStringLiteral("Force"), ID(), m_forces,
             [](const XmlNode& node) { return Force::CreateFromXml(node); });
}

void Particle3DEffect::DefineProperties(ledra::PropertyManager& properties)
{
    PropertySets::Define(properties, PropertyTables::Particle3DEffect());
}

void Particle3DEffect::RemapLayerPickers(const std::unordered_map<qvtl::QvID, qvtl::QvID>& map)
{
    EffectTypes::RemapLayerPickers(*this, map);
}

int Particle3DEffect::ClearInvalid3DUnrolledLayerPickerValues(const std::unordered_set<qvtl::QvID>& unrolled)
{
    return EffectTypes::ClearInvalid3DUnrolledLayerPickerValues(*this, unrolled);
}

} // namespace kesp::pyxa
