#pragma once

#include "common/AssetInsertUtilities.h"
#include "qvtl/QvID.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>

#include <memory>
#include <vector>

namespace kesp::ledra {
class AbstractSequenceObject;
class EffectInstance;
} // namespace kesp::ledra

namespace kesp::ui::sequence {

class SequenceModel;

/// What drops on the editing sequence's views put in: dropped media as clips and dropped
/// effects onto a clip. Each operation is one undo step of its own (nested in a caller's open
/// transaction it merges into that one) and adds what it made to `selection` by kind.
class DropInsertTools {
    Q_DECLARE_TR_FUNCTIONS(DropInsertTools)

public:
    /// "Insert Sequence Clip(s)": the items' clips one after another from `frame` on the track of
    /// that index of the kind `toAudio` names (a new last track when the index names none), each
    /// item's video and audio by its flags, the other kind on the first track of that kind (made
    /// when there is none); the frames they take are cleared first and each pair is linked.
    /// `length` and `modifiers` are the validator's answers (the clips keep their own lengths).
    static void InsertDroppedClips(const std::shared_ptr<SequenceModel>& model,
                                   const QList<common::MediaDropItem>& items, qint64 trackIndex, bool toAudio,
                                   int frame, int length, int grabOffset, Qt::KeyboardModifiers modifiers,
                                   QHash<int, QList<qvtl::QvID>>& selection);
    /// "Insert Effect(s)": the effects the clip accepts go after its existing ones; nothing
    /// without a clip.
    static void InsertDazezov(const std::shared_ptr<SequenceModel>& model,
                              const std::vector<std::shared_ptr<ledra::EffectInstance>>& effects,
                              const std::shared_ptr<ledra::AbstractSequenceObject>& clip,
                              QHash<int, QList<qvtl::QvID>>& selection);
};

} // namespace kesp::ui::sequence
