/*
 * Measures the selected layers or clips and supplies the geometry helpers that the measurement
 * rests on. EligibleLayers and EligibleClips filter objects into weak entries; MeasureSelection
 * resolves those into plain copies of transformation, content and scale, then takes one of two
 * paths. Several entries share one world-space box, while a single entry is first turned back
 * about z so that its box follows its own sides. Both paths add a reference offset to the box
 * centre, convert the result to frame pixels and leave a record for each object measured.
 */
#include "editors/layout/SelectionMeasurement.h"

#include "common/TimelineModel.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/GradeLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/GradeVisualObject.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "qvtl/matl/QvQuaternion.h"

#include <boost/variant/get.hpp>

#include <algorithm>
#include <cmath>

namespace kesp::ui::common {

using ledra::Matrix4;
using ledra::TransformMath;

void SelectionBounds::Extend(const Point3f& point)
{
    // Without this case the zero defaults would act as a point: a first point at x = 5 would give
    // a box from 0 to 5 instead of 5 to 5.
    if (!valid) {
        minX = maxX = point.x;
        minY = maxY = point.y;
        minZ = maxZ = point.z;
        valid = true;
        return;
    }
    minX = std::min(minX, point.x);
    minY = std::min(minY, point.y);
    minZ = std::min(minZ, point.z);
    maxX = std::max(maxX, point.x);
    maxY = std::max(maxY, point.y);
    maxZ = std::max(maxZ, point.z);
}

// An empty box gives the origin, because its corners are still zero; check `valid` to tell the two
// apart.
Point3f SelectionBounds::Centre() const { return {(minX + maxX) / 2.0f, (minY + maxY) / 2.0f, (minZ + maxZ) / 2.0f}; }

namespace {

/// A picture of w x h, drawn centred on its object's origin as the renderer draws it.
LayerContent PictureContent(float w, float h)
{
    LayerContent content;
    content.centre = {0.0f, 0.0f, 0.0f};
    // Half sizes let the corners be written as plus or minus these values about the centre: 1920 x
    // 1080 gives 960 and 540.
    content.halfWidth = w / 2.0f;
    content.halfHeight = h / 2.0f;
    content.sized = true;
    return content;
}

LayerContent AssetContent(const qvtl::QvID& assetId, const ledra::AssetList& assets)
{
    const auto asset = assets.GetByID(assetId);
    // A missing asset yields unsized content with zero half sizes, so the object is measured as a
    // single point at its origin.
    if (!asset)
        return {};
    return PictureContent(static_cast<float>(asset->Width()), static_cast<float>(asset->Height()));
}

/// Text of w x h laid out in `box`: centred on the box's own centre.
LayerContent TextContent(const ledra::TextBox& box, float w, float h)
{
    LayerContent content = PictureContent(w, h);
    // With MinX = -100 and a width of 300 the centre lies at x = 50. This replaces the origin set
    // by PictureContent.
    content.centre = {box.MinX() + w / 2.0f, box.MinY() + h / 2.0f, 0.0f};
    content.text = true;
    return content;
}

} // namespace

LayerContent ContentOfLayer(const ledra::AbstractLayer& layer, const ledra::AssetList& assets)
{
    // The static casts below rely on Type() matching the concrete class, so a new case must cast
    // to the class that reports that type.
    switch (layer.Type()) {
    case ledra::LayerType_Asset: return AssetContent(static_cast<const ledra::AssetLayer&>(layer).AssetID(), assets);
    case ledra::LayerType_Grade: {
        const auto& grade = static_cast<const ledra::GradeLayer&>(layer);
        return PictureContent(static_cast<float>(grade.Width()), static_cast<float>(grade.Height()));
    }
    case ledra::LayerType_Text: {
        const auto& text = static_cast<const ledra::TextLayer&>(layer);
        return TextContent(*text.Text(), text.Width(), text.Height());
    }
    default: return {};
    }
}

LayerContent ContentOfClip(const ledra::VisualObject& clip, const ledra::AssetList& assets)
{
    switch (clip.ContentType()) {
    case ledra::AbstractSequenceObject::Content_Asset:
        return AssetContent(static_cast<const ledra::AssetVisualObject&>(clip).AssetID(), assets);
    case ledra::AbstractSequenceObject::Content_Grade: {
        const auto& grade = static_cast<const ledra::GradeVisualObject&>(clip);
        return PictureContent(static_cast<float>(grade.Width()), static_cast<float>(grade.Height()));
    }
    case ledra::AbstractSequenceObject::Content_Text: {
        const auto& box = static_cast<const ledra::TextVisualObject&>(clip).Text();
        // A clip without a text box counts as unsized and is measured as a point.
        return box ? TextContent(*box, box->Width(), box->Height()) : LayerContent{};
    }
    default: return {};
    }
}

ledra::RelativeTime ClipPlayheadTime(const ledra::VisualObject& clip, const ledra::Project& project)
{
    // Without an editing sequence there is no playhead to measure from, so the time falls back to
    // 0.
    const auto& sequence = project.Sequence();
    if (!sequence)
        return 0;
    return static_cast<ledra::RelativeTime>(
        clip.PlayheadRelativeTime(sequence->CurrentFrame(), sequence->Settings().FrameRate()));
}

std::pair<float, float> DirectionOffset(int direction)
{
    // The order is the meaning of the code: 4 gives (1, 0), the middle of the right edge, and 8
    // gives (-1, 0), the middle of the left one.
    static const std::pair<float, float> offsets[9] = {{-1, 1}, {0, 0},  {0, 1},   {1, 1}, {1, 0},
                                                       {1, -1}, {0, -1}, {-1, -1}, {-1, 0}};
    if (direction < 0 || direction > 8)
        return {0.0f, 0.0f};
    return offsets[direction];
}

Matrix4 RotationOnly(const Matrix4& matrix)
{
    Matrix4 r = matrix;
    // Each column is one axis. Dividing by its length removes the scale but keeps the direction,
    // mirrored axes included: (3, 4, 0) becomes (0.6, 0.8, 0).
    for (int c = 0; c < 3; ++c) {
        float a[3] = {r(0, c), r(1, c), r(2, c)};
        const float tiny = 1e-5f;
        // A zero scale leaves a column with no direction, and normalising it would divide by zero.
        // The test looks at each component, not at the length.
        if (std::fabs(a[0]) <= tiny && std::fabs(a[1]) <= tiny && std::fabs(a[2]) <= tiny) {
            for (int i = 0; i < 3; ++i)
                a[i] = i == c ? 1.0f : 0.0f;
        } else {
            const float length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
            for (float& e : a)
                e /= length;
        }
        for (int i = 0; i < 3; ++i)
            r(i, c) = a[i];
        r(3, c) = 0.0f;
    }
    r(0, 3) = r(1, 3) = r(2, 3) = 0.0f;
    r(3, 3) = 1.0f;
    return r;
}

std::vector<SelectionEntry> EligibleLayers(const ledra::Project& project,
                                           const std::vector<std::shared_ptr<ledra::AbstractLayer>>& layers)
{
    std::vector<SelectionEntry> entries;
    for (const auto& layer : layers) {
        // Null pointers are dropped here too, so the result can be shorter than the input and
        // indices into the two lists need not match.
        if (!layer || layer->Dimension() != ledra::LayerDimensions_2D)
            continue;
        switch (layer->Type()) {
        // Point layers skip the picture test; having no size, they are measured by their origin
        // alone.
        case ledra::LayerType_Point: entries.push_back({layer, {}}); break;
        case ledra::LayerType_Asset:
        case ledra::LayerType_Grade:
        case ledra::LayerType_Text:
            if (layer->HasVideo(project.Assets()))
                entries.push_back({layer, {}});
            break;
        default: break;
        }
    }
    return entries;
}

std::vector<SelectionEntry> EligibleClips(const ledra::Project& project,
                                          const std::vector<std::shared_ptr<ledra::AbstractSequenceObject>>& clips)
{
    std::vector<SelectionEntry> entries;
    for (const auto& object : clips) {
        if (!object || object->Type() != ledra::AbstractSequenceObject::Visual)
            continue;
        auto clip = std::static_pointer_cast<ledra::VisualObject>(object);
        // Only asset clips are tested for a picture here; a visual clip with any other content
        // passes.
        if (clip->ContentType() == ledra::AbstractSequenceObject::Content_Asset) {
            const auto asset = project.Assets().GetByID(static_cast<const ledra::AssetVisualObject&>(*clip).AssetID());
            if (!asset || !asset->HasVideo())
                continue;
        }
        entries.push_back({{}, std::move(clip)});
    }
    return entries;
}

Point3f WorldToFrame(const Point3f& world, int frameWidth, int frameHeight)
{
    // The y axis flips: in a 1920 x 1080 frame, world (100, 200) becomes (1060, 340). Depth passes
    // through unchanged.
    return {frameWidth / 2.0f + world.x, frameHeight - (frameHeight / 2.0f + world.y), world.z};
}

Point3f FrameToWorld(double x, double y, int frameWidth, int frameHeight)
{
    // Undoes WorldToFrame for x and y, so (1060, 340) in a 1920 x 1080 frame gives (100, 200)
    // again. Depth is set to 0, so a round trip loses it.
    return {static_cast<float>(x - frameWidth / 2.0), static_cast<float>(frameHeight - y - frameHeight / 2.0), 0.0f};
}

namespace {

Point3f Corner(const Matrix4& m, float x, float y) { return m.TransformPoint(Point3f{x, y, 0.0f}); }

Point3f ReferenceOffset(float width, float height, int direction)
{
    const auto [dx, dy] = DirectionOffset(direction);
    // A 400 x 200 box with code 0 gives (-200, 100), from the centre to the top left corner with y
    // up.
    return {width / 2.0f * dx, height / 2.0f * dy, 0.0f};
}

/// One live object of the selection as the measurement reads it.
struct LiveObject {
    qvtl::QvID id;
    Matrix4 world;
    LayerContent content;
    ledra::Scale3D scale;
};

// Copies what the measurement needs, so the object is locked only during the call. `project` must
// not be null, and `out` is left untouched when the result is false.
bool Resolve(const SelectionEntry& entry, const std::shared_ptr<ledra::Project>& project, LiveObject& out)
{
    if (const auto layer = entry.layer.lock()) {
        const ledra::RelativeTime t = layer->PlayheadRelativeTime(project->Assets());
        out.id = layer->ID();
        out.world = layer->WorldTransformationAtTime(t, project, true, true, qvtl::QvID::Null(), true);
        out.content = ContentOfLayer(*layer, project->Assets());
        out.scale = boost::get<ledra::Scale3D>(layer->Properties()->ValueAtTime("scale", false, t));
        return true;
    }
    if (const auto clip = entry.clip.lock()) {
        const ledra::RelativeTime t = ClipPlayheadTime(*clip, *project);
        out.id = clip->ID();
        out.world = clip->WorldTransformationAtTime(project, t, true, qvtl::QvID::Null());
        out.content = ContentOfClip(*clip, project->Assets());
        out.scale = boost::get<ledra::Scale3D>(clip->Properties()->ValueAtTime("scale", false, t));
        return true;
    }
    return false;
}

void MeasureOneOfSeveral(const LiveObject& object, SelectionBounds& box, TransformRecords& records)
{
    Matrix4 m = object.world;
    const LayerContent& content = object.content;
    // Multiplying on the right shifts in the object's own coordinates, before its world
    // transformation. The origin of `m` is then the picture's centre, and the corners below can be
    // symmetric about it.
    if (content.sized)
        m *= TransformMath::Translation(content.centre.x, content.centre.y, 0.0f);
    const float hw = content.halfWidth;
    const float hh = content.halfHeight;
    // An unsized object has zero half sizes, so all five points coincide and it adds just its
    // centre to the box.
    for (const auto& [x, y] : {std::pair<float, float>{0, 0}, {-hw, hh}, {hw, hh}, {hw, -hh}, {-hw, -hh}})
        box.Extend(Corner(m, x, y));
    // Records are keyed by ID, so a second entry for the same object overwrites the first record
    // instead of adding one.
    ObjectTransformRecord& record = records[object.id];
    record.centre = Corner(m, 0, 0);
    record.scale = object.scale;
    record.placement = m;
    record.unturn = Matrix4::Identity();
    record.textCentre = content.text ? content.centre : Point3f{};
}

} // namespace

SelectionMeasurement MeasureSelection(const TimelineModel& model, const std::vector<SelectionEntry>& entries,
                                      int direction)
{
    SelectionMeasurement out;
    const std::shared_ptr<ledra::Project>& project = model.Project();
    if (!project)
        return out;
    const ledra::AudioVideoSettings settings = model.Settings();
    const int frameWidth = settings.Width();
    const int frameHeight = settings.Height();
    std::vector<LiveObject> objects;
    objects.reserve(entries.size());
    for (const SelectionEntry& entry : entries) {
        LiveObject object;
        // Entries whose object is gone are skipped, so `objects` can be shorter than `entries`.
        if (Resolve(entry, project, object))
            objects.push_back(std::move(object));
    }
    if (objects.empty())
        return out;

    // The number of entries decides, not the number still alive: two entries with one object gone
    // are still measured in world space. Past this branch there is exactly one live object.
    if (entries.size() != 1) {
        out.records.reserve(objects.size());
        for (const LiveObject& object : objects)
            MeasureOneOfSeveral(object, out.bounds, out.records);
        out.width = out.bounds.Width();
        out.height = out.bounds.Height();
        out.offset = ReferenceOffset(out.bounds.Width(), out.bounds.Height(), direction);
        const Point3f centre = out.bounds.Centre();
        // For a box from (-100, -50) to (300, 150) and code 0, the centre (100, 50) plus the
        // offset (-200, 100) is (-100, 150), shown as (860, 390) in a 1920 x 1080 frame.
        const Point3f shown =
            WorldToFrame({centre.x + out.offset.x, centre.y + out.offset.y, 0.0f}, frameWidth, frameHeight);
        out.x = shown.x;
        out.y = shown.y;
        return out;
    }

    // Alone: measured in its own un-turned frame.
    const LiveObject& object = objects.front();
    Matrix4 m = object.world;
    // The scale is stripped first because a quaternion can only be taken from a matrix with unit
    // axes.
    const float theta = qvtl::matl::QuaternionToEulerAngles(qvtl::matl::QuaternionFromMatrix(RotationOnly(m))).z;
    Matrix4 unturn = Matrix4::Identity();
    unturn.RotateZ(-theta);
    // The turn is applied after the world transformation, so it goes about the world origin and
    // moves the object as well. A centre at (100, 0) on an object turned 90 degrees
    // counter-clockwise lands at (0, -100), which is why the shown point has to be turned back
    // later.
    Matrix4 turned = unturn;
    turned *= m;
    m = turned;
    const LayerContent& content = object.content;
    if (content.sized)
        m *= TransformMath::Translation(content.centre.x, content.centre.y, 0.0f);
    const float hw = content.halfWidth;
    const float hh = content.halfHeight;
    // One non-zero side is enough for the corners, giving a flat box. With both zero the single
    // centre point still makes the box valid, with width and height 0.
    if (hw != 0.0f || hh != 0.0f) {
        for (const auto& [x, y] : {std::pair<float, float>{-hw, hh}, {hw, hh}, {hw, -hh}, {-hw, -hh}})
            out.bounds.Extend(Corner(m, x, y));
    } else {
        out.bounds.Extend(Corner(m, 0, 0));
    }
    out.width = out.bounds.Width();
    out.height = out.bounds.Height();
    out.offset = ReferenceOffset(out.bounds.Width(), out.bounds.Height(), direction);
    // A copy is turned, so out.offset keeps the plain offset along the box axes.
    qvtl::matl::QvVector<3, float> turnedOffset{out.offset.x, out.offset.y, out.offset.z};
    m.RotateVector(turnedOffset);
    const Point3f centre = out.bounds.Centre();
    const Point3f reference{centre.x + turnedOffset.x, centre.y + turnedOffset.y, centre.z + turnedOffset.z};
    // Inverted on a copy because the record below still needs the forward turn. The reference
    // point must return to world space before WorldToFrame, which expects world coordinates.
    Matrix4 turnBack = unturn;
    turnBack.Invert();
    const Point3f shown = WorldToFrame(turnBack.TransformPoint(reference), frameWidth, frameHeight);
    out.x = shown.x;
    out.y = shown.y;
    ObjectTransformRecord& record = out.records[object.id];
    record.centre = centre;
    record.scale = object.scale;
    // This placement includes the un-turning; applying the inverse of record.unturn on its left
    // gives the world placement at the object's centre.
    record.placement = m;
    record.unturn = unturn;
    record.textCentre = content.text ? content.centre : Point3f{};
    return out;
}

} // namespace kesp::ui::common
