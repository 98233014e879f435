#include "engines/ledra/layers/Model3DLayer.h"

#include "engines/ledra/layers/ClipWindow.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <vector>

namespace kesp::ledra {

std::shared_ptr<Model3DLayer> Model3DLayer::Create(const std::wstring& name, int width, int height,
                                                   FrameNumber startFrame, FrameNumber endFrame)
{
    std::shared_ptr<Model3DLayer> layer(new Model3DLayer());
    layer->SetName(name);
    layer->SetStartFrame(startFrame);
    layer->SetEndFrame(endFrame);
    layer->SetDimension(LayerDimensions_3DUnrolled);
    layer->m_width = width;
    layer->m_height = height;
    layer->InitializeProperties();
    return layer;
}

Model3DLayer::Model3DLayer(const Model3DLayer& source, unsigned options)
    : AbstractLayer(source, options)
    , m_width(source.m_width)
    , m_height(source.m_height)
    , m_includeInDepthMap(source.m_includeInDepthMap)
    , m_depthLayerId(source.m_depthLayerId)
{
    for (const Model3DAssetInstancePtr& instance : source.m_instances) {
        Model3DAssetInstancePtr copy = Model3DAssetInstance::Copy(*instance, options);
        copy->SetParentLayerID(ID());
        m_instances.PushBack(copy);
    }
}

QString Model3DLayer::ElementName() const
{
    return QStringLiteral("Model3DLayer");
}

LayerPtr Model3DLayer::Clone(unsigned options) const
{
    return LayerPtr(new Model3DLayer(*this, options));
}

void Model3DLayer::DefineProperties(PropertyManager& p) const
{
    AbstractLayer::DefineProperties(p);
    ClipWindow::DefineProperties(p);
}

void Model3DLayer::WriteContent(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("Width"), m_width);
    XmlHelper::Append(element, QStringLiteral("Height"), m_height);
    XmlHelper::Append(element, QStringLiteral("IncludeInDepthMap"), m_includeInDepthMap);
    XmlHelper::Append(element, QStringLiteral("DepthLayerID"), m_depthLayerId);
    XmlNode instances = element.AppendElementNode(QStringLiteral("Model3DAssetInstances"));
    for (const Model3DAssetInstancePtr& instance : m_instances)
        instance->Serialize(instances);
}

void Model3DLayer::ReadContent(const XmlNode& element)
{
    m_width = XmlHelper::ReadInt(element, QStringLiteral("Width"));
    m_height = XmlHelper::ReadInt(element, QStringLiteral("Height"));
    m_includeInDepthMap = XmlHelper::ReadBool(element, QStringLiteral("IncludeInDepthMap"));
    m_depthLayerId = XmlHelper::ReadQvID(element, QStringLiteral("DepthLayerID"));
    const XmlNode instances = XmlHelper::RequiredChild(element, QStringLiteral("Model3DAssetInstances"));
    for (XmlNode child = instances.FirstChildNode(); !child.IsNull(); child = child.NextSiblingNode())
        m_instances.PushBack(Model3DAssetInstance::CreateFromXml(child));
}

Matrix4 Model3DLayer::ClipWindowParentTransformationAtTime(RelativeTime time, const std::shared_ptr<Project>& project,
                                                           bool) const
{
    return OtherLayerWorldAtTime(ClipWindow::ParentLayerID(*Properties()), time, project);
}

Matrix4 Model3DLayer::ClipTransformationAtTime(RelativeTime time, const std::shared_ptr<Project>&, bool) const
{
    return ClipWindow::Transformation(*Properties(), time);
}

Matrix4 Model3DLayer::ClipWorldTransformationAtTime(RelativeTime time, const std::shared_ptr<Project>& project,
                                                    bool flag) const
{
    Matrix4 m = ClipWindowParentTransformationAtTime(time, project, flag);
    m *= ClipTransformationAtTime(time, project, flag);
    return m;
}

void Model3DLayer::RemapOwnLayerReferences(const LayerIdMap& map)
{
    RemapID(m_depthLayerId, map);
    std::vector<Model3DTransformNodePtr> nodes;
    for (const Model3DAssetInstancePtr& instance : m_instances) {
        nodes.push_back(instance->TransformNode());
        for (const Model3DMaterialOverridePtr& material : instance->OverriddenModel3DMaterialList())
            RemapIDProperties(*material->Properties(), map);
    }
    while (!nodes.empty()) {
        const Model3DTransformNodePtr node = nodes.back();
        nodes.pop_back();
        RemapIDProperties(*node->Properties(), map);
        for (const Model3DTransformNodePtr& child : node->ChildNodes())
            nodes.push_back(child);
    }
}

} // namespace kesp::ledra
