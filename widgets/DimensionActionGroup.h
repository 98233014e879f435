#pragma once

#include "engines/ledra/core/Enumerations.h"

#include <QActionGroup>

#include <memory>
#include <vector>

namespace kesp::ledra {
class AbstractLayer;
class AssetList;
} // namespace kesp::ledra

namespace kesp::ui::common {

class CommonModel;

/// The dimension of the selected layers (2D, 3D plane, 3D unrolled) as an exclusive group with
/// a hidden none entry, checked when the layers share no dimension. Only the entries that some
/// selected layer can take are shown. It changes no layer: choosing an entry emits
/// SignalDimensionsChanged for the owner to apply.
class DimensionActionGroup : public QActionGroup {
    Q_OBJECT

public:
    explicit DimensionActionGroup(QObject* parent);
    ~DimensionActionGroup() override;

    /// Reads the selected layers of a composite-shot model; true when an entry is shown.
    bool Update(const std::shared_ptr<CommonModel>& model);
    /// `assets` tells which asset layers show a composite shot (3D unrolled is offered only for
    /// those); without it no asset layer counts as one.
    bool UpdateFromLayers(const std::vector<std::shared_ptr<ledra::AbstractLayer>>& layers,
                          const ledra::AssetList* assets = nullptr);
    /// Checks the entry of `value`, or the none entry when no entry has it.
    void SetCheckedValue(int value);

signals:
    void SignalDimensionsChanged(ledra::LayerDimensions dimensions);

private:
    void OnTriggered();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
