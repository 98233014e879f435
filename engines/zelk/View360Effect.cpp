/*
 * Draws a picture by giving each output pixel a view ray, turning that ray by three angles and
 * fetching the texel it points at, so the projection itself runs in the fragment shader. Attach
 * installs Render on an instance; Render reads the instance's parameters, feeds them to the
 * program that ProgramOf keeps for the current context, and draws into the given framebuffer. The
 * parts are joined by strings: a key read in Render must match one declared in Create, and a
 * uniform name must match the shader source.
 */
#include "engines/zelk/View360Effect.h"

#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/zelk/EffectPluginObject.h"
#include "qvtl/gl/FullTargetTriangle.h"

#include <boost/variant/get.hpp>

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLShaderProgram>

namespace kesp::zelk::View360Effect {

const qvtl::QvID ID("EE0440AB-1217-44CA-8AF3-317B99484CBC");

namespace {

using namespace ledra;

// With fov 90 and a 200 x 100 target, f is 1 and the ray at the middle of the right edge is (2, 0,
// 1), about 63.4 degrees off centre, so s is about 0.676: column 676 of a 1000-texel source. The
// clamp before asin absorbs rounding in the normalised ray, and the modulo turns s = 1 at the seam
// into column 0.
constexpr const char* FragmentSource = R"(#version 330 core
uniform sampler2D image;
uniform vec2 size;
uniform float fov;
uniform vec3 rotation;
out vec4 result;
const float PI = 3.14159265358979;
void main()
{
    vec2 p = gl_FragCoord.xy / size;
    float f = tan(radians(fov) * 0.5);
    vec3 d = normalize(vec3((2.0 * p.x - 1.0) * f * size.x / size.y, (2.0 * p.y - 1.0) * f, 1.0));
    vec3 r = radians(rotation);
    d = vec3(d.x * cos(r.z) - d.y * sin(r.z), d.x * sin(r.z) + d.y * cos(r.z), d.z);
    d = vec3(d.x, d.y * cos(r.x) + d.z * sin(r.x), -d.y * sin(r.x) + d.z * cos(r.x));
    d = vec3(d.x * cos(r.y) - d.z * sin(r.y), d.y, d.x * sin(r.y) + d.z * cos(r.y));
    float s = 0.5 + atan(d.x, d.z) / (2.0 * PI);
    float t = 0.5 + asin(clamp(d.y, -1.0, 1.0)) / PI;
    ivec2 extent = textureSize(image, 0);
    int x = int(floor(s * float(extent.x))) % extent.x;
    if (x < 0)
        x += extent.x;
    int y = clamp(int(floor(t * float(extent.y))), 0, extent.y - 1);
    result = texelFetch(image, ivec2(x, y), 0);
}
)";

// Yields 0 unless the stored alternative is exactly float; an int or a double is not converted. A
// fov of 0 would make f zero, and every pixel would then show the same texel.
float FloatOf(const PropertyManager& properties, const char* key)
{
    const PropertyValue& value = properties.StaticValue(key);
    if (const float* f = boost::get<float>(&value))
        return *f;
    return 0.0f;
}

/// The program of the current context, made once per context and gone with it (its GL names are
/// guarded by the context's share group, so they may outlive the context itself).
struct Program : QObject {
    QOpenGLShaderProgram program;
    // Remembers a failed build too, so a context whose shaders do not build is not made to compile
    // them again for every frame.
    bool valid = false;
};

Program* ProgramOf(QOpenGLContext* context)
{
    static const char* const name = "kesp-360-view";
    // Program declares no meta-object of its own, so the object name is what tells it from the
    // context's other children.
    if (auto* found = context->findChild<Program*>(QLatin1String(name), Qt::FindDirectChildrenOnly))
        return found->valid ? found : nullptr;
    auto* made = new Program();
    made->setObjectName(QLatin1String(name));
    made->setParent(context);
    made->valid = made->program.addShaderFromSourceCode(QOpenGLShader::Vertex, qvtl::gl::FullTargetVertexSource)
        && made->program.addShaderFromSourceCode(QOpenGLShader::Fragment, FragmentSource) && made->program.link();
    return made->valid ? made : nullptr;
}

// Every false return comes before the framebuffer is bound, so nothing has been drawn then. A true
// return leaves frameBuffer bound and blending, depth test and scissor test off.
bool Render(const std::shared_ptr<EffectInstance>& instance, unsigned int frameBuffer, const ImageRecord& source,
            const ImageRecord&, int width, int height, const qvtl::matl::QvMatrix<4, 4, float>&)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || !instance || !instance->Properties() || source.texture == 0 || width <= 0 || height <= 0)
        return false;
    Program* program = ProgramOf(context);
    if (!program)
        return false;
    const PropertyManager& properties = *instance->Properties();
    QOpenGLExtraFunctions* gl = context->extraFunctions();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    gl->glViewport(0, 0, width, height);
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDisable(GL_SCISSOR_TEST);
    program->program.bind();
    program->program.setUniformValue("image", 0);
    program->program.setUniformValue("size", static_cast<float>(width), static_cast<float>(height));
    program->program.setUniformValue("fov", FloatOf(properties, "fov"));
    program->program.setUniformValue("rotation", FloatOf(properties, "envTrasnformXRot"),
                                     FloatOf(properties, "envTrasnformYRot"), FloatOf(properties, "envTrasnformZRot"));
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, source.texture);
    // A vertex array of this call's own: none outlives the draw.
    GLuint vertexArray = 0;
    // A core profile does not draw without a bound vertex array, even when the vertices have no
    // attributes.
    gl->glGenVertexArrays(1, &vertexArray);
    gl->glBindVertexArray(vertexArray);
    gl->glDrawArrays(GL_TRIANGLES, 0, 3);
    gl->glBindVertexArray(0);
    gl->glDeleteVertexArrays(1, &vertexArray);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    program->program.release();
    return true;
}

} // namespace

std::shared_ptr<EffectPlugin> Create()
{
    using PM = PropertyManager;
    // Each parameter changes the picture: its change renders the frame again.
    constexpr int renders = PM::Flag_AffectsOutput | PM::Flag_RequestRender;
    // The default is a float literal because FloatOf reads no other type.
    const auto angle = [](const char* key) {
        return ParameterDefinition{key, PropertyValue(0.0f), renders, std::nullopt};
    };
    return std::make_shared<EffectPlugin>(
        ID, L"360 View", AbstractPlugin::VisualEffect, 1,
        std::vector<ParameterDefinition>{
            angle("envTrasnformXRot"),
            angle("envTrasnformYRot"),
            angle("envTrasnformZRot"),
            {"fov", PropertyValue(90.0f), renders, PropertyValueRange(PropertyValue(10.0f), PropertyValue(150.0f))},
            {"useCameraFOV", PropertyValue(false), renders, std::nullopt},
            {"envWrapX", PropertyValue(0), renders, std::nullopt},
            {"envWrapY", PropertyValue(0), renders, std::nullopt}},
        nullptr);
}

const char* VertexShaderSource() { return qvtl::gl::FullTargetVertexSource; }

const char* FragmentShaderSource() { return FragmentSource; }

void Attach(EffectInstance& instance)
{
    if (instance.PluginID() != ID)
        return;
    EffectEntryPoints entries;
    entries.render = &Render;
    instance.SetPluginObject(EffectPluginObject::Create(std::move(entries)));
}

} // namespace kesp::zelk::View360Effect
