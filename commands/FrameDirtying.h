#pragma once

#include "engines/ledra/core/FrameBlockList.h"

#include "qvtl/QvID.h"

#include <memory>

namespace kesp::ledra {
class AbstractLayer;
class TextBox;
} // namespace kesp::ledra

namespace kesp::ui::common {

class CommonModel;

/// Tells the project of the model's document which rendered frames an edit made stale, so the
/// render caches drop them (the project's dirty-frame receivers). Nothing happens without a
/// project.
namespace FrameDirtying {

/// Every frame that shows the asset: a composite shot over its own length and, through every
/// shot and the editing sequence that nest it, the spans of the layers and clips that show it;
/// for a 3D model or a 3D model animation also the spans of the 3D model layers whose model
/// instances use it.
void AssetChanged(const std::shared_ptr<CommonModel>& model, const qvtl::QvID& asset);
/// Frames of the editing sequence.
void SequenceChanged(const std::shared_ptr<CommonModel>& model, const ledra::FrameBlockList& frames);
/// Frames of a composite shot, and with them the frames that show the shot.
void CompositionChanged(const std::shared_ptr<CommonModel>& model, const qvtl::QvID& shot,
                        const ledra::FrameBlockList& frames);
/// The span of a layer in its composite shot.
void LayerChanged(const std::shared_ptr<CommonModel>& model, const ledra::AbstractLayer& layer);
/// The span of the text layer that shows the box, when a composite shot of the project holds one.
void TextBoxChanged(const std::shared_ptr<CommonModel>& model, const ledra::TextBox* box);

} // namespace FrameDirtying

} // namespace kesp::ui::common
