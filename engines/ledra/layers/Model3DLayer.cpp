/*
 * Creates, copies and stores layers that own a list of 3D model instances. Whenever the layer is
 * copied or its identifiers are renewed, the instances are copied too and told the identifier of
 * the layer that holds them. Remapping layer references reaches past the instances into their
 * material overrides and node trees.
 */
#include "engines/ledra/layers/Model3DLayer.h"

#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <vector>

namespace kesp::ledra {

std::shared_ptr<Model3DLayer> Model3DLayer::Create(const std::wstring& name, int width, int height,
                                                   FrameNumber startFrame, FrameNumber endFrame)
{
    std::shared_ptr<Model3DLayer> layer(new Model3DLayer());
    layer->SetUp(name, width, height, startFrame, endFrame);
    layer->InitializeProperties();
    return layer;
}

std::shared_ptr<Model3DLayer> Model3DLayer::Create(const std::wstring& name, int width, int height)
{
    return Create(name, width, height, 0, 0);
}

Model3DLayer::Model3DLayer(const Model3DLayer& source, unsigned options)
    : ClipWindowLayer(source, options)
{
    for (const Model3DAssetInstancePtr& instance : source.m_instances) {
        Model3DAssetInstancePtr copy = Model3DAssetInstance::Copy(*instance, options);
        // The base constructor has already run, so `ID()` is the identifier of this copy.
        copy->SetParentLayerID(ID());
        m_instances.PushBack(copy);
    }
}

QString Model3DLayer::ElementName() const { return QStringLiteral("Model3DLayer"); }

LayerPtr Model3DLayer::Clone(unsigned options) const { return LayerPtr(new Model3DLayer(*this, options)); }

// The instances (their node trees, animations and material overrides) are renewed as a copy of
// the layer renews them: through copies of the instances, in their order.
void Model3DLayer::RenewOwnIdentifiers()
{
    // The copies go into a separate list because the present one is being walked; it is replaced
    // only after every copy has been made, so an exception on the way leaves it as it was.
    InstanceList renewed;
    renewed.Reserve(m_instances.Count());
    for (const Model3DAssetInstancePtr& instance : m_instances) {
        Model3DAssetInstancePtr copy = Model3DAssetInstance::Copy(*instance, CopyOption_None);
        copy->SetParentLayerID(ID());
        renewed.PushBack(copy);
    }
    m_instances = std::move(renewed);
}

void Model3DLayer::WriteContent(XmlNode& element) const
{
    ClipWindowLayer::WriteContent(element);
    // Written even when there are no instances, because reading requires this element.
    XmlNode instances = element.AppendElementNode(QStringLiteral("Model3DAssetInstances"));
    for (const Model3DAssetInstancePtr& instance : m_instances)
        instance->Serialize(instances);
}

void Model3DLayer::ReadContent(const XmlNode& element)
{
    ClipWindowLayer::ReadContent(element);
    const XmlNode instances = XmlHelper::RequiredChild(element, QStringLiteral("Model3DAssetInstances"));
    // Instances are appended to the list, so the layer is expected to hold none before reading.
    // Every child node is handed to the instance reader; none is skipped here.
    for (XmlNode child = instances.FirstChildNode(); !child.IsNull(); child = child.NextSiblingNode())
        m_instances.PushBack(Model3DAssetInstance::CreateFromXml(child));
}

void Model3DLayer::RemapOwnLayerReferences(const LayerIdMap& map)
{
    ClipWindowLayer::RemapOwnLayerReferences(map);
    std::vector<Model3DTransformNodePtr> nodes;
    for (const Model3DAssetInstancePtr& instance : m_instances) {
        // The root nodes of all instances are gathered first, so that one loop below walks every
        // tree without recursion.
        nodes.push_back(instance->TransformNode());
        for (const Model3DMaterialOverridePtr& material : instance->OverriddenModel3DMaterialList())
            RemapIDProperties(*material->Properties(), map);
    }
    while (!nodes.empty()) {
        // Held by a pointer of its own: `pop_back` destroys the list's entry, and pushing children
        // may move the list's storage.
        const Model3DTransformNodePtr node = nodes.back();
        nodes.pop_back();
        RemapIDProperties(*node->Properties(), map);
        for (const Model3DTransformNodePtr& child : node->ChildNodes())
            nodes.push_back(child);
    }
}

} // namespace kesp::ledra
