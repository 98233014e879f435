#pragma once

#include <memory>

namespace kesp::ledra {
class AbstractAsset;
}

namespace kesp::ui::composition {

class CompositionModel;

/// Edits of a composite shot started from its panel; each is one undo step.
class CompositionTools {
public:
    /// "Set In/Out Points To Contents": from the first layer's start to the last layer's end.
    /// Nothing without layers.
    static void SetInOutToContents(const std::shared_ptr<CompositionModel>& model);
    /// "Set In/Out Points To View".
    static void SetInOutToView(const std::shared_ptr<CompositionModel>& model, int firstFrame, int lastFrame);
    /// "Insert Layer": a layer of the asset from `startFrame`, as long as the asset (a picture or
    /// a plane as long as the shot, cut at the shot's end), above the top-most selected layer or
    /// on top without a selection. std::out_of_range "Index to insert layer is out of range."
    /// when that index is beyond the layer list.
    static void InsertLayer(const std::shared_ptr<CompositionModel>& model,
                            const std::shared_ptr<ledra::AbstractAsset>& asset, int startFrame);
};

} // namespace kesp::ui::composition
