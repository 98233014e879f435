#pragma once

#include "commands/InsertCmdT.h"
#include "commands/RemoveCmdT.h"
#include "commands/particles/EmitterVariant.h"
#include "common/DataType.h"
#include "engines/ledra/observe/ListChangeObserver.h"

#include <cstddef>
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

/// The list of `Parent` that holds items of kind `Item`, and the parent's identifier. The parent
/// of a particle system is an EmitterVariant; the other parents are shared pointers.
ledra::ListChangeObserver<std::shared_ptr<pyxa::Force>>& ParticleListOf(const std::shared_ptr<pyxa::Particle3DEffect>&,
                                                                        const pyxa::Force*);
ledra::ListChangeObserver<std::shared_ptr<pyxa::Deflector>>& ParticleListOf(
    const std::shared_ptr<pyxa::Particle3DEffect>&, const pyxa::Deflector*);
ledra::ListChangeObserver<std::shared_ptr<pyxa::RootEmitterSystem>>& ParticleListOf(
    const std::shared_ptr<pyxa::Particle3DEffect>&, const pyxa::RootEmitterSystem*);
ledra::ListChangeObserver<std::shared_ptr<pyxa::FreeEmitterSystem>>& ParticleListOf(
    const std::shared_ptr<pyxa::RootEmitterSystem>&, const pyxa::FreeEmitterSystem*);
ledra::ListChangeObserver<std::shared_ptr<pyxa::ParticleSystem>>& ParticleListOf(const EmitterVariant&,
                                                                                 const pyxa::ParticleSystem*);
qvtl::QvID ParticleParentID(const std::shared_ptr<pyxa::Particle3DEffect>& effect);
qvtl::QvID ParticleParentID(const std::shared_ptr<pyxa::RootEmitterSystem>& emitter);
qvtl::QvID ParticleParentID(const EmitterVariant& emitter);

/// The two list changes every particle command is made of. `model` may be null: the lists and
/// the parent identifiers change, no message goes out. A position that does not hold the item
/// (or lies past the list) is left alone, so that no other object is touched.
template <class Item, class Parent>
struct ParticleListChange {
    /// Inserts at `index` (the count appends), records the parent, posts InsertMsg `kind`.
    static void Put(CommonModel* model, int kind, const std::shared_ptr<Item>& item, const Parent& parent,
                    std::size_t index);
    /// Erases at `index`, posts RemoveMsg `kind` (selection flag 0), then forgets the parent, so
    /// that observers of the message still read the former holder.
    static void Take(CommonModel* model, int kind, const std::shared_ptr<Item>& item, const Parent& parent,
                     std::size_t index);
    /// Erases at the source, inserts at the target (counted after the erase), records the
    /// target parent and posts MoveMsg `kind` with list field `field`.
    static void Move(CommonModel* model, int kind, int field, const std::shared_ptr<Item>& item, const Parent& from,
                     std::size_t fromIndex, const Parent& to, std::size_t toIndex);
};

/// An insert of a particle part of DataType `Kind` into its parent's list at a fixed index:
/// redo puts it in, undo takes it out. A position past the end throws std::out_of_range "Index
/// to insert is out of range." before anything is built.
template <class Item, class Parent, int Kind>
class ParticleInsertCmdT : public InsertCmdT<std::shared_ptr<Item>, Parent> {
public:
    ParticleInsertCmdT(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<Item>& item,
                       const Parent& parent, std::size_t index, const QString& text);

    void OnRedo() override;
    void OnUndo() override;
};

/// A removal of a particle part of DataType `Kind` from its parent's list, at the first
/// position that holds the very object (std::logic_error when none does): redo takes it out,
/// undo puts the same object back.
template <class Item, class Parent, int Kind>
class ParticleRemoveCmdT : public RemoveCmdT<std::shared_ptr<Item>, Parent> {
public:
    ParticleRemoveCmdT(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<Item>& item,
                       const Parent& parent, const QString& text);

    void OnRedo() override;
    void OnUndo() override;
};

/// "Insert Force"
class InsertForceCmd : public ParticleInsertCmdT<pyxa::Force, std::shared_ptr<pyxa::Particle3DEffect>, TypeForce> {
public:
    InsertForceCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<pyxa::Force>& force,
                   const std::shared_ptr<pyxa::Particle3DEffect>& effect, std::size_t index);
};

/// "Remove Force"
class RemoveForceCmd : public ParticleRemoveCmdT<pyxa::Force, std::shared_ptr<pyxa::Particle3DEffect>, TypeForce> {
public:
    RemoveForceCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<pyxa::Force>& force,
                   const std::shared_ptr<pyxa::Particle3DEffect>& effect);
};

/// "Insert Deflector"
class InsertDeflectorCmd
    : public ParticleInsertCmdT<pyxa::Deflector, std::shared_ptr<pyxa::Particle3DEffect>, TypeDeflector> {
public:
    InsertDeflectorCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<pyxa::Deflector>& deflector,
                       const std::shared_ptr<pyxa::Particle3DEffect>& effect, std::size_t index);
};

/// "Remove Deflector"
class RemoveDeflectorCmd
    : public ParticleRemoveCmdT<pyxa::Deflector, std::shared_ptr<pyxa::Particle3DEffect>, TypeDeflector> {
public:
    RemoveDeflectorCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<pyxa::Deflector>& deflector,
                       const std::shared_ptr<pyxa::Particle3DEffect>& effect);
};

/// "Insert Emitter"
class InsertRootEmitterSystemCmd
    : public ParticleInsertCmdT<pyxa::RootEmitterSystem, std::shared_ptr<pyxa::Particle3DEffect>, TypeEmitter> {
public:
    InsertRootEmitterSystemCmd(const std::shared_ptr<CommonModel>& model,
                               const std::shared_ptr<pyxa::RootEmitterSystem>& emitter,
                               const std::shared_ptr<pyxa::Particle3DEffect>& effect, std::size_t index);
};

/// "Remove Emitter"
class RemoveRootEmitterSystemCmd
    : public ParticleRemoveCmdT<pyxa::RootEmitterSystem, std::shared_ptr<pyxa::Particle3DEffect>, TypeEmitter> {
public:
    RemoveRootEmitterSystemCmd(const std::shared_ptr<CommonModel>& model,
                               const std::shared_ptr<pyxa::RootEmitterSystem>& emitter,
                               const std::shared_ptr<pyxa::Particle3DEffect>& effect);
};

/// "Insert Mobile Emitter"
class InsertFreeEmitterSystemCmd
    : public ParticleInsertCmdT<pyxa::FreeEmitterSystem, std::shared_ptr<pyxa::RootEmitterSystem>, TypeMobileEmitter> {
public:
    InsertFreeEmitterSystemCmd(const std::shared_ptr<CommonModel>& model,
                               const std::shared_ptr<pyxa::FreeEmitterSystem>& emitter,
                               const std::shared_ptr<pyxa::RootEmitterSystem>& root, std::size_t index);
};

/// "Remove Mobile Emitter"
class RemoveFreeEmitterSystemCmd
    : public ParticleRemoveCmdT<pyxa::FreeEmitterSystem, std::shared_ptr<pyxa::RootEmitterSystem>, TypeMobileEmitter> {
public:
    RemoveFreeEmitterSystemCmd(const std::shared_ptr<CommonModel>& model,
                               const std::shared_ptr<pyxa::FreeEmitterSystem>& emitter,
                               const std::shared_ptr<pyxa::RootEmitterSystem>& root);
};

/// "Insert Particle System": into the list of a root or a mobile emitter.
class InsertParticleSystemCmd : public ParticleInsertCmdT<pyxa::ParticleSystem, EmitterVariant, TypeParticleSystem> {
public:
    InsertParticleSystemCmd(const std::shared_ptr<CommonModel>& model,
                            const std::shared_ptr<pyxa::ParticleSystem>& system, const EmitterVariant& emitter,
                            std::size_t index);
};

/// "Remove Particle System": out of a root or a mobile emitter.
class RemoveParticleSystemCmd : public ParticleRemoveCmdT<pyxa::ParticleSystem, EmitterVariant, TypeParticleSystem> {
public:
    RemoveParticleSystemCmd(const std::shared_ptr<CommonModel>& model,
                            const std::shared_ptr<pyxa::ParticleSystem>& system, const EmitterVariant& emitter);
};

/// The insertion of a copy right after `original` in its parent's list, as the duplicates
/// push (std::logic_error when the parent does not hold `original`).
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
                                         const EmitterVariant& parent);
AbstractCommand* InsertParticleItemAfter(const std::shared_ptr<CommonModel>& model,
                                         const std::shared_ptr<pyxa::Deflector>& copy,
                                         const std::shared_ptr<pyxa::Deflector>& original,
                                         const std::shared_ptr<pyxa::Particle3DEffect>& parent);
AbstractCommand* InsertParticleItemAfter(const std::shared_ptr<CommonModel>& model,
                                         const std::shared_ptr<pyxa::Force>& copy,
                                         const std::shared_ptr<pyxa::Force>& original,
                                         const std::shared_ptr<pyxa::Particle3DEffect>& parent);

} // namespace kesp::ui::common
