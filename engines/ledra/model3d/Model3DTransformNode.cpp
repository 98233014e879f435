/*
 * Keeps a tree of placements, one node per model group, and turns their properties into matrices
 * for a given time. Parents own their children through the child list, while children point back
 * weakly, and the matrix methods climb those back pointers to the root. Create, Copy and Read
 * build nodes, and AppendChildNode is the step that links them. The matrix queries come in two
 * forms: one uses the node chain alone, the other also takes a model layer and its composition and
 * can replace the chain with the layer that the node is attached to.
 */
#include "engines/ledra/model3d/Model3DTransformNode.h"

#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/LayerContainer.h"
#include "engines/ledra/layers/ObjectXml.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlParseException.h"

#include <boost/variant/get.hpp>

namespace kesp::ledra {

namespace {

using Point3 = qvtl::matl::QvPoint<3, float>;

// Deeper trees than this are taken for damaged files rather than read by recursion.
constexpr int kMaxDepth = 256;

// The stored value must be a float: boost::get throws boost::bad_get when the variant holds
// another type, such as an int or a double.
float FloatAt(const PropertyManager& p, const char* key, RelativeTime time)
{
    return boost::get<float>(p.ValueAtTime(key, false, time));
}

} // namespace

void Model3DTransformNode::DefineProperties(PropertyManager& p)
{
    const int animated =
        PropertyManager::Flag_AffectsOutput | PropertyManager::Flag_RequestRender | PropertyManager::Flag_CanAnimate;
    const PropertyValueRange space(PropertyValue(Point3{-1.0e6f, -1.0e6f, -1.0e6f}),
                                   PropertyValue(Point3{1.0e6f, 1.0e6f, 1.0e6f}));
    const PropertyValueRange angle(PropertyValue(-36000.0f), PropertyValue(36000.0f));
    p.CreateProperty("anchorPoint", PropertyValue(Point3()), animated, &space);
    p.CreateProperty("anchorPointOrientation", PropertyValue(Orientation3D()), animated);
    p.CreateProperty("position", PropertyValue(Point3()), animated | PropertyManager::Flag_Spatial, &space);
    p.CreateProperty("scale", PropertyValue(Scale3D(100.0, 100.0, 100.0)), animated);
    // No flags: unlike the properties around it, this one is neither animated nor marked as
    // affecting the output.
    p.CreateProperty("scaleLinked", PropertyValue(true), 0);
    p.CreateProperty("orientation", PropertyValue(Orientation3D()), animated);
    p.CreateProperty("rotationX", PropertyValue(0.0f), animated, &angle);
    p.CreateProperty("rotationY", PropertyValue(0.0f), animated, &angle);
    p.CreateProperty("rotationZ", PropertyValue(0.0f), animated, &angle);
    // Not animatable, which is why ParentLayerID can read it as a static value without a time.
    p.CreateProperty("parentLayerID", PropertyValue(qvtl::QvID::Null()), PropertyManager::Flag_AffectsOutput);
}

Model3DTransformNodePtr Model3DTransformNode::Create(const qvtl::QvID& groupId, const std::wstring& groupName)
{
    Model3DTransformNodePtr node(new Model3DTransformNode());
    node->m_groupId = groupId;
    node->m_groupName = groupName;
    node->m_properties = PropertyManager::Create();
    DefineProperties(*node->m_properties);
    return node;
}

// The child must not be null, and this node must already be held by a shared_ptr; otherwise
// weak_from_this gives an empty pointer and the child looks like a root. The back pointer is weak
// because a strong one would form a cycle with the child list and keep both nodes alive. It is set
// before PushBack, since that notifies the list's observers, who then find the parent in place.
void Model3DTransformNode::AppendChildNode(const Model3DTransformNodePtr& child)
{
    child->m_parent = weak_from_this();
    m_children.PushBack(child);
}

// Recursion copies the children in order and links them to the new node. The top copy gets no
// parent, so copying a node from the middle of a tree yields a root of its own.
Model3DTransformNodePtr Model3DTransformNode::Copy(const Model3DTransformNode& source, unsigned options)
{
    Model3DTransformNodePtr node(new Model3DTransformNode());
    if (ObjectXml::KeepsIdentifiers(options))
        node->m_id = source.m_id;
    node->m_groupId = source.m_groupId;
    node->m_groupName = source.m_groupName;
    node->m_properties = ObjectXml::CopyProperties(*source.m_properties, options);
    for (const Model3DTransformNodePtr& child : source.m_children)
        node->AppendChildNode(Copy(*child, options));
    return node;
}

XmlNode Model3DTransformNode::Serialize(XmlNode& parent) const
{
    XmlNode element = parent.AppendElementNode(QStringLiteral("Model3DTransformNode"));
    XmlHelper::Append(element, QStringLiteral("ID"), m_id);
    XmlHelper::Append(element, QStringLiteral("GroupID"), m_groupId);
    XmlHelper::Append(element, QStringLiteral("GroupName"), m_groupName);
    ObjectXml::AppendProperties(element, *m_properties);
    // Written even when there are no children, because Read asks for this element as a required
    // child.
    XmlNode children = element.AppendElementNode(QStringLiteral("ChildNodes"));
    for (const Model3DTransformNodePtr& child : m_children)
        child->Serialize(children);
    return element;
}

Model3DTransformNodePtr Model3DTransformNode::CreateFromXml(const XmlNode& element) { return Read(element, 0); }

Model3DTransformNodePtr Model3DTransformNode::Read(const XmlNode& element, int depth)
{
    ObjectXml::ExpectElement(element, QStringLiteral("Model3DTransformNode"));
    // The top node has depth 0, so depths 0 to 256 are read, which is 257 levels, and a node at
    // depth 257 throws.
    if (depth > kMaxDepth)
        throw XmlParseException(XmlParseException::InvalidValue, "Transform node tree is too deep");
    Model3DTransformNodePtr node(new Model3DTransformNode());
    node->m_id = XmlHelper::ReadQvID(element, QStringLiteral("ID"));
    node->m_groupId = XmlHelper::ReadQvID(element, QStringLiteral("GroupID"));
    node->m_groupName = XmlHelper::ReadWString(element, QStringLiteral("GroupName"));
    node->m_properties =
        ObjectXml::ReadProperties(element, typeid(Model3DTransformNode), &Model3DTransformNode::DefineProperties);
    const XmlNode children = XmlHelper::RequiredChild(element, QStringLiteral("ChildNodes"));
    // Each child node of the element goes through Read and so through its element name check;
    // nothing is skipped here.
    for (XmlNode child = children.FirstChildNode(); !child.IsNull(); child = child.NextSiblingNode())
        node->AppendChildNode(Read(child, depth + 1));
    return node;
}

Matrix4 Model3DTransformNode::TransformationAtTime(RelativeTime time, bool) const
{
    const PropertyManager& p = *m_properties;
    return TransformMath::Placement(boost::get<Point3>(p.ValueAtTime("anchorPoint", false, time)),
                                    boost::get<Point3>(p.ValueAtTime("position", false, time)),
                                    boost::get<Scale3D>(p.ValueAtTime("scale", false, time)),
                                    boost::get<Orientation3D>(p.ValueAtTime("orientation", false, time)),
                                    FloatAt(p, "rotationX", time), FloatAt(p, "rotationY", time),
                                    FloatAt(p, "rotationZ", time));
}

Matrix4 Model3DTransformNode::OriginAtTime(RelativeTime time) const
{
    // An anchor of (10, 0, 5) gives a translation by (-10, 0, -5).
    const auto anchor = boost::get<Point3>(m_properties->ValueAtTime("anchorPoint", false, time));
    return TransformMath::Translation(-anchor.x, -anchor.y, -anchor.z);
}

Matrix4 Model3DTransformNode::AnchorPointOrientationMatrix(RelativeTime time) const
{
    const auto o = boost::get<Orientation3D>(m_properties->ValueAtTime("anchorPointOrientation", false, time));
    return TransformMath::Turn(o.x, o.y, o.z);
}

Matrix4 Model3DTransformNode::ParentTransformationAtTime(RelativeTime time) const
{
    Matrix4 m;
    Model3DTransformNodePtr parent = ParentNode();
    if (parent) {
        // The recursion comes before the multiplication, so the ancestors' matrices are multiplied
        // from the root down. For a root R with child A and this node below A, the result is R
        // times A; the node's own placement is left out.
        m = parent->ParentTransformationAtTime(time);
        m *= parent->TransformationAtTime(time, true);
    }
    return m;
}

// Uses the node chain only and does not look at "parentLayerID"; the overload that takes a layer
// does.
Matrix4 Model3DTransformNode::WorldTransformationAtTime(RelativeTime time, const Matrix4& modelWorld) const
{
    Matrix4 m = modelWorld;
    m *= ParentTransformationAtTime(time);
    m *= TransformationAtTime(time, true);
    return m;
}

ObjectPropertyNameList Model3DTransformNode::LayerPickerPropertyNames() const
{
    ObjectPropertyNameList names;
    // An explicit stack replaces recursion. The raw pointers stay valid as long as the tree is not
    // changed during the walk, since the child lists own the nodes.
    std::vector<const Model3DTransformNode*> pending{this};
    while (!pending.empty()) {
        const Model3DTransformNode* node = pending.back();
        pending.pop_back();
        names.push_back({node->ID(), {"parentLayerID"}});
        const auto& children = node->ChildNodes();
        // Children are pushed last to first so that the first is popped first. With children A and
        // B, and C below A, the order is this node, A, C, B. Counting down from Count() and using
        // i - 1 keeps the unsigned index from wrapping when there are no children.
        for (std::size_t i = children.Count(); i > 0; --i)
            pending.push_back(children.At(i - 1).get());
    }
    return names;
}

qvtl::QvID Model3DTransformNode::ParentLayerID() const
{
    return boost::get<qvtl::QvID>(m_properties->StaticValue("parentLayerID"));
}

Matrix4 Model3DTransformNode::ParentTransformationAtTime(RelativeTime time, const std::shared_ptr<Project>& project,
                                                         const std::shared_ptr<LayerContainer>& composition,
                                                         const AbstractLayer& layer, bool flag) const
{
    const qvtl::QvID attachedId = ParentLayerID();
    // A layer attached to itself is excluded: its matrix times its own inverse would be the
    // identity, and the parent chain would be lost.
    if (!attachedId.IsNull() && composition && attachedId != layer.ID()) {
        const std::shared_ptr<AbstractLayer> attached = composition->FindLayerByID(attachedId);
        Matrix4 layerWorld = layer.WorldTransformationAtTime(time, project, flag);
        if (attached && layerWorld.IsInvertible()) {
            const double rate = composition->LayerFrameRate();
            // The given time counts from the model layer's start, so it is shifted to count from
            // the attached layer's start. If the model layer starts at frame 30 and the attached
            // one at frame 10, with a rate of 25, the shift is 20 frames or 800 ms. A rate of zero
            // or less gives no shift.
            const RelativeTime attachedTime = time
                + (rate > 0.0 ? KespTime::FrameToMilliseconds(layer.StartFrame() - attached->StartFrame(), rate) : 0);
            // The inverse must stand on the left: the caller multiplies by the model layer's world
            // matrix L in front, and L times inverse L times the attached matrix leaves just the
            // attached layer's world matrix. The node's parent chain plays no part in this case.
            layerWorld.Invert();
            layerWorld *= attached->WorldTransformationAtTime(attachedTime, project, flag);
            return layerWorld;
        }
    }
    return ParentTransformationAtTime(time);
}

Matrix4 Model3DTransformNode::WorldTransformationAtTime(RelativeTime time, const std::shared_ptr<Project>& project,
                                                        const std::shared_ptr<LayerContainer>& composition,
                                                        const AbstractLayer& layer, bool flag, bool includeParents,
                                                        bool includeOwn) const
{
    // The order is fixed: layer, then parent part, then own placement, as each matrix works in the
    // space set up by those before it. With both switches off the result is the layer's world
    // matrix alone; with just includeParents it is the space in which the node is placed.
    Matrix4 m = layer.WorldTransformationAtTime(time, project, flag);
    if (includeParents)
        m *= ParentTransformationAtTime(time, project, composition, layer, flag);
    if (includeOwn)
        m *= TransformationAtTime(time, flag);
    return m;
}

} // namespace kesp::ledra
