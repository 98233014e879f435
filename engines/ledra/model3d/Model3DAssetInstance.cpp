/*
 * Builds a placed model whose transform nodes mirror the asset's group tree, and copies, saves and
 * loads it together with its animations and material overrides. The nodes take the IDs and names
 * of the groups they stand for. The animations repeat the instance's ID and composition ID, so
 * code that changes either must update them too. Creation adds no overrides;
 * `UpdateOverrideMaterialsList` fills them in from the asset.
 */
#include "engines/ledra/model3d/Model3DAssetInstance.h"

#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/layers/ObjectXml.h"
#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::ledra {

// Makes the root node alone, with no children; the overload that takes an asset calls this and
// then adds the rest of the tree.
Model3DAssetInstancePtr Model3DAssetInstance::Create(const qvtl::QvID& modelAssetId, const std::wstring& name,
                                                     const qvtl::QvID& rootGroupId, const std::wstring& rootGroupName)
{
    Model3DAssetInstancePtr instance(new Model3DAssetInstance());
    instance->m_assetId = modelAssetId;
    instance->m_name = name;
    instance->m_rootNode = Model3DTransformNode::Create(rootGroupId, rootGroupName);
    return instance;
}

namespace {

// Group trees deeper than this are cut rather than followed by recursion.
constexpr int kMaxGroupDepth = 256;

// `depth` is the level of `group`, with the root at 0. Groups down to level 256 get nodes, since
// the call at 255 still adds children, and anything below them is left out.
void AddChildNodes(Model3DTransformNode& node, const Model3DGroup& group, int depth)
{
    if (depth >= kMaxGroupDepth)
        return;
    for (const std::shared_ptr<Model3DGroup>& child : group.ChildGroups()) {
        Model3DTransformNodePtr childNode = Model3DTransformNode::Create(child->ID(), child->Name());
        node.AppendChildNode(childNode);
        AddChildNodes(*childNode, *child, depth + 1);
    }
}

} // namespace

Model3DAssetInstancePtr Model3DAssetInstance::Create(const Model3DAsset& asset)
{
    const std::shared_ptr<Model3DGroup>& root = asset.RootGroup();
    // An asset without groups still gets a root node, with a null ID and an empty name, because
    // `Copy` and `Serialize` dereference `m_rootNode` without a test.
    Model3DAssetInstancePtr instance =
        Create(asset.ID(), asset.Name(), root ? root->ID() : qvtl::QvID::Null(), root ? root->Name() : std::wstring());
    if (root)
        AddChildNodes(*instance->m_rootNode, *root, 0);
    return instance;
}

void Model3DAssetInstance::SetParentCompositionID(const qvtl::QvID& id)
{
    // The animations report this ID as their parent timeline in the asset's instance list, so they
    // must change with it. Only those in the list at the time of the call are reached.
    m_parentCompositionId = id;
    for (const Model3DAnimationAssetInstancePtr& animation : m_animations)
        animation->SetParentCompositionID(id);
}

Model3DAssetInstancePtr Model3DAssetInstance::Copy(const Model3DAssetInstance& source, unsigned options)
{
    Model3DAssetInstancePtr instance(new Model3DAssetInstance());
    // Has to come before the animations are copied, since they are given `m_id` as their parent.
    // Without the option the copy keeps the ID it was constructed with.
    if (ObjectXml::KeepsIdentifiers(options))
        instance->m_id = source.m_id;
    instance->m_assetId = source.m_assetId;
    instance->m_name = source.m_name;
    instance->m_parentCompositionId = source.m_parentCompositionId;
    instance->m_parentLayerId = source.m_parentLayerId;
    instance->m_rootNode = Model3DTransformNode::Copy(*source.m_rootNode, options);
    for (const Model3DAnimationAssetInstancePtr& animation : source.m_animations) {
        Model3DAnimationAssetInstancePtr copy = Model3DAnimationAssetInstance::Copy(*animation, options);
        // The copied animation still names the source instance; when the new instance has an ID of
        // its own, it would otherwise point back at the source.
        copy->SetParentInstanceID(instance->m_id);
        instance->m_animations.PushBack(copy);
    }
    for (const Model3DMaterialOverridePtr& material : source.m_overrides)
        instance->m_overrides.PushBack(Model3DMaterialOverride::Copy(*material, options));
    return instance;
}

XmlNode Model3DAssetInstance::Serialize(XmlNode& parent) const
{
    XmlNode element = parent.AppendElementNode(QStringLiteral("Model3DAssetInstance"));
    XmlHelper::Append(element, QStringLiteral("ID"), m_id);
    XmlHelper::Append(element, QStringLiteral("AssetID"), m_assetId);
    XmlHelper::Append(element, QStringLiteral("Name"), m_name);
    XmlHelper::Append(element, QStringLiteral("ParentCompositionID"), m_parentCompositionId);
    XmlHelper::Append(element, QStringLiteral("ParentLayerID"), m_parentLayerId);
    m_rootNode->Serialize(element);
    // This element and the one for the overrides are written even when their lists are empty,
    // because `CreateFromXml` asks for both as required children.
    XmlNode animations = element.AppendElementNode(QStringLiteral("AnimationInstances"));
    for (const Model3DAnimationAssetInstancePtr& animation : m_animations)
        animation->Serialize(animations);
    XmlNode overrides = element.AppendElementNode(QStringLiteral("OverriddenMaterials"));
    for (const Model3DMaterialOverridePtr& material : m_overrides)
        material->Serialize(overrides);
    return element;
}

Model3DAssetInstancePtr Model3DAssetInstance::CreateFromXml(const XmlNode& element)
{
    ObjectXml::ExpectElement(element, QStringLiteral("Model3DAssetInstance"));
    Model3DAssetInstancePtr instance(new Model3DAssetInstance());
    instance->m_id = XmlHelper::ReadQvID(element, QStringLiteral("ID"));
    instance->m_assetId = XmlHelper::ReadQvID(element, QStringLiteral("AssetID"));
    instance->m_name = XmlHelper::ReadWString(element, QStringLiteral("Name"));
    instance->m_parentCompositionId = XmlHelper::ReadQvID(element, QStringLiteral("ParentCompositionID"));
    instance->m_parentLayerId = XmlHelper::ReadQvID(element, QStringLiteral("ParentLayerID"));
    instance->m_rootNode =
        Model3DTransformNode::CreateFromXml(XmlHelper::RequiredChild(element, QStringLiteral("Model3DTransformNode")));
    const XmlNode animations = XmlHelper::RequiredChild(element, QStringLiteral("AnimationInstances"));
    // Children are added in file order, so a saved list comes back in the same order. Each
    // animation keeps the parent IDs stored in its own element; they are not set again from this
    // instance.
    for (XmlNode child = animations.FirstChildNode(); !child.IsNull(); child = child.NextSiblingNode())
        instance->m_animations.PushBack(Model3DAnimationAssetInstance::CreateFromXml(child));
    const XmlNode overrides = XmlHelper::RequiredChild(element, QStringLiteral("OverriddenMaterials"));
    for (XmlNode child = overrides.FirstChildNode(); !child.IsNull(); child = child.NextSiblingNode())
        instance->m_overrides.PushBack(Model3DMaterialOverride::CreateFromXml(child));
    return instance;
}

void Model3DAssetInstance::UpdateOverrideMaterialsList(const Model3DAsset& asset)
{
    // The list is rebuilt, not merged: existing overrides are dropped along with their settings.
    // Afterwards there is one new entry per material, in the asset's order, so three materials
    // give three entries however many there were before.
    m_overrides.Clear();
    for (const auto& material : asset.Materials())
        m_overrides.PushBack(Model3DMaterialOverride::Create(asset.ID(), material->ID(), material->Name()));
}

} // namespace kesp::ledra
