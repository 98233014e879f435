#pragma once

#include "qvtl/QvID.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <memory>
#include <set>

namespace kesp::ledra {
class KeyFrame;
} // namespace kesp::ledra

namespace kesp::ui::common {

class TimelineModel;
class TreeItem;

/// Reading a model's selection: the hash from a kind code to the selected identifiers, each
/// list in the order its sender gave. Results are the caller's.
namespace TimelineSelection {

using Selection = QHash<int, QList<qvtl::QvID>>;

/// The selected identifiers of the kinds, one kind after another in the set's own order; each
/// kind's identifiers keep the selection's order and repeats.
QList<qvtl::QvID> ItemsOfTypes(const Selection& selection, const QSet<int>& kinds);
/// A copy of the selection's list for the kind; empty when the kind is not selected.
QList<qvtl::QvID> ItemsOfType(const Selection& selection, int kind);
/// The selected key frames (kind 2300), each once, resolved through the model. The model drops
/// removed objects from its selection, so an identifier it no longer holds is skipped.
std::set<std::shared_ptr<ledra::KeyFrame>> KeyFrames(const TimelineModel& model);
/// The selected property rows (kind 2111), each once, resolved the same way.
std::set<std::shared_ptr<TreeItem>> PropertyItems(const TimelineModel& model);
/// The selected field rows (kind 2110), each once, resolved the same way.
std::set<std::shared_ptr<TreeItem>> FieldItems(const TimelineModel& model);

/// Posts a plain selection of the key frames (kind 2300) and the rows (kind 2111) on the model.
void PostKeyFramesAndRows(TimelineModel& model, const std::set<std::shared_ptr<ledra::KeyFrame>>& keyFrames,
                          const std::set<std::shared_ptr<TreeItem>>& rows);
/// Posts the model's selection with the key frame added (a key frame a drag put back).
void PostWithKeyFrameAdded(TimelineModel& model, const std::shared_ptr<ledra::KeyFrame>& keyFrame);

} // namespace TimelineSelection

} // namespace kesp::ui::common
