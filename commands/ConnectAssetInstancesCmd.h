#pragma once

#include "common/CommonModelCmd.h"
#include "qvtl/QvID.h"

#include <QCoreApplication>

#include <memory>
#include <vector>

namespace kesp::ledra {
class CompositionAsset;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// "Connect Asset Instances": after composite shots were pasted into a project whose assets may
/// differ, lists their asset layers and 3D model instances with their assets (redo) and takes
/// them off again (undo). The constructor first repairs each shot, outside undo: asset layers,
/// model instances and animation instances whose asset the project lacks are removed, and layer
/// picks of the removed layers are cleared.
class ConnectAssetInstancesCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(ConnectAssetInstancesCmd)

public:
    /// Identifiers that name no composite shot of the project are skipped.
    ConnectAssetInstancesCmd(const std::shared_ptr<CommonModel>& model,
                             const std::vector<qvtl::QvID>& compositeShotIDs);

    void OnRedo() override;
    void OnUndo() override;

    const std::vector<std::shared_ptr<ledra::CompositionAsset>>& Compositions() const { return m_compositions; }

private:
    std::vector<std::shared_ptr<ledra::CompositionAsset>> m_compositions;
};

} // namespace kesp::ui::common
