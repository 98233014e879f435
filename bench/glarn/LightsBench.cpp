// Lit 3D planes against a bare OpenGL program doing the same passes, measured in the same run at
// three shot sizes (pixel counts about 10 times apart, the last 1920 x 1080), RGBA16F, each frame
// read back as floats: ten textured 3D planes at different depths, four lights (ambient, a point
// with linear fall-off, a spot casting shadows into a 2048 x 2048 map, a directional light), the
// shot's fog and the camera's depth of field with every plane out of focus. The bare program:
// one shadow pass of the ten planes, then per plane a lit and fogged draw into a float picture,
// a 64-tap gather of it and its composite over the frame. The goal: at least 0.75 times the
// bare program's frame rate.
#include <GL/glew.h>

#include "engines/glarn/Glarn.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/project/Project.h"

#include "GrowthTable.h"
#include "TenLayerScene.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace kesp;
using Point3 = qvtl::matl::QvPoint<3, float>;

// Used as the loop bound in both scenes and as the index range into zdbench::TenPictures(), so it
// must not exceed the number of pictures there.
constexpr int kPlanes = 10;
constexpr int kRuns = 3;
constexpr int kShadowSide = 2048;
// Width and height pairs, picked by row index in the benchmark. The pixel counts are 20,736,
// 207,936 and 2,073,600.
const std::array<std::array<int, 2>, 3> kSizes{{{192, 108}, {608, 342}, {1920, 1080}}};

/// Plane i's place at a shot of `width`: spread with the shot, 40 units apart in depth.
Point3 At(int i, int width)
{
    // The x and y places shrink with the shot but the depth does not, so distances to the camera,
    // fog and blur stay the same at the three sizes. Plane 9 lies at (57, 33, -360) for a width of
    // 1920 and at (5.7, 3.3, -360) for a width of 192.
    const float s = float(width) / 1920.0f;
    return {float(i * 13 - 60) * s, float(i * 7 - 30) * s, float(-40 * i)};
}
// With the camera at z = 1500 and plane i at z = -40i, the planes are 1500 to 1860 units away. All
// of that is beyond the focus distance of 1000, so no plane is sharp. Both the engine scene and
// the bare program read these four constants, which keeps their cameras alike.
constexpr float kCameraZ = 1500.0f;
constexpr float kZoom = 1500.0f;
constexpr float kFocus = 1000.0f;
constexpr float kAperture = 10.0f;

// The engine's side of the comparison: builds the whole shot in its constructor, then FrameMs
// times it. BareLights repeats the same values, some as literals in its shaders, so a change to a
// light, the fog or a plane here needs the same change there.
struct EngineScene {
    std::shared_ptr<ledra::Project> project;
    std::shared_ptr<ledra::CompositionAsset> composition;
    std::shared_ptr<glarn::Glarn> engine;
    std::vector<float> sink;
    int width;
    int height;

    // The parameters share their names with the members and hide them, so the initialisers and the
    // body read the arguments. The sink gets four floats per pixel.
    EngineScene(int width, int height)
        : sink(static_cast<std::size_t>(width) * height * 4)
        , width(width)
        , height(height)
    {
        ledra::AudioVideoSettings settings;
        settings.SetWidth(width);
        settings.SetHeight(height);
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100);
        composition = ledra::CompositionAsset::Create(L"Shot", settings);
        project = ledra::Project::Create(settings);
        project->Settings().SetShadowMapSize(kShadowSide);
        project->Assets().All().PushBack(composition);
        engine = glarn::Glarn::Create({}, nullptr, "bench", "bench", false, false, false);
        engine->SetProject(project);
        for (int i = 0; i < kPlanes; ++i) {
            auto image = ledra::ImageAsset::Create(zdbench::TenPictures()[static_cast<std::size_t>(i)].toStdWString());
            project->Assets().All().PushBack(image);
            auto layer = ledra::AssetLayer::Create(image->ID(), L"Plane", 0, 100, true, false);
            layer->Properties()->SetStaticValue("position", ledra::PropertyValue(At(i, width)));
            // Percent, scaled with the shot like the x and y places: 100 at a width of 1920, 10 at
            // 192. Depth keeps 100. BareLights::Plane applies the same factor to the picture's
            // pixel size.
            const float scale = 100.0f * float(width) / 1920.0f;
            layer->Properties()->SetStaticValue("scale", ledra::PropertyValue(ledra::Scale3D(scale, scale, 100.0)));
            layer->SetDimension(ledra::LayerDimensions_3DPlane);
            Add(layer);
        }
        // Adds a light to the composition and returns it so that the caller can set what is
        // special to its type. The shared intensity of 40 is the factor 0.4 in kLitFragment.
        const auto light = [&](ledra::LightType type, const Point3& position, float turnX) {
            auto layer = ledra::LightLayer::Create(L"Light", type, 0, 100);
            layer->Properties()->SetStaticValue("position", ledra::PropertyValue(position));
            layer->Properties()->SetStaticValue("rotationX", ledra::PropertyValue(turnX));
            layer->Properties()->SetStaticValue("intensity", ledra::PropertyValue(40.0f));
            Add(layer);
            return layer;
        };
        // The light positions do not scale with the shot, unlike the planes' x and y. kLitFragment
        // holds the same positions as constants.
        light(ledra::LightType_Ambient, {0, 0, 0}, 0);
        light(ledra::LightType_Point, {200, 100, 600}, 0)
            ->Properties()
            ->SetStaticValue("falloff", ledra::PropertyValue(2));
        auto spot = light(ledra::LightType_Spot, {0, 0, 900}, 0);
        spot->Properties()->SetStaticValue("castShadows", ledra::PropertyValue(true));
        // This is the full cone. The bare shader measures from the axis, so its light ends at half
        // of this, 50 degrees.
        spot->Properties()->SetStaticValue("spotlightAngle", ledra::PropertyValue(100.0f));
        // Turned 20 degrees about x, which the bare shader writes as the direction (0, 0.34,
        // 0.94): the sine and cosine of 20 degrees.
        light(ledra::LightType_Directional, {0, 0, 1000}, 20);
        auto& render = composition->RenderSettings();
        render.SetFogEnabled(true);
        // Between these distances the bare shader fades by (3000 - distance) / 2000: plane 0 at
        // 1500 keeps 0.75 of its colour, plane 9 at 1860 keeps 0.57.
        render.SetFogNearDistance(1000);
        render.SetFogFarDistance(3000);
        auto camera = ledra::CameraLayer::Create(L"Camera", 0, 100);
        camera->Properties()->SetStaticValue("position", ledra::PropertyValue(Point3{0, 0, kCameraZ}));
        camera->Properties()->SetStaticValue("zoom", ledra::PropertyValue(kZoom));
        camera->Properties()->SetStaticValue("focusDistance", ledra::PropertyValue(kFocus));
        camera->Properties()->SetStaticValue("aperture", ledra::PropertyValue(kAperture));
        camera->SetDepthOfField(true);
        Add(camera);
    }

    void Add(const std::shared_ptr<ledra::AbstractLayer>& layer)
    {
        // Inserting at index 0 puts later layers in front of earlier ones in the list: after the
        // constructor the camera is at 0 and plane 0 is at the end. The parent ID is set first, so
        // the layer already knows its composition when it enters the list.
        layer->SetParentCompositionID(composition->ID());
        composition->Layers().Insert(0, layer);
    }

    // Gives the median time of kRuns frames in milliseconds. The request is reused for all of
    // them; its callback captures this scene by reference and so must not outlive it.
    double FrameMs()
    {
        glarn::FrameRequest request;
        request.width = width;
        request.height = height;
        request.options.bitDepth = 1001;
        request.pixelFormat = glarn::FrameRequest::PixelFormat_RGBA32F;
        // Takes one float from the delivered picture, enough to make the result used without
        // adding a full copy to the measured time.
        request.deliver = [&](const void* pixels, int, int, int) { sink[0] = *static_cast<const float*>(pixels); };
        engine->RenderFrame(composition, 0, request, nullptr); // made once outside the timing
        return zdbench::MedianMs(kRuns, [&] {
            // A nonzero result is reported on stderr and the run goes on, so look for that message
            // before trusting the figures.
            if (engine->RenderFrame(composition, 0, request, nullptr) != 0)
                std::fprintf(stderr, "render failed\n");
            benchmark::DoNotOptimize(sink.data());
        });
    }
};

// Places a unit quad centred on the origin: corners from -0.5 to 0.5 become texture coordinates 0
// to 1. uClip already contains the world matrix; uWorld is passed separately because shading needs
// world positions.
const char* const kVertex = R"(#version 330 core
layout(location = 0) in vec2 in_Position;
uniform mat4 uClip;
uniform mat4 uWorld;
out vec2 vUv;
out vec3 vWorld;
void main()
{
    vUv = in_Position + 0.5;
    vWorld = (uWorld * vec4(in_Position, 0.0, 1.0)).xyz;
    gl_Position = uClip * vec4(in_Position, 0.0, 1.0);
}
)";
// Stores the distance to the spot along z, in world units, rather than a clip depth: 900 for plane
// 0 and 1260 for plane 9. Texels with alpha below 0.5 are discarded and so cast no shadow. The v
// coordinate is flipped because the picture's top row is uploaded first.
const char* const kShadowFragment = R"(#version 330 core
in vec2 vUv;
in vec3 vWorld;
uniform sampler2D uImage;
uniform vec3 uLight;
out vec4 fragDepth;
void main()
{
    if (texture(uImage, vec2(vUv.x, 1.0 - vUv.y)).a < 0.5) discard;
    fragDepth = vec4(uLight.z - vWorld.z, 0.0, 0.0, 1.0);
}
)";
// Divides the colour by alpha, lights it, and multiplies alpha back in at the end, so the output
// is premultiplied as the blend expects. The normal is fixed at +z because no plane is turned. The
// spot is full up to 25 degrees off its axis and gone at 50; 37.5 degrees gives 0.5. A point is
// blocked if the map holds a distance more than 0.5 units nearer than its own, a margin against
// self-shadowing far below the 40 units between planes. Fog darkens the colour to black and leaves
// alpha alone.
const char* const kLitFragment = R"(#version 330 core
in vec2 vUv;
in vec3 vWorld;
uniform sampler2D uImage;
uniform sampler2D uShadow;
uniform mat4 uShadowClip;
uniform vec3 uEye;
out vec4 fragColour;
void main()
{
    vec4 s = texture(uImage, vec2(vUv.x, 1.0 - vUv.y));
    vec3 c = s.a > 0.0 ? s.rgb / s.a : vec3(0.0);
    vec3 n = vec3(0.0, 0.0, 1.0);
    vec3 lit = 0.4 * c;
    vec3 toPoint = vec3(200.0, 100.0, 600.0) - vWorld;
    float d = length(toPoint);
    lit += 0.4 * max(0.0, 1.0 - d / 500.0) * max(0.0, dot(n, toPoint / d)) * c;
    vec3 toSpot = vec3(0.0, 0.0, 900.0) - vWorld;
    float theta = degrees(acos(dot(vec3(0.0, 0.0, -1.0), normalize(-toSpot))));
    float k = theta <= 25.0 ? 1.0 : (theta >= 50.0 ? 0.0 : (50.0 - theta) / 25.0);
    vec4 sc = uShadowClip * vec4(vWorld, 1.0);
    vec2 uv = sc.xy / sc.w * 0.5 + 0.5;
    float blocked = texture(uShadow, uv).r < toSpot.z - 0.5 ? 1.0 : 0.0;
    lit += 0.4 * k * (1.0 - 0.5 * blocked) * max(0.0, dot(n, normalize(toSpot))) * c;
    lit += 0.4 * dot(n, vec3(0.0, 0.34, 0.94)) * c;
    float f = clamp((3000.0 - (uEye.z - vWorld.z)) / 2000.0, 0.0, 1.0);
    lit = f * lit;
    fragColour = vec4(lit * s.a, s.a);
}
)";
// Makes a full-screen triangle strip from the vertex number alone: 0 to 3 give (-1, -1), (1, -1),
// (-1, 1) and (1, 1). No vertex buffer is read.
const char* const kFullVertex = R"(#version 330 core
void main() { gl_Position = vec4(vec2(gl_VertexID & 1, gl_VertexID >> 1) * 2.0 - 1.0, 0.0, 1.0); }
)";
// Spreads 64 taps in a spiral, turning about 137.5 degrees per tap. The square root keeps the taps
// even over the disc's area: tap 0 is the centre, tap 16 lies half way out, tap 63 on the rim.
// Averaging premultiplied colour lets transparent texels add no colour of their own at a plane's
// edge.
const char* const kGatherFragment = R"(#version 330 core
uniform sampler2D uImage;
uniform float uRadius;
out vec4 fragColour;
void main()
{
    vec4 sum = vec4(0.0);
    for (int k = 0; k < 64; ++k) {
        float r = sqrt(float(k) / 63.0) * uRadius;
        float a = float(k) * 2.39996323;
        sum += texture(uImage, (gl_FragCoord.xy + vec2(cos(a), sin(a)) * r) / vec2(textureSize(uImage, 0)));
    }
    fragColour = sum / 64.0;
}
)";
// Reads the texel under the pixel without filtering, which needs source and target to be the same
// size.
const char* const kCopyFragment = R"(#version 330 core
uniform sampler2D uImage;
out vec4 fragColour;
void main() { fragColour = texelFetch(uImage, ivec2(gl_FragCoord.xy), 0); }
)";

/// A float texture and a frame buffer drawing into it.
struct Target {
    // Plain GL names without a destructor, so the owner must call Release while the context is
    // current.
    GLuint texture = 0;
    GLuint frameBuffer = 0;
    // Leaves the new frame buffer bound on return; the BareLights constructor uses this to attach
    // the depth buffer. Make replaces the names it holds without deleting them, so call it once
    // per Target.
    void Make(GLenum format, int width, int height)
    {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, format == GL_R32F ? GL_RED : GL_RGBA, GL_FLOAT,
                     nullptr);
        // There are no mipmaps, and the default minifying filter would need them for the texture
        // to be complete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenFramebuffers(1, &frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    }
    void Release()
    {
        glDeleteFramebuffers(1, &frameBuffer);
        glDeleteTextures(1, &texture);
    }
};

// Product of two column-major 4 x 4 matrices, element (row r, column c) being at c * 4 + r. The
// result applies b first and then a, so a projection goes on the left. The sum starts from a
// zeroed array.
std::array<float, 16> Multiply(const std::array<float, 16>& a, const std::array<float, 16>& b)
{
    std::array<float, 16> m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                m[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
    return m;
}

/// The bare program of the same passes.
class BareLights {
public:
    BareLights(int width, int height)
        : m_width(width)
        , m_height(height)
        , m_pixels(static_cast<std::size_t>(width) * height * 4)
    {
        // Needs a current GL context, as do Frame and the destructor.
        m_shadowProgram = zdbench::BareProgram(kVertex, kShadowFragment);
        m_litProgram = zdbench::BareProgram(kVertex, kLitFragment);
        m_gatherProgram = zdbench::BareProgram(kFullVertex, kGatherFragment);
        m_copyProgram = zdbench::BareProgram(kFullVertex, kCopyFragment);
        m_shadow.Make(GL_R32F, kShadowSide, kShadowSide);
        glGenRenderbuffers(1, &m_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kShadowSide, kShadowSide);
        // Goes to the shadow frame buffer, still bound by m_shadow.Make above; binding another
        // target in between would move the attachment. The other targets have no depth buffer.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
        m_sharp.Make(GL_RGBA32F, width, height);
        m_blurred.Make(GL_RGBA32F, width, height);
        // Half floats, the format the engine is measured with; the two intermediate pictures use
        // full floats.
        m_frame.Make(GL_RGBA16F, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        for (int i = 0; i < kPlanes; ++i) {
            QImage image(zdbench::TenPictures()[static_cast<std::size_t>(i)]);
            // Premultiplied to suit the shader's division by alpha, and four bytes per pixel, so
            // rows meet GL's default alignment of 4 without padding.
            image = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
            GLuint texture = 0;
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         image.constBits());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            m_images.push_back(texture);
            // Runs parallel to m_images; Plane indexes both with the same i.
            m_imageSizes.push_back({float(image.width()), float(image.height())});
        }
        // A vertex array without attributes for the full-screen passes, since a core profile
        // refuses to draw with none bound.
        glGenVertexArrays(1, &m_empty);
        zdbench::MakeBareUnitQuad(m_vertexArray, m_buffer);
        glBindVertexArray(0);
    }

    ~BareLights()
    {
        for (Target* t : {&m_shadow, &m_sharp, &m_blurred, &m_frame})
            t->Release();
        glDeleteRenderbuffers(1, &m_depth);
        glDeleteTextures(GLsizei(m_images.size()), m_images.data());
        glDeleteBuffers(1, &m_buffer);
        glDeleteVertexArrays(1, &m_vertexArray);
        glDeleteVertexArrays(1, &m_empty);
        for (GLuint p : {m_shadowProgram, m_litProgram, m_gatherProgram, m_copyProgram})
            glDeleteProgram(p);
    }

    // Draws one whole frame: the planes into the shadow map, then for each plane a lit draw, a
    // blur and a composite, and last the read-back. The order matters because the lit draws sample
    // the finished map and the blend needs the planes back to front.
    void Frame()
    {
        // World to clip of the camera and of the spot (90 degrees wide, looking along -z).
        const float f = 2.0f * kZoom / float(m_height);
        // At distance kZoom one world unit covers one pixel whatever the shot's height: 2 * 1500 /
        // height, divided by 1500, is 2 / height in clip space. The third and fourth columns put
        // the near plane at 1 and the far one at infinity.
        const std::array<float, 16> camera =
            Multiply({f * m_height / m_width, 0, 0, 0, 0, f, 0, 0, 0, 0, -1.0f, -1, 0, 0, -2.0f, 0},
                     {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -kCameraZ, 1});
        const std::array<float, 16> spot = Multiply({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1.0f, -1, 0, 0, -1.0f, 0},
                                                    {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -900, 1});
        glBindVertexArray(m_vertexArray);
        glBindFramebuffer(GL_FRAMEBUFFER, m_shadow.frameBuffer);
        glViewport(0, 0, kShadowSide, kShadowSide);
        // Texels that no plane covers keep this huge distance, so nothing there counts as blocked.
        glClearColor(1e30f, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Keeps the plane nearest to the spot in each texel. The later passes run with the test
        // off and rely on drawing order.
        glEnable(GL_DEPTH_TEST);
        for (int i = 0; i < kPlanes; ++i)
            Plane(m_shadowProgram, i, spot, spot);
        glDisable(GL_DEPTH_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, m_frame.frameBuffer);
        glViewport(0, 0, m_width, m_height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Plane 9 is the farthest and goes first. The test runs before the decrement, so i takes
        // the values 9 down to 0.
        for (int i = kPlanes; i-- > 0;) { // back to front
            glBindFramebuffer(GL_FRAMEBUFFER, m_sharp.frameBuffer);
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
            Plane(m_litProgram, i, camera, spot);
            glBindFramebuffer(GL_FRAMEBUFFER, m_blurred.frameBuffer);
            glUseProgram(m_gatherProgram);
            const float depth = kCameraZ + 40.0f * i;
            // Blur radius in pixels, growing with the distance from focus: 7500 * |1/1000 -
            // 1/1500| = 2.5 for plane 0 and about 3.5 for plane 9. It does not depend on the
            // shot's size.
            glUniform1f(glGetUniformLocation(m_gatherProgram, "uRadius"),
                        0.5f * kAperture * kZoom * std::fabs(1.0f / kFocus - 1.0f / depth));
            // m_blurred needs no clear: blending is off and the draw covers it entirely.
            Full(m_sharp.texture);
            glBindFramebuffer(GL_FRAMEBUFFER, m_frame.frameBuffer);
            glEnable(GL_BLEND);
            // Premultiplied "over". The frame was cleared to alpha 1 and stays there, as a + 1 *
            // (1 - a) = 1.
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glUseProgram(m_copyProgram);
            Full(m_blurred.texture);
            glDisable(GL_BLEND);
        }
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // The frame buffer is still the one bound for the last composite. Reading into client
        // memory waits for the drawing, so the measured time includes the GPU's work.
        glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_FLOAT, m_pixels.data());
        glFinish();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindVertexArray(0);
        benchmark::DoNotOptimize(m_pixels.data());
    }

private:
    // Draws one textured plane with either the shadow or the lit program into whatever is bound.
    // It expects m_vertexArray to be bound. Uniforms a program lacks have location -1, which GL
    // ignores, so one set of calls serves both programs.
    void Plane(GLuint program, int i, const std::array<float, 16>& clip, const std::array<float, 16>& shadow)
    {
        const Point3 at = At(i, m_width);
        const float s = float(m_width) / 1920.0f;
        // Column-major: scales the unit quad to the picture's pixel size times s, then moves it. A
        // picture 1920 wide is 192 units wide in a shot of width 192.
        const std::array<float, 16> world{
            m_imageSizes[i][0] * s, 0, 0, 0, 0, m_imageSizes[i][1] * s, 0, 0, 0, 0, 1, 0, at.x, at.y, at.z, 1};
        glUseProgram(program);
        const auto placed = Multiply(clip, world);
        glUniformMatrix4fv(glGetUniformLocation(program, "uClip"), 1, GL_FALSE, placed.data());
        glUniformMatrix4fv(glGetUniformLocation(program, "uWorld"), 1, GL_FALSE, world.data());
        glUniformMatrix4fv(glGetUniformLocation(program, "uShadowClip"), 1, GL_FALSE, shadow.data());
        glUniform3f(glGetUniformLocation(program, "uLight"), 0, 0, 900);
        glUniform3f(glGetUniformLocation(program, "uEye"), 0, 0, kCameraZ);
        glUniform1i(glGetUniformLocation(program, "uImage"), 0);
        glUniform1i(glGetUniformLocation(program, "uShadow"), 1);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, m_shadow.texture);
        // Unit 0 is selected last, so it is the active unit when the method returns.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_images[static_cast<std::size_t>(i)]);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    // Runs the program in use over the whole target, reading the given texture from unit 0.
    void Full(GLuint texture)
    {
        glUniform1i(glGetUniformLocation(m_gatherProgram, "uImage"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindVertexArray(m_empty);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // Puts the quad back, because the next Plane call does not bind it.
        glBindVertexArray(m_vertexArray);
    }

    int m_width;
    int m_height;
    std::vector<float> m_pixels;
    GLuint m_shadowProgram = 0, m_litProgram = 0, m_gatherProgram = 0, m_copyProgram = 0;
    Target m_shadow, m_sharp, m_blurred, m_frame;
    GLuint m_depth = 0;
    std::vector<GLuint> m_images;
    std::vector<std::array<float, 2>> m_imageSizes;
    GLuint m_vertexArray = 0, m_buffer = 0, m_empty = 0;
};

/// The goal: engine fps >= 0.75 x bare fps, that is engine ms <= bare ms / 0.75.
constexpr double kGoal = 1.0 / 0.75;

void BM_LightsAgainstBareProgram(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({0, 1, 2}, [&](zdbench::GrowthRow& row) {
            // On entry row.size is an index into kSizes; it is replaced by the pixel count at the
            // end, so the index must be read first.
            const auto size = kSizes[static_cast<std::size_t>(row.size)];
            EngineScene scene(size[0], size[1]);
            row.measured = scene.FrameMs();
            BareLights bare(size[0], size[1]);
            // One frame outside the timing, matching the untimed first frame in
            // EngineScene::FrameMs.
            bare.Frame();
            row.bare = zdbench::MedianMs(kRuns, [&] { bare.Frame(); });
            row.size = size[0] * size[1];
        });
        zdbench::PrintGrowth("ten lit, shadowed, fogged, out-of-focus 3D planes against the bare passes", rows, kGoal);
    }
}
// A single iteration, since the body does its own repeats and medians and prints a table each time
// it runs.
BENCHMARK(BM_LightsAgainstBareProgram)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
