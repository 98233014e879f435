#pragma once

#include <QString>

#include <memory>

namespace kesp::ledra {
class AbstractLayer;
} // namespace kesp::ledra

namespace kesp::ui::common {

class TreeItem;

/// The light's own group. Labels are translated in the context "LightLayerGroupFactory".
class LightLayerGroupFactory {
public:
    static QString tr(const char* text);
    /// "Light" (2102, "light").
    static std::shared_ptr<TreeItem> LightGroup(const std::shared_ptr<ledra::AbstractLayer>& layer);
};

} // namespace kesp::ui::common
