#pragma once

#include "qvtl/QvID.h"

#include <QHash>
#include <QList>

#include <initializer_list>

#include <memory>
#include <set>

namespace kesp::ledra {
class KeyFrame;
} // namespace kesp::ledra

namespace kesp::ui::common {
class TimelineModel;
} // namespace kesp::ui::common

namespace kesp::ui::timeline {

/// Reading a timeline model's selection.
class TimelineSelection {
public:
    using Selection = QHash<int, QList<qvtl::QvID>>;

    /// The selected identifiers of one kind, in selection order.
    static QList<qvtl::QvID> ItemsOfType(const Selection& selection, int kind);
    /// The selected identifiers of several kinds: those of the first kind in selection order,
    /// then those of the second, and so on.
    static QList<qvtl::QvID> ItemsOfTypes(const Selection& selection, std::initializer_list<int> kinds);
    /// The selected key frames (kind 2300) the model's key-frame cache holds; others are skipped.
    static std::set<std::shared_ptr<ledra::KeyFrame>> KeyFrames(const common::TimelineModel& model);
};

} // namespace kesp::ui::timeline
