#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qvtl::gl {

class QvShaderProgram;

/// The uniform locations every draw of a program needs. Only the ones the table looks up for
/// a program carry meaning (see `QvShaderProgramTable`).
struct QvUniformLocations {
    std::int32_t clipEyeMatrix = -1;
    std::int32_t textureMap = -1;
    std::int32_t baseTextureDim = -1;
};

/// The 44 GLSL programs of the editor's own drawing, built at once for the current context.
/// The indices are a contract with the rendering engine, which builds a table of the same
/// layout for the render thread: they never change. Attribute locations are fixed before
/// linking: "in_Position" 0, "in_TexCoord" 8, "in_Color" 3.
class QvShaderProgramTable {
public:
    enum Index : int {
        Default = 0,
        LineWidthTriangle = 1,
        TextureRGBStraight = 2,
        TextureRGBStraightA = 3,
        TextureRGBA = 4,
        TextureRGBADiscard = 5,
        TextureBGRA = 6,
        TextureRGBAPreMult = 7,
        TextureBGRAPreMult = 8,
        TextureRGBInvertA = 9,
        TextureRRR1 = 10,
        TextureGGG1 = 11,
        TextureBBB1 = 12,
        TextureRRRA = 13,
        TextureGGGA = 14,
        TextureBlueA = 15,
        TextureAAAA = 16,
        ColorRGBA = 17,
        LineWidthColorRGBA = 18,
        LineWidthColorUniform = 19,
        TextureColorRGBA = 20,
        TextureMultColorRGBA = 21,
        FragCoord = 22,
        DepthMapCopy = 23,
        ConvertLinearTosRGB = 24,
        ConvertLinearTosBGR = 25,
        ConvertLinearTosRGBPreMult = 26,
        ConvertLinearTosBGRPreMult = 27,
        ConvertLinearTosRGBStraightA = 28,
        ConvertLinearTosRGBStraight = 29,
        ConvertLinearTosRGBRRRA = 30,
        ConvertLinearTosRGBRRR1 = 31,
        ConvertLinearTosRGBGGGA = 32,
        ConvertLinearTosRGBGGG1 = 33,
        ConvertLinearTosRGBBBBA = 34,
        ConvertLinearTosRGBBBB1 = 35,
        ConvertsRGBToLinear = 36,
        ConvertsBGRToLinear = 37,
        ConvertsRGBToLinearPreMult = 38,
        ConvertsBGRToLinearPreMult = 39,
        ConvertsRGBToLinearStraightA = 40,
        CubeTextureRGBA = 41,
        Checkerboard = 42,
        LineWidthColorUniformDashed = 43,
    };
    static constexpr int kProgramCount = 44;

    /// Builds all 44 programs in the current context; with `log`, prints a heading per program,
    /// the compile and link logs and a closing line on standard output. Throws QvGLSLexception
    /// on a compile or link failure (the programs built so far are released).
    explicit QvShaderProgramTable(bool log);
    ~QvShaderProgramTable();
    QvShaderProgramTable(const QvShaderProgramTable&) = delete;
    QvShaderProgramTable& operator=(const QvShaderProgramTable&) = delete;

    /// Builds entry `index` (its previous program is released first).
    void AddProgram(const std::string& vertexSource, const std::string& fragmentSource,
                    const std::string& geometrySource, int index, bool log);
    void AddProgram(const std::string& vertexSource, const std::string& fragmentSource, int index, bool log);

    /// The program of `index` (empty only while a build fails).
    const std::shared_ptr<QvShaderProgram>& Program(int index) const;
    /// The GL name of the program of `index`, 0 when it is not built.
    unsigned int ProgramName(int index) const;
    const QvUniformLocations& Locations(int index) const;

    /// The program's name in the table ("Default", "LineWidthTriangle", ...).
    static const char* Name(int index);
    /// The order the constructor builds the entries in (it fixes the log output).
    static const std::array<int, kProgramCount>& BuildOrder();
    static bool BindsTexCoord(int index);
    static bool BindsColor(int index);
    static bool LooksUpTextureMap(int index);

    /// Test hook: replaces the fragment source of one index for the next builds (an empty
    /// function restores the built-in sources).
    using SourceOverride = std::function<const std::string*(int index)>;
    static void SetFragmentSourceOverrideForTesting(SourceOverride sourceOverride);

private:
    std::array<std::shared_ptr<QvShaderProgram>, kProgramCount> m_programs;
    std::array<QvUniformLocations, kProgramCount> m_locations;
};

} // namespace qvtl::gl
