/*
 * Turns a numbered nudge into new "position" values, for the selected path points if there are
 * some and otherwise for the selected layers. Each point is traced through its path up to a mask,
 * which supplies the frame and decides whether keys are needed first. If the mask's path is
 * animated, the whole shape is keyed before the point is read and moved.
 */
#include "composition/actions/PositionNudge.h"

#include "common/DataType.h"
#include "composition/CompositionModel.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "inspector/PropertyEditing.h"

#include <QCoreApplication>

#include <boost/variant/get.hpp>

namespace kesp::ui::composition {

namespace {

using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3 = qvtl::matl::QvPoint<3, float>;

QString Tr(const char* text) { return QCoreApplication::translate("CompositionActions", text); }

template <class T>
std::shared_ptr<T> ObjectOf(const CompositionModel& model, const qvtl::QvID& id, int kind)
{
    // The pointer form of any_cast returns null on a type mismatch instead of throwing. The match
    // is exact: an object stored as a pointer to a base class of T also gives null.
    const boost::any object = model.Object(id, kind);
    const auto* held = boost::any_cast<std::shared_ptr<T>>(&object);
    return held ? *held : nullptr;
}

/// Inserts a key frame holding the current value unless the property has one at `frame`.
template <class Owner>
void KeyIfMissing(const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<Owner>& owner, const char* key,
                  int frame, const QString& label)
{
    if (!owner->Properties()->KeyFrames(key).Exists(frame))
        common::PropertyEditing::SetValueWithLabel(model, owner, key, frame, label);
}

} // namespace

std::pair<float, float> NudgeOffset(int data)
{
    static const std::pair<float, float> offsets[8] = {{-1, 0},  {1, 0},  {0, 1},  {0, -1},
                                                       {-10, 0}, {10, 0}, {0, 10}, {0, -10}};
    if (data < 0 || data > 7)
        return {0.0f, 0.0f};
    return offsets[data];
}

void KeyMaskPathAtFrame(const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<ledra::Mask>& mask,
                        int frame)
{
    if (!mask || !mask->Path())
        return;
    // Keys that exist are left alone, so NudgePosition can call this again for the next point of
    // the same mask without undoing the points it has already moved.
    for (const auto& point : mask->Path()->Points()) {
        KeyIfMissing(model, point, "position", frame, Tr("Position(s)"));
        KeyIfMissing(model, point, "leftHandle", frame, Tr("Handle(s)"));
        KeyIfMissing(model, point, "rightHandle", frame, Tr("Handle(s)"));
    }
    KeyIfMissing(model, mask, "motionPath", frame, Tr("Path"));
}

void NudgePosition(const std::shared_ptr<CompositionModel>& model, int data)
{
    const auto [dx, dy] = NudgeOffset(data);
    const auto points = CompositionTools::SelectedPathPoints(*model);
    if (!points.empty()) {
        for (const auto& point : points) {
            const auto path = ObjectOf<ledra::MotionPath>(*model, point->ParentPathID(), common::TypeMotionPath);
            // Only the points of mask shapes are nudged here.
            const auto mask = path ? ObjectOf<ledra::Mask>(*model, path->ParentID(), common::TypeMask) : nullptr;
            if (!mask)
                continue;
            const int frame = model->ObjectPlayheadTime(mask->ID());
            if (!mask->Properties()->IsStatic("motionPath"))
                KeyMaskPathAtFrame(model, mask, frame);
            // boost::get on a reference throws if the variant holds another type: path points must
            // store a two-component position, layers a three-component one.
            const auto at = boost::get<Point2>(point->Properties()->ValueAtTime("position", false, frame));
            common::PropertyEditing::SetValueAtFrame(model, point, "position", frame, Point2{at.x + dx, at.y + dy},
                                                     Tr("Position(s)"));
        }
        // Selected points take the whole nudge, even if none of them belongs to a mask: the layers
        // stay put.
        return;
    }
    const auto project = model->Project();
    if (!project)
        return;
    for (const auto& layer : model->SelectionLayers()) {
        // Taken per layer, since the same playhead can fall on a different relative frame in each.
        const int frame = layer->PlayheadRelativeTime(project->Assets());
        const auto at = boost::get<Point3>(layer->Properties()->ValueAtTime("position", false, frame));
        // With data 5 the offset is (10, 0), so a layer at (3, 4, 7) goes to (13, 4, 7).
        common::PropertyEditing::SetValueAtFrame(model, layer, "position", frame, Point3{at.x + dx, at.y + dy, at.z},
                                                 Tr("Position"));
    }
}

} // namespace kesp::ui::composition
