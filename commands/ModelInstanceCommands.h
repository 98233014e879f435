#pragma once

#include "commands/InsertCmdT.h"
#include "commands/MoveCmdT.h"
#include "commands/RemoveCmdT.h"

#include <QCoreApplication>

#include <memory>

namespace kesp::ledra {
class Model3DAnimationAssetInstance;
class Model3DAssetInstance;
class Model3DLayer;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// The list bodies of the 3D model instance commands (a 3D model layer's instances, kind 2700)
/// and of the animation instance commands (a model instance's animations, kind 3100). Inserting
/// connects the item to its assets after its parents are set and before its message; removing
/// posts its message before the parents are cleared; moving neither connects nor disconnects.
class ModelInstanceLists {
public:
    using InstancePtr = std::shared_ptr<ledra::Model3DAssetInstance>;
    using AnimationPtr = std::shared_ptr<ledra::Model3DAnimationAssetInstance>;
    using LayerPtr = std::shared_ptr<ledra::Model3DLayer>;

    static void InsertInstance(const InstancePtr& instance, const LayerPtr& layer, std::size_t index,
                               const std::shared_ptr<CommonModel>& model);
    static void RemoveInstance(const InstancePtr& instance, const LayerPtr& layer, std::size_t index,
                               const std::shared_ptr<CommonModel>& model);
    static void MoveInstance(const InstancePtr& instance, const LayerPtr& from, std::size_t fromIndex,
                             const LayerPtr& to, std::size_t toIndex, const std::shared_ptr<CommonModel>& model);
    static void InsertAnimation(const AnimationPtr& animation, const InstancePtr& instance, std::size_t index,
                                const std::shared_ptr<CommonModel>& model);
    static void RemoveAnimation(const AnimationPtr& animation, const InstancePtr& instance, std::size_t index,
                                const std::shared_ptr<CommonModel>& model);
    static void MoveAnimation(const AnimationPtr& animation, const InstancePtr& from, std::size_t fromIndex,
                              const InstancePtr& to, std::size_t toIndex, const std::shared_ptr<CommonModel>& model);
};

class InsertModelInstanceCmd : public InsertCmdT<ModelInstanceLists::InstancePtr, ModelInstanceLists::LayerPtr> {
    Q_DECLARE_TR_FUNCTIONS(InsertModelInstanceCmd)

public:
    /// Throws std::out_of_range "Index to insert 3D model instance is out of range." (nothing built).
    InsertModelInstanceCmd(const std::shared_ptr<CommonModel>& model, const ModelInstanceLists::InstancePtr& instance,
                           const ModelInstanceLists::LayerPtr& layer, std::size_t index);
    void OnRedo() override;
    void OnUndo() override;
};

class RemoveModelInstanceCmd : public RemoveCmdT<ModelInstanceLists::InstancePtr, ModelInstanceLists::LayerPtr> {
    Q_DECLARE_TR_FUNCTIONS(RemoveModelInstanceCmd)

public:
    /// Throws std::logic_error "Item was not found in its parent's list." (nothing built).
    RemoveModelInstanceCmd(const std::shared_ptr<CommonModel>& model, const ModelInstanceLists::InstancePtr& instance,
                           const ModelInstanceLists::LayerPtr& layer, QUndoCommand* parent = nullptr);
    void OnRedo() override;
    void OnUndo() override;
};

class MoveModelInstanceCmd : public MoveCmdT<ModelInstanceLists::InstancePtr, ModelInstanceLists::LayerPtr> {
    Q_DECLARE_TR_FUNCTIONS(MoveModelInstanceCmd)

public:
    /// Throws std::logic_error "3D model instance was not found at the source index." or
    /// std::out_of_range "Index to move 3D model instance to is out of range." (nothing built).
    /// A node of the instance that picks the target layer ("parentLayerID") would pick its own
    /// layer: a child clears that pick first (undo restores it after the instance is back).
    MoveModelInstanceCmd(const std::shared_ptr<CommonModel>& model, const ModelInstanceLists::InstancePtr& instance,
                         const ModelInstanceLists::LayerPtr& sourceLayer, std::size_t sourceIndex,
                         const ModelInstanceLists::LayerPtr& targetLayer, std::size_t targetIndex);
    void OnRedo() override;
    void OnUndo() override;

private:
    void AddLayerPickerClearing();
};

class InsertModelAnimationInstanceCmd
    : public InsertCmdT<ModelInstanceLists::AnimationPtr, ModelInstanceLists::InstancePtr> {
    Q_DECLARE_TR_FUNCTIONS(InsertModelAnimationInstanceCmd)

public:
    /// Throws std::out_of_range "Index to insert 3D model animation instance is out of range."
    InsertModelAnimationInstanceCmd(const std::shared_ptr<CommonModel>& model,
                                    const ModelInstanceLists::AnimationPtr& animation,
                                    const ModelInstanceLists::InstancePtr& instance, std::size_t index);
    void OnRedo() override;
    void OnUndo() override;
};

class RemoveModelAnimationInstanceCmd
    : public RemoveCmdT<ModelInstanceLists::AnimationPtr, ModelInstanceLists::InstancePtr> {
    Q_DECLARE_TR_FUNCTIONS(RemoveModelAnimationInstanceCmd)

public:
    /// Throws std::logic_error "Item was not found in its parent's list." (nothing built).
    RemoveModelAnimationInstanceCmd(const std::shared_ptr<CommonModel>& model,
                                    const ModelInstanceLists::AnimationPtr& animation,
                                    const ModelInstanceLists::InstancePtr& instance, QUndoCommand* parent = nullptr);
    void OnRedo() override;
    void OnUndo() override;
};

class MoveModelAnimationInstanceCmd
    : public MoveCmdT<ModelInstanceLists::AnimationPtr, ModelInstanceLists::InstancePtr> {
    Q_DECLARE_TR_FUNCTIONS(MoveModelAnimationInstanceCmd)

public:
    MoveModelAnimationInstanceCmd(const std::shared_ptr<CommonModel>& model,
                                  const ModelInstanceLists::AnimationPtr& animation,
                                  const ModelInstanceLists::InstancePtr& sourceInstance, std::size_t sourceIndex,
                                  const ModelInstanceLists::InstancePtr& targetInstance, std::size_t targetIndex);
    void OnRedo() override;
    void OnUndo() override;
};

} // namespace kesp::ui::common
