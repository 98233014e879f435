#pragma once

#include "commands/MoveCmdT.h"
#include "commands/particles/EmitterVariant.h"
#include "commands/particles/ParticleListCommands.h"
#include "common/DataType.h"

#include <cstddef>
#include <memory>

namespace kesp::ui::common {

/// A move of a particle part of DataType `Kind` from a position of one parent's list to a
/// position of a list of the same kind (the same parent or another), announced with MoveMsg list
/// field `Field`. The target position counts the target list without the part. A source that
/// does not hold the part throws std::logic_error "Item was not found at the source index.", a
/// target past the end std::out_of_range "Index to move to is out of range."; nothing is built.
template <class Item, class Parent, int Kind, int Field>
class ParticleMoveCmdT : public MoveCmdT<std::shared_ptr<Item>, Parent> {
public:
    ParticleMoveCmdT(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<Item>& item,
                     const Parent& oldParent, std::size_t oldIndex, const Parent& newParent, std::size_t newIndex,
                     const QString& text);

    void OnRedo() override;
    void OnUndo() override;
};

/// "Move Force"
class MoveForceCmd : public ParticleMoveCmdT<pyxa::Force, std::shared_ptr<pyxa::Particle3DEffect>, TypeForce, 4303> {
public:
    MoveForceCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<pyxa::Force>& force,
                 const std::shared_ptr<pyxa::Particle3DEffect>& oldParent, std::size_t oldIndex,
                 const std::shared_ptr<pyxa::Particle3DEffect>& newParent, std::size_t newIndex);
};

/// "Move Deflector"
class MoveDeflectorCmd
    : public ParticleMoveCmdT<pyxa::Deflector, std::shared_ptr<pyxa::Particle3DEffect>, TypeDeflector, 4202> {
public:
    MoveDeflectorCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<pyxa::Deflector>& deflector,
                     const std::shared_ptr<pyxa::Particle3DEffect>& oldParent, std::size_t oldIndex,
                     const std::shared_ptr<pyxa::Particle3DEffect>& newParent, std::size_t newIndex);
};

/// "Move Emitter". In a composite shot or an editing sequence the command also resets, before
/// the move, the emitter's layer pickers whose static value is the layer receiving it (a child
/// command).
class MoveRootEmitterSystemCmd
    : public ParticleMoveCmdT<pyxa::RootEmitterSystem, std::shared_ptr<pyxa::Particle3DEffect>, TypeEmitter, 4103> {
public:
    MoveRootEmitterSystemCmd(const std::shared_ptr<CommonModel>& model,
                             const std::shared_ptr<pyxa::RootEmitterSystem>& emitter,
                             const std::shared_ptr<pyxa::Particle3DEffect>& oldParent, std::size_t oldIndex,
                             const std::shared_ptr<pyxa::Particle3DEffect>& newParent, std::size_t newIndex);
};

/// "Move Mobile Emitter", with the same reset of layer pickers; the receiving layer is the one
/// above the target emitter's tree row (no row: no reset).
class MoveFreeEmitterSystemCmd
    : public ParticleMoveCmdT<pyxa::FreeEmitterSystem, std::shared_ptr<pyxa::RootEmitterSystem>, TypeMobileEmitter,
                              4103> {
public:
    MoveFreeEmitterSystemCmd(const std::shared_ptr<CommonModel>& model,
                             const std::shared_ptr<pyxa::FreeEmitterSystem>& emitter,
                             const std::shared_ptr<pyxa::RootEmitterSystem>& oldParent, std::size_t oldIndex,
                             const std::shared_ptr<pyxa::RootEmitterSystem>& newParent, std::size_t newIndex);
};

/// "Move Particle System (old->new)", between the lists of root and mobile emitters; the text
/// is not translated.
class MoveParticleSystemCmd : public ParticleMoveCmdT<pyxa::ParticleSystem, EmitterVariant, TypeParticleSystem, 4410> {
public:
    MoveParticleSystemCmd(const std::shared_ptr<CommonModel>& model,
                          const std::shared_ptr<pyxa::ParticleSystem>& system, const EmitterVariant& oldParent,
                          std::size_t oldIndex, const EmitterVariant& newParent, std::size_t newIndex);
};

} // namespace kesp::ui::common
