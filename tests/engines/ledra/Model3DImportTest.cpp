// A 3D model read on import: its materials, groups and box under each import option, the
// normals, winding and texture coordinates the options make, and the files it refuses.

#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DGroup.h"
#include "engines/ledra/assets/Model3DImportOptions.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/model3d/Model3DGeometry.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "support/TempFolder.h"

#include <QFile>

#include <QTextStream>
#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace kesp::ledra;

namespace {

// A failed assertion here returns from this function only and marks the test as failed; the
// calling test still runs on. The file is closed on return, so it can be read straight away.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

/// A box from (x0, y0, z0) to (x0 + w, y0 + h, z0 + d) as one object; `inward` turns its
/// triangles inside out. Positions are numbered from `base`.
QByteArray Box(const char* name, float x0, float y0, float z0, float w, float h, float d, int base, bool inward = false)
{
    QByteArray text = QByteArray("o ") + name + "\nusemtl Paint\n";
    // The bits of i choose the corner: i = 5 has bits 1 and 4 set, which gives (x0 + w, y0, z0 +
    // d).
    for (int i = 0; i < 8; ++i) {
        text += QByteArray("v ") + QByteArray::number(x0 + (i & 1 ? w : 0)) + ' '
            + QByteArray::number(y0 + (i & 2 ? h : 0)) + ' ' + QByteArray::number(z0 + (i & 4 ? d : 0)) + '\n';
    }
    // Outward quads (corner bits: 1 x, 2 y, 4 z).
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        // Swapping the second and fourth corner reverses the direction round the quad and keeps
        // its first corner: 0, 2, 3, 1 becomes 0, 1, 3, 2.
        int a = q[0], b = q[1], c = q[2], e = q[3];
        if (inward)
            std::swap(b, e);
        // OBJ numbers positions from 1 and through the whole file, not per object. That is why
        // three boxes in one file need the bases 1, 9 and 17.
        text += "f " + QByteArray::number(base + a) + ' ' + QByteArray::number(base + b) + ' '
            + QByteArray::number(base + c) + ' ' + QByteArray::number(base + e) + '\n';
    }
    return text;
}

// The texture path differs from the file written in `SetUp` in both its separator and its case, so
// finding it takes both rules the first test checks.
const QByteArray kMaterials = "newmtl Paint\nKd 0.2 0.4 0.6\nKs 0.5 0.5 0.5\nNs 64\nd 0.5\nmap_Kd Maps\\Wood.PNG\n";

// One set of import options and the box expected from it. `box` holds the centre in its first
// three values and the size in the last three.
struct BoxCase {
    const char* what;
    bool flipZY, centre, normalize;
    LinearType units;
    float scale;
    std::array<float, 6> box;
};

// Gives each test a new folder with the same model, material and texture files. A test adds
// further files of its own to that folder.
class Model3DImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        Write(folder.Path("model.mtl"), kMaterials);
        // `Write` creates no folders, so this one has to exist before the texture is written.
        QDir(folder.Path()).mkdir(QStringLiteral("maps"));
        // The content is not an image; the tests only compare the file name the material ends up
        // with.
        Write(folder.Path("maps/wood.png"), "not read here");
        // Three objects b, A, c; together they span (1, 1, 1) to (3, 5, 7).
        Write(folder.Path("model.obj"),
              "mtllib model.mtl\n" + Box("b", 1, 1, 1, 2, 1, 1, 1) + Box("A", 1, 2, 1, 1, 3, 1, 9)
                  + Box("c", 2, 1, 2, 1, 1, 5, 17));
    }
    // The full path of a file in the test's folder, in the string type that `Model3DAsset::Create`
    // is given.
    std::wstring Path(const char* name) const { return folder.Path(QString::fromLatin1(name)).toStdWString(); }

    zdtest::TempFolder folder;
};

TEST_F(Model3DImport, ReadsMaterialsGroupsAndGeometryOnce)
{
    const auto asset = Model3DAsset::Create(Path("model.obj"), *Model3DImportOptions::Create());
    ASSERT_TRUE(asset->Geometry());
    // The reader adds a default material for faces without one; "Paint" is the file's.
    const auto found = std::find_if(asset->Materials().begin(), asset->Materials().end(),
                                    [](const auto& material) { return material->Name() == L"Paint"; });
    ASSERT_NE(found, asset->Materials().end());
    const auto& paint = **found;
    EXPECT_EQ(paint.Name(), L"Paint");
    // The green part of `Kd 0.2 0.4 0.6`. The colours, the shininess and the opacity are compared
    // with a tolerance because they come from decimal text.
    EXPECT_NEAR(paint.DiffuseColor().G(false), 0.4f, 1e-5f);
    EXPECT_NEAR(paint.SpecularColor().R(false), 0.5f, 1e-5f);
    EXPECT_NEAR(paint.Shininess(), 64.0f, 1e-3f);
    // Opacity is in percent, so the file's `d 0.5` becomes 50.
    EXPECT_NEAR(paint.Opacity(), 50.0f, 1e-3f);
    EXPECT_EQ(paint.IlluminationModel(), IlluminationType_Phong);
    // Backslashes are separators; the case of the name is matched as a fallback.
    EXPECT_EQ(QString::fromStdWString(paint.TextureMapFilename(Model3DMaterial::Diffuse)),
              folder.Path("maps/wood.png"));
    std::vector<std::wstring> names;
    for (const auto& group : asset->RootGroup()->ChildGroups()) {
        names.push_back(group->Name());
        EXPECT_TRUE(group->UseIndividualTransform());
    }
    // The order of the file. Sorting by name would put "A" first, with or without regard to case.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"b", L"A", L"c"}));
    EXPECT_EQ(asset->RootGroup()->Name(), L"Root");
    // A copy shares the geometry read once.
    const auto copy = std::static_pointer_cast<Model3DAsset>(asset->Copy(nullptr, 0));
    // Compares the pointers, not the content: the copy must not have read the file again.
    EXPECT_EQ(copy->Geometry(), asset->Geometry());
}

TEST_F(Model3DImport, BoxFollowsCoordinateAndUnitOptions)
{
    // The model's sides are 2, 4 and 6, and normalizing brings the largest to 500, so one file
    // unit becomes 500 / 6.
    const float s = 500.0f / 6.0f;
    // The unscaled box has its centre at (2, 3, 4) and the size (2, 4, 6). Metres turn a side of 2
    // into 200 and inches into 2 * 2.54 = 5.08; centimetres with scale 2 double centre and size
    // alike. Swapping y and z gives the centre (2, 4, 3) and the size (2, 6, 4).
    const BoxCase cases[] = {
        {"defaults: centred, largest side 500", false, true, true, LinearType_Meter, 1, {0, 0, 0, 2 * s, 4 * s, 500}},
        {"not centred", false, false, true, LinearType_Meter, 1, {2 * s, 3 * s, 4 * s, 2 * s, 4 * s, 500}},
        {"metres, 1 cm a unit", false, true, false, LinearType_Meter, 1, {0, 0, 0, 200, 400, 600}},
        {"centimetres times 2", false, false, false, LinearType_Centimeter, 2, {4, 6, 8, 4, 8, 12}},
        {"inches", false, true, false, LinearType_Inch, 1, {0, 0, 0, 5.08f, 10.16f, 15.24f}},
        {"y and z swapped", true, false, false, LinearType_Centimeter, 1, {2, 4, 3, 2, 6, 4}},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto options = Model3DImportOptions::Create();
        options->SetFlipZYAxis(c.flipZY);
        options->SetCenterAnchorPoint(c.centre);
        options->SetAutoNormalize(c.normalize);
        options->SetModelUnits(c.units);
        options->SetModelScale(c.scale);
        const auto box = Model3DAsset::Create(Path("model.obj"), *options)->BoundingBox();
        // The tolerance grows with the value: 0.5 for a side of 500, but never less than 0.001, so
        // that an expected 0 can be met too.
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(box[i], c.box[i], 1e-3f * std::max(1.0f, std::fabs(c.box[i]))) << i;
    }
}

/// For each triangle: whether its three normals agree, and the sign of the face normal (from the
/// winding) and of the vertex normals against the direction from the mesh's centre.
struct Faces {
    // Each triangle adds one to one side of a pair. Triangles of a mesh without normals count for
    // the winding only.
    int flat = 0, curved = 0;
    int windingOut = 0, windingIn = 0;
    int normalsOut = 0, normalsIn = 0;
};

// The direction test relies on the shape surrounding its centre, as the box and the tube do. For a
// shape with hollows, a correct face could count as pointing in.
Faces Inspect(const Model3DGeometry& geometry)
{
    Faces faces;
    for (const auto& mesh : geometry.Meshes()) {
        // The centre is the average of the vertices, so a corner stored several times weighs more.
        // The test shapes are regular enough for that not to matter.
        double centre[3] = {0, 0, 0};
        const std::size_t count = mesh.positions.size() / 3;
        for (std::size_t v = 0; v < count; ++v)
            for (int k = 0; k < 3; ++k)
                centre[k] += mesh.positions[3 * v + k] / double(count);
        for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
            const std::uint32_t* i = &mesh.triangles[t];
            double p[3][3], mid[3] = {0, 0, 0};
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k) {
                    p[c][k] = mesh.positions[3 * i[c] + k];
                    // Adds up to the triangle's middle minus the mesh's centre, the direction that
                    // counts as outward.
                    mid[k] += p[c][k] / 3 - centre[k] / 3;
                }
            const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
            const double w[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
            // The cross product of two edges, whose direction depends on the order of the corners.
            // It points outward when they run counter-clockwise seen from outside. A product of
            // exactly 0 with `mid` would count as inward.
            const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
            (n[0] * mid[0] + n[1] * mid[1] + n[2] * mid[2] > 0 ? faces.windingOut : faces.windingIn)++;
            if (mesh.normals.empty())
                continue;
            // Flat means that all three normals equal that of the first corner, within 1e-4 for
            // each component.
            bool same = true;
            double dot = 0;
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k) {
                    same = same && std::fabs(mesh.normals[3 * i[c] + k] - mesh.normals[3 * i[0] + k]) < 1e-4;
                    // Sums over the three corners, so the triangle gets one verdict even where its
                    // normals differ.
                    dot += mesh.normals[3 * i[c] + k] * mid[k];
                }
            (same ? faces.flat : faces.curved)++;
            (dot > 0 ? faces.normalsOut : faces.normalsIn)++;
        }
    }
    return faces;
}

/// An open 12-sided tube of radius 100 and height 100, each side one quad.
QByteArray Tube()
{
    QByteArray text = "o Tube\n";
    for (int i = 0; i < 12; ++i) {
        // Twelve steps of 30 degrees. Each step writes the bottom vertex and then the top one, so
        // step i has the OBJ numbers 2i + 1 and 2i + 2.
        const double a = 2 * M_PI * i / 12;
        for (int z : {0, 100})
            text += "v " + QByteArray::number(100 * std::cos(a)) + ' ' + QByteArray::number(100 * std::sin(a)) + ' '
                + QByteArray::number(z) + '\n';
    }
    for (int i = 0; i < 12; ++i) {
        // The modulo closes the ring: for i = 11, a is 23 and b is 1 again.
        const int a = 2 * i + 1, b = 2 * ((i + 1) % 12) + 1;
        // Bottom, next bottom, next top, top: counter-clockwise seen from outside, so the tube
        // faces outward as written.
        text += "f " + QByteArray::number(a) + ' ' + QByteArray::number(b) + ' ' + QByteArray::number(b + 1) + ' '
            + QByteArray::number(a + 1) + '\n';
    }
    return text;
}

TEST_F(Model3DImport, NormalsFollowMethodAngleFlipAndUnify)
{
    Write(folder.Path("tube.obj"), Tube());
    // Centred on the origin, with its triangles turned inward, to give the unify cases something
    // to correct.
    Write(folder.Path("inside-out.obj"), Box("Cube", -1, -1, -1, 2, 2, 2, 1, true));
    struct Case {
        const char* what;
        const char* file;
        Model3DImportOptions::NormalGenerationType method;
        float angle;
        bool flip, unify;
        bool smooth; // some triangle's normals differ
        bool out; // normals and winding point out of the mesh
    };
    // Neighbouring sides of the tube differ by 30 degrees, which lies between the angles 10 and 80
    // used here, so the angle decides whether they are smoothed. The cube's sides meet at 90
    // degrees, and its cases expect flat normals. Flipping turns the winding along with the
    // normals, and it still takes effect when unifying has first turned the faces outward.
    const Case cases[] = {
        {"from file: missing normals smoothed", "tube.obj", Model3DImportOptions::FromFile, 80, false, false, true,
         true},
        {"faceted", "tube.obj", Model3DImportOptions::GenerateFaceted, 80, false, false, false, true},
        {"generated, smoothed below 80", "tube.obj", Model3DImportOptions::GenerateFacetedAutoSmoothing, 80, false,
         false, true, true},
        {"generated, 10 keeps the facets", "tube.obj", Model3DImportOptions::GenerateFacetedAutoSmoothing, 10, false,
         false, false, true},
        {"from file + smoothing at 10", "tube.obj", Model3DImportOptions::FromFileAutoSmoothing, 10, false, false,
         false, true},
        {"flipped", "tube.obj", Model3DImportOptions::FromFile, 80, true, false, true, false},
        {"inside out, unified", "inside-out.obj", Model3DImportOptions::FromFile, 80, false, true, false, true},
        {"inside out, unified and flipped", "inside-out.obj", Model3DImportOptions::FromFile, 80, true, true, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto options = Model3DImportOptions::Create();
        options->SetNormalGenerationMode(c.method);
        options->SetAutoSmoothingAngle(c.angle);
        options->SetFlipNormals(c.flip);
        options->SetUnifyNormals(c.unify);
        const auto geometry = Model3DAsset::Create(Path(c.file), *options)->Geometry();
        const Faces faces = Inspect(*geometry);
        // Together with the next line this demands that all triangles are of one kind. It also
        // makes sure that at least one was counted, without which the zero counts below would
        // prove nothing.
        EXPECT_EQ(faces.curved > 0, c.smooth);
        EXPECT_EQ(faces.flat > 0, !c.smooth);
        // Only the unwanted direction is checked, and it must be 0: a single triangle facing the
        // other way fails the case.
        if (c.out) {
            EXPECT_EQ(faces.normalsIn, 0);
            EXPECT_EQ(faces.windingIn, 0);
        } else {
            EXPECT_EQ(faces.normalsOut, 0);
            EXPECT_EQ(faces.windingOut, 0);
        }
    }
    // Without Unify the inside-out cube stays inside out.
    const auto raw = Model3DAsset::Create(Path("inside-out.obj"), *Model3DImportOptions::Create())->Geometry();
    EXPECT_EQ(Inspect(*raw).normalsOut, 0);
}

TEST_F(Model3DImport, FlipUVTurnsVAndReprocessingReadsAgain)
{
    // The last v is 1 and not 0.75 on purpose. With 0.25, 0.25, 0.75, 0.75 the sorted values would
    // be the same after a flip, and the test could not tell the difference.
    Write(folder.Path("quad.obj"),
          "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0.25\nvt 1 0.25\nvt 1 0.75\nvt 0 1\n"
          "f 1/1 2/2 3/3 4/4\n");
    const auto asset = Model3DAsset::Create(Path("quad.obj"), *Model3DImportOptions::Create());
    // Collects the second number of each texture coordinate pair. Sorting makes the result
    // independent of the order in which the reader stores the vertices.
    const auto vs = [](const Model3DGeometry& g) {
        std::vector<float> v;
        for (std::size_t i = 1; i < g.Meshes()[0].uvs.size(); i += 2)
            v.push_back(g.Meshes()[0].uvs[i]);
        std::sort(v.begin(), v.end());
        return v;
    };
    // Kept to compare against: the checks below tell from the pointer whether the geometry has
    // been replaced.
    const auto before = asset->Geometry();
    EXPECT_EQ(vs(*before), (std::vector<float>{0.25f, 0.25f, 0.75f, 1.0f}));
    asset->SessionOptions().SetFlipUVCoordinates(true);
    EXPECT_EQ(asset->Geometry(), before); // nothing changes until the geometry is processed again
    asset->PostProcessGeometryBatches();
    ASSERT_NE(asset->Geometry(), before);
    // The session options hold what is asked for next, the geometry options what the present
    // geometry was made with. They agree again only after processing.
    EXPECT_TRUE(asset->GeometryOptions().FlipUVCoordinates());
    // Each v becomes 1 - v: 0.25, 0.25, 0.75, 1 turns into 0.75, 0.75, 0.25, 0. These values are
    // exact in binary, so they can be compared without a tolerance.
    EXPECT_EQ(vs(*asset->Geometry()), (std::vector<float>{0.0f, 0.25f, 0.75f, 0.75f}));
}

TEST_F(Model3DImport, RefusesFilesWithoutTriangles)
{
    Write(folder.Path("random.obj"), QByteArray::fromHex("8a0f33c1d27e55aa019fe3b7c4"));
    // Positions without a single face: the file can be parsed but gives no triangles.
    Write(folder.Path("points.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\n");
    Write(folder.Path("empty.gltf"), "");
    struct Case {
        const char* file;
        const char* text;
    } cases[] = {
        {"missing.obj", "is missing"}, {"random.obj", ""}, {"points.obj", ""}, {"empty.gltf", "cannot be read"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            Model3DAsset::Create(Path(c.file), *Model3DImportOptions::Create());
            // Reached only if `Create` returns. It records a failure without leaving the loop, so
            // the remaining files are still tried.
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& error) {
            const QString message = QString::fromUtf8(error.what());
            // The message has to name the file, so that a user importing several can tell which
            // one was refused.
            EXPECT_TRUE(message.contains(QString::fromLatin1(c.file))) << error.what();
            EXPECT_TRUE(message.contains(QString::fromLatin1(c.text))) << error.what();
        }
    }
}

TEST_F(Model3DImport, GroupFlagsAndNamesAreSaved)
{
    const auto asset = Model3DAsset::Create(Path("model.obj"), *Model3DImportOptions::Create());
    // A reference to the asset's own list, so the changes below are made to the groups that are
    // then saved.
    const auto& groups = asset->RootGroup()->ChildGroups();
    groups[0]->SetName(L"");
    groups[1]->SetUseIndividualTransform(false);
    XmlDocument document;
    XmlNode holder = document.AppendRootElementNode(QStringLiteral("Holder"));
    // Returns the node written under `holder`. The copy is built from that node alone, so whatever
    // it knows must have gone through the XML.
    const XmlNode saved = asset->RootGroup()->Serialize(holder);
    const auto copy = Model3DGroup::CreateFromXml(saved);
    EXPECT_EQ(copy->ChildGroups()[0]->Name(), L"");
    EXPECT_FALSE(copy->ChildGroups()[1]->UseIndividualTransform());
    // The third group was not touched and keeps the value from the import, which shows that the
    // flag is saved per group.
    EXPECT_TRUE(copy->ChildGroups()[2]->UseIndividualTransform());
}

} // namespace
