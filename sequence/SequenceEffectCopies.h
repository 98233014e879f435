#pragma once

#include "qvtl/QvID.h"

#include <QHash>
#include <QList>

#include <memory>

namespace kesp::ledra {
class EffectInstance;
} // namespace kesp::ledra

namespace kesp::ui::sequence {

class SequenceModel;

/// Duplicates and pasted copies of effects on the editing sequence's clips, each as one undo
/// step; the copies' identifiers are added to the hash under their effect kinds.
namespace SequenceEffectCopies {

/// "Duplicate Effect(s)" of effects of the editing sequence's clips: each copy goes right after
/// its original in its clip's list of the effect's category.
void DuplicateDazezov(const std::shared_ptr<SequenceModel>& model,
                      const QList<std::shared_ptr<ledra::EffectInstance>>& effects,
                      QHash<int, QList<qvtl::QvID>>& selection);

/// Copies of the effects onto every clip of the editing sequence that owns the selection (a
/// selected clip, or the clip above a selected row) and takes their plug-in, effects outer,
/// clips inner in timeline order (by track, then by start); one step "Paste Effect(s)".
void PasteDazezov(const std::shared_ptr<SequenceModel>& model,
                  const QList<std::shared_ptr<ledra::EffectInstance>>& effects, QHash<int, QList<qvtl::QvID>>& pasted);

} // namespace SequenceEffectCopies

} // namespace kesp::ui::sequence
