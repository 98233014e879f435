/*
 * Gives a layer or a 3D model's transform node another parent layer and keeps it where it stands
 * in the world at the playhead. The constructors first plan the compensating property changes from
 * the matrices of the present state, through PlanFor or PlanNode, and build them as child
 * commands. KeepPlacement is the shared core for layers, clip windows and nodes; it works out the
 * targets, and PropertyRewriter records them in the plan. OnRedo and OnUndo then exchange just the
 * parent and tell the model. An animated property is shifted or multiplied as a whole, so the
 * match is made for that one time and the animation keeps its course.
 */
#include "commands/SetParentLayerCmd.h"

#include "commands/FrameDirtying.h"
#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/NearlyEqual.h"
#include "common/PropertyChangeMsg.h"
#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/ClipWindowLayer.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "qvtl/matl/AlmostEqual.h"
#include "qvtl/matl/ExtractRotation.h"

#include <boost/variant/get.hpp>

#include <cmath>
#include <functional>

namespace kesp::ui::common {

namespace {

using ledra::Matrix4;
using ledra::PropertyValue;
using Point3 = qvtl::matl::QvPoint<3, float>;

// Degrees in one radian.
constexpr float RadiansToDegrees = 57.295776f;

/// The angles (degrees) of a rotation matrix built as Rx(x) * Ry(y) * Rz(z) of radian angles.
ledra::Orientation3D MatrixAngles(const Matrix4& r)
{
    // Element (0, 2) of Rx * Ry * Rz is the sine of Y. Rounding can push it slightly past 1, where
    // asin would give NaN, hence the clamp.
    const float sinY = std::fmax(-1.0f, std::fmin(1.0f, r(0, 2)));
    const float y = std::asin(sinY);
    float x = 0.0f;
    float z = 0.0f;
    // Below this limit (Y within about 89.7 degrees of 0) the cosine of Y is large enough to
    // divide out of both atan2 pairs. Beyond it those elements are near zero and their quotient is
    // noise. With Y at 90, X 30 and Z 20 come back as X 50 and Z 0: the same turn, written
    // differently.
    if (std::fabs(sinY) < 0.99999f) {
        x = std::atan2(-r(1, 2), r(2, 2));
        z = std::atan2(-r(0, 1), r(0, 0));
    } else {
        // Gimbal lock: only the sum (or difference) of X and Z is known; Z takes none of it.
        x = std::atan2(r(2, 1), r(1, 1));
    }
    return {x * RadiansToDegrees, y * RadiansToDegrees, z * RadiansToDegrees};
}

/// The turn angles (degrees, the data model's sense: the matrix angles negated) of a turn.
ledra::Orientation3D EulerAngles(const Matrix4& r)
{
    const ledra::Orientation3D a = MatrixAngles(r);
    return {-a.x, -a.y, -a.z};
}

Matrix4 RotationXYZ(const ledra::Orientation3D& o) { return ledra::TransformMath::Turn(o.x, o.y, o.z); }

// Works on a copy, so the caller's matrix stays as it is. Where a matrix may have no inverse,
// callers test IsInvertible first.
Matrix4 Inverse(Matrix4 m)
{
    m.Invert();
    return m;
}

Matrix4 operator*(Matrix4 a, const Matrix4& b)
{
    a *= b;
    return a;
}

// One added turn is enough, as the angles from EulerAngles lie between -180 and 180: -90 becomes
// 270.
float Wrapped(float degrees) { return degrees < 0.0f ? degrees + 360.0f : degrees; }

// The scale a matrix applies along one axis, as a factor: the columns of a pure rotation have
// length 1, so what remains is scale. A column (0, 2, 0) gives 2. Being a length, the result is
// never negative.
float AxisLength(const Matrix4& m, int column)
{
    return std::sqrt(m(0, column) * m(0, column) + m(1, column) * m(1, column) + m(2, column) * m(2, column));
}

/// The other layer's placement for its children at the time of `layer`'s `time`: its world
/// transformation read at its own time. Identity for none.
Matrix4 ChildrenTransformation(const ledra::AbstractLayer& layer, const std::shared_ptr<ledra::AbstractLayer>& other,
                               ledra::RelativeTime time, const std::shared_ptr<ledra::Project>& project)
{
    if (!other)
        return Matrix4();
    // Relative times count from a layer's own start, so the same moment has another number in the
    // other layer. If `layer` starts at frame 50 and `other` at frame 20, at 25 frames per second,
    // 30 frames or 1200 ms are added: 400 ms here is 1600 ms there. Without a container or a
    // positive rate the time is used unchanged.
    const auto container = layer.ParentContainer();
    const double rate = container ? container->LayerFrameRate() : 0.0;
    const ledra::RelativeTime otherTime =
        time + (rate > 0.0 ? ledra::KespTime::FrameToMilliseconds(layer.StartFrame() - other->StartFrame(), rate) : 0);
    return other->WorldTransformationAtTime(otherTime, project, true);
}

/// Plans the children that bring one property to its compensated value: one SetPropertyCmd
/// for a static property, else one SetKeyFrameDataCmd per keyframe whose value changes.
class PropertyRewriter {
public:
    PropertyRewriter(ChildPlan& plan, int kind, boost::any object, const ledra::PropertyManager& properties)
        : m_plan(plan)
        , m_kind(kind)
        , m_object(std::move(object))
        , m_properties(properties)
    {
    }

    bool IsStatic(const std::string& name) const { return m_properties.IsStatic(name); }

    void SetStatic(const std::string& name, const PropertyValue& value) const
    {
        // The present static value goes along as the old value.
        m_plan.SetProperty(m_kind, m_object, name, QString(), value, m_properties.StaticValue(name));
    }

    /// `shift` gives the keyframe's new value and whether it differs from the old one.
    void ShiftKeyFrames(const std::string& name,
                        const std::function<bool(const PropertyValue&, PropertyValue&)>& shift) const
    {
        const ledra::KeyFrameList& keys = m_properties.KeyFrames(name);
        for (const qvtl::QvID& id : keys.Identifiers()) {
            const PropertyValue old = keys.GetByID(id)->Value();
            // Starts as the old value, so a callback that reports no change leaves nothing half
            // set. Such keyframes get no child.
            PropertyValue moved = old;
            if (shift(old, moved))
                m_plan.SetKeyFrameValue(m_kind, m_object, name, id, moved, old);
        }
    }

private:
    // The plan and the properties are held by reference: both must outlive the rewriter, which is
    // therefore kept as a local in the planning functions. The object is held by value.
    ChildPlan& m_plan;
    int m_kind;
    boost::any m_object;
    const ledra::PropertyManager& m_properties;
};

// Compares with a tolerance, since a target that has been through matrices seldom comes back bit
// for bit. Without it, rounding alone would plan a child for a property that stays put.
bool Differs(const Point3& a, const Point3& b)
{
    return !NearlyEqual(a.x, b.x) || !NearlyEqual(a.y, b.y) || !NearlyEqual(a.z, b.z);
}

bool Differs(const ledra::Orientation3D& a, const ledra::Orientation3D& b)
{
    return !NearlyEqual(a.x, b.x) || !NearlyEqual(a.y, b.y) || !NearlyEqual(a.z, b.z);
}

bool Differs(const ledra::Scale3D& a, const ledra::Scale3D& b)
{
    return !qvtl::matl::AlmostEqual(a.x, b.x) || !qvtl::matl::AlmostEqual(a.y, b.y)
        || !qvtl::matl::AlmostEqual(a.z, b.z);
}

/// The names of the placement properties of what is re-parented: a layer, a clip window or a
/// transform node.
struct PlacementNames {
    // The X and Y rotations are not among these names; KeepPlacement reads them under fixed names,
    // in its 2D branch.
    const char* anchor;
    const char* position;
    const char* scale;
    const char* orientation;
    const char* rotationZ;
};

// Transform nodes are planned with these names too.
constexpr PlacementNames kLayerNames{"anchorPoint", "position", "scale", "orientation", "rotationZ"};
constexpr PlacementNames kClipNames{"clipAnchorPoint", "clipPosition", "clipScale", "clipOrientation", "clipRotationZ"};

// Brings a position to `target` at `time`. A static value is replaced; an animated one has all
// keyframes moved by the same offset, which keeps the path's shape. With target X 10 and X 4 at
// `time`, keyframes at 0 and 8 go to 6 and 14.
void KeepPosition(const PropertyRewriter& rewriter, const ledra::PropertyManager& properties, const char* name,
                  const Point3& target, ledra::RelativeTime time)
{
    if (rewriter.IsStatic(name)) {
        if (Differs(target, boost::get<Point3>(properties.StaticValue(name))))
            rewriter.SetStatic(name, target);
        return;
    }
    const auto now = boost::get<Point3>(properties.ValueAtTime(name, false, time));
    const Point3 d{target.x - now.x, target.y - now.y, target.z - now.z};
    rewriter.ShiftKeyFrames(name, [&d](const PropertyValue& old, PropertyValue& moved) {
        const auto& p = boost::get<Point3>(old);
        const Point3 q{p.x + d.x, p.y + d.y, p.z + d.z};
        moved = q;
        return Differs(p, q);
    });
}

// Divides the world scale by the new parent's, axis by axis, to get the scale the placement itself
// must carry. A world length of 2 below a parent length of 4 gives 0.5, stored as 50 %. Scales
// combine by multiplication, so keyframes are multiplied by a ratio where positions are moved by
// an offset.
void KeepScale(const PropertyRewriter& rewriter, const ledra::PropertyManager& properties, const char* name,
               const Matrix4& world, const Matrix4& parent, ledra::RelativeTime time)
{
    double s[3];
    for (int i = 0; i < 3; ++i) {
        const float fromParent = AxisLength(parent, i);
        // A parent axis of length 0 can't be divided by; the world length is then taken as it is.
        s[i] = fromParent == 0.0f ? AxisLength(world, i) : AxisLength(world, i) / fromParent;
    }
    if (rewriter.IsStatic(name)) {
        const ledra::Scale3D target(100.0 * s[0], 100.0 * s[1], 100.0 * s[2]);
        if (Differs(target, boost::get<ledra::Scale3D>(properties.StaticValue(name))))
            rewriter.SetStatic(name, target);
        return;
    }
    // The ratio compares the wanted factor with the present percentage. With 200 % now and 0.5
    // wanted it is 0.5 / 2 = 0.25, so keyframes of 200 and 100 become 50 and 25.
    const auto now = boost::get<ledra::Scale3D>(properties.ValueAtTime(name, false, time));
    const double current[3] = {now.x, now.y, now.z};
    double ratio[3];
    for (int i = 0; i < 3; ++i) {
        // An axis scaled to 0 now gives no ratio: it is left as it is.
        ratio[i] = current[i] == 0.0 ? 1.0 : s[i] / (current[i] * 0.01);
    }
    rewriter.ShiftKeyFrames(name, [&ratio](const PropertyValue& old, PropertyValue& moved) {
        const auto& v = boost::get<ledra::Scale3D>(old);
        const ledra::Scale3D w(v.x * ratio[0], v.y * ratio[1], v.z * ratio[2]);
        moved = w;
        return Differs(v, w);
    });
}

// `now` is the orientation at the time for which `target` was worked out; their difference is the
// offset for all keyframes. A static property takes the target directly.
void KeepOrientation(const PropertyRewriter& rewriter, const ledra::PropertyManager& properties, const char* name,
                     const ledra::Orientation3D& target, const ledra::Orientation3D& now)
{
    if (rewriter.IsStatic(name)) {
        if (Differs(target, boost::get<ledra::Orientation3D>(properties.StaticValue(name))))
            rewriter.SetStatic(name, target);
        return;
    }
    const float d[3] = {target.x - now.x, target.y - now.y, target.z - now.z};
    // Each axis moves by its offset and is brought into [0, 360) by one turn where that keeps the
    // animation: keyframes are interpolated component by component, so an axis whose keyframes
    // would not all take the same turn keeps them unwrapped rather than spin the long way round.
    const ledra::KeyFrameList& keys = properties.KeyFrames(name);
    // Decided for all keyframes of an axis before any is rewritten. Moved values of -30 and -10
    // all fit one turn and become 330 and 350; -30 and 20 don't, so that axis gets no turn. A
    // value such as -400 doesn't fit either, as it stays negative after one turn.
    float turn[3] = {0.0f, 0.0f, 0.0f};
    for (int axis = 0; axis < 3; ++axis) {
        bool anyNegative = false;
        bool allFit = true;
        for (const auto& key : keys) {
            const auto& o = boost::get<ledra::Orientation3D>(key->Value());
            const float moved = (axis == 0 ? o.x : axis == 1 ? o.y : o.z) + d[axis];
            anyNegative = anyNegative || moved < 0.0f;
            allFit = allFit && moved < 0.0f && moved + 360.0f >= 0.0f;
        }
        // allFit is still true for an empty list, so anyNegative is needed as well.
        turn[axis] = anyNegative && allFit ? 360.0f : 0.0f;
    }
    // The three axes share one keyframe value, so a change on one axis rewrites the whole value.
    rewriter.ShiftKeyFrames(name, [&d, &turn](const PropertyValue& old, PropertyValue& moved) {
        const auto& o = boost::get<ledra::Orientation3D>(old);
        const ledra::Orientation3D n(o.x + d[0] + turn[0], o.y + d[1] + turn[1], o.z + d[2] + turn[2]);
        moved = n;
        return Differs(o, n);
    });
}

// The target arrives between -180 and 180 and is not wrapped here. Keyframes move by a common
// offset: with target 30 and 10 at `time`, keyframes at 0 and 90 become 20 and 110.
void KeepRotationZ(const PropertyRewriter& rewriter, const ledra::PropertyManager& properties, const char* name,
                   float target, ledra::RelativeTime time)
{
    if (rewriter.IsStatic(name)) {
        if (!NearlyEqual(target, boost::get<float>(properties.StaticValue(name))))
            rewriter.SetStatic(name, target);
        return;
    }
    const float d = target - boost::get<float>(properties.ValueAtTime(name, false, time));
    rewriter.ShiftKeyFrames(name, [d](const PropertyValue& old, PropertyValue& moved) {
        const float v = boost::get<float>(old);
        moved = v + d;
        // An exact comparison, unlike the static case: a keyframe is left out when the offset is
        // too small to change the float at all.
        return v + d != v;
    });
}

/// Plans the children that keep a placement in the world when the space it is placed in changes
/// from `oldParent` to `newParent` (world matrices; identity for the world itself): `world` is the
/// placement's world matrix now and `local` its own matrix. A 3D placement keeps its orientation,
/// a 2D one its Z rotation; `keepTurn` false leaves the turn alone (it follows something else).
void KeepPlacement(const PropertyRewriter& rewriter, const ledra::PropertyManager& properties,
                   const PlacementNames& names, const Matrix4& world, const Matrix4& local, const Matrix4& oldParent,
                   const Matrix4& newParent, bool is3D, bool keepTurn, ledra::RelativeTime time)
{
    // Without an anchor property the origin serves as the anchor. The matrices here describe the
    // state before the change, so the order of position, scale and turn doesn't affect the
    // results.
    if (properties.HasProperty(names.position)) {
        const auto anchor = properties.HasProperty(names.anchor)
            ? boost::get<Point3>(properties.ValueAtTime(names.anchor, false, time))
            : Point3{};
        // The placement maps the anchor point to the position point; without an inverse (a zero
        // scale) there is no place to keep.
        if (!local.IsInvertible() || !newParent.IsInvertible())
            return;
        // Reached with both matrices invertible; otherwise the whole function has returned and
        // scale and turn are left alone too. `local` serves that test and nothing else. If the
        // anchor lies at (110, 0, 0) in the world and the new parent is just moved by (100, 0, 0),
        // the new position is (10, 0, 0).
        const Point3 inWorld = world.TransformPoint(anchor);
        KeepPosition(rewriter, properties, names.position, Inverse(newParent).TransformPoint(inWorld), time);
    }
    if (properties.HasProperty(names.scale))
        KeepScale(rewriter, properties, names.scale, world, newParent, time);
    // Position and scale are already planned at this point, so a layer whose turn follows
    // something else still keeps those two.
    if (!keepTurn)
        return;
    // Reduced to the rotation, so that the parent's scale and offset don't get into the angles.
    const Matrix4 newRotation = qvtl::matl::ExtractRotation(newParent);
    if (!newRotation.IsInvertible())
        return;
    if (is3D && properties.HasProperty(names.orientation)) {
        const auto now = boost::get<ledra::Orientation3D>(properties.ValueAtTime(names.orientation, false, time));
        // The world turn of the orientation alone. The separate X, Y and Z rotations act inside it
        // and can keep their values once this product is preserved. An orientation of Z 10 in the
        // world, put below a parent turned by Z 30, comes out as -20 and is stored as 340.
        const Matrix4 turned = qvtl::matl::ExtractRotation(oldParent) * RotationXYZ(now);
        const ledra::Orientation3D e = EulerAngles(Inverse(newRotation) * turned);
        KeepOrientation(rewriter, properties, names.orientation,
                        ledra::Orientation3D(Wrapped(e.x), Wrapped(e.y), Wrapped(e.z)), now);
    } else if (!is3D && properties.HasProperty(names.rotationZ)) {
        // The turn below the Z rotation (orientation, X and Y rotation) stays as it is.
        Matrix4 below = properties.HasProperty(names.orientation)
            ? RotationXYZ(boost::get<ledra::Orientation3D>(properties.ValueAtTime(names.orientation, false, time)))
            : Matrix4();
        // A rotation property the object doesn't have counts as no turn.
        const auto angle = [&](const char* name) {
            return properties.HasProperty(name) ? boost::get<float>(properties.ValueAtTime(name, false, time)) : 0.0f;
        };
        below *= ledra::TransformMath::Turn(angle("rotationX"), angle("rotationY"), 0.0f);
        // The world rotation is the parent's rotation times `below` times the Z rotation, so
        // taking the first two off from the left leaves the Z part. With a world turn of 50, a
        // parent turned by 20 and nothing below, 30 remains. Any X or Y part of the remainder is
        // dropped, as a single angle can't hold it.
        const Matrix4 k = Inverse(below) * Inverse(newRotation) * qvtl::matl::ExtractRotation(world);
        KeepRotationZ(rewriter, properties, names.rotationZ, EulerAngles(k).z, time);
    }
}

} // namespace

// The plan is worked out as an argument, while the layer still has its old parent.
SetParentLayerCmd::SetParentLayerCmd(const std::shared_ptr<CommonModel>& model_,
                                     const std::shared_ptr<ledra::AbstractLayer>& layer,
                                     const std::shared_ptr<ledra::AbstractLayer>& parentLayer, QUndoCommand* parent)
    : SetParentLayerCmd(model_, layer, parentLayer, parent, PlanFor(model_, layer, parentLayer))
{
}

// The old parent is read from the layer here, so this must run before the parent is exchanged.
// m_node stays empty, which is how OnRedo and OnUndo tell the two kinds of command apart.
SetParentLayerCmd::SetParentLayerCmd(const std::shared_ptr<CommonModel>& model_,
                                     const std::shared_ptr<ledra::AbstractLayer>& layer,
                                     const std::shared_ptr<ledra::AbstractLayer>& parentLayer, QUndoCommand* parent,
                                     const ChildPlan& plan)
    : CommonModelCmd(model_, parent)
    , m_layer(layer)
    , m_newParent(parentLayer)
    , m_oldParent(layer->ParentLayer())
{
    setText(parentLayer ? tr("Set Parent Layer") : tr("Clear Parent Layer"));
    plan.Build(this);
}

ChildPlan SetParentLayerCmd::PlanFor(const std::shared_ptr<CommonModel>& model,
                                     const std::shared_ptr<ledra::AbstractLayer>& layer,
                                     const std::shared_ptr<ledra::AbstractLayer>& parentLayer)
{
    // The placement is kept for the playhead's time, counted from the layer's start. If a parent
    // is animated, the layer may stand elsewhere at other times than before.
    const auto& project = model->Project();
    const ledra::RelativeTime time =
        project ? layer->PlayheadRelativeTime(project->Assets()) : layer->PlayheadRelativeTime();
    ChildPlan plan;
    PlanKeepWorldTransform(plan, project, time, layer, layer->ParentLayer(), parentLayer);
    return plan;
}

// Carries both results of PlanNode through the delegating constructor: a node knows its parent by
// ID alone, so the old parent has to be searched for, and this way it is searched for once.
struct SetParentLayerCmd::NodePlan {
    std::shared_ptr<ledra::AbstractLayer> oldParent;
    ChildPlan children;
};

// Takes no parent command: a node's re-parenting is built as a command of its own.
SetParentLayerCmd::SetParentLayerCmd(const std::shared_ptr<CommonModel>& model_,
                                     const std::shared_ptr<ledra::Model3DTransformNode>& node,
                                     const std::shared_ptr<ledra::AbstractLayer>& parentLayer)
    : SetParentLayerCmd(model_, node, parentLayer, PlanNode(model_, node, parentLayer))
{
}

SetParentLayerCmd::SetParentLayerCmd(const std::shared_ptr<CommonModel>& model_,
                                     const std::shared_ptr<ledra::Model3DTransformNode>& node,
                                     const std::shared_ptr<ledra::AbstractLayer>& parentLayer, const NodePlan& plan)
    : CommonModelCmd(model_, nullptr)
    , m_node(node)
    , m_newParent(parentLayer)
    , m_oldParent(plan.oldParent)
{
    setText(parentLayer ? tr("Set Parent Layer") : tr("Clear Parent Layer"));
    plan.children.Build(this);
}

SetParentLayerCmd::NodePlan SetParentLayerCmd::PlanNode(const std::shared_ptr<CommonModel>& model,
                                                        const std::shared_ptr<ledra::Model3DTransformNode>& node,
                                                        const std::shared_ptr<ledra::AbstractLayer>& parentLayer)
{
    NodePlan plan;
    const auto& project = model->Project();
    // The pointer form of boost::get gives null for a value of another type instead of throwing;
    // the node then counts as having no old parent.
    const auto* id = boost::get<qvtl::QvID>(&node->Properties()->StaticValue("parentLayerID"));
    if (id && !id->IsNull() && project) {
        for (const auto& asset : project->Assets().All()) {
            if (auto* container = dynamic_cast<ledra::LayerContainer*>(asset.get())) {
                // Assigns and tests at once: the search ends at the first container that knows the
                // ID, and oldParent is null if none does.
                if ((plan.oldParent = container->FindLayerByID(*id)))
                    break;
            }
        }
    }
    // A node the model does not show belongs to no layer yet: there is no place to keep.
    const boost::any owner = model->TopLevelObject(node->ID(), TypeNone);
    // The old parent found above is still returned, so the command can exchange parents without
    // any compensating children.
    if (owner.empty())
        return plan;
    // The owner must be held as exactly this pointer type; any_cast throws for another one. Its
    // playhead gives the time for the node.
    const auto owningLayer = boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(owner);
    const ledra::RelativeTime time =
        project ? owningLayer->PlayheadRelativeTime(project->Assets()) : owningLayer->PlayheadRelativeTime();
    PlanKeepNodeWorldTransform(plan.children, project, time, owningLayer, node, parentLayer);
    return plan;
}

SetParentLayerCmd::~SetParentLayerCmd()
{
    m_oldParent.reset();
    m_newParent.reset();
    m_node.reset();
    m_layer.reset();
}

// Exchanges just the parent. The compensated values belong to the child commands, so changing a
// property here as well would apply it twice.
void SetParentLayerCmd::OnRedo()
{
    if (m_layer)
        SetLayerParent(m_layer, m_newParent, model);
    else
        SetNodeParent(m_node, m_newParent, model);
}

// An empty m_oldParent clears the parent, as it does in a redo that clears it.
void SetParentLayerCmd::OnUndo()
{
    if (m_layer)
        SetLayerParent(m_layer, m_oldParent, model);
    else
        SetNodeParent(m_node, m_oldParent, model);
}

// The layer stores the parent's ID, and an empty parent is written as the null ID. The ID is set
// before the message goes out, so that receivers already read the new parent. Without a model the
// layer is changed and nobody is told.
void SetParentLayerCmd::SetLayerParent(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                       const std::shared_ptr<ledra::AbstractLayer>& parentLayer,
                                       const std::shared_ptr<CommonModel>& model)
{
    layer->SetParentLayerID(parentLayer ? parentLayer->ID() : qvtl::QvID::Null());
    if (!model)
        return;
    FieldChangeMsg message;
    message.type = DataUtilities::LayerDataType(layer->Type());
    message.id = layer->ID();
    message.object = layer;
    message.field = 3004;
    message.marker = 1;
    model->Notify(message);
    // The layer now moves with another parent.
    FrameDirtying::LayerChanged(model, *layer);
}

// A node keeps its parent as a static property, so this sends a property message where the layer
// version sends a field message.
void SetParentLayerCmd::SetNodeParent(const std::shared_ptr<ledra::Model3DTransformNode>& node,
                                      const std::shared_ptr<ledra::AbstractLayer>& parentLayer,
                                      const std::shared_ptr<CommonModel>& model)
{
    node->Properties()->SetStaticValue("parentLayerID", parentLayer ? parentLayer->ID() : qvtl::QvID::Null());
    if (!model)
        return;
    PropertyChangeMsg message;
    message.type = TypeModel3DTransformNode;
    message.object = node;
    // Reads message.object, which therefore has to be filled in first.
    message.id = DataUtilities::ObjectID(TypeModel3DTransformNode, message.object);
    message.property = "parentLayerID";
    message.marker = 1;
    model->Notify(message);
    FrameDirtying::ObjectChanged(model.get(), TypeModel3DTransformNode, boost::any(node));
}

// Builds the compensating children straight below a command the caller supplies. The parent itself
// is not changed here, so the caller has to do that.
void SetParentLayerCmd::KeepWorldTransform(const std::shared_ptr<ledra::Project>& project, ledra::RelativeTime time,
                                           const std::shared_ptr<ledra::AbstractLayer>& layer,
                                           const std::shared_ptr<ledra::AbstractLayer>& oldParent,
                                           const std::shared_ptr<ledra::AbstractLayer>& newParent,
                                           CommonModelCmd* parent)
{
    ChildPlan plan;
    PlanKeepWorldTransform(plan, project, time, layer, oldParent, newParent);
    plan.Build(parent);
}

// Both parents are passed in, but the world matrix comes from the layer as it is now. Call this
// while the layer still hangs below `oldParent`; afterwards the world matrix would already include
// the new parent and the wrong place would be kept.
void SetParentLayerCmd::PlanKeepWorldTransform(ChildPlan& plan, const std::shared_ptr<ledra::Project>& project,
                                               ledra::RelativeTime time,
                                               const std::shared_ptr<ledra::AbstractLayer>& layer,
                                               const std::shared_ptr<ledra::AbstractLayer>& oldParent,
                                               const std::shared_ptr<ledra::AbstractLayer>& newParent)
{
    const ledra::PropertyManager& properties = *layer->Properties();
    const PropertyRewriter rewriter(plan, DataUtilities::LayerDataType(layer->Type()), boost::any(layer), properties);
    const Matrix4 world = layer->WorldTransformationAtTime(time, project, true);
    const Matrix4 parentMatrix = ChildrenTransformation(*layer, newParent, time, project);
    const Matrix4 oldMatrix = ChildrenTransformation(*layer, oldParent, time, project);
    // A layer turned towards another layer keeps the turn that follows it.
    const bool keepTurn =
        !(layer->AutoOrientation() == ledra::AutoOrient_TowardsLayer && !layer->AutoOrientationLayerID().IsNull());
    // Everything but 2D counts as 3D here, unrolled layers included, and keeps its orientation; a
    // 2D layer gets its Z rotation adjusted.
    KeepPlacement(rewriter, properties, kLayerNames, world, layer->TransformationAtTime(time, true), oldMatrix,
                  parentMatrix, layer->Dimensions() != ledra::LayerDimensions_2D, keepTurn, time);
}

void SetParentLayerCmd::PlanKeepClipWorldTransform(ChildPlan& plan, const std::shared_ptr<ledra::Project>& project,
                                                   ledra::RelativeTime time,
                                                   const std::shared_ptr<ledra::ClipWindowLayer>& layer,
                                                   const std::shared_ptr<ledra::AbstractLayer>& oldParent,
                                                   const std::shared_ptr<ledra::AbstractLayer>& newParent)
{
    const ledra::PropertyManager& properties = *layer->Properties();
    // Converted to the base pointer before it goes into the boost::any: any_cast matches the exact
    // type, so code asking for an AbstractLayer pointer would not find a ClipWindowLayer one.
    const PropertyRewriter rewriter(plan, DataUtilities::LayerDataType(layer->Type()),
                                    boost::any(std::shared_ptr<ledra::AbstractLayer>(layer)), properties);
    const Matrix4 world = layer->ClipWorldTransformationAtTime(time, project, true);
    // Works on the clip window's own properties and leaves the layer's placement alone. The window
    // is treated as 3D whatever the layer's dimensions, so its orientation takes up the turn.
    KeepPlacement(rewriter, properties, kClipNames, world, layer->ClipTransformationAtTime(time, project, true),
                  ChildrenTransformation(*layer, oldParent, time, project),
                  ChildrenTransformation(*layer, newParent, time, project), true, true, time);
}

// `time` is relative to the start of the owning layer, which also stands in for the node when
// times are converted for the new parent.
void SetParentLayerCmd::PlanKeepNodeWorldTransform(ChildPlan& plan, const std::shared_ptr<ledra::Project>& project,
                                                   ledra::RelativeTime time,
                                                   const std::shared_ptr<ledra::AbstractLayer>& owningLayer,
                                                   const std::shared_ptr<ledra::Model3DTransformNode>& node,
                                                   const std::shared_ptr<ledra::AbstractLayer>& newParent)
{
    const ledra::PropertyManager& properties = *node->Properties();
    const PropertyRewriter rewriter(plan, TypeModel3DTransformNode, boost::any(node), properties);
    const auto container = owningLayer->ParentContainer();
    // The two calls differ in the last argument alone: the first includes the node's own
    // transformation, the second gives the space around it, which serves as the old parent matrix.
    const Matrix4 world = node->WorldTransformationAtTime(time, project, container, *owningLayer, true, true, true);
    const Matrix4 oldSpace = node->WorldTransformationAtTime(time, project, container, *owningLayer, true, true, false);
    // Attached to a layer, a node is placed in that layer's world; otherwise in its model's
    // parent chain.
    const Matrix4 newSpace = newParent
        ? ChildrenTransformation(*owningLayer, newParent, time, project)
        : owningLayer->WorldTransformationAtTime(time, project, true) * node->ParentTransformationAtTime(time);
    // A node is handled as 3D and its turn is kept in each case, so the adjustment goes into the
    // orientation and the Z rotation is not rewritten.
    KeepPlacement(rewriter, properties, kLayerNames, world, node->TransformationAtTime(time, true), oldSpace, newSpace,
                  true, true, time);
}

} // namespace kesp::ui::common
