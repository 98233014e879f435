#pragma once

#include "commands/ChildPlan.h"
#include "commands/ListItemCmdT.h"
#include "engines/ledra/observe/ListChangeObserver.h"

#include <QCoreApplication>

#include <boost/variant.hpp>

namespace kesp::ledra {
class AbstractLayer;
class AbstractSequenceObject;
class EffectInstance;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// The effect's owner: a layer of a composite shot or a clip of the editing sequence.
using EffectParent =
    boost::variant<std::shared_ptr<ledra::AbstractLayer>, std::shared_ptr<ledra::AbstractSequenceObject>>;

/// The record of the effect commands (the effect, its owner, its index in the owner's list of
/// the effect's category) and the steps they share: the list bodies, the picker resets and the
/// choice of list.
class EffectInstanceCmd : public ListItemCmdT<std::shared_ptr<ledra::EffectInstance>, EffectParent> {
    Q_DECLARE_TR_FUNCTIONS(EffectInstanceCmd)

public:
    using EffectPtr = std::shared_ptr<ledra::EffectInstance>;
    using EffectList = ledra::ListChangeObserver<EffectPtr>;

    /// The owner's list for the effect's category: geometry (2) and behaviour (3) effects have
    /// lists of their own on layers, behaviour effects on clips; every other effect is an
    /// ordinary one.
    static EffectList& ListOf(const EffectParent& parent, const ledra::EffectInstance& effect);

    /// Puts the effect at `index` of the owner's list, gives it the owner, posts an InsertMsg
    /// and records its plug-in as the document's most recent effect.
    static void InsertIntoParent(const EffectPtr& effect, const EffectParent& parent, std::size_t index,
                                 const std::shared_ptr<CommonModel>& model);
    /// Takes the effect out of the owner's list at the position it has now, posts a RemoveMsg
    /// with it and leaves the effect without owner. An effect that is no longer there changes
    /// nothing.
    static void RemoveFromParent(const EffectPtr& effect, const EffectParent& parent,
                                 const std::shared_ptr<CommonModel>& model);
    /// The number of effects in the owner's list of the effect's category.
    static std::size_t EffectCount(const EffectParent& parent, const ledra::EffectInstance& effect);
    /// The effect's position there; std::logic_error "Effect was not found in its parent." when
    /// it is not there.
    static std::size_t EffectIndex(const EffectParent& parent, const EffectPtr& effect);
    static qvtl::QvID ParentID(const EffectParent& parent);

    /// Plans a reset of every layer picker of the effect that makes no sense on `layer`: a pick
    /// of the layer itself, of a layer its composite shot does not hold, of a grade layer above
    /// which the layer does not lie.
    static void PlanLayerPickerResets(ChildPlan& plan, const std::shared_ptr<CommonModel>& model,
                                      const EffectPtr& effect, const ledra::AbstractLayer& layer);
    /// Plans a reset of every mask picker of the effect that names a mask the owner does not
    /// hold (the text paths stay picked; sound clips keep every pick).
    static void PlanMaskPickerResets(ChildPlan& plan, const EffectPtr& effect, const EffectParent& parent);

protected:
    EffectInstanceCmd(const std::shared_ptr<CommonModel>& model, const EffectPtr& effect, const EffectParent& parent,
                      std::size_t index, const QString& text, QUndoCommand* parentCommand);
};

} // namespace kesp::ui::common
