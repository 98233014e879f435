#pragma once

#include <memory>

namespace kesp::ledra {
class AbstractAsset;
class AbstractLayer;
class AssetLayer;
class CompositionAsset;
class Project;
class AudioVideoSettings;
class LightLayer;
class TextLayer;
} // namespace kesp::ledra

class QMimeData;

namespace kesp::ui::composition {

class CompositionModel;

/// New layers with the editor's defaults, the same wherever they are made.
namespace LayerFactory {

/// A point light "New Light" over the whole shot of `settings`, standing over the frame's centre
/// halfway between the frame's plane and a new camera (`common::NewLayers::NewCamera`), so that
/// it lights the 3D layers at depth 0 as soon as it is made.
std::shared_ptr<ledra::LightLayer> NewLight(const ledra::AudioVideoSettings& settings);

/// A layer of `asset` for the shot `target`, from frame 0, as long as the asset at the shot's
/// rate (a trimmer clip: its trimmed range, the layer showing the range's first frame first).
/// Null when the asset gives nothing to insert there (offline, or a shot that shows `target`).
std::shared_ptr<ledra::AssetLayer> NewAssetLayer(const std::shared_ptr<ledra::Project>& project,
                                                 const std::shared_ptr<ledra::AbstractAsset>& asset,
                                                 const std::shared_ptr<ledra::CompositionAsset>& target,
                                                 bool fromTrimmer);

/// A text layer "New Text" of that text area size in that text mode (0 point text, 1
/// paragraph text), over the whole shot; its text holds one paragraph token of the
/// justification and no characters.
std::shared_ptr<ledra::TextLayer> NewText(const ledra::AudioVideoSettings& settings, int justification, int width,
                                          int height, int textMode);

/// Whether Paste can put something of `data` into the model's shot with its current selection:
/// copied layers always (they go on top); masks onto a selected row of a layer that takes masks;
/// trackers onto a layer that takes them or a selected tracker or tracks group; 3D model
/// instances onto a selected 3D model layer, instance or models group; their animations onto an
/// instance, an animations group or an animation; effects when a selected layer, or the layer
/// owning a selected effect or group of the copied family, takes one of the installed plug-ins of
/// the copied identifier list; particle parts onto the emitters, systems and groups that hold
/// them; motion paths onto a selected path row; properties onto a selected property row; text
/// (plain or tokens) onto a selected text layer. False for null data or data without formats.
/// Reads only the plug-in identifier list; creates nothing.
bool CanPasteMimeData(const std::shared_ptr<CompositionModel>& model, const QMimeData* data);

/// Whether the panel's Paste can act: while a text layer is edited in the viewer, text only
/// (it goes into the edited text); otherwise `CanPasteMimeData`.
bool CanCreateFromMimeData(const std::shared_ptr<CompositionModel>& model, const QMimeData* data);

} // namespace LayerFactory

} // namespace kesp::ui::composition
