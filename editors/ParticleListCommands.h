#pragma once

#include "commands/ListItemCmdT.h"
#include "editors/EmitterVariant.h"
#include "engines/ledra/observe/ListChangeObserver.h"

#include <memory>

namespace kesp::pyxa {
class Deflector;
class FreeEmitterSystem;
class Force;
class Particle3DEffect;
class ParticleSystem;
class RootEmitterSystem;
} // namespace kesp::pyxa

namespace kesp::ui::common {

/// Puts one particle part into, or takes it out of, a list of its parent (the list `listOf`
/// gives), at an index fixed when the command is built; each change posts the insert or remove
/// message of `kind`. Redo inserts or removes, undo does the other.
template <class Item, class Parent>
class ParticleItemCmdT : public ListItemCmdT<std::shared_ptr<Item>, std::shared_ptr<Parent>> {
public:
    using List = ledra::ListChangeObserver<std::shared_ptr<Item>>;
    using ListOf = List& (*)(Parent&);
    enum Change { Insert, Remove };

    /// Removing an item the list does not hold throws std::logic_error "Item was not found in
    /// its parent's list."; inserting past the end std::out_of_range "Index to insert is out of
    /// range." (nothing built).
    ParticleItemCmdT(const std::shared_ptr<CommonModel>& model, Change change, const std::shared_ptr<Item>& item,
                     const std::shared_ptr<Parent>& parent, ListOf listOf, std::size_t index, int kind,
                     const QString& text, QUndoCommand* parentCommand);

    void OnRedo() override;
    void OnUndo() override;

private:
    void Put();
    void Take();

    Change m_change;
    ListOf m_listOf;
    int m_kind;
};

using ParticleEffectEmitterCmd = ParticleItemCmdT<pyxa::RootEmitterSystem, pyxa::Particle3DEffect>;
using MobileEmitterCmd = ParticleItemCmdT<pyxa::FreeEmitterSystem, pyxa::RootEmitterSystem>;
using RootParticleSystemCmd = ParticleItemCmdT<pyxa::ParticleSystem, pyxa::RootEmitterSystem>;
using MobileParticleSystemCmd = ParticleItemCmdT<pyxa::ParticleSystem, pyxa::FreeEmitterSystem>;
using ParticleDeflectorCmd = ParticleItemCmdT<pyxa::Deflector, pyxa::Particle3DEffect>;
using ParticleForceCmd = ParticleItemCmdT<pyxa::Force, pyxa::Particle3DEffect>;

/// The insertion of a copy right after `original` in its parent's list, as the duplicates
/// push: "Insert Emitter", "Insert Mobile Emitter", "Insert Particle System", "Insert
/// Deflector", "Insert Force".
AbstractCommand* InsertParticleItemAfter(const std::shared_ptr<CommonModel>& model,
                                         const std::shared_ptr<pyxa::RootEmitterSystem>& copy,
                                         const std::shared_ptr<pyxa::RootEmitterSystem>& original,
                                         const std::shared_ptr<pyxa::Particle3DEffect>& parent);
AbstractCommand* InsertParticleItemAfter(const std::shared_ptr<CommonModel>& model,
                                         const std::shared_ptr<pyxa::FreeEmitterSystem>& copy,
                                         const std::shared_ptr<pyxa::FreeEmitterSystem>& original,
                                         const std::shared_ptr<pyxa::RootEmitterSystem>& parent);
AbstractCommand* InsertParticleItemAfter(const std::shared_ptr<CommonModel>& model,
                                         const std::shared_ptr<pyxa::ParticleSystem>& copy,
                                         const std::shared_ptr<pyxa::ParticleSystem>& original,
                                         const std::shared_ptr<pyxa::RootEmitterSystem>& parent);
AbstractCommand* InsertParticleItemAfter(const std::shared_ptr<CommonModel>& model,
                                         const std::shared_ptr<pyxa::ParticleSystem>& copy,
                                         const std::shared_ptr<pyxa::ParticleSystem>& original,
                                         const std::shared_ptr<pyxa::FreeEmitterSystem>& parent);
AbstractCommand* InsertParticleItemAfter(const std::shared_ptr<CommonModel>& model,
                                         const std::shared_ptr<pyxa::Deflector>& copy,
                                         const std::shared_ptr<pyxa::Deflector>& original,
                                         const std::shared_ptr<pyxa::Particle3DEffect>& parent);
AbstractCommand* InsertParticleItemAfter(const std::shared_ptr<CommonModel>& model,
                                         const std::shared_ptr<pyxa::Force>& copy,
                                         const std::shared_ptr<pyxa::Force>& original,
                                         const std::shared_ptr<pyxa::Particle3DEffect>& parent);

/// "Insert Deflector": a deflector into its particle effect's list at `index`.
class InsertDeflectorCmd : public ParticleItemCmdT<pyxa::Deflector, pyxa::Particle3DEffect> {
public:
    InsertDeflectorCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<pyxa::Deflector>& deflector,
                       const std::shared_ptr<pyxa::Particle3DEffect>& effect, std::size_t index,
                       QUndoCommand* parent = nullptr);
};

/// "Insert Force": a force into its particle effect's list at `index`.
class InsertForceCmd : public ParticleItemCmdT<pyxa::Force, pyxa::Particle3DEffect> {
public:
    InsertForceCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<pyxa::Force>& force,
                   const std::shared_ptr<pyxa::Particle3DEffect>& effect, std::size_t index,
                   QUndoCommand* parent = nullptr);
};

/// "Insert Emitter": a root emitter into its particle effect's list at `index`.
class InsertRootEmitterSystemCmd : public ParticleItemCmdT<pyxa::RootEmitterSystem, pyxa::Particle3DEffect> {
public:
    InsertRootEmitterSystemCmd(const std::shared_ptr<CommonModel>& model,
                               const std::shared_ptr<pyxa::RootEmitterSystem>& emitter,
                               const std::shared_ptr<pyxa::Particle3DEffect>& effect, std::size_t index,
                               QUndoCommand* parent = nullptr);
};

/// "Insert Mobile Emitter": a mobile emitter into its root emitter's list at `index`.
class InsertFreeEmitterSystemCmd : public ParticleItemCmdT<pyxa::FreeEmitterSystem, pyxa::RootEmitterSystem> {
public:
    InsertFreeEmitterSystemCmd(const std::shared_ptr<CommonModel>& model,
                               const std::shared_ptr<pyxa::FreeEmitterSystem>& emitter,
                               const std::shared_ptr<pyxa::RootEmitterSystem>& root, std::size_t index,
                               QUndoCommand* parent = nullptr);
};

/// "Insert Particle System": a particle system into the list of a root or a mobile emitter at
/// `index`; the change itself is the one child command of the emitter's kind.
class InsertParticleSystemCmd : public CommonModelCmd {
public:
    /// std::out_of_range "Index to insert is out of range." past the end of the list.
    InsertParticleSystemCmd(const std::shared_ptr<CommonModel>& model,
                            const std::shared_ptr<pyxa::ParticleSystem>& system, const EmitterVariant& emitter,
                            std::size_t index, QUndoCommand* parent = nullptr);
};

/// "Remove Emitter": a root emitter out of its particle effect.
class RemoveRootEmitterSystemCmd : public ParticleItemCmdT<pyxa::RootEmitterSystem, pyxa::Particle3DEffect> {
public:
    RemoveRootEmitterSystemCmd(const std::shared_ptr<CommonModel>& model,
                               const std::shared_ptr<pyxa::RootEmitterSystem>& emitter,
                               const std::shared_ptr<pyxa::Particle3DEffect>& effect, QUndoCommand* parent = nullptr);
};

/// "Remove Mobile Emitter": a mobile emitter out of its root emitter.
class RemoveFreeEmitterSystemCmd : public ParticleItemCmdT<pyxa::FreeEmitterSystem, pyxa::RootEmitterSystem> {
public:
    RemoveFreeEmitterSystemCmd(const std::shared_ptr<CommonModel>& model,
                               const std::shared_ptr<pyxa::FreeEmitterSystem>& emitter,
                               const std::shared_ptr<pyxa::RootEmitterSystem>& root, QUndoCommand* parent = nullptr);
};

/// "Remove Particle System": a particle system out of a root or a mobile emitter.
class RemoveParticleSystemCmd : public ParticleItemCmdT<pyxa::ParticleSystem, pyxa::RootEmitterSystem> {
public:
    RemoveParticleSystemCmd(const std::shared_ptr<CommonModel>& model,
                            const std::shared_ptr<pyxa::ParticleSystem>& system,
                            const std::shared_ptr<pyxa::RootEmitterSystem>& emitter, QUndoCommand* parent = nullptr);
};

/// The same for a particle system of a mobile emitter.
class RemoveMobileParticleSystemCmd : public ParticleItemCmdT<pyxa::ParticleSystem, pyxa::FreeEmitterSystem> {
public:
    RemoveMobileParticleSystemCmd(const std::shared_ptr<CommonModel>& model,
                                  const std::shared_ptr<pyxa::ParticleSystem>& system,
                                  const std::shared_ptr<pyxa::FreeEmitterSystem>& emitter,
                                  QUndoCommand* parent = nullptr);
};

/// "Remove Deflector": a deflector out of its particle effect.
class RemoveDeflectorCmd : public ParticleItemCmdT<pyxa::Deflector, pyxa::Particle3DEffect> {
public:
    RemoveDeflectorCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<pyxa::Deflector>& deflector,
                       const std::shared_ptr<pyxa::Particle3DEffect>& effect, QUndoCommand* parent = nullptr);
};

/// "Remove Force": a force out of its particle effect.
class RemoveForceCmd : public ParticleItemCmdT<pyxa::Force, pyxa::Particle3DEffect> {
public:
    RemoveForceCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<pyxa::Force>& force,
                   const std::shared_ptr<pyxa::Particle3DEffect>& effect, QUndoCommand* parent = nullptr);
};

} // namespace kesp::ui::common
