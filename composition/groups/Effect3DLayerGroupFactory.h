#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace kesp::ledra {
class Abstract3DEffect;
class AbstractLayer;
} // namespace kesp::ledra

namespace kesp::ui::common {

class TreeItem;

/// The groups of a 3D effect layer that come from its effect. Labels are translated in the context
/// "Effect3DLayerGroupFactory", the built-in effects' groups in their own.
class Effect3DLayerGroupFactory {
public:
    static QString tr(const char* text);
    /// The clip window of a 3D effect layer (1713, "clipWindow").
    static std::shared_ptr<TreeItem> ClipWindowGroup(const std::shared_ptr<ledra::AbstractLayer>& layer);
    /// The groups of the layer's built-in 3D effect, keyed by the effect's identifier, in order;
    /// none for an effect of another kind.
    static std::vector<std::shared_ptr<TreeItem>> EffectGroups(const std::shared_ptr<ledra::Abstract3DEffect>& effect);
};

} // namespace kesp::ui::common
