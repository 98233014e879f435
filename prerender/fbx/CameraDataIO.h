#pragma once

#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/TransformMath.h"

#include <memory>
#include <string>
#include <vector>

namespace kesp::ledra {
class CameraLayer;
class CompositionAsset;
class Project;
} // namespace kesp::ledra

namespace kesp::ui::media {

/// Camera moves to and from FBX files. Lengths are pixels in the editor and inches in the file
/// (`CameraLayer::GetPixelsPerMM` pixels to the millimetre); film sizes are the camera's own, in
/// millimetres in the editor and inches in the file; angles are degrees on both sides. GUI
/// thread only.
namespace CameraDataIO {

/// Writes `layer` (a camera of `composition`) as one camera node into a new ASCII FBX file at the
/// UTF-8 `path`: its lens, clip planes and depth of field at layer time 0, its world transform,
/// and, for each channel that moves, an animation curve keyed at the layer's start frame and at
/// every later frame whose value differs from the last keyed one (constant interpolation). False
/// when the file cannot be written; an existing file is replaced only by a complete new one.
bool ExportFbxCamera(const std::shared_ptr<ledra::CameraLayer>& layer,
                     const std::shared_ptr<ledra::CompositionAsset>& composition,
                     const std::shared_ptr<ledra::Project>& project, const std::string& path);

/// The FBX node rotation (degrees, X then Y then Z about fixed axes) of a world matrix whose
/// first three columns hold the camera's axes; the file's camera looks along its X axis.
qvtl::matl::QvPoint<3, float> ToFbxRotation(const ledra::Matrix4& world);
/// The editor's "rotationX", "rotationY", "rotationZ" (degrees) of a file's global camera matrix.
qvtl::matl::QvPoint<3, float> FromFbxRotation(const ledra::Matrix4& global);

/// One camera read from a file: a new camera layer (outside any shot) with its static values
/// and keys, and the settings of a shot that shows it (the file's picture size, pixel aspect
/// and frame rate, limited to what the editor can show, and the camera's length).
struct CameraSceneData {
    std::shared_ptr<ledra::CameraLayer> camera;
    ledra::AudioVideoSettings settings;
};

/// Reads every camera of the FBX file at the UTF-8 `path` into `cameras` (cleared first), the
/// file's default camera first, sampling its animation at `frameRate` frames a second (0: the
/// file's own rate); the zoom is for a picture `width` pixels wide of pixel aspect
/// `pixelAspect` (width 0: the file's picture). False when the file cannot be opened, is not a
/// scene, its nodes cannot be read or a model is its own ancestor; a scene without cameras
/// leaves `cameras` empty.
bool ImportFbxCameras(const std::string& path, double frameRate, int width, double pixelAspect,
                      std::vector<std::shared_ptr<CameraSceneData>>& cameras);

} // namespace CameraDataIO
} // namespace kesp::ui::media
