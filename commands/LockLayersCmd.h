#pragma once

#include "common/CommonModelCmd.h"

#include <QCoreApplication>

#include <memory>
#include <set>
#include <vector>

namespace kesp::ledra {
class AbstractLayer;
}

namespace kesp::ui::common {

/// Locks or unlocks a set of layers of a composite shot. Redo gives every layer the requested
/// state, tells the model of each (field 3003) and then clears the selection of every view;
/// undo gives each layer back its own earlier state and leaves the selection alone.
class LockLayersCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(LockLayersCmd)

public:
    /// The layers' earlier states are read here.
    LockLayersCmd(const std::shared_ptr<CommonModel>& model,
                  const std::set<std::shared_ptr<ledra::AbstractLayer>>& layers, bool lock);
    ~LockLayersCmd() override;

    void OnRedo() override;
    void OnUndo() override;

private:
    struct Entry {
        std::shared_ptr<ledra::AbstractLayer> layer;
        bool wasLocked;
        bool lock;
    };
    void Apply(bool redo);

    std::vector<Entry> m_entries;
};

} // namespace kesp::ui::common
