/*
 * Looks up selected identifiers in a hash keyed by kind and resolves key frame identifiers to
 * objects through the model. The lists are returned by value, and a kind without an entry yields
 * an empty list.
 */
#include "timeline/TimelineSelection.h"

#include "common/DataType.h"
#include "common/TimelineModel.h"

#include <boost/any.hpp>

#include <stdexcept>

namespace kesp::ui::timeline {

QList<qvtl::QvID> TimelineSelection::ItemsOfType(const Selection& selection, int kind) { return selection.value(kind); }

QList<qvtl::QvID> TimelineSelection::ItemsOfTypes(const Selection& selection, std::initializer_list<int> kinds)
{
    QList<qvtl::QvID> items;
    for (const int kind : kinds)
        items += selection.value(kind);
    return items;
}

std::set<std::shared_ptr<ledra::KeyFrame>> TimelineSelection::KeyFrames(const common::TimelineModel& model)
{
    std::set<std::shared_ptr<ledra::KeyFrame>> keyFrames;
    for (const qvtl::QvID& id : ItemsOfType(model.Selection(), common::TypeKeyFrame)) {
        try {
            auto keyFrame = boost::any_cast<std::shared_ptr<ledra::KeyFrame>>(model.Object(id, common::TypeKeyFrame));
            // Null pointers are left out, and the set keeps a key frame once even if its
            // identifier is selected twice.
            if (keyFrame)
                keyFrames.insert(std::move(keyFrame));
        } catch (const std::out_of_range&) {
            // A selected key frame that the cache no longer holds.
        }
    }
    return keyFrames;
}

} // namespace kesp::ui::timeline
