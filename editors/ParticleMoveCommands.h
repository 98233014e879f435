#pragma once

#include "common/CommonModelCmd.h"
#include "editors/EmitterVariant.h"
#include "engines/ledra/observe/ListChangeObserver.h"

#include <QCoreApplication>

#include <cstddef>
#include <functional>
#include <memory>

namespace kesp::pyxa {
class Deflector;
class Force;
class FreeEmitterSystem;
class Particle3DEffect;
class ParticleSystem;
class RootEmitterSystem;
} // namespace kesp::pyxa

namespace kesp::ui::common {

/// Moves one particle part from a place in its parent's list to a place in a list of the same
/// kind (in the same parent or another): redo takes it out at the source index and puts it in at
/// the target index, undo does the reverse. The target index counts the target list without the
/// part. Each change posts the remove and insert messages of `kind`; a part whose parent
/// identifier named the source parent names the target parent while it is there.
template <class Item>
class MoveParticlePartCmdT : public CommonModelCmd {
public:
    using List = ledra::ListChangeObserver<std::shared_ptr<Item>>;
    /// A list and the identifier of the object that holds it.
    struct Place {
        std::function<List&()> list;
        qvtl::QvID parentId;
    };

    /// std::logic_error "Item was not found at the source index." when the source index does not
    /// hold the part, std::out_of_range "Index to move to is out of range." when the target index
    /// lies past the end of the target list once the part has left it; nothing is built then.
    MoveParticlePartCmdT(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<Item>& item,
                         const Place& source, std::size_t sourceIndex, const Place& target, std::size_t targetIndex,
                         int kind, const QString& text);

    void OnRedo() override;
    void OnUndo() override;

private:
    void Move(const Place& from, std::size_t fromIndex, const Place& to, std::size_t toIndex);

    std::shared_ptr<Item> m_item;
    Place m_source;
    std::size_t m_sourceIndex;
    Place m_target;
    std::size_t m_targetIndex;
    int m_kind;
};

/// "Move Emitter": a root emitter between the emitter lists of particle effects.
class MoveRootEmitterSystemCmd : public MoveParticlePartCmdT<pyxa::RootEmitterSystem> {
    Q_DECLARE_TR_FUNCTIONS(MoveRootEmitterSystemCmd)

public:
    MoveRootEmitterSystemCmd(const std::shared_ptr<CommonModel>& model,
                             const std::shared_ptr<pyxa::RootEmitterSystem>& emitter,
                             const std::shared_ptr<pyxa::Particle3DEffect>& source, std::size_t sourceIndex,
                             const std::shared_ptr<pyxa::Particle3DEffect>& target, std::size_t targetIndex);
};

/// "Move Deflector": a deflector between the deflector lists of particle effects.
class MoveDeflectorCmd : public MoveParticlePartCmdT<pyxa::Deflector> {
    Q_DECLARE_TR_FUNCTIONS(MoveDeflectorCmd)

public:
    MoveDeflectorCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<pyxa::Deflector>& deflector,
                     const std::shared_ptr<pyxa::Particle3DEffect>& source, std::size_t sourceIndex,
                     const std::shared_ptr<pyxa::Particle3DEffect>& target, std::size_t targetIndex);
};

/// "Move Force": a force between the force lists of particle effects.
class MoveForceCmd : public MoveParticlePartCmdT<pyxa::Force> {
    Q_DECLARE_TR_FUNCTIONS(MoveForceCmd)

public:
    MoveForceCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<pyxa::Force>& force,
                 const std::shared_ptr<pyxa::Particle3DEffect>& source, std::size_t sourceIndex,
                 const std::shared_ptr<pyxa::Particle3DEffect>& target, std::size_t targetIndex);
};

/// "Move Mobile Emitter": a mobile emitter between the lists of root emitters.
class MoveFreeEmitterSystemCmd : public MoveParticlePartCmdT<pyxa::FreeEmitterSystem> {
    Q_DECLARE_TR_FUNCTIONS(MoveFreeEmitterSystemCmd)

public:
    MoveFreeEmitterSystemCmd(const std::shared_ptr<CommonModel>& model,
                             const std::shared_ptr<pyxa::FreeEmitterSystem>& emitter,
                             const std::shared_ptr<pyxa::RootEmitterSystem>& source, std::size_t sourceIndex,
                             const std::shared_ptr<pyxa::RootEmitterSystem>& target, std::size_t targetIndex);
};

/// "Move Particle System": a particle system between the lists of root and mobile emitters.
class MoveParticleSystemCmd : public MoveParticlePartCmdT<pyxa::ParticleSystem> {
    Q_DECLARE_TR_FUNCTIONS(MoveParticleSystemCmd)

public:
    MoveParticleSystemCmd(const std::shared_ptr<CommonModel>& model,
                          const std::shared_ptr<pyxa::ParticleSystem>& system, const EmitterVariant& source,
                          std::size_t sourceIndex, const EmitterVariant& target, std::size_t targetIndex);
};

} // namespace kesp::ui::common
