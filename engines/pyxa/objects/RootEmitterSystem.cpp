/*
 * Adds a list of mobile emitters to the common emitter and keeps the two in step. Each operation
 * runs the base part first and then walks the list, so loading, copying, saving and layer cleaning
 * reach the mobile emitters too. Emitters that are loaded or copied get this emitter's identifier
 * as their parent before they enter the list.
 */
#include "engines/pyxa/objects/RootEmitterSystem.h"

#include "engines/pyxa/core/PropertyTables.h"

#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::pyxa {

using ledra::XmlNode;

namespace {
const QString kElement = QStringLiteral("RootEmitterSystem");
}

RootEmitterSystem::RootEmitterSystem(const std::wstring& name)
    : EmitterSystem(name, PropertyTables::RootEmitterSystem())
{
    // Every constructor has to do this itself: the list is a member of this class and does not
    // exist yet while the base constructor runs.
    Follow(m_freeEmitters.Observer());
}

RootEmitterSystem::RootEmitterSystem(const XmlNode& element)
    : EmitterSystem(element, kElement, PropertyTables::RootEmitterSystem())
{
    Follow(m_freeEmitters.Observer());
    const XmlNode emitters = ledra::XmlHelper::RequiredChild(element, QStringLiteral("FreeEmitterSystems"));
    // An element without children leaves the list empty; a missing FreeEmitterSystems element is
    // left to RequiredChild.
    for (XmlNode child = emitters.ChildNode(QStringLiteral("FreeEmitterSystem")); !child.IsNull();
         child = child.NextSiblingNode(QStringLiteral("FreeEmitterSystem"))) {
        auto emitter = FreeEmitterSystem::CreateFromXml(child);
        // Set before PushBack, so that whoever hears of the list change finds the emitter with its
        // parent.
        emitter->SetParentID(ID());
        m_freeEmitters.PushBack(emitter);
    }
}

RootEmitterSystem::RootEmitterSystem(const RootEmitterSystem& source, unsigned options)
    : EmitterSystem(source, options)
{
    Follow(m_freeEmitters.Observer());
    for (const auto& emitter : source.m_freeEmitters) {
        auto copy = FreeEmitterSystem::Copy(emitter, options);
        // ID() is the identifier of the new emitter, settled by the base constructor, and not that
        // of the source.
        copy->SetParentID(ID());
        m_freeEmitters.PushBack(copy);
    }
}

std::shared_ptr<RootEmitterSystem> RootEmitterSystem::Create(const std::wstring& name)
{
    return std::make_shared<RootEmitterSystem>(name);
}

std::shared_ptr<RootEmitterSystem> RootEmitterSystem::Create(const std::shared_ptr<Pyxa>& /*engine*/, int shapeType)
{
    // Made first, so an unknown type throws before any emitter is built.
    auto shape = EmitterShape::Create(shapeType);
    auto emitter = std::make_shared<RootEmitterSystem>(L"Emitter");
    emitter->SetShape(shape);
    return emitter;
}

std::shared_ptr<RootEmitterSystem> RootEmitterSystem::CreateFromXml(const XmlNode& element,
                                                                    const LayerIDSet& validLayers)
{
    auto emitter = std::make_shared<RootEmitterSystem>(element);
    // Runs on the finished object, when the mobile emitters are loaded and can be cleaned as well.
    emitter->ClearInvalidLayerPickerValues(validLayers);
    return emitter;
}

std::shared_ptr<RootEmitterSystem> RootEmitterSystem::Copy(const std::shared_ptr<const RootEmitterSystem>& source,
                                                           unsigned options)
{
    return std::make_shared<RootEmitterSystem>(*source, options);
}

XmlNode RootEmitterSystem::Serialize(XmlNode parent) const
{
    XmlNode element = SerializeCommon(parent, kElement);
    SerializeParts(element);
    // Written even for an empty list, because the loading constructor requires this child.
    XmlNode emitters = element.AppendElementNode(QStringLiteral("FreeEmitterSystems"));
    for (const auto& emitter : m_freeEmitters)
        emitter->Serialize(emitters);
    return element;
}

void RootEmitterSystem::LayerPickerPropertyNames(int selector, std::vector<LayerPickerEntry>& list) const
{
    EmitterSystem::LayerPickerPropertyNames(selector, list);
    for (const auto& emitter : m_freeEmitters)
        emitter->LayerPickerPropertyNames(selector, list);
}

void RootEmitterSystem::ClearInvalidLayerPickerValues(const LayerIDSet& valid)
{
    EmitterSystem::ClearInvalidLayerPickerValues(valid);
    for (const auto& emitter : m_freeEmitters)
        emitter->ClearInvalidLayerPickerValues(valid);
}

} // namespace kesp::pyxa
