/*
 * Builds a small project in memory, renders frames of it with the engine and hands the pixels back
 * as plain arrays that a test can compare. A test makes a RenderFixture, puts layers, masks or
 * effects on its shot, calls Render and checks single pixels with PixelNear. The pixels arrive
 * through the request's deliver callback, which fills a Picture; ReadInto installs a similar
 * callback on a request the caller sets up. DefaultCameraViewOf gives the matrices for working out
 * where a layer's points should land, and ReadTexels reads a texture directly.
 */
#pragma once

#include <GL/glew.h>

#include "support/GLTestContext.h"

#include "engines/glarn/Glarn.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "qvtl/gl/QvTexture.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zdtest::glarn {

using Point3 = qvtl::matl::QvPoint<3, float>;

/// The default camera of a `width` x `height` picture and a layer at time 0, in doubles: `view`
/// takes world points to clip space, `world` the layer's points to the world, `layerToClip` both.
struct DefaultCameraView {
    kesp::glarn::GlarnCamera::Matrix4d view, world, layerToClip;
};

inline DefaultCameraView DefaultCameraViewOf(const kesp::ledra::AbstractLayer& layer,
                                             const std::shared_ptr<kesp::ledra::Project>& project, int width,
                                             int height)
{
    using kesp::glarn::GlarnCamera;
    const auto camera = GlarnCamera::CreateDefaultCamera(width, height, 1.0);
    DefaultCameraView seen;
    seen.view = camera->ClipEyeMatrix_64f();
    GlarnCamera::Matrix4d eye;
    const auto world = layer.WorldTransformationAtTime(0, project, true);
    for (int i = 0; i < 16; ++i) {
        // Copied element by element, so each value is converted to the element type of Matrix4d
        // before the products below are taken.
        eye[i] = camera->EyeMatrixView()[i];
        seen.world[i] = world[i];
    }
    // The order of the products matters: view becomes clip x eye and layerToClip becomes clip x
    // eye x world, so a layer point meets the world matrix first and the clip matrix last.
    seen.view *= eye;
    seen.layerToClip = seen.view;
    seen.layerToClip *= seen.world;
    return seen;
}

/// Pixels read back from a render, rows top-down; channels as floats 0..1 whatever the format.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<float> values;
    // Stays false when the engine never calls back; width and height are then 0 and values is
    // empty.
    bool delivered = false;

    // Makes no range check, so the caller keeps x below width and y below height, as PixelNear
    // does. In a picture 64 wide, pixel (3, 2) starts at value (2 * 64 + 3) * 4 = 524.
    std::array<float, 4> At(int x, int y) const
    {
        const float* p = &values[static_cast<std::size_t>((y * width + x) * 4)];
        return {p[0], p[1], p[2], p[3]};
    }
};

/// A texture of RGBA bytes read back, rows in the order the texture stores them.
struct Texels {
    int width = 0;
    std::vector<std::uint8_t> bytes;

    std::array<int, 4> At(int x, int y) const
    {
        const std::size_t i = static_cast<std::size_t>((y * width + x) * 4);
        return std::array<int, 4>{bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]};
    }
};

/// Reads `texture` back as RGBA bytes.
inline Texels ReadTexels(const qvtl::gl::QvTexture& texture)
{
    Texels texels;
    texels.width = texture.Width();
    // glGetTexImage writes the whole of level 0, so the buffer needs its full size before the
    // call. Rows of RGBA bytes are multiples of 4 long, so the default pack alignment adds no
    // padding between them.
    texels.bytes.resize(static_cast<std::size_t>(texture.Width() * texture.Height() * 4));
    glBindTexture(GL_TEXTURE_2D, texture.Name());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.bytes.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}

/// A project with one composite shot (25 fps, 100 frames) and an engine rendering it.
class RenderFixture {
public:
    explicit RenderFixture(int width = 64, int height = 48, double par = 1.0)
    {
        // GL calls work only with a current context, so this comes before the engine is made.
        zdtest::SharedGLContext();
        kesp::ledra::AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetWidth(width);
        settings.SetHeight(height);
        settings.SetFrameCount(100);
        // A ratio of 1.0 leaves the settings' own default alone; another value needs both the
        // custom mode and the number.
        if (par != 1.0) {
            settings.SetPixelAspectRatio(kesp::ledra::PAR_Custom);
            settings.SetCustomPixelAspectRatio(par);
        }
        project = kesp::ledra::Project::Create(settings);
        composition = kesp::ledra::CompositionAsset::Create(L"Shot", settings);
        // The shot joins the project's assets because layers refer to it by ID, see
        // SetParentCompositionID in AddLayer.
        project->Assets().All().PushBack(composition);
        engine = kesp::glarn::Glarn::Create({}, nullptr, "test", "test", false, false, false);
        engine->SetProject(project);
    }

    /// Adds a layer on top of the others showing `asset` (added to the project when new).
    std::shared_ptr<kesp::ledra::AssetLayer> AddLayer(const std::shared_ptr<kesp::ledra::AbstractAsset>& asset,
                                                      const Point3& position = {0, 0, 0}, float opacity = 100.0f)
    {
        // One asset may serve several layers: the lookup by ID keeps a second call from listing it
        // twice.
        if (!project->Assets().GetByID(asset->ID()))
            project->Assets().All().PushBack(asset);
        // The layer is given only the asset's ID, so the asset itself has to be in the project for
        // the engine to find it. The 100 matches the shot's frame count set in the constructor.
        auto layer = kesp::ledra::AssetLayer::Create(asset->ID(), L"Layer", 0, 100, true, false);
        layer->Properties()->SetStaticValue("position", kesp::ledra::PropertyValue(position));
        layer->Properties()->SetStaticValue("opacity", kesp::ledra::PropertyValue(opacity));
        layer->SetParentCompositionID(composition->ID());
        // Index 0 is the top of the stack, so of two calls the later layer ends up above the
        // earlier one.
        composition->Layers().Insert(0, layer);
        return layer;
    }

    // Makes a new solid for every call and leaves it to AddLayer to list it in the project. The
    // colour is passed on as given, not premultiplied, while PixelNear expects premultiplied
    // values; Premultiply converts between the two.
    std::shared_ptr<kesp::ledra::AssetLayer> AddPlane(const std::array<float, 4>& colour, int width, int height,
                                                      const Point3& position = {0, 0, 0}, float opacity = 100.0f)
    {
        auto solid = kesp::ledra::SolidAsset::Create(
            L"Plane", kesp::ledra::KespColor(colour[0], colour[1], colour[2], colour[3], false), width, height, 1.0);
        return AddLayer(solid, position, opacity);
    }

    /// Renders `frame` through `RenderFrame` at the shot's size divided by `downsample`.
    Picture Render(int frame = 0, const std::array<float, 4>& background = {0, 0, 0, 1}, int downsample = 1,
                   int bitDepth = 1000, int* result = nullptr)
    {
        kesp::glarn::FrameRequest request;
        // Integer division drops remainders: a 64 x 48 shot gives 16 x 12 at a downsample of 4,
        // and 12 x 9 at 5.
        request.width = composition->Width() / downsample;
        request.height = composition->Height() / downsample;
        request.downsample = downsample;
        request.options.backgroundColor = background;
        request.options.bitDepth = bitDepth;
        request.options.motionBlur = motionBlurSwitch;
        request.options.reflections = reflectionsSwitch;
        // The pixel format follows the bit depth: 1000 is read back as bytes, any other depth as
        // 32-bit floats. The callback below makes the same choice, so the two tests have to stay
        // alike.
        request.pixelFormat = bitDepth == 1000 ? kesp::glarn::FrameRequest::PixelFormat_RGBA8
                                               : kesp::glarn::FrameRequest::PixelFormat_RGBA32F;
        Picture picture;
        // Captures the local picture and bitDepth by reference, so it is valid only until Render
        // returns. The values are copied out, which leaves the picture independent of the engine's
        // buffer.
        request.deliver = [&](const void* pixels, int w, int h, int rowBytes) {
            picture.delivered = true;
            picture.width = w;
            picture.height = h;
            picture.values.resize(static_cast<std::size_t>(w * h * 4));
            for (int y = 0; y < h; ++y) {
                // Rows are stepped by rowBytes, not by the width, so padding at the end of a row
                // is skipped.
                const auto* row = static_cast<const std::uint8_t*>(pixels) + static_cast<std::size_t>(y) * rowBytes;
                for (int i = 0; i < w * 4; ++i) {
                    float v = 0;
                    // i counts channels, not bytes. With floats, the green of pixel 2 is i = 9 and
                    // is read from bytes 36 to 39 of the row; memcpy avoids reading a float
                    // through a byte pointer.
                    if (bitDepth == 1000)
                        v = row[i] / 255.0f;
                    else
                        std::memcpy(&v, row + i * 4, 4);
                    picture.values[static_cast<std::size_t>(y * w * 4 + i)] = v;
                }
            }
        };
        const int code = engine->RenderFrame(composition, frame, request, nullptr);
        // A caller that passes result checks the code itself, which lets a test expect a failing
        // render. Without it, any code but 0 fails the test here.
        if (result)
            *result = code;
        else
            EXPECT_EQ(code, 0);
        return picture;
    }

    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ledra::CompositionAsset> composition;
    // Declared after the project and the shot, so the fixture lets go of the engine before it lets
    // go of them.
    std::shared_ptr<kesp::glarn::Glarn> engine;
    /// The motion-blur switch of the render options `Render` passes.
    bool motionBlurSwitch = true;
    /// The reflections switch of the render options `Render` passes.
    bool reflectionsSwitch = true;
};

/// Compares a pixel with an expected premultiplied colour within `tolerance` a channel.
inline ::testing::AssertionResult PixelNear(const Picture& picture, int x, int y, const std::array<float, 4>& expected,
                                            float tolerance)
{
    // Also catches a picture that was never delivered: its size is 0 x 0, so every position is
    // outside and At never indexes the empty values.
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height)
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is outside the picture";
    const auto actual = picture.At(x, y);
    // Alpha is compared like the colours. A difference equal to the tolerance still passes; for
    // 8-bit renders one step is 1/255, about 0.004.
    for (int c = 0; c < 4; ++c) {
        if (std::fabs(actual[c] - expected[c]) > tolerance) {
            return ::testing::AssertionFailure()
                << "pixel (" << x << ", " << y << ") is (" << actual[0] << ", " << actual[1] << ", " << actual[2]
                << ", " << actual[3] << "), expected (" << expected[0] << ", " << expected[1] << ", " << expected[2]
                << ", " << expected[3] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Scales the colour by its alpha and keeps the alpha: {1, 0.5, 0, 0.5} becomes {0.5, 0.25, 0,
// 0.5}.
inline std::array<float, 4> Premultiply(const std::array<float, 4>& c)
{
    return {c[0] * c[3], c[1] * c[3], c[2] * c[3], c[3]};
}

/// An "Invert" picture effect of `channel` (0 RGB, 1 red), switched on or off.
inline std::shared_ptr<kesp::ledra::EffectInstance> Invert(int channel, bool enabled = true)
{
    using kesp::ledra::EffectInstance;
    auto invert = EffectInstance::Create(kesp::ledra::BuiltIn2DPluginQvID::InvertPluginID, EffectInstance::VisualEffect,
                                         1, L"Invert");
    // The channel property is created here with its value, whereas AddRectangle sets a property
    // its mask already has.
    invert->Properties()->CreateProperty("channel", kesp::ledra::PropertyValue(channel),
                                         kesp::ledra::PropertyManager::Flag_CanAnimate);
    invert->SetEnabled(enabled);
    return invert;
}

/// Adds a rectangular mask [left, right] x [bottom, top] (plane coordinates) of combining mode
/// `mode` to a layer or clip.
template <class Owner>
kesp::ledra::MaskPtr AddRectangle(Owner& owner, float left, float right, float bottom, float top, int mode)
{
    auto mask = kesp::ledra::Mask::Create(owner.ID(), L"Mask");
    // The corners run round the rectangle, counter-clockwise with y upwards, so that neighbouring
    // points share an edge; another order could make the outline cross itself. Only the first
    // corner names its type, and the other braces take theirs from it.
    for (const auto& corner : {std::array<float, 2>{left, bottom}, {right, bottom}, {right, top}, {left, top}}) {
        auto point = kesp::ledra::PathPoint::Create(mask->Path()->ID(), {corner[0], corner[1]});
        // Linear points join by straight edges, which keeps the sides of the rectangle straight.
        point->SetLinear(true);
        mask->Path()->Points().PushBack(point);
    }
    // Closing the path adds the fourth edge, from the last corner back to the first, without
    // repeating a point.
    mask->Path()->SetClosed(true);
    mask->Properties()->SetStaticValue("blendMode", kesp::ledra::PropertyValue(mode));
    // Appended behind the masks the owner already has, so the order of the calls is the order of
    // the masks.
    owner.Masks().PushBack(mask);
    return mask;
}

/// Makes `request` deliver its 8-bit pixels into `picture`.
inline void ReadInto(kesp::glarn::FrameRequest& request, Picture& picture)
{
    // Keeps a reference to picture, which therefore has to outlive the render. Values are
    // appended, so each render needs an empty Picture. Each byte is divided by 255, so the request
    // has to stay at an 8-bit pixel format.
    request.deliver = [&picture](const void* pixels, int w, int h, int rowBytes) {
        picture.delivered = true;
        picture.width = w;
        picture.height = h;
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < w * 4; ++i)
                picture.values.push_back(static_cast<const std::uint8_t*>(pixels)[y * rowBytes + i] / 255.0f);
    };
}

/// Frame `frame` of `sequence` rendered at 64 x 48 and read back.
inline Picture RenderSequenceFrame(RenderFixture& f, const std::shared_ptr<kesp::ledra::EditorSequence>& sequence,
                                   int frame)
{
    // Only the size is set, so the options and the pixel format keep the defaults of FrameRequest;
    // the fixture's two switches have no effect here.
    kesp::glarn::FrameRequest request;
    request.width = 64;
    request.height = 48;
    Picture picture;
    ReadInto(request, picture);
    EXPECT_EQ(f.engine->RenderFrame(sequence, frame, request, nullptr), 0);
    return picture;
}

} // namespace zdtest::glarn
