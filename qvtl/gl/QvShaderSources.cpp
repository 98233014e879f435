/*
 * Assembles the GLSL text of the 44 programs once and hands out pointers into it. SourceSet builds
 * the vertex, geometry and fragment strings from shared pieces on the first use of Sources(), and
 * ProgramSources picks the three that belong to an index. Stages are joined by variable name and
 * type, so each input of a stage must match an output of the stage before it. Most fragment
 * sources follow one path: sample into t, convert t, write FragColor.
 */
#include "qvtl/gl/QvShaderSources.h"

#include <array>
#include <stdexcept>

namespace qvtl::gl {
namespace {

// Vertex sources. Every one places its vertex with gl_Position = clipEyeMatrix * in_Position.
const char* const kPositionVertex = R"(#version 410
in vec4 in_Position;
uniform mat4 clipEyeMatrix;
void main()
{
    gl_Position = clipEyeMatrix * in_Position;
}
)";

// The default vertex stage for programs that sample a texture; ex_TexCoord must keep its name and
// type because kTextureHeader and kCubeTextureHeader declare it as their input.
const char* const kTexturedVertex = R"(#version 410
in vec4 in_Position;
in vec2 in_TexCoord;
uniform mat4 clipEyeMatrix;
out vec2 ex_TexCoord;
void main()
{
    gl_Position = clipEyeMatrix * in_Position;
    ex_TexCoord = in_TexCoord;
}
)";

// Serves programs 17, 20 and 21. Program 17 ignores the texture coordinate, which lets it share
// this vertex layout.
const char* const kColorTexturedVertex = R"(#version 410
in vec4 in_Position;
in vec4 in_Color;
in vec2 in_TexCoord;
uniform mat4 clipEyeMatrix;
out vec4 ex_Color;
out vec2 ex_TexCoord;
void main()
{
    gl_Position = clipEyeMatrix * in_Position;
    ex_Color = in_Color;
    ex_TexCoord = in_TexCoord;
}
)";

// Passes the colour to a geometry stage, not straight to a fragment stage: the colour line shader
// reads it as the array ex_Color[], one element per line end.
const char* const kColorVertex = R"(#version 410
in vec4 in_Position;
in vec4 in_Color;
uniform mat4 clipEyeMatrix;
out vec4 ex_Color;
void main()
{
    gl_Position = clipEyeMatrix * in_Position;
    ex_Color = in_Color;
}
)";

// Here in_TexCoord is a float, not a vec2. It is the position along the line, in the same unit as
// dashLength.
const char* const kDashVertex = R"(#version 410
in vec4 in_Position;
in float in_TexCoord;
uniform mat4 clipEyeMatrix;
out float ex_dashLocation;
void main()
{
    gl_Position = clipEyeMatrix * in_Position;
    ex_dashLocation = in_TexCoord;
}
)";

// Hands on the position before the matrix is applied, so the checkerboard squares are fixed to the
// drawn geometry and move and scale with it.
const char* const kCheckerboardVertex = R"(#version 410
in vec4 in_Position;
uniform mat4 clipEyeMatrix;
out vec2 ex_Position;
void main()
{
    gl_Position = clipEyeMatrix * in_Position;
    ex_Position = in_Position.xy;
}
)";

// Geometry sources: a line of clip-space end points p1, p2 becomes a quad lineWidth pixels wide
// at any depth (the offset is scaled by each end's w).
std::string LineGeometry(const char* declarations, const char* firstEnd, const char* secondEnd)
{
    // The direction is measured in pixels, so the normal stays at a right angle on a viewport that
    // is not square. For a horizontal line with lineWidth 2 on 800 x 600, offset is (0, 2/600).
    // Clip space spans 2 units over 600 pixels, so that is one pixel to each side. The firstEnd
    // and secondEnd text is repeated before each vertex because outputs are undefined after
    // EmitVertex. viewportSize has no default and must be set before drawing.
    return std::string(R"(#version 410
layout(lines) in;
layout(triangle_strip, max_vertices = 4) out;
uniform vec2 viewportSize;
uniform float lineWidth = 1.0;
)") + declarations
        + R"(void main()
{
    vec4 p1 = gl_in[0].gl_Position;
    vec4 p2 = gl_in[1].gl_Position;
    vec2 dir = normalize((p2.xy - p1.xy) * viewportSize);
    vec2 offset = vec2(-dir.y, dir.x) * lineWidth / viewportSize;
)" + firstEnd
        + R"(    gl_Position = p1 + vec4(offset * p1.w, 0.0, 0.0);
    EmitVertex();
)" + firstEnd
        + R"(    gl_Position = p1 - vec4(offset * p1.w, 0.0, 0.0);
    EmitVertex();
)" + secondEnd
        + R"(    gl_Position = p2 + vec4(offset * p2.w, 0.0, 0.0);
    EmitVertex();
)" + secondEnd
        + R"(    gl_Position = p2 - vec4(offset * p2.w, 0.0, 0.0);
    EmitVertex();
    EndPrimitive();
}
)";
}

// Draws each triangle edge as a quad of its own: 3 edges of 4 vertices give the 12 of
// max_vertices. EndPrimitive keeps the strips of neighbouring edges from joining. Unlike in
// LineGeometry, lineWidth has no initial value here, so it starts at 0 and must be set.
const char* const kTriangleOutlineGeometry = R"(#version 410
layout(triangles) in;
layout(triangle_strip, max_vertices = 12) out;
uniform vec2 viewportSize;
uniform float lineWidth;
void EmitEdge(vec4 pStart, vec4 pEnd)
{
    vec2 dir = normalize((pEnd.xy - pStart.xy) * viewportSize);
    vec2 offset = vec2(-dir.y, dir.x) * lineWidth / viewportSize;
    gl_Position = pStart + vec4(offset * pStart.w, 0.0, 0.0);
    EmitVertex();
    gl_Position = pStart - vec4(offset * pStart.w, 0.0, 0.0);
    EmitVertex();
    gl_Position = pEnd + vec4(offset * pEnd.w, 0.0, 0.0);
    EmitVertex();
    gl_Position = pEnd - vec4(offset * pEnd.w, 0.0, 0.0);
    EmitVertex();
    EndPrimitive();
}
void main()
{
    EmitEdge(gl_in[0].gl_Position, gl_in[1].gl_Position);
    EmitEdge(gl_in[1].gl_Position, gl_in[2].gl_Position);
    EmitEdge(gl_in[2].gl_Position, gl_in[0].gl_Position);
}
)";

// Fragment sources.
const char* const kWhiteFragment = R"(#version 410
out vec4 FragColor;
void main()
{
    FragColor = vec4(1.0, 1.0, 1.0, 1.0);
}
)";

// Ends inside an open main(); the body and the closing brace are added by TextureFragment.
const char* const kTextureHeader = R"(#version 410
out vec4 FragColor;
uniform sampler2D textureMap;
in vec2 ex_TexCoord;
void main()
{
)";

// Also leaves main() open. TextureFragment cannot be used with it, since that prepends the
// sampler2D header, so the user of this text closes the brace itself.
const char* const kCubeTextureHeader = R"(#version 410
out vec4 FragColor;
uniform samplerCube textureMap;
in vec2 ex_TexCoord;
void main()
{
)";

// Reusable body pieces.
const char* const kSample = "    vec4 t = texture(textureMap, ex_TexCoord);\n";
// Swaps red and blue while sampling, so the pieces that follow can treat t as RGBA.
const char* const kSampleBGRA = "    vec4 t = texture(textureMap, ex_TexCoord).bgra;\n";
// The test avoids a division by zero. A texel with zero alpha keeps its colour, which no longer
// counts when the result is multiplied by alpha again.
const char* const kUnpremultiply = "    if (t.a > 0.0)\n        t.rgb = t.rgb / t.a;\n";
// Gives black for zero alpha instead of keeping the colour. Programs 2, 3, 28 and 29 need this
// because they write rgb without multiplying by alpha again.
const char* const kStraighten = "    t.rgb = t.a > 0.0 ? t.rgb / t.a : vec3(0.0);\n";

// Writes the GLSL line that encodes one linear value as sRGB in place. The text c is pasted in as
// both source and target, so it must be something GLSL can assign to, such as t.r or v. Values up
// to 0.0031308 take the straight part of the curve, the others the power part: 0.5 becomes about
// 0.735.
std::string EncodeLine(const char* c)
{
    const std::string v = c;
    return "    " + v + " = " + v + " <= 0.0031308 ? " + v + " * 12.92 : 1.055 * pow(" + v + ", 0.41666) - 0.055;\n";
}

std::string EncodeRGB() { return EncodeLine("t.r") + EncodeLine("t.g") + EncodeLine("t.b"); }

// The inverse of EncodeRGB, again channel by channel with alpha untouched: 0.5 becomes about
// 0.214, and values up to 0.04045 are just divided by 12.92.
const char* const kDecodeRGB = R"(    t.r = t.r <= 0.04045 ? t.r / 12.92 : pow((t.r + 0.055) / 1.055, 2.4);
    t.g = t.g <= 0.04045 ? t.g / 12.92 : pow((t.g + 0.055) / 1.055, 2.4);
    t.b = t.b <= 0.04045 ? t.b / 12.92 : pow((t.b + 0.055) / 1.055, 2.4);
)";

// Hue, saturation and lightness all lie in 0 to 1 for colours in that range. A spread of 0.001 or
// less counts as grey: achromatic becomes 1 and hue and saturation stay 0, which avoids dividing
// by a tiny delta. Pure green (0, 1, 0) has delta 1 and lightness 0.5, so saturation is 1; deltaR
// and deltaB are both 2/3 and hue comes out as 1/3.
const char* const kHSLBlock = R"(vec3 RGBToHSL(vec3 rgb, inout float achromatic)
{
    achromatic = 0.0;
    float maxC = max(max(rgb.r, rgb.g), rgb.b);
    float minC = min(min(rgb.r, rgb.g), rgb.b);
    float h = 0.0;
    float s = 0.0;
    float l = (maxC + minC) * 0.5;
    float delta = maxC - minC;
    if (delta <= 0.001) {
        achromatic = 1.0;
    } else {
        if (l < 0.5) {
            if (maxC + minC != 0.0)
                s = delta / (maxC + minC);
        } else {
            if (2.0 - maxC - minC != 0.0)
                s = delta / (2.0 - maxC - minC);
        }
        float deltaR = ((maxC - rgb.r) / 6.0 + delta / 2.0) / delta;
        float deltaG = ((maxC - rgb.g) / 6.0 + delta / 2.0) / delta;
        float deltaB = ((maxC - rgb.b) / 6.0 + delta / 2.0) / delta;
        if (rgb.r == maxC)
            h = deltaB - deltaG;
        else if (rgb.g == maxC)
            h = 1.0 / 3.0 + deltaR - deltaB;
        else if (rgb.b == maxC)
            h = 2.0 / 3.0 + deltaG - deltaR;
        if (h < 0.0)
            h += 1.0;
        if (h > 1.0)
            h -= 1.0;
    }
    return vec3(h, s, l);
}
float HueToRGBComp(float m1, float m2, float hue)
{
    if (hue < 0.0)
        hue += 1.0;
    if (hue > 1.0)
        hue -= 1.0;
    if (hue * 6.0 < 1.0)
        return m1 + (m2 - m1) * hue * 6.0;
    if (hue * 2.0 < 1.0)
        return m2;
    if (hue * 3.0 < 2.0)
        return m1 + (m2 - m1) * (2.0 / 3.0 - hue) * 6.0;
    return m1;
}
vec3 HSLToRGB(vec3 hsl)
{
    if (hsl.y == 0.0)
        return vec3(hsl.z);
    float m2 = hsl.z < 0.5 ? hsl.z * (1.0 + hsl.y) : hsl.z + hsl.y - hsl.y * hsl.z;
    float m1 = 2.0 * hsl.z - m2;
    return vec3(HueToRGBComp(m1, m2, hsl.x + 1.0 / 3.0), HueToRGBComp(m1, m2, hsl.x),
                HueToRGBComp(m1, m2, hsl.x - 1.0 / 3.0));
}
)";

// The body must read the texture itself and write the result; it may use only what kTextureHeader
// declares.
std::string TextureFragment(const std::string& body) { return kTextureHeader + body + "}\n"; }

// One channel v of the linear texel, un-premultiplied alone, encoded, premultiplied again.
std::string ChannelToSRGB(const char* channel, bool opaque)
{
    const std::string c = channel;
    // The curve is not linear, so alpha has to be divided out before encoding and multiplied back
    // after it. A channel of 0.25 with alpha 0.5 becomes 0.5, then about 0.735, then about 0.368.
    // With opaque set, the value is still scaled by the texel's alpha and only the written alpha
    // is 1.
    return TextureFragment(
        std::string(kSample) + "    float v = t." + c + ";\n    if (t.a > 0.0)\n        v = v / t.a;\n"
        + EncodeLine("v") + "    v = v * t.a;\n"
        + (opaque ? "    FragColor = vec4(v, v, v, 1.0);\n" : "    FragColor = vec4(v, v, v, t.a);\n"));
}

// Owns all the strings. The members are filled before the constructor body runs, which then fills
// fragments by program index.
struct SourceSet {
    std::string position = kPositionVertex;
    std::string textured = kTexturedVertex;
    std::string colorTextured = kColorTexturedVertex;
    std::string color = kColorVertex;
    std::string dash = kDashVertex;
    std::string checkerboard = kCheckerboardVertex;
    // Shared by the programs without a geometry stage; CreateShaderProgram attaches no geometry
    // shader for an empty source.
    std::string none;
    std::string triangleOutline = kTriangleOutlineGeometry;
    // The output is called in_Color because fragment source 18 reads that name. Each end takes its
    // own colour, so the colour blends along the line.
    std::string colorLine = LineGeometry("in vec4 ex_Color[];\nout vec4 in_Color;\n", "    in_Color = ex_Color[0];\n",
                                         "    in_Color = ex_Color[1];\n");
    std::string line = LineGeometry("", "", "");
    // Renames ex_dashLocation to in_dashLocation for fragment source 43, and gives both corners of
    // an end the same value so the dashes run straight across the line.
    std::string dashedLine =
        LineGeometry("in float ex_dashLocation[];\nout float in_dashLocation;\n",
                     "    in_dashLocation = ex_dashLocation[0];\n", "    in_dashLocation = ex_dashLocation[1];\n");
    std::array<std::string, 44> fragments;

    SourceSet()
    {
        auto& f = fragments;
        const std::string s = kSample;
        const std::string sBGRA = kSampleBGRA;
        f[0] = kWhiteFragment;
        f[1] = kWhiteFragment;
        // Expects premultiplied colour and writes it straight: (0.25, 0.1, 0, 0.5) becomes (0.5,
        // 0.2, 0, 1).
        f[2] = TextureFragment(s + kStraighten + "    FragColor = vec4(t.rgb, 1.0);\n");
        f[3] = TextureFragment(s + kStraighten + "    FragColor = vec4(t.rgb, t.a);\n");
        f[4] = TextureFragment("    FragColor = texture(textureMap, ex_TexCoord);\n");
        // A discarded fragment writes neither colour nor depth, so fully transparent texels do not
        // hide what is drawn behind them later.
        f[5] = TextureFragment(s + "    if (t.a == 0.0)\n        discard;\n    FragColor = t;\n");
        f[6] = TextureFragment("    FragColor = texture(textureMap, ex_TexCoord).bgra;\n");
        // Expects straight colour and multiplies by alpha once; a texture that is already
        // premultiplied would be darkened twice.
        f[7] = TextureFragment(s + "    FragColor = vec4(t.rgb * t.a, t.a);\n");
        f[8] = TextureFragment(s + "    FragColor = vec4(t.bgr * t.a, t.a);\n");
        f[9] = TextureFragment(s + "    FragColor = vec4(t.rgb, 1.0 - t.a);\n");
        f[10] = TextureFragment(s + "    FragColor = vec4(t.r, t.r, t.r, 1.0);\n");
        f[11] = TextureFragment(s + "    FragColor = vec4(t.g, t.g, t.g, 1.0);\n");
        f[12] = TextureFragment(s + "    FragColor = vec4(t.b, t.b, t.b, 1.0);\n");
        f[13] = TextureFragment(s + "    FragColor = vec4(t.r, t.r, t.r, t.a);\n");
        f[14] = TextureFragment(s + "    FragColor = vec4(t.g, t.g, t.g, t.a);\n");
        f[15] = TextureFragment(s + "    FragColor = vec4(t.b, t.b, t.b, t.a);\n");
        f[16] = TextureFragment(s + "    FragColor = vec4(t.a, t.a, t.a, t.a);\n");
        f[17] = R"(#version 410
out vec4 FragColor;
in vec4 ex_Color;
in vec2 ex_TexCoord;
void main()
{
    FragColor = ex_Color;
}
)";
        f[18] = R"(#version 410
out vec4 FragColor;
in vec4 in_Color;
void main()
{
    FragColor = in_Color;
}
)";
        // ex_Color is a uniform here, not a vertex output, so the draw must set it and one colour
        // holds for the whole call.
        f[19] = R"(#version 410
out vec4 FragColor;
uniform vec4 ex_Color;
void main()
{
    FragColor = ex_Color;
}
)";
        // Only the lightness of the texel is used, to shade the given colour, and the result is
        // premultiplied. A texel (0.5, 0.5, 0.5, 1) under white with alpha 0.5 gives (0.25, 0.25,
        // 0.25, 0.5).
        f[20] = std::string(R"(#version 410
out vec4 FragColor;
uniform sampler2D textureMap;
in vec4 ex_Color;
in vec2 ex_TexCoord;
)") + kHSLBlock
            + R"(void main()
{
    vec4 t = texture(textureMap, ex_TexCoord);
    float achromatic = 0.0;
    float lightness = RGBToHSL(t.rgb, achromatic).z;
    FragColor = vec4(ex_Color.rgb * t.a * lightness * ex_Color.a, t.a * ex_Color.a);
}
)";
        f[21] = R"(#version 410
out vec4 FragColor;
uniform sampler2D textureMap;
in vec4 ex_Color;
in vec2 ex_TexCoord;
void main()
{
    FragColor = texture(textureMap, ex_TexCoord) * ex_Color;
}
)";
        // Needs no texture coordinate from the vertices. baseTextureDim is a factor, not a size:
        // with 1/200 in x, the pixel centre 100.5 samples at 0.5025.
        f[22] = R"(#version 410
out vec4 FragColor;
uniform sampler2D textureMap;
uniform vec2 baseTextureDim;
void main()
{
    FragColor = texture(textureMap, gl_FragCoord.xy * baseTextureDim);
}
)";
        // Puts the red channel into the fragment's depth in place of the interpolated one.
        f[23] = TextureFragment(s + "    gl_FragDepth = t.r;\n");
        // Premultiplied linear in, premultiplied sRGB out: alpha is divided out, the straight
        // colour encoded, then alpha multiplied back.
        f[24] = TextureFragment(s + kUnpremultiply + EncodeRGB() + "    FragColor = vec4(t.rgb * t.a, t.a);\n");
        f[25] = TextureFragment(sBGRA + kUnpremultiply + EncodeRGB() + "    FragColor = vec4(t.rgb * t.a, t.a);\n");
        // No division by alpha here, since the texel is taken as straight colour; the output is
        // premultiplied all the same.
        f[26] = TextureFragment(s + EncodeRGB() + "    FragColor = vec4(t.rgb * t.a, t.a);\n");
        f[27] = TextureFragment(sBGRA + EncodeRGB() + "    FragColor = vec4(t.rgb * t.a, t.a);\n");
        f[28] = TextureFragment(s + kStraighten + EncodeRGB() + "    FragColor = vec4(t.rgb, t.a);\n");
        f[29] = TextureFragment(s + kStraighten + EncodeRGB() + "    FragColor = vec4(t.rgb, 1.0);\n");
        f[30] = ChannelToSRGB("r", false);
        f[31] = ChannelToSRGB("r", true);
        f[32] = ChannelToSRGB("g", false);
        f[33] = ChannelToSRGB("g", true);
        f[34] = ChannelToSRGB("b", false);
        f[35] = ChannelToSRGB("b", true);
        // The counterpart of source 24, with the decoding curve between the division by alpha and
        // the multiplication.
        f[36] = TextureFragment(s + kUnpremultiply + kDecodeRGB + "    FragColor = vec4(t.rgb * t.a, t.a);\n");
        f[37] = TextureFragment(sBGRA + kUnpremultiply + kDecodeRGB + "    FragColor = vec4(t.rgb * t.a, t.a);\n");
        f[38] = TextureFragment(s + kDecodeRGB + "    FragColor = vec4(t.rgb * t.a, t.a);\n");
        f[39] = TextureFragment(sBGRA + kDecodeRGB + "    FragColor = vec4(t.rgb * t.a, t.a);\n");
        // Writes straight colour, so the final multiplication by alpha is left out.
        f[40] = TextureFragment(s + kUnpremultiply + kDecodeRGB + "    FragColor = vec4(t.rgb, t.a);\n");
        // The texture coordinate serves as the x and y of a direction whose z is 0.5, so for
        // (0.25, 0.25) z is the largest part and the +Z face is sampled.
        f[41] = std::string(kCubeTextureHeader) + "    FragColor = texture(textureMap, vec3(ex_TexCoord, 0.5));\n}\n";
        // Each square is checkerboardSize wide, because halving the ratio makes one period of
        // fract span two squares. With size 10, x = 5 gives 0.25 and x = 15 gives 0.75, so the
        // point (15, 5) has unequal halves and shows the plain background. At (5, 5) they are
        // equal and the colour moves 15 percent towards white: a channel of 0.2 becomes 0.32.
        f[42] = R"(#version 410
out vec4 FragColor;
in vec2 ex_Position;
uniform int checkerboardEnabled;
uniform vec4 backgroundColor;
uniform vec2 checkerboardSize;
void main()
{
    if (checkerboardEnabled == 0) {
        FragColor = backgroundColor;
        return;
    }
    vec2 location = ex_Position / checkerboardSize * 0.5;
    bool coloured = (fract(location.x) < 0.5) != (fract(location.y) < 0.5);
    FragColor = coloured ? backgroundColor : mix(backgroundColor, vec4(1.0, 1.0, 1.0, 1.0), 0.15);
}
)";
        // A period is dashLength * 2, with the dash in its middle. For dashLength 10, position 10
        // gives 5, clamped to 1; position 5.5 gives 0.5, a soft edge; position 0 gives -5, clamped
        // to 0 and discarded. Alpha is scaled together with the colour, which suits premultiplied
        // blending.
        f[43] = R"(#version 410
out vec4 FragColor;
in float in_dashLocation;
uniform float dashLength;
uniform vec4 ex_Color;
void main()
{
    float location = clamp(dashLength * 0.5 - abs(fract(in_dashLocation / (dashLength * 2.0)) - 0.5) * (dashLength * 2.0),
                           0.0, 1.0);
    if (location == 0.0)
        discard;
    FragColor = ex_Color * location;
}
)";
    }
};

// The local static is built on the first call, once even when several threads arrive together, and
// it never changes afterwards. That is why pointers to its strings can be handed out.
const SourceSet& Sources()
{
    static const SourceSet sources;
    return sources;
}

} // namespace

const std::string& PositionVertexSource() { return Sources().position; }
const std::string& TexturedVertexSource() { return Sources().textured; }

// The returned pointers refer to the shared SourceSet: the caller does not own them, and they stay
// valid until static objects are destroyed at exit.
QvProgramSources ProgramSources(int index)
{
    // The upper bound must follow the size of fragments, which is indexed unchecked just below.
    if (index < 0 || index > 43)
        throw std::out_of_range("Shader program index out of range");
    const SourceSet& s = Sources();
    QvProgramSources p;
    p.fragment = &s.fragments[static_cast<std::size_t>(index)];
    p.geometry = &s.none;
    // Each vertex source must supply what the next stage reads and must agree with BindsTexCoord
    // and BindsColor. A new index that falls to default gets the textured vertex source and no
    // geometry stage.
    switch (index) {
    case 0:
    case 22: p.vertex = &s.position; break;
    case 1:
        p.vertex = &s.position;
        p.geometry = &s.triangleOutline;
        break;
    case 17:
    case 20:
    case 21: p.vertex = &s.colorTextured; break;
    case 18:
        p.vertex = &s.color;
        p.geometry = &s.colorLine;
        break;
    case 19:
        p.vertex = &s.position;
        p.geometry = &s.line;
        break;
    case 42: p.vertex = &s.checkerboard; break;
    case 43:
        p.vertex = &s.dash;
        p.geometry = &s.dashedLine;
        break;
    default: p.vertex = &s.textured; break;
    }
    return p;
}

} // namespace qvtl::gl
