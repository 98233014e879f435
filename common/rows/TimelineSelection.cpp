/*
 * Turns the identifiers in a timeline model's selection into the objects they stand for, and posts
 * new selections back. Reading goes through Resolved, which asks the model for each object;
 * posting builds a hash from kind to identifiers and hands it to the model's Notify in a
 * SelectionChangedMsg.
 */
#include "common/rows/TimelineSelection.h"

#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "common/TimelineModel.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/properties/KeyFrame.h"

#include <boost/any.hpp>

#include <stdexcept>

namespace kesp::ui::common::TimelineSelection {

namespace {

/// The objects of the selected identifiers of one kind; an identifier the model no longer
/// resolves is skipped. A result of another type raises boost::bad_any_cast.
template <class T>
std::set<std::shared_ptr<T>> Resolved(const TimelineModel& model, int kind)
{
    std::set<std::shared_ptr<T>> objects;
    // The loop runs over a copy of the list, and the set orders objects by pointer, so the
    // selection's order is lost: identifiers A, A, B with B unresolved give one object.
    for (const qvtl::QvID& id : ItemsOfType(model.Selection(), kind)) {
        boost::any object;
        try {
            object = model.Object(id, kind);
        } catch (const std::out_of_range&) {
            continue;
        }
        // Casting an empty any would throw, so it is skipped first.
        if (object.empty())
            continue;
        if (auto resolved = boost::any_cast<std::shared_ptr<T>>(object))
            objects.insert(std::move(resolved));
    }
    return objects;
}

} // namespace

QList<qvtl::QvID> ItemsOfTypes(const Selection& selection, const QSet<int>& kinds)
{
    QList<qvtl::QvID> items;
    // A set has no fixed order, so callers must not rely on which kind comes first.
    for (const int kind : kinds)
        items += selection.value(kind);
    return items;
}

QList<qvtl::QvID> ItemsOfType(const Selection& selection, int kind) { return selection.value(kind); }

std::set<std::shared_ptr<ledra::KeyFrame>> KeyFrames(const TimelineModel& model)
{
    return Resolved<ledra::KeyFrame>(model, TypeKeyFrame);
}

std::set<std::shared_ptr<TreeItem>> PropertyItems(const TimelineModel& model)
{
    return Resolved<TreeItem>(model, TypePropertyRow);
}

std::set<std::shared_ptr<TreeItem>> FieldItems(const TimelineModel& model)
{
    return Resolved<TreeItem>(model, TypeFieldRow);
}

void PostKeyFramesAndRows(TimelineModel& model, const std::set<std::shared_ptr<ledra::KeyFrame>>& keyFrames,
                          const std::set<std::shared_ptr<TreeItem>>& rows)
{
    QHash<int, QList<qvtl::QvID>> selection;
    // Neither set may hold a null pointer. An empty set leaves its kind out of the hash
    // altogether.
    for (const std::shared_ptr<ledra::KeyFrame>& keyFrame : keyFrames)
        selection[TypeKeyFrame].append(keyFrame->ID());
    for (const std::shared_ptr<TreeItem>& row : rows)
        selection[TypePropertyRow].append(row->ID());
    SelectionChangedMsg message(selection, TypeNone, qvtl::QvID::Null(), 0, 2);
    model.Notify(message);
}

void PostWithKeyFrameAdded(TimelineModel& model, const std::shared_ptr<ledra::KeyFrame>& keyFrame)
{
    QHash<int, QList<qvtl::QvID>> selection = model.Selection();
    // Works on a copy of the selection. With A and B selected, adding B still posts A, B, and
    // adding C posts A, B, C.
    if (!selection[TypeKeyFrame].contains(keyFrame->ID()))
        selection[TypeKeyFrame].append(keyFrame->ID());
    SelectionChangedMsg select(selection, TypeNone, qvtl::QvID::Null(), 0, 2);
    model.Notify(select);
}

} // namespace kesp::ui::common::TimelineSelection
