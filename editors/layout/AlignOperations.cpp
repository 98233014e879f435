/*
 * Moves layers and clips so that their world boxes line up or spread evenly, by writing each one's
 * position property. An operation first copies the live items and measures them all, then derives
 * the reference or the spacing from those boxes, and only then places the items one by one.
 * Measuring before the first write keeps the goal fixed while positions change. In a composite
 * shot parents are placed before their children, because a moved parent carries its children
 * along.
 */
#include "editors/layout/AlignOperations.h"

#include "common/TimelineModel.h"
#include "editors/layout/LayoutObject.h"
#include "editors/layout/TransformOperations.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "inspector/PropertyEditing.h"

#include <boost/variant/get.hpp>

#include <algorithm>
#include <utility>

namespace kesp::ui::common {

using ledra::Matrix4;

namespace {

/// What placing one item needs and its measurement read already: its time, its content and its
/// own placement (a parent's move never changes it).
struct Placing {
    ledra::RelativeTime time = 0;
    LayerContent content;
    Matrix4 local;
    ledra::Scale3D scale;
};

// The locked pointers keep the object alive for the whole operation, which the weak ones inside
// the item would not do.
struct Working {
    AlignmentItem item;
    std::shared_ptr<ledra::AbstractLayer> layer;
    std::shared_ptr<ledra::VisualObject> clip;
    Placing placing;
};

/// The box of content placed by `world`, into `item`.
void BoundContent(const Matrix4& world, const LayerContent& content, AlignmentItem& item)
{
    Matrix4 m = world;
    if (content.text)
        item.textOffset = content.centre;
    // Content can lie off its own origin, so the shift is applied in local space before the
    // corners are taken: half width 50 with centre x 20 spans -30 to 70.
    if (content.sized && (content.centre.x != 0.0f || content.centre.y != 0.0f))
        m *= ledra::TransformMath::Translation(content.centre.x, content.centre.y, 0.0f);
    const float hw = content.halfWidth;
    const float hh = content.halfHeight;
    if (hw != 0.0f || hh != 0.0f) {
        // All four corners are needed, since under a rotation any of them can be the outermost.
        for (const auto& [x, y] : {std::pair<float, float>{-hw, hh}, {hw, hh}, {hw, -hh}, {-hw, -hh}})
            item.bounds.Extend(m.TransformPoint(Point3f{x, y, 0.0f}));
    } else {
        // Without a size the box is a single point, so its edges and its centre coincide.
        item.bounds.Extend(m.TransformPoint(Point3f{0, 0, 0}));
    }
}

// Fills the item's box and returns the values Place reuses later. The time is found first because
// the placement, the scale and the world matrix are all read at it.
Placing MeasureClip(const std::shared_ptr<ledra::Project>& project, const ledra::VisualObject& clip,
                    AlignmentItem& item)
{
    Placing placing;
    placing.time = ClipPlayheadTime(clip, *project);
    placing.local = clip.TransformationAtTime(placing.time);
    placing.content = ContentOfClip(clip, project->Assets());
    placing.scale = boost::get<ledra::Scale3D>(clip.Properties()->ValueAtTime("scale", false, placing.time));
    BoundContent(clip.WorldTransformationAtTime(project, placing.time, true, qvtl::QvID::Null()), placing.content,
                 item);
    return placing;
}

Placing MeasureItem(const std::shared_ptr<ledra::Project>& project, const ledra::AbstractLayer& layer,
                    AlignmentItem& item)
{
    Placing placing;
    placing.time = layer.PlayheadRelativeTime(project->Assets());
    placing.local = layer.TransformationAtTime(placing.time, false);
    placing.content = ContentOfLayer(layer, project->Assets());
    placing.scale = boost::get<ledra::Scale3D>(layer.Properties()->ValueAtTime("scale", false, placing.time));
    // The parents' matrix is combined with the local one only for the box; placing.local stays
    // free of it and so remains valid after a parent has moved.
    Matrix4 m = layer.ParentTransformationAtTime(placing.time, project, true, true, qvtl::QvID::Null(), nullptr, true);
    m *= placing.local;
    BoundContent(m, placing.content, item);
    return placing;
}

// Converts a world centre into the object's own position value and writes it. The object is
// resolved here and not while measuring, so that the conversion runs after the writes to items
// placed earlier. An object that cannot be resolved is skipped.
void Place(const std::shared_ptr<TimelineModel>& model, const Working& each, const Point3f& centre)
{
    const auto object = LayoutObject::Resolve({each.layer, each.clip}, model->Project());
    if (!object)
        return;
    const Placing& placing = each.placing;
    const Point3f position =
        object->PositionFor(object->IntoPositionSpace(centre), placing.local, placing.scale, placing.content.centre);
    PropertyEditing::SetValue(model, object->Owner(), "position", object->PositionValue(position));
}

std::vector<Working> LiveCopy(const std::shared_ptr<ledra::Project>& project, const std::vector<AlignmentItem>& items)
{
    std::vector<Working> copy;
    copy.reserve(items.size());
    for (const AlignmentItem& item : items) {
        // A layer takes precedence when both links are set. An item whose object is gone is
        // dropped, so the copy can be shorter than the list.
        Working each{item, item.layer.lock(), item.clip.lock(), {}};
        // The box is extended point by point, so one left from an earlier operation has to be
        // cleared first.
        each.item.bounds = SelectionBounds{};
        each.item.textOffset = Point3f{};
        if (each.layer)
            each.placing = MeasureItem(project, *each.layer, each.item);
        else if (each.clip)
            each.placing = MeasureClip(project, *each.clip, each.item);
        else
            continue;
        copy.push_back(std::move(each));
    }
    return copy;
}

// Sorts by parent depth, with clips at depth 0. The sort is stable, so items of equal depth keep
// the order they came in.
void ParentsFirst(std::vector<Working>& copy)
{
    std::vector<std::pair<int, Working>> ranked;
    ranked.reserve(copy.size());
    for (Working& each : copy) {
        const int depth = each.layer ? ParentDepth(*each.layer) : 0;
        ranked.emplace_back(depth, std::move(each));
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < ranked.size(); ++i)
        copy[i] = std::move(ranked[i].second);
}

} // namespace

void ComputeItemBounds(const std::shared_ptr<ledra::Project>& project, std::vector<AlignmentItem>& items)
{
    for (AlignmentItem& item : items) {
        item.bounds = SelectionBounds{};
        item.textOffset = Point3f{};
        if (const auto layer = item.layer.lock())
            MeasureItem(project, *layer, item);
        else if (const auto clip = item.clip.lock())
            MeasureClip(project, *clip, item);
    }
}

void PlaceItemCentre(const std::shared_ptr<TimelineModel>& model, const AlignmentItem& item, Point3f centre)
{
    const std::shared_ptr<ledra::Project> project = model->Project();
    if (!project)
        return;
    // The box goes into a copy that is then discarded, which leaves the caller's item unchanged;
    // only the returned placing is used.
    AlignmentItem measured = item;
    Working each{item, item.layer.lock(), item.clip.lock(), {}};
    if (each.layer)
        each.placing = MeasureItem(project, *each.layer, measured);
    else if (each.clip)
        each.placing = MeasureClip(project, *each.clip, measured);
    else
        return;
    Place(model, each, centre);
}

void AlignObjects(const std::shared_ptr<TimelineModel>& model, const std::vector<AlignmentItem>& items, int alignment,
                  int alignTo)
{
    if (!model->Project())
        return;
    std::vector<Working> copy = LiveCopy(model->Project(), items);
    if (model->ModelKind() == CommonModel::ModelCompositeShot)
        ParentsFirst(copy);
    SelectionBounds reference;
    if (alignTo == AlignToSelection) {
        if (copy.empty())
            return;
        for (const Working& each : copy) {
            // Two opposite corners cover a box, and z stays zero because alignment works in x and
            // y alone.
            reference.Extend({each.item.bounds.minX, each.item.bounds.minY, 0.0f});
            reference.Extend({each.item.bounds.maxX, each.item.bounds.maxY, 0.0f});
        }
    } else {
        const ledra::AudioVideoSettings settings = model->Settings();
        const float w = static_cast<float>(settings.Width());
        const float h = static_cast<float>(settings.Height());
        // The frame is centred on the world origin: 1920 by 1080 spans -960 to 960 and -540 to
        // 540.
        reference.Extend({-w / 2.0f, -h / 2.0f, 0.0f});
        reference.Extend({w / 2.0f, h / 2.0f, 0.0f});
    }
    for (const Working& each : copy) {
        const SelectionBounds& b = each.item.bounds;
        // Place expects a centre, so the centre is shifted by the gap between the edges: a box
        // from 30 to 70 against a left edge at 10 gets 50 - 20 = 30 and then spans 10 to 50.
        Point3f c = b.Centre();
        switch (alignment) {
        case Qt::AlignLeft: c.x -= b.minX - reference.minX; break;
        case Qt::AlignRight: c.x += reference.maxX - b.maxX; break;
        case Qt::AlignHCenter: c.x = (reference.minX + reference.maxX) / 2.0f; break;
        // World y grows upwards, so the top edge is maxY.
        case Qt::AlignTop: c.y += reference.maxY - b.maxY; break;
        case Qt::AlignBottom: c.y += reference.minY - b.minY; break;
        case Qt::AlignVCenter: c.y = (reference.minY + reference.maxY) / 2.0f; break;
        // An unknown flag leaves at the first item, before anything has been written.
        default: return;
        }
        Place(model, each, c);
    }
}

void DistributeObjects(const std::shared_ptr<TimelineModel>& model, const std::vector<AlignmentItem>& items, int mode)
{
    if (items.size() < 3 || !model->Project() || mode < DistributeLeft || mode > DistributeBottom)
        return;
    std::vector<Working> copy = LiveCopy(model->Project(), items);
    const int n = static_cast<int>(copy.size());
    // Counted again because expired items have dropped out; this also keeps the divisor n - 1 at 2
    // or more.
    if (n < 3)
        return;
    auto edgePoint = [mode](const SelectionBounds& b) {
        switch (mode) {
        case DistributeLeft:
        case DistributeBottom: return Point3f{b.minX, b.minY, b.minZ};
        case DistributeRight:
        case DistributeTop: return Point3f{b.maxX, b.maxY, b.maxZ};
        default: return b.Centre();
        }
    };
    // Spans the chosen edges or centres and not the full boxes, so its two ends are the outermost
    // items' own values.
    SelectionBounds edges;
    for (const Working& each : copy)
        edges.Extend(edgePoint(each.item.bounds));
    // Relies on the three horizontal modes having the lowest enum values.
    const bool horizontal = mode <= DistributeRight;
    // Left edges at 0, 10 and 100 give a step of 100 / 2 = 50, which sends the middle item to 50.
    const float step = (horizontal ? edges.maxX - edges.minX : edges.maxY - edges.minY) / static_cast<float>(n - 1);
    auto key = [mode](const SelectionBounds& b) {
        switch (mode) {
        case DistributeLeft: return b.minX;
        case DistributeHorizontally: return b.Centre().x;
        // Right and top are negated so that rank 0 is the item furthest right or highest, matching
        // the placement below, which counts down from the maximum.
        case DistributeRight: return -b.maxX;
        case DistributeTop: return -b.maxY;
        case DistributeVertically: return b.Centre().y;
        default: return b.minY;
        }
    };
    std::sort(copy.begin(), copy.end(),
              [&key](const Working& a, const Working& b) { return key(a.item.bounds) < key(b.item.bounds); });
    // The rank is stored in the item because the parents-first order below shuffles the vector.
    for (int i = 0; i < n; ++i)
        copy[static_cast<size_t>(i)].item.order = i;
    if (model->ModelKind() == CommonModel::ModelCompositeShot)
        ParentsFirst(copy);
    for (const Working& each : copy) {
        const SelectionBounds& b = each.item.bounds;
        const float i = static_cast<float>(each.item.order);
        Point3f c = b.Centre();
        switch (mode) {
        // The step gives the place of the left edge, and half the width turns that into the
        // centre.
        case DistributeLeft: c.x = edges.minX + i * step + b.Width() / 2.0f; break;
        case DistributeHorizontally: c.x = edges.minX + i * step; break;
        case DistributeRight: c.x = edges.maxX - i * step - b.Width() / 2.0f; break;
        case DistributeTop: c.y = edges.maxY - i * step - b.Height() / 2.0f; break;
        case DistributeVertically: c.y = edges.minY + i * step; break;
        default: c.y = edges.minY + i * step + b.Height() / 2.0f; break;
        }
        Place(model, each, c);
    }
}

} // namespace kesp::ui::common
