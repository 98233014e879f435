/*
 * Builds one GL program per index and keeps it with the uniform locations needed to draw with it.
 * The constructor walks kBuildOrder, takes the sources from ProgramSources, lets an override swap
 * the fragment text and calls AddProgram, which compiles, binds attributes, links and looks up
 * uniforms. The three index predicates must agree with the GLSL text of each index. The override
 * is shared by all tables and guarded by a mutex.
 */
#include <GL/glew.h>

#include "qvtl/gl/QvShaderProgramTable.h"

#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvShaderProgram.h"
#include "qvtl/gl/QvShaderSources.h"

#include <iostream>
#include <mutex>
#include <stdexcept>

namespace qvtl::gl {
namespace {

// The position in this list is the program index, so the order must follow the Index enum; the log
// headings and Name() read it directly.
const char* const kNames[QvShaderProgramTable::kProgramCount] = {
    "Default",
    "LineWidthTriangle",
    "TextureRGBStraight",
    "TextureRGBStraightA",
    "TextureRGBA",
    "TextureRGBADiscard",
    "TextureBGRA",
    "TextureRGBAPreMult",
    "TextureBGRAPreMult",
    "TextureRGBInvertA",
    "TextureRRR1",
    "TextureGGG1",
    "TextureBBB1",
    "TextureRRRA",
    "TextureGGGA",
    "TextureBlueA",
    "TextureAAAA",
    "ColorRGBA",
    "LineWidthColorRGBA",
    "LineWidthColorUniform",
    "TextureColorRGBA",
    "TextureMultColorRGBA",
    "FragCoord",
    "DepthMapCopy",
    "ConvertLinearTosRGB",
    "ConvertLinearTosBGR",
    "ConvertLinearTosRGBPreMult",
    "ConvertLinearTosBGRPreMult",
    "ConvertLinearTosRGBStraightA",
    "ConvertLinearTosRGBStraight",
    "ConvertLinearTosRGBRRRA",
    "ConvertLinearTosRGBRRR1",
    "ConvertLinearTosRGBGGGA",
    "ConvertLinearTosRGBGGG1",
    "ConvertLinearTosRGBBBBA",
    "ConvertLinearTosRGBBBB1",
    "ConvertsRGBToLinear",
    "ConvertsBGRToLinear",
    "ConvertsRGBToLinearPreMult",
    "ConvertsBGRToLinearPreMult",
    "ConvertsRGBToLinearStraightA",
    "CubeTextureRGBA",
    "Checkerboard",
    "LineWidthColorUniformDashed",
};

// Holds each index from 0 to 43 exactly once; an index left out would leave its entry empty. Index
// 0 comes first because AddProgram ends by making program 0 current.
const std::array<int, QvShaderProgramTable::kProgramCount> kBuildOrder = {
    0,  1,  22, 4,  5,  6,  9,  7,  8,  2,  3,  10, 11, 12, 13, 14, 15, 31, 33, 35, 30, 32,
    34, 16, 20, 21, 17, 18, 19, 43, 23, 24, 25, 26, 27, 28, 29, 36, 37, 38, 39, 40, 41, 42,
};

std::mutex g_overrideMutex;
QvShaderProgramTable::SourceOverride g_override;

void CheckIndex(int index)
{
    if (index < 0 || index >= QvShaderProgramTable::kProgramCount)
        throw std::out_of_range("Shader program index out of range");
}

} // namespace

// The excluded indices use vertex sources that declare no in_TexCoord. Index 43 is not excluded:
// its in_TexCoord is a single float that carries the position along the dashed line.
bool QvShaderProgramTable::BindsTexCoord(int index)
{
    return index != 0 && index != 1 && index != 18 && index != 19 && index != 22 && index != 42;
}

// These are the indices whose vertex source declares in_Color. Programs 19 and 43 also draw in a
// chosen colour but read it from a uniform.
bool QvShaderProgramTable::BindsColor(int index) { return index == 17 || index == 18 || index == 20 || index == 21; }

// The excluded indices have no textureMap in their fragment source. Index 22 is looked up although
// it has no texture coordinate, since it samples by window position.
bool QvShaderProgramTable::LooksUpTextureMap(int index)
{
    return index != 0 && index != 1 && index != 17 && index != 18 && index != 19 && index != 42 && index != 43;
}

const char* QvShaderProgramTable::Name(int index)
{
    CheckIndex(index);
    return kNames[index];
}

const std::array<int, QvShaderProgramTable::kProgramCount>& QvShaderProgramTable::BuildOrder() { return kBuildOrder; }

void QvShaderProgramTable::SetFragmentSourceOverrideForTesting(SourceOverride sourceOverride)
{
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    g_override = std::move(sourceOverride);
}

QvShaderProgramTable::QvShaderProgramTable(bool log)
{
    SourceOverride sourceOverride;
    {
        // The override is copied under the lock and called after its release. One table therefore
        // uses the same override for all its programs, and the callback can itself set a new
        // override without a deadlock.
        std::lock_guard<std::mutex> lock(g_overrideMutex);
        sourceOverride = g_override;
    }
    for (const int index : kBuildOrder) {
        if (log)
            std::cout << " ShaderProgramTable-" << kNames[index] << " Log " << std::endl;
        const QvProgramSources sources = ProgramSources(index);
        const std::string* fragment = sources.fragment;
        if (sourceOverride) {
            // A null result keeps the built-in source. A returned string must stay alive until
            // AddProgram has compiled it.
            if (const std::string* replaced = sourceOverride(index))
                fragment = replaced;
        }
        AddProgram(*sources.vertex, *fragment, *sources.geometry, index, log);
    }
    if (log)
        std::cout << " End ShaderProgramTable Log " << std::endl;
    glFlush();
    CheckGLError();
}

// Needs the context current, because each program whose last reference is held here is deleted in
// GL. A program shared through Program() lives on until its other holders let go.
QvShaderProgramTable::~QvShaderProgramTable() = default;

void QvShaderProgramTable::AddProgram(const std::string& vertexSource, const std::string& fragmentSource, int index,
                                      bool log)
{
    AddProgram(vertexSource, fragmentSource, std::string(), index, log);
}

void QvShaderProgramTable::AddProgram(const std::string& vertexSource, const std::string& fragmentSource,
                                      const std::string& geometrySource, int index, bool log)
{
    CheckIndex(index);
    auto& entry = m_programs[static_cast<std::size_t>(index)];
    // Dropped before the new build, so a compile failure leaves the entry empty instead of holding
    // the old program.
    entry.reset();
    auto program = std::make_shared<QvShaderProgram>();
    program->SetName(CreateShaderProgram(vertexSource, fragmentSource, geometrySource, log));
    entry = program;
    const GLuint name = program->Name();
    // Attribute bindings take effect only at the next link, so they must all come before Link.
    glBindAttribLocation(name, 0, "in_Position");
    CheckGLError();
    if (BindsTexCoord(index)) {
        glBindAttribLocation(name, 8, "in_TexCoord");
        CheckGLError();
    }
    if (BindsColor(index)) {
        glBindAttribLocation(name, 3, "in_Color");
        CheckGLError();
    }
    try {
        program->Link(log);
    } catch (...) {
        // No half-built entry stays behind.
        entry.reset();
        throw;
    }
    glUseProgram(name);
    CheckGLError();
    QvUniformLocations& locations = m_locations[static_cast<std::size_t>(index)];
    // Locations are known only after a successful link. A uniform that is not active gives -1,
    // which the glUniform calls silently ignore.
    locations.clipEyeMatrix = glGetUniformLocation(name, "clipEyeMatrix");
    CheckGLError();
    if (LooksUpTextureMap(index)) {
        locations.textureMap = glGetUniformLocation(name, "textureMap");
        CheckGLError();
        if (index == FragCoord) {
            locations.baseTextureDim = glGetUniformLocation(name, "baseTextureDim");
            CheckGLError();
        }
    }
    // Leaves program 0 current after each build, or no program while entry 0 is empty. When index
    // 0 itself is rebuilt, this is already the new program.
    glUseProgram(m_programs[0] ? m_programs[0]->Name() : 0);
    CheckGLError();
}

const std::shared_ptr<QvShaderProgram>& QvShaderProgramTable::Program(int index) const
{
    CheckIndex(index);
    return m_programs[static_cast<std::size_t>(index)];
}

unsigned int QvShaderProgramTable::ProgramName(int index) const
{
    const auto& program = Program(index);
    return program ? program->Name() : 0;
}

const QvUniformLocations& QvShaderProgramTable::Locations(int index) const
{
    CheckIndex(index);
    return m_locations[static_cast<std::size_t>(index)];
}

} // namespace qvtl::gl
