#pragma once

#include "engines/ledra/core/LedraTypes.h"
#include "engines/ledra/layers/TransformMath.h"
#include "engines/ledra/observe/ListChangeObserver.h"
#include "engines/ledra/properties/ObjectPropertyNameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/xml/XmlNode.h"
#include "qvtl/QvID.h"

#include <memory>
#include <string>

namespace kesp::ledra {

class AbstractLayer;
class LayerContainer;
class Project;
class Model3DTransformNode;
using Model3DTransformNodePtr = std::shared_ptr<Model3DTransformNode>;

/// The placement of one group of a 3D model within a model instance; nodes form the same tree
/// as the model's groups. Properties: "anchorPoint", "anchorPointOrientation", "position",
/// "scale", "scaleLinked", "orientation", "rotationX", "rotationY", "rotationZ" and
/// "parentLayerID" (a layer the node is attached to; null for none).
///
///   <Model3DTransformNode> <ID/> <GroupID/> <GroupName/> <PropertyManager/>
///     <ChildNodes> <Model3DTransformNode/>... </ChildNodes> </Model3DTransformNode>
class Model3DTransformNode : public std::enable_shared_from_this<Model3DTransformNode> {
public:
    using NodeList = ListChangeObserver<Model3DTransformNodePtr>;

    static Model3DTransformNodePtr Create(const qvtl::QvID& groupId, const std::wstring& groupName);
    /// A copy of the node and everything below it.
    static Model3DTransformNodePtr Copy(const Model3DTransformNode& source, unsigned options);
    static Model3DTransformNodePtr Copy(const std::shared_ptr<const Model3DTransformNode>& source, unsigned options)
    {
        return Copy(*source, options);
    }
    static Model3DTransformNodePtr CreateFromXml(const XmlNode& element);
    XmlNode Serialize(XmlNode& parent) const;

    const qvtl::QvID& ID() const { return m_id; }
    /// The model group that the node places.
    const qvtl::QvID& GroupID() const { return m_groupId; }
    const std::wstring& GroupName() const { return m_groupName; }
    const PropertyManagerPtr& Properties() const { return m_properties; }

    const NodeList& ChildNodes() const { return m_children; }
    /// Appends a child node and makes this node its parent.
    void AppendChildNode(const Model3DTransformNodePtr& child);
    /// The node above this one; null for the root of an instance.
    Model3DTransformNodePtr ParentNode() const { return m_parent.lock(); }

    /// The node's placement in its parent node's space at an owner-local time (the flag is
    /// kept for the callers of the layer queries and changes nothing here).
    Matrix4 TransformationAtTime(RelativeTime time, bool flag) const;
    /// The node's origin (anchor) transformation at an owner-local time: the move that takes its
    /// "anchorPoint" to its own origin. Its world placement times the inverse of this maps the
    /// origin to the node's position point.
    Matrix4 OriginAtTime(RelativeTime time) const;
    /// The rotation of "anchorPointOrientation" at a time.
    Matrix4 AnchorPointOrientationMatrix(RelativeTime time) const;
    /// The product of the placements of every ancestor, root first (identity for the root).
    Matrix4 ParentTransformationAtTime(RelativeTime time) const;
    /// `modelWorld` (the model's placement in the world) times the parent chain times the
    /// node's own placement.
    Matrix4 WorldTransformationAtTime(RelativeTime time, const Matrix4& modelWorld) const;

    /// The layer-picker properties of the node and of every node below it, the node first and
    /// then its children in order, depth first: each node's identifier with "parentLayerID".
    ObjectPropertyNameList LayerPickerPropertyNames() const;

    /// The layer the node is attached to ("parentLayerID"); null for none.
    qvtl::QvID ParentLayerID() const;
    /// The space the node is placed in, relative to its 3D model layer `layer` of `composition`
    /// at the layer's owner-local time: the parent node chain, or, for a node attached to
    /// another layer of the composite shot, that layer's world matrix taken back into the model
    /// layer's space (the parent chain when the model layer's matrix cannot be inverted or the
    /// attached layer is not found). The flag is kept for callers.
    Matrix4 ParentTransformationAtTime(RelativeTime time, const std::shared_ptr<Project>& project,
                                       const std::shared_ptr<LayerContainer>& composition, const AbstractLayer& layer,
                                       bool flag) const;
    /// The model layer's world matrix, then (with `includeParents`) the parent part above,
    /// then (with `includeOwn`) the node's own placement.
    Matrix4 WorldTransformationAtTime(RelativeTime time, const std::shared_ptr<Project>& project,
                                      const std::shared_ptr<LayerContainer>& composition, const AbstractLayer& layer,
                                      bool flag, bool includeParents, bool includeOwn) const;

private:
    Model3DTransformNode() = default;
    static void DefineProperties(PropertyManager& properties);
    static Model3DTransformNodePtr Read(const XmlNode& element, int depth);

    qvtl::QvID m_id;
    qvtl::QvID m_groupId = qvtl::QvID::Null();
    std::wstring m_groupName;
    PropertyManagerPtr m_properties;
    NodeList m_children;
    std::weak_ptr<Model3DTransformNode> m_parent;
};

} // namespace kesp::ledra
