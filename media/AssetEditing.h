#pragma once

#include "common/AssetInfo.h"

#include <functional>
#include <memory>

class QWidget;

namespace kesp::ledra {
class AbstractAsset;
class CompositionAsset;
class Model3DAsset;
} // namespace kesp::ledra

namespace kesp::ui::common {

class CommonModel;

/// The glue between an asset's settings and the undo commands.
namespace AssetEditing {

/// Opens the settings dialog of the asset's kind (media, still image, plane, composite shot, 3D
/// model, 3D model animation) and turns its result into one undo step; Cancel changes nothing.
/// The media, image and animation dialogs can relink the asset (`RelinkFromDialog`) and then
/// read it again; the 3D model dialog's "Import Maps" imports the maps of the copy it edits
/// (`ImportMaps`), a step of its own.
void EditAsset(const std::shared_ptr<ledra::AbstractAsset>& asset, const std::shared_ptr<CommonModel>& model,
               QWidget* widget);

/// Asks for a replacement of the asset's file (media, image or 3D model animation; reason 2 when
/// the file is missing, 0 otherwise) and relinks it as one undo step. False when the asset has
/// no file or no file was chosen.
bool RelinkFromDialog(const std::shared_ptr<ledra::AbstractAsset>& asset, const std::shared_ptr<CommonModel>& model,
                      QWidget* parent);

/// Pushes the composite shot's new settings ("Edit Composite Shot"); when its size changed and an
/// OpenGL context is current, warns on the main window once if the video card cannot hold a
/// frame buffer of the new size at the project's bit depth and antialiasing.
void ApplyCompositionSettings(const std::shared_ptr<CommonModel>& model,
                              const std::shared_ptr<ledra::CompositionAsset>& asset, const CompositionAssetInfo& info);

/// With an OpenGL context current and a main window, warns on it once when the video card
/// cannot hold a frame buffer of that size at the project's bit depth and antialiasing.
void WarnWhenBufferDoesNotFit(const std::shared_ptr<CommonModel>& model, int width, int height);

/// The question `ApplyCompositionSettings` asks of the card (antialiasing mode, width, height,
/// bit depth); the renderer's `GlarnOpenGLInfo::IsBufferSupported` unless replaced (tests give
/// their own answer; an empty function restores the renderer's).
using BufferCheck = std::function<bool(int antialiasingMode, int width, int height, int bitDepth)>;
void SetBufferCheck(BufferCheck check);

/// The text of the video-memory warning.
QString VideoMemoryWarning();
/// Whether a frame buffer of that size fits the video card at the project's bit depth and
/// antialiasing; true without a current OpenGL context.
bool BufferFits(const std::shared_ptr<CommonModel>& model, int width, int height);
/// The video-memory warning after composite shots were imported.
QString ImportedVideoMemoryWarning();

/// Copies the texture maps of the model's override materials into the media bin as image assets,
/// as one undo step "Import Maps": a folder named after the model after every top-level folder,
/// in it one folder per such material, in it one folder per texture map with the image. Each
/// folder goes in at the top, so materials and maps stand in reverse order.
void ImportMaps(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::Model3DAsset>& asset);

} // namespace AssetEditing

} // namespace kesp::ui::common
