#pragma once

#include "commands/ChildPlan.h"
#include "common/CommonModelCmd.h"

#include <QCoreApplication>

#include <memory>

namespace kesp::ledra {
class AbstractLayer;
class ClipWindowLayer;
class Effect3DLayer;
class Model3DLayer;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// Sets or clears the layer that the clip window of a 3D model or 3D effect layer hangs on. A
/// compound command: its children set "clipWindowParentLayerID" first and then rewrite the clip
/// window's position, scale and orientation so that it keeps its place in the world at the
/// layer's playhead. "Set Clip Window Parent Layer" or "Clear Clip Window Parent Layer".
class SetClipWindowParentLayerCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(SetClipWindowParentLayerCmd)

protected:
    SetClipWindowParentLayerCmd(const std::shared_ptr<CommonModel>& model,
                                const std::shared_ptr<ledra::ClipWindowLayer>& layer,
                                const std::shared_ptr<ledra::AbstractLayer>& newParent);

private:
    SetClipWindowParentLayerCmd(const std::shared_ptr<CommonModel>& model, bool set, const ChildPlan& children);
    static ChildPlan Children(const std::shared_ptr<CommonModel>& model,
                              const std::shared_ptr<ledra::ClipWindowLayer>& layer,
                              const std::shared_ptr<ledra::AbstractLayer>& newParent);
};

/// The clip window of a 3D model layer.
class SetModel3DClipWindowParentLayerCmd : public SetClipWindowParentLayerCmd {
public:
    SetModel3DClipWindowParentLayerCmd(const std::shared_ptr<CommonModel>& model,
                                       const std::shared_ptr<ledra::Model3DLayer>& layer,
                                       const std::shared_ptr<ledra::AbstractLayer>& newParent);
};

/// The clip window of a 3D effect layer.
class SetEffect3DClipWindowParentLayerCmd : public SetClipWindowParentLayerCmd {
public:
    SetEffect3DClipWindowParentLayerCmd(const std::shared_ptr<CommonModel>& model,
                                        const std::shared_ptr<ledra::Effect3DLayer>& layer,
                                        const std::shared_ptr<ledra::AbstractLayer>& newParent);
};

} // namespace kesp::ui::common
