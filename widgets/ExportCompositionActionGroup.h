#pragma once

#include "widgets/ExportArea.h"

#include <QActionGroup>

#include <memory>
#include <set>
#include <vector>

namespace kesp::ledra {
class AbstractAsset;
class AbstractLayer;
class CompositionAsset;
using CompositionAssetPtr = std::shared_ptr<CompositionAsset>;
using LayerPtr = std::shared_ptr<AbstractLayer>;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// The export commands for composite shots: export a whole composite shot, its in-to-out area,
/// or add the selected layers to the export queue. The group only decides what can be
/// exported; the signals carry live objects only.
class ExportCompositionActionGroup : public QActionGroup {
    Q_OBJECT

public:
    explicit ExportCompositionActionGroup(QObject* parent);
    ~ExportCompositionActionGroup() override;

    /// Keeps the composite shots among `assets` that hold layers; true when one does.
    bool Update(const std::vector<std::shared_ptr<ledra::AbstractAsset>>& assets);
    /// Keeps the asset, 3D effect, text and 3D model layers that show pictures or play sound;
    /// true when "Add to Export" is enabled.
    bool UpdateLayers(const std::set<std::shared_ptr<ledra::AbstractLayer>>& layers);

signals:
    void ExportComposition(ledra::CompositionAssetPtr compositionAsset, ExportArea exportArea);
    void ExportLayers(std::set<ledra::LayerPtr> layers);

private:
    void Run(QAction* action);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
