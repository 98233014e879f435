#pragma once

#include <QString>

#include <memory>

namespace kesp::ledra {
class AbstractLayer;
} // namespace kesp::ledra

namespace kesp::ui::common {

class TreeItem;

/// The camera's own group. Labels are translated in the context "CameraLayerGroupFactory".
class CameraLayerGroupFactory {
public:
    static QString tr(const char* text);
    /// "Lens" (2102, "lens").
    static std::shared_ptr<TreeItem> LensGroup(const std::shared_ptr<ledra::AbstractLayer>& layer);
};

} // namespace kesp::ui::common
