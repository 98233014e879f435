/*
 * Builds the shader-program table on a GL context and checks its linked programs, binding rules,
 * log text and lifetime. Each test asks for the shared context before it creates a table, directly
 * or through BuiltTable. Attributes reported by the driver are compared with three fixed
 * locations, so the table's own statements are not taken on trust. Tests that change process-wide
 * state, the std::cout buffer or the fragment source override, put it back themselves.
 */
#include <GL/glew.h>

#include "support/GLTestContext.h"

#include "common/application/KespDocument.h"
#include "qvtl/gl/QvGLSLexception.h"
#include "qvtl/gl/QvShaderProgram.h"
#include "qvtl/gl/QvShaderProgramTable.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace qvtl::gl;
using Table = QvShaderProgramTable;

namespace {

std::shared_ptr<Table> BuiltTable()
{
    zdtest::SharedGLContext();
    return std::make_shared<Table>(false);
}

struct ActiveAttribute {
    std::string name;
    GLint location;
};

std::vector<ActiveAttribute> ActiveAttributes(GLuint program)
{
    std::vector<ActiveAttribute> result;
    GLint count = 0;
    // Only attributes that the linked program really uses are active; one that is declared but
    // optimised away is not listed.
    glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[64] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
        result.push_back({name, glGetAttribLocation(program, name)});
    }
    return result;
}

// Rows of the table that do not follow the plain textured pattern.
struct BindingRow {
    int index;
    bool texCoord;
    bool color;
    bool textureMap;
};
// Coordinate and texture are separate properties: FragCoord has a texture without a coordinate,
// ColorRGBA a coordinate without a texture.
const BindingRow kSpecialRows[] = {
    {Table::Default, false, false, false},
    {Table::LineWidthTriangle, false, false, false},
    {Table::ColorRGBA, true, true, false},
    {Table::LineWidthColorRGBA, false, true, false},
    {Table::LineWidthColorUniform, false, false, false},
    {Table::TextureColorRGBA, true, true, true},
    {Table::TextureMultColorRGBA, true, true, true},
    {Table::FragCoord, false, false, true},
    {Table::Checkerboard, false, false, false},
    {Table::LineWidthColorUniformDashed, true, false, false},
    {Table::TextureRGBA, true, false, true},
    {Table::CubeTextureRGBA, true, false, true},
};

} // namespace

TEST(ShaderProgramTable, AllProgramsLinkWithTheFixedAttributeLocations)
{
    auto table = BuiltTable();
    const std::map<std::string, GLint> fixed = {{"in_Position", 0}, {"in_TexCoord", 8}, {"in_Color", 3}};
    for (int index = 0; index < Table::kProgramCount; ++index) {
        SCOPED_TRACE(Table::Name(index));
        // Fatal, because the next lines dereference the program.
        ASSERT_TRUE(table->Program(index));
        EXPECT_EQ(table->Program(index)->Linked(), 1);
        EXPECT_NE(table->ProgramName(index), 0u);
        for (const ActiveAttribute& a : ActiveAttributes(table->ProgramName(index))) {
            // Fatal as well: fixed.at would throw for a name that is not in the map.
            ASSERT_TRUE(fixed.count(a.name)) << a.name;
            EXPECT_EQ(a.location, fixed.at(a.name)) << a.name;
        }
        EXPECT_GE(table->Locations(index).clipEyeMatrix, 0);
        if (Table::LooksUpTextureMap(index))
            EXPECT_GE(table->Locations(index).textureMap, 0);
        else
            EXPECT_EQ(table->Locations(index).textureMap, -1);
        // Compares two truth values: the uniform must exist in FragCoord and be absent, with a
        // negative location, in every other program.
        EXPECT_EQ(table->Locations(index).baseTextureDim >= 0, index == Table::FragCoord);
    }
}

TEST(ShaderProgramTable, BindingRulesFollowTheTable)
{
    for (const BindingRow& row : kSpecialRows) {
        SCOPED_TRACE(Table::Name(row.index));
        EXPECT_EQ(Table::BindsTexCoord(row.index), row.texCoord);
        EXPECT_EQ(Table::BindsColor(row.index), row.color);
        EXPECT_EQ(Table::LooksUpTextureMap(row.index), row.textureMap);
    }
    auto table = BuiltTable();
    // The dashed program's distance along the line is its in_TexCoord, a single float at 8.
    EXPECT_EQ(glGetAttribLocation(table->ProgramName(Table::LineWidthColorUniformDashed), "in_TexCoord"), 8);
    EXPECT_EQ(glGetAttribLocation(table->ProgramName(Table::TextureColorRGBA), "in_Color"), 3);
}

TEST(ShaderProgramTable, LogPrintsAHeadingPerProgramInBuildOrder)
{
    zdtest::SharedGLContext();
    std::ostringstream out;
    // Captures what the constructor prints. The old buffer must be restored before the first
    // ASSERT, which could leave the function and destroy `out` while std::cout still points at it.
    std::streambuf* previous = std::cout.rdbuf(out.rdbuf());
    {
        Table table(true);
    }
    std::cout.rdbuf(previous);
    std::vector<std::string> headings;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 matches only at the start of the line, so it works as a prefix
        // test.
        if (line.rfind(" ShaderProgramTable-", 0) == 0 || line.rfind(" End ShaderProgramTable", 0) == 0)
            headings.push_back(line);
    }
    // The closing End line is counted too, which leaves 44 headings for programs.
    ASSERT_EQ(headings.size(), 45u);
    EXPECT_EQ(headings.front(), " ShaderProgramTable-Default Log ");
    EXPECT_EQ(headings[2], " ShaderProgramTable-FragCoord Log ");
    EXPECT_EQ(headings.back(), " End ShaderProgramTable Log ");
    for (std::size_t i = 0; i < Table::BuildOrder().size(); ++i)
        EXPECT_EQ(headings[i], std::string(" ShaderProgramTable-") + Table::Name(Table::BuildOrder()[i]) + " Log ");
    // Sorted, the build order must read 0, 1, 2 and so on; an index that is missing or listed
    // twice breaks the sequence.
    std::vector<int> sorted(Table::BuildOrder().begin(), Table::BuildOrder().end());
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < Table::kProgramCount; ++i)
        EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i);
}

TEST(ShaderProgramTable, DocumentBuildsOneTableAndRetriesAfterAFailedBuild)
{
    zdtest::SharedGLContext();
    kesp::ui::common::KespDocument document;
    const std::string broken = "#version 410\nout vec4 FragColor;\nvoid main() { FragColor = undefinedName; }\n";
    // Only the chosen index gets the broken source; null leaves the others with their own. The
    // lambda refers to the local `broken`, so the override must be cleared before this test ends.
    Table::SetFragmentSourceOverrideForTesting(
        [&](int index) { return index == Table::ConvertsRGBToLinear ? &broken : nullptr; });
    try {
        document.CreateShaderProgramTable();
        ADD_FAILURE() << "no exception";
    } catch (const QvGLSLexception& e) {
        EXPECT_EQ(e.ErrorType(), GLSLErrorType_ShaderCompile);
    }
    Table::SetFragmentSourceOverrideForTesting(nullptr);
    // A failed build leaves the document without a table, which is what lets the next call try
    // again.
    EXPECT_FALSE(document.ShaderProgramTable());

    document.CreateShaderProgramTable();
    const auto first = document.ShaderProgramTable();
    ASSERT_TRUE(first);
    document.CreateShaderProgramTable();
    // With a table in place, a further call keeps the same object.
    EXPECT_EQ(document.ShaderProgramTable(), first);
}

TEST(ShaderProgramTable, ReleasingTheTableDeletesItsPrograms)
{
    zdtest::SharedGLContext();
    // The names are copied out because the table is gone when they are checked.
    std::vector<GLuint> names;
    {
        Table table(false);
        for (int index = 0; index < Table::kProgramCount; ++index)
            names.push_back(table.ProgramName(index));
    }
    // Program 0 was left in use; the driver deletes it once it stops being used, which it may
    // do lazily, so only its deletion flag is certain.
    GLint deleteStatus = GL_FALSE;
    glGetProgramiv(names[0], GL_DELETE_STATUS, &deleteStatus);
    EXPECT_EQ(deleteStatus, GL_TRUE);
    glUseProgram(0);
    // Starts at 1, since program 0 may still exist. The others were not in use, so deletion takes
    // effect at once.
    for (std::size_t i = 1; i < names.size(); ++i)
        EXPECT_FALSE(glIsProgram(names[i])) << Table::Name(static_cast<int>(i));
}
