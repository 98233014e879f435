#pragma once

#include "engines/ledra/assets/AbstractAssetInstance.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DMaterialOverride.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
#include "engines/ledra/observe/ListChangeObserver.h"

#include <memory>
#include <string>

namespace kesp::ledra {

class Model3DAsset;
class Model3DGroup;
class Model3DAssetInstance;
using Model3DAssetInstancePtr = std::shared_ptr<Model3DAssetInstance>;

/// One 3D model placed in a 3D model layer: the tree of transform nodes of its groups, the
/// animations it plays and the materials it overrides.
///
///   <Model3DAssetInstance> <ID/> <AssetID/> <Name/> <ParentCompositionID/> <ParentLayerID/>
///     <Model3DTransformNode/> <AnimationInstances/> <OverriddenMaterials/> </Model3DAssetInstance>
class Model3DAssetInstance {
public:
    using AnimationList = ListChangeObserver<Model3DAnimationAssetInstancePtr>;
    using MaterialOverrideList = ListChangeObserver<Model3DMaterialOverridePtr>;

    virtual ~Model3DAssetInstance() = default;

    /// An instance of a model whose root group is `rootGroupId`; the root node places it.
    static Model3DAssetInstancePtr Create(const qvtl::QvID& modelAssetId, const std::wstring& name,
                                          const qvtl::QvID& rootGroupId, const std::wstring& rootGroupName);
    /// An instance of a model asset named after it, with one transform node per group of the
    /// asset's group tree, in the same shape (a single root node when the asset has no groups).
    static Model3DAssetInstancePtr Create(const Model3DAsset& asset);
    /// A copy with copies of its nodes, animations and overrides (fresh identifiers with option 0;
    /// the copied animations name the copy as their instance).
    static Model3DAssetInstancePtr Copy(const Model3DAssetInstance& source, unsigned options);
    static Model3DAssetInstancePtr Copy(const std::shared_ptr<const Model3DAssetInstance>& source, unsigned options)
    {
        return Copy(*source, options);
    }
    static Model3DAssetInstancePtr CreateFromXml(const XmlNode& element);
    XmlNode Serialize(XmlNode& parent) const;

    const qvtl::QvID& ID() const { return m_id; }
    /// The 3D model asset.
    const qvtl::QvID& AssetID() const { return m_assetId; }
    virtual std::wstring Name() const { return m_name; }
    virtual void SetName(const std::wstring& name) { m_name = name; }
    const qvtl::QvID& ParentCompositionID() const { return m_parentCompositionId; }
    void SetParentCompositionID(const qvtl::QvID& id);
    const qvtl::QvID& ParentLayerID() const { return m_parentLayerId; }
    void SetParentLayerID(const qvtl::QvID& id) { m_parentLayerId = id; }

    /// The root of the node tree; never null.
    const Model3DTransformNodePtr& TransformNode() const { return m_rootNode; }
    AnimationList& AnimationInstances() { return m_animations; }
    const AnimationList& AnimationInstances() const { return m_animations; }
    /// Replaces the override list by one untouched override per material of `asset`, in the
    /// asset's order.
    void UpdateOverrideMaterialsList(const Model3DAsset& asset);
    MaterialOverrideList& OverriddenModel3DMaterialList() { return m_overrides; }
    const MaterialOverrideList& OverriddenModel3DMaterialList() const { return m_overrides; }

    /// The instance's entry for its model asset's instance list; the same object for the
    /// instance's whole life.
    std::shared_ptr<AbstractAssetInstance> AssetInstance() const { return m_entry; }

private:
    /// Answers for the instance in the asset's instance list.
    class Entry : public AbstractAssetInstance {
    public:
        explicit Entry(const Model3DAssetInstance& owner)
            : m_owner(owner)
        {
        }
        qvtl::QvID ID() const override { return m_owner.ID(); }
        qvtl::QvID AssetID() const override { return m_owner.AssetID(); }
        qvtl::QvID ParentTimelineID() const override { return m_owner.ParentCompositionID(); }
        int InstanceKind() const override { return 3; }
        std::vector<std::shared_ptr<AbstractAssetInstance>> DependentInstances() const override
        {
            std::vector<std::shared_ptr<AbstractAssetInstance>> entries;
            for (const auto& animation : m_owner.AnimationInstances())
                entries.push_back(animation->AssetInstance());
            return entries;
        }

    private:
        const Model3DAssetInstance& m_owner;
    };

    Model3DAssetInstance() = default;

    qvtl::QvID m_id;
    qvtl::QvID m_assetId = qvtl::QvID::Null();
    std::wstring m_name;
    qvtl::QvID m_parentCompositionId = qvtl::QvID::Null();
    qvtl::QvID m_parentLayerId = qvtl::QvID::Null();
    Model3DTransformNodePtr m_rootNode;
    AnimationList m_animations;
    MaterialOverrideList m_overrides;
    std::shared_ptr<Entry> m_entry = std::make_shared<Entry>(*this);
};

} // namespace kesp::ledra
