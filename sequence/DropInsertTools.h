#pragma once

#include "sequence/SequenceTools.h"

#include "qvtl/QvID.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>

#include <memory>
#include <unordered_map>
#include <vector>

namespace kesp::ledra {
class EffectInstance;
}

namespace kesp::ui::sequence {

/// What is dropped onto the editing sequence becomes clips or effect instances, each drop one
/// undo step.
class DropInsertTools {
    Q_DECLARE_TR_FUNCTIONS(DropInsertTools)

public:
    using ModelPtr = SequenceTools::ModelPtr;
    using ClipPtr = SequenceTools::ClipPtr;
    using Selection = QHash<int, QList<qvtl::QvID>>;
    using ClipsByAsset = std::unordered_map<qvtl::QvID, ClipPtr>;
    using EffectPtr = std::shared_ptr<ledra::EffectInstance>;

    /// "Insert Sequence Clip(s)": the sources one after another from `frame`, overwriting, on
    /// the first unlocked track of each kind from `startTrack` on: the primary kind first, then
    /// (unless Alt is held) the other kind, each visual clip linked with the audio clip of the
    /// same asset. Shift first opens a gap of `offsetOverride` (when 0 or more) or `offset`
    /// frames at the frame. The new clips go into `selection`.
    static void InsertDroppedClips(const ModelPtr& model, const QList<ClipSource>& sources, std::size_t startTrack,
                                   int primaryKind, int frame, int offset, int offsetOverride,
                                   Qt::KeyboardModifiers modifiers, Selection& selection);
    /// One kind of InsertDroppedClips. A source without a clip of the kind keeps its length free
    /// on the kind's track (unless Alt is held); one whose use flag is off takes no room.
    static void InsertDroppedClipsOfKind(const ModelPtr& model, RelinkAgent& agent, const QList<ClipSource>& sources,
                                         std::size_t startTrack, int kind, int frame, int lengthOverride,
                                         Qt::KeyboardModifiers modifiers, ClipsByAsset& clipsByAsset,
                                         bool reportAnalytics);
    /// "Insert Effect(s)": copies of the effects appended to the target, and (when the target
    /// is selected or there is none) to every other selected clip that supports them.
    static void InsertDazezov(const ModelPtr& model, const std::vector<EffectPtr>& effects, const ClipPtr& target,
                              Selection& selection);
    /// The same with the target's copies inserted from `index` on (appended past the end).
    static void InsertDazezovAt(const ModelPtr& model, const std::vector<EffectPtr>& effects, const ClipPtr& target,
                                std::size_t index, Selection& selection);
};

} // namespace kesp::ui::sequence
