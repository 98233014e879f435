// The 3D model asset edit command: material rows in order, the Fresnel term as one field,
// import options with the geometry post-processing and the renderer's copy dropped under the
// busy cursor; and the 3D model settings dialog opened by the asset settings flow.

#include "StructureFixture.h"

#include "commands/AssetEditCommands.h"
#include "commands/SetFieldCmd.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/CursorUtilities.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/project/CopyOptions.h"
#include "media/AssetEditing.h"
#include "media/model3d/Model3DAdvancedPane.h"
#include "media/model3d/Model3DMaterialItemModel.h"
#include "media/model3d/Model3DMaterialsTree.h"
#include "media/model3d/Model3DSettingsDialog.h"
#include "render/GlarnJob.h"
#include "render/RenderManager.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <cmath>
#include <functional>
#include <limits>

using namespace kesp::ui::common;
using namespace kesp::ledra;
using kesp::ui::viewer::RemoveModel3DAssetJob;

namespace {

/// A render manager without a render thread that notes the 3D model removals it is asked to
/// post, with the override cursor shown at that moment.
class RemovalRecorder : public kesp::ui::viewer::RenderManager {
public:
    // Plain values copied at the moment of posting, because the cursor shown then has been
    // replaced by the time a test looks.
    struct Removal {
        qvtl::QvID asset;
        std::uint64_t batches;
        int cursor; // the override cursor's shape, -1 for none
    };
    // Mutable because PostJob is const in the base class and still has to record.
    mutable std::vector<Removal> removals;

protected:
    // Takes the place of the real posting: a removal is noted, a job of another type is passed
    // over, and nothing is queued or run. The result is true in both cases, so callers see the job
    // as accepted.
    bool PostJob(const std::shared_ptr<kesp::ui::viewer::GlarnJob>& job) const override
    {
        if (const auto removal = std::dynamic_pointer_cast<RemoveModel3DAssetJob>(job)) {
            // Qt returns null when no override cursor is set, which is stored as -1, a value no
            // cursor shape has.
            const QCursor* cursor = QApplication::overrideCursor();
            removals.push_back({removal->assetId, removal->geometryBatchCount, cursor ? cursor->shape() : -1});
        }
        return true;
    }
};

class Model3DAssetEdit : public zdtest::StructureFixture {
protected:
    // The base SetUp comes first because the document and project used below belong to the
    // fixture. The recorder is installed before a test can push a command, so no removal is
    // missed. The model gets two materials, Body at index 0 and Eyes at index 1, which the tests
    // address by index.
    void SetUp() override
    {
        StructureFixture::SetUp();
        document->SetRenderManager(recorder);
        robot = Model3DAsset::Create(L"/media/robot.fbx");
        robot->SetName(L"Robot");
        robot->AppendMaterial(Model3DMaterial::Create(L"Body"));
        robot->AppendMaterial(Model3DMaterial::Create(L"Eyes"));
        project->Assets().All().PushBack(robot);
    }
    // The override cursor stack belongs to the application, not to the test. Whatever a failed
    // test left on it is popped here, one entry per call, so that the next test starts with none.
    void TearDown() override
    {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        StructureFixture::TearDown();
    }
    /// The dialog's working copy: same identifiers, same materials in the same order.
    std::shared_ptr<Model3DAsset> Copy() const
    {
        return std::static_pointer_cast<Model3DAsset>(robot->Copy(nullptr, CopyOption_KeepIdentifiers));
    }
    /// Field and object kind of every child, in order.
    static std::vector<std::pair<int, int>> Children(const QUndoCommand& command)
    {
        // The kind tells what a child edits: in these tests 1405 goes with the asset's own name
        // and import options, 1407 with a material. A child of another type fails the test but
        // does not end the loop, so the remaining children are still listed.
        std::vector<std::pair<int, int>> children;
        for (int i = 0; i < command.childCount(); ++i) {
            const auto* child = dynamic_cast<const SetFieldCmd*>(command.child(i));
            if (!child) {
                ADD_FAILURE() << "child " << i << " is not a field change";
                continue;
            }
            children.emplace_back(child->Field(), child->Kind());
        }
        return children;
    }

    // Created anew with each test's fixture object, so the list of removals starts empty.
    std::shared_ptr<RemovalRecorder> recorder = std::make_shared<RemovalRecorder>();
    std::shared_ptr<Model3DAsset> robot;
};

using MaterialChange = std::function<void(Model3DMaterial&)>;

// The change has to set a value that differs from that of a freshly created material. Otherwise
// the command would find no difference and make no child for the field.
struct MaterialRow {
    int field;
    MaterialChange change;
};

/// Every material row in the order the command compares them, each with a change of its field.
const std::vector<MaterialRow>& MaterialRows()
{
    using M = Model3DMaterial;
    // The order is part of what is tested and does not follow the numbers: 9513 stands between
    // 9511 and 9512, 9528 comes before 9527, and 9520 and 9521 close the list. Sorting the rows
    // would break the test that compares the whole sequence.
    static const std::vector<MaterialRow> rows = {
        {9500, [](M& m) { m.SetName(L"Skin"); }},
        {9501, [](M& m) { m.SetTextureMapFilename(M::Diffuse, L"/maps/diffuse.png"); }},
        {9502, [](M& m) { m.SetTextureMapFilename(M::Specular, L"/maps/specular.png"); }},
        {9511, [](M& m) { m.SetTextureMapFilename(M::Bump, L"/maps/bump.png"); }},
        {9513, [](M& m) { m.SetMaxBumpDepth(2.0f); }},
        {9512, [](M& m) { m.SetTextureMapFilename(M::Normal, L"/maps/normal.png"); }},
        {9522, [](M& m) { m.SetTextureMapFilename(M::Emissive, L"/maps/emissive.png"); }},
        {9523, [](M& m) { m.SetTextureMapFilename(M::Occlusion, L"/maps/occlusion.png"); }},
        {9524, [](M& m) { m.SetOcclusionStrength(50.0f); }},
        {9503, [](M& m) { m.SetDiffuseColor(KespColor(1.0f, 0.0f, 0.0f, 1.0f, false)); }},
        {9504, [](M& m) { m.SetSpecularColor(KespColor(0.0f, 1.0f, 0.0f, 1.0f, false)); }},
        {9505, [](M& m) { m.SetAmbientColor(KespColor(0.0f, 0.0f, 1.0f, 1.0f, false)); }},
        {9506, [](M& m) { m.SetEmissiveColor(KespColor(0.5f, 0.5f, 0.5f, 1.0f, false)); }},
        {9507, [](M& m) { m.SetShininess(64.0f); }},
        {9508, [](M& m) { m.SetDiffuseReflectivity(40.0f); }},
        {9509, [](M& m) { m.SetSpecularReflectivity(40.0f); }},
        {9510, [](M& m) { m.SetOpacity(40.0f); }},
        {9514, [](M& m) { m.SetRefractionIndex(1.5f); }},
        {9515, [](M& m) { m.SetRefractionAmount(40.0f); }},
        {9516, [](M& m) { m.SetIlluminationModel(IlluminationType_CookTorrance); }},
        {9517,
         [](M& m) {
             // A new material has 0.04 in each component, so just the first one changes here. One
             // differing component is enough for the single child 9517.
             m.SetCookTorranceFresnel({0.5f, 0.04f, 0.04f});
         }},
        {9518, [](M& m) { m.SetCookTorranceRoughness(60.0f); }},
        {9519, [](M& m) { m.SetCookTorranceSpecularReflectance(60.0f); }},
        {9525, [](M& m) { m.SetTextureMapFilename(M::Metallic, L"/maps/metallic.png"); }},
        {9526, [](M& m) { m.SetTextureMapFilename(M::Roughness, L"/maps/roughness.png"); }},
        {9528, [](M& m) { m.SetMRMetallicFactor(20.0f); }},
        {9527, [](M& m) { m.SetMRRoughnessFactor(20.0f); }},
        {9529, [](M& m) { m.SetAlphaCutOff(20.0f); }},
        {9530, [](M& m) { m.SetAlphaMode(M::Blend); }},
        {9531, [](M& m) { m.SetMRClearCoatFactor(20.0f); }},
        {9532, [](M& m) { m.SetTextureMapFilename(M::ClearCoatIntensity, L"/maps/cc.png"); }},
        {9533, [](M& m) { m.SetMRClearCoatRoughnessFactor(20.0f); }},
        {9534, [](M& m) { m.SetTextureMapFilename(M::ClearCoatRoughness, L"/maps/ccr.png"); }},
        {9535, [](M& m) { m.SetTextureMapFilename(M::ClearCoatNormal, L"/maps/ccn.png"); }},
        {9536, [](M& m) { m.SetTextureMapFilename(M::SG_Specular, L"/maps/sgs.png"); }},
        {9537, [](M& m) { m.SetTextureMapFilename(M::SG_Glossiness, L"/maps/sgg.png"); }},
        {9538, [](M& m) { m.SetSGGlossinessFactor(20.0f); }},
        {9520, [](M& m) { m.SetReflectionMode(ReflectionType_Planar); }},
        {9521, [](M& m) { m.SetOverrideMaterial(true); }},
    };
    return rows;
}

TEST_F(Model3DAssetEdit, EachMaterialRowMakesOneChildThatRedoAndUndoApply)
{
    // Ties the table to its expected length, so a row lost or added by accident is noticed. Change
    // the number together with the table.
    ASSERT_EQ(MaterialRows().size(), 39u);
    for (const MaterialRow& row : MaterialRows()) {
        SCOPED_TRACE(row.field);
        // A fresh copy per row keeps the differences from adding up. This relies on the undo at
        // the end of the loop having put the asset back to its first state.
        const auto edited = Copy();
        // The second material is edited, so a command that wrote its change to the first one would
        // fail the comparison below.
        row.change(*edited->Materials()[1]);
        const QString before = ProjectXml();
        auto* command = new EditModel3DAssetCmd(model, robot, edited);
        EXPECT_EQ(command->text(), QStringLiteral("Edit 3D Model Asset"));
        // The children exist as soon as the command is constructed, so they are checked before the
        // push applies them.
        EXPECT_EQ(Children(*command), (std::vector<std::pair<int, int>>{{row.field, 1407}}));
        EXPECT_FALSE(command->ImportOptionsChanged());
        CommonModel::Push(model, command);
        // The material of the asset now saves as the edited one.
        XmlDocument a, b;
        // Serialize writes below the node it is given, so each material gets a document of its
        // own. Both roots bear the same name, which leaves the materials as the one possible
        // source of a difference in the text.
        XmlNode rootA = a.AppendRootElementNode(QStringLiteral("M"));
        XmlNode rootB = b.AppendRootElementNode(QStringLiteral("M"));
        EXPECT_EQ(robot->Materials()[1]->Serialize(rootA).ToXmlString(),
                  edited->Materials()[1]->Serialize(rootB).ToXmlString());
        // Undo is checked against the XML of the whole project, so a side effect outside the
        // edited material would show too.
        Stack().undo();
        EXPECT_EQ(ProjectXml(), before);
    }
    EXPECT_TRUE(recorder->removals.empty()); // material changes never drop the renderer's copy
}

TEST_F(Model3DAssetEdit, EveryMaterialDifferenceAtOnceComesInTableOrderForEachMaterial)
{
    // Changes and expected children are produced by the same nested loops, materials outside and
    // rows inside. With two materials and 39 rows that makes 78 children, and the name adds one
    // more.
    const auto edited = Copy();
    std::vector<std::pair<int, int>> expected;
    for (const auto& material : edited->Materials()) {
        for (const MaterialRow& row : MaterialRows()) {
            row.change(*material);
            expected.emplace_back(row.field, 1407);
        }
    }
    edited->SetName(L"Robot 2");
    // The name is changed last but expected first: the children follow the order in which the
    // command compares, not the order of the edits.
    expected.insert(expected.begin(), {2505, 1405});
    const QString before = ProjectXml();
    auto* command = new EditModel3DAssetCmd(model, robot, edited);
    EXPECT_EQ(Children(*command), expected);
    CommonModel::Push(model, command);
    const QString after = ProjectXml();
    Stack().undo();
    EXPECT_EQ(ProjectXml(), before);
    // Redo has to give the very text that the push gave, which shows that undo did not use up or
    // alter the stored values.
    Stack().redo();
    EXPECT_EQ(ProjectXml(), after);
}

TEST_F(Model3DAssetEdit, TolerancesOfTheComparisons)
{
    // NaN compares unequal even to itself, so a field compared exactly is reported as changed
    // although both sides hold the same NaN.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A null before leaves the asset's material at the values from SetUp. An empty children list
    // means the two values count as equal.
    struct Row {
        const char* what;
        MaterialChange before; // applied to the asset's material
        MaterialChange change; // applied to the copy's
        std::vector<std::pair<int, int>> children;
    };
    // The first and third rows show that no single absolute tolerance fits: a difference of 0.0001
    // is ignored at 32 but counts at 0. Bump depth has no tolerance at all, as 1.0000001f is the
    // next float above 1 and is already reported.
    const std::vector<Row> rows = {
        {"shininess 32 vs 32.0001 is equal", nullptr, [](Model3DMaterial& m) { m.SetShininess(32.0001f); }, {}},
        {"opacity 100 vs 99.99 differs", nullptr, [](Model3DMaterial& m) { m.SetOpacity(99.99f); }, {{9510, 1407}}},
        {"refraction 0 vs 0.0001 differs",
         nullptr,
         [](Model3DMaterial& m) { m.SetRefractionAmount(0.0001f); },
         {{9515, 1407}}},
        {"fresnel within tolerance on every component",
         nullptr,
         [](Model3DMaterial& m) {
             // The largest deviation here is 0.0000001, in the second component, and that still
             // counts as equal. The row for the last component alone deviates by 0.01 and is
             // reported.
             m.SetCookTorranceFresnel({0.040000001f, 0.0400001f, 0.04f});
         },
         {}},
        {"fresnel: one child for two components",
         nullptr,
         [](Model3DMaterial& m) {
             // Two components differ, yet one child is expected, because the Fresnel term is
             // compared and stored as a unit.
             m.SetCookTorranceFresnel({0.04f, 0.2f, 0.3f});
         },
         {{9517, 1407}}},
        {"fresnel: the last component alone",
         nullptr,
         [](Model3DMaterial& m) {
             m.SetCookTorranceFresnel({0.04f, 0.04f, 0.05f});
         },
         {{9517, 1407}}},
        {"bump depth is exact", nullptr, [](Model3DMaterial& m) { m.SetMaxBumpDepth(1.0000001f); }, {{9513, 1407}}},
        {"a NaN bump depth on both sides differs",
         [nan](Model3DMaterial& m) { m.SetMaxBumpDepth(nan); },
         [nan](Model3DMaterial& m) { m.SetMaxBumpDepth(nan); },
         {{9513, 1407}}},
        {"names by case", nullptr, [](Model3DMaterial& m) { m.SetName(L"body"); }, {{9500, 1407}}},
        {"colour alpha",
         nullptr,
         [](Model3DMaterial& m) { m.SetDiffuseColor(KespColor(0.8f, 0.8f, 0.8f, 0.5f, false)); },
         {{9503, 1407}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The before function changes the asset itself and not a copy, so the old value has to be
        // kept to put it back for the next row.
        const auto saved = Model3DMaterial::Copy(*robot->Materials()[0]);
        if (row.before)
            row.before(*robot->Materials()[0]);
        // Copied after before has run, so both sides start from the prepared material. Copying
        // earlier would compare the prepared value with the old one.
        const auto edited = Copy();
        row.change(*edited->Materials()[0]);
        // The command is built on the stack and not pushed, so its children can be read while the
        // asset stays as it is.
        EditModel3DAssetCmd command(model, robot, edited);
        EXPECT_EQ(Children(command), row.children);
        // Bump depth is the one field that a before function in this table sets. A new row that
        // prepares another field needs that field restored here as well, or it leaks into the rows
        // after it.
        if (row.before)
            robot->Materials()[0]->SetMaxBumpDepth(saved->MaxBumpDepth());
    }
}

TEST_F(Model3DAssetEdit, FresnelChildCarriesAllThreeComponents)
{
    // The single child has to carry the full triple: if it held just one component, the others
    // would still read 0.04 after the push.
    const auto edited = Copy();
    edited->Materials()[0]->SetCookTorranceFresnel({0.1f, 0.2f, 0.3f});
    CommonModel::Push(model, new EditModel3DAssetCmd(model, robot, edited));
    const auto fresnel = robot->Materials()[0]->GetCookTorranceSettings().fresnel;
    EXPECT_EQ(fresnel, (qvtl::matl::QvPoint3_32f{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(Stack().text(0), QStringLiteral("Edit 3D Model Asset"));
    Stack().undo();
    // Undo brings back the triple the material was created with, again as a whole.
    EXPECT_EQ(robot->Materials()[0]->GetCookTorranceSettings().fresnel,
              (qvtl::matl::QvPoint3_32f{0.04f, 0.04f, 0.04f}));
}

TEST_F(Model3DAssetEdit, ACopyWithFewerMaterialsChangesOnlyThoseBothHave)
{
    // A copy holding only the first material.
    auto edited = std::static_pointer_cast<Model3DAsset>(Model3DAsset::Create(L"/media/robot.fbx"));
    // Path and name repeat those of the asset. A different name would add a 2505 child to the
    // expected list.
    edited->SetName(L"Robot");
    const auto body = Model3DMaterial::Copy(*robot->Materials()[0]);
    // The first material exists on both sides and differs, so it gives the one expected child.
    body->SetShininess(10.0f);
    edited->AppendMaterial(body);
    // Set on the asset after the copy was built. The copy has no second material to compare with,
    // so the value 20 must neither make a child nor be overwritten.
    robot->Materials()[1]->SetShininess(20.0f);
    // Declared outside the macro, which wraps its statement in a block of its own, so that the
    // pointer can be used afterwards.
    EditModel3DAssetCmd* command = nullptr;
    ASSERT_NO_THROW(command = new EditModel3DAssetCmd(model, robot, edited));
    EXPECT_EQ(Children(*command), (std::vector<std::pair<int, int>>{{9507, 1407}}));
    CommonModel::Push(model, command);
    EXPECT_EQ(robot->Materials()[0]->Shininess(), 10.0f);
    EXPECT_EQ(robot->Materials()[1]->Shininess(), 20.0f);
}

TEST_F(Model3DAssetEdit, ImportOptionsInTheirOrderSetTheFlag)
{
    using O = Model3DImportOptions;
    // As with the material rows, the new value must differ from the one the asset starts with:
    // setting the anchor option to false makes a child because it starts as true.
    struct Row {
        int field;
        std::function<void(O&)> change;
    };
    // 9212 (unify normals) is compared before 9211 (flip UV coordinates).
    const std::vector<Row> rows = {
        {9203, [](O& o) { o.SetFlipZYAxis(true); }},
        {9204, [](O& o) { o.SetCenterAnchorPoint(false); }},
        {9205, [](O& o) { o.SetAutoNormalize(false); }},
        {9206, [](O& o) { o.SetModelScale(2.0f); }},
        {9207, [](O& o) { o.SetModelUnits(LinearType_Inch); }},
        {9208, [](O& o) { o.SetNormalGenerationMode(O::GenerateFaceted); }},
        {9209, [](O& o) { o.SetAutoSmoothingAngle(45.0f); }},
        {9210, [](O& o) { o.SetFlipNormals(true); }},
        {9212, [](O& o) { o.SetUnifyNormals(true); }},
        {9211, [](O& o) { o.SetFlipUVCoordinates(true); }},
    };
    // Gathers the changes of all rows as the loop runs, while each row is also tried alone on its
    // own copy. The command at the end then has to list the ten fields in table order.
    const auto all = Copy();
    std::vector<std::pair<int, int>> expected;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        const auto edited = Copy();
        row.change(edited->SessionOptions());
        // Not pushed, so the asset keeps its options and the next copy again differs in a single
        // field.
        EditModel3DAssetCmd command(model, robot, edited);
        EXPECT_EQ(Children(command), (std::vector<std::pair<int, int>>{{row.field, 1405}}));
        EXPECT_TRUE(command.ImportOptionsChanged());
        row.change(all->SessionOptions());
        expected.emplace_back(row.field, 1405);
    }
    // A scale within the tolerance is no change.
    const auto near = Copy();
    // The scale differs from 1 by 0.000001, which counts as equal. The flag therefore has to
    // follow the children that were made, not the fact that a setter was called.
    near->SessionOptions().SetModelScale(1.000001f);
    EditModel3DAssetCmd unchanged(model, robot, near);
    EXPECT_EQ(unchanged.childCount(), 0);
    EXPECT_FALSE(unchanged.ImportOptionsChanged());

    EditModel3DAssetCmd command(model, robot, all);
    EXPECT_EQ(Children(command), expected);
}

TEST_F(Model3DAssetEdit, AnImportOptionChangeReprocessesTheGeometryAfterEveryRedoAndUndo)
{
    // A cursor of the caller's own is shown before the step and again after it.
    QApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    // Two things change in this copy, an import option and the name, so the command has two
    // children. Removals are counted per step and not per child: push, undo and redo make three.
    const auto edited = Copy();
    edited->SessionOptions().SetFlipZYAxis(true);
    edited->SetName(L"Robot turned");
    const QString before = ProjectXml();
    CommonModel::Push(model, new EditModel3DAssetCmd(model, robot, edited));
    const QString after = ProjectXml();
    // GeometryOptions holds the options the geometry was last processed with, SessionOptions those
    // that are set. Reading the former shows that the processing took place and not just that the
    // field was written.
    EXPECT_TRUE(robot->GeometryOptions().FlipZYAxis());
    Stack().undo();
    EXPECT_FALSE(robot->GeometryOptions().FlipZYAxis());
    EXPECT_EQ(ProjectXml(), before);
    Stack().redo();
    EXPECT_TRUE(robot->GeometryOptions().FlipZYAxis());
    EXPECT_EQ(ProjectXml(), after);

    // One removal per redo and undo, each under the busy cursor, naming the model and its
    // batches (one per material).
    ASSERT_EQ(recorder->removals.size(), 3u);
    // The cursor was recorded while the job was being posted, so this shows that the wait cursor
    // was already up then, above the caller's cross cursor.
    for (const auto& removal : recorder->removals) {
        EXPECT_EQ(removal.asset, robot->ID());
        EXPECT_EQ(removal.batches, 2u);
        EXPECT_EQ(removal.cursor, Qt::WaitCursor);
    }
    // Override cursors form a stack. The cross cursor is on top again, and one restore empties the
    // stack, so the three steps took off as many cursors as they put on.
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    QApplication::restoreOverrideCursor();
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(Model3DAssetEdit, NameAndMaterialChangesNeitherReprocessNorDropTheModel)
{
    // Options changed outside any command: the geometry still follows the old ones.
    robot->SessionOptions().SetFlipNormals(true);
    // Copied after the option was changed, so both sides have it set and the command sees no
    // import option change. Its children are the name and one opacity.
    const auto edited = Copy();
    edited->SetName(L"Renamed");
    edited->Materials()[0]->SetOpacity(10.0f);
    CommonModel::Push(model, new EditModel3DAssetCmd(model, robot, edited));
    Stack().undo();
    Stack().redo();
    EXPECT_EQ(robot->Name(), L"Renamed");
    // The option set at the start would have reached the geometry if any of the three steps had
    // processed it again. That it is still false shows that none did.
    EXPECT_FALSE(robot->GeometryOptions().FlipNormals());
    EXPECT_TRUE(recorder->removals.empty());
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(Model3DAssetEdit, MissingAssetsAreRefusedAndNothingIsPushed)
{
    const auto edited = Copy();
    // First the asset is null, then the copy, so each of the two arguments is checked on its own.
    for (const auto& [asset, copy] : {std::make_pair(std::shared_ptr<Model3DAsset>(), edited),
                                      std::make_pair(robot, std::shared_ptr<Model3DAsset>())}) {
        // The constructor throws, so no command object comes into being and there is nothing that
        // could be pushed.
        EXPECT_THROW(EditModel3DAssetCmd(model, asset, copy), std::invalid_argument);
    }
    EXPECT_EQ(Stack().count(), 0);
}

TEST_F(Model3DAssetEdit, TheDialogOpensSetUpForEditingAndItsResultIsOneStep)
{
    // The window has to be on screen first, as it is the parent the dialog is expected to get. The
    // widget passed as caller is merely a child of it, so the dialog must look up the caller's
    // window.
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Stands for an X11 error about setting the input focus. It is a named local, so it lives
    // until the end of the test and spans every dialog opened below; an unnamed temporary would be
    // destroyed at once.
    zdtest::ExpectQtMessage unmappedFocus{QStringLiteral("major code: 42 (SetInputFocus)")};
    QWidget* caller = new QWidget(&window);
    // An overridden material with a normal map is what enables the button for importing maps,
    // which is expected to be enabled in each case below.
    robot->Materials()[0]->SetOverrideMaterial(true);
    robot->Materials()[0]->SetTextureMapFilename(Model3DMaterial::Normal, L"/maps/normal.png");

    // The act function runs while the dialog is open and has to close it, because EditAsset does
    // not return before that. The steps are the texts of the commands the case adds to the undo
    // stack, with an empty list for none.
    struct Answer {
        const char* what;
        std::function<void(Model3DSettingsDialog*)> act;
        QStringList steps;
    };
    // Buttons are found by their Qt object name, so renaming one in the dialog's form needs the
    // same change here.
    const auto click = [](Model3DSettingsDialog* dialog, const char* button) {
        dialog->findChild<QToolButton*>(QString::fromLatin1(button))->click();
    };
    // The order of the cases matters, because they all edit the same asset and nothing is undone
    // between them. The name Walker from the third case is still in place for the last one, where
    // it becomes the folder's name.
    const std::vector<Answer> answers = {
        {"cancel", [&](Model3DSettingsDialog* d) { click(d, "toolButtonCancel"); }, {}},
        {"unchanged", [&](Model3DSettingsDialog* d) { click(d, "toolButtonOK"); }, {}},
        {"renamed",
         [&](Model3DSettingsDialog* d) {
             d->NameEdit()->setText(QStringLiteral("Walker"));
             click(d, "toolButtonOK");
         },
         {QStringLiteral("Edit 3D Model Asset")}},
        {"flip normals",
         [&](Model3DSettingsDialog* d) {
             d->findChild<QCheckBox*>(QStringLiteral("checkBoxFlipNormals"))->click();
             click(d, "toolButtonOK");
         },
         {QStringLiteral("Edit 3D Model Asset")}},
        {"a colour changed in the Materials tab",
         [&](Model3DSettingsDialog* d) {
             // The first top-level row is the first material, its child rows are the fields, and
             // column 1 holds the value. The diffuse colour is looked up by its field 9503, so the
             // test does not depend on the row's position.
             Model3DMaterialItemModel& rows = *d->MaterialsTree()->Model();
             const QModelIndex first = rows.index(0, 0);
             for (int row = 0; row < rows.rowCount(first); ++row) {
                 const QModelIndex cell = rows.index(row, 1, first);
                 if (rows.ItemFromIndex(cell)->FieldID() == 9503)
                     rows.setData(cell, QVariant::fromValue(KespColor(0.2f, 0.4f, 0.6f, 1.0f, false)),
                                  Model3DMaterialItemModel::ApplyRole);
             }
             click(d, "toolButtonOK");
         },
         {QStringLiteral("Edit 3D Model Asset")}},
        {"import maps, then cancel",
         [&](Model3DSettingsDialog* d) {
             // Importing the maps pushes its own step straight away. Cancelling drops the dialog's
             // edits but leaves that step on the stack.
             click(d, "sendMapsToMediaBinToolButton");
             click(d, "toolButtonCancel");
         },
         {QStringLiteral("Import Maps")}},
    };
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.what);
        // Earlier cases have left their steps on the stack, so each case checks what it adds to
        // this count.
        const int steps = Stack().count();
        QString title;
        QWidget* parent = nullptr;
        QStringList tabs;
        // Each flag starts as the opposite of what is expected below. If the timer's function
        // never got hold of the dialog, the checks would fail instead of passing on untouched
        // values.
        bool pathShown = true, importOnlyShown = true, importing = true, okEnabled = false, mapsEnabled = false;
        QString name;
        // Read before the dialog opens, because the case may rename the asset and the dialog must
        // start with the old name.
        const QString expectedName = QString::fromStdWString(robot->Name());
        // EditAsset blocks in the dialog's own event loop, so the function has to be queued before
        // the call. It fires once that loop runs, reads the state into the locals above, then lets
        // the case close the dialog. The checks follow after EditAsset has returned.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<Model3DSettingsDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            title = dialog->windowTitle();
            parent = dialog->parentWidget();
            for (int i = 0; i < dialog->Tabs()->count(); ++i)
                tabs << dialog->Tabs()->tabText(i);
            pathShown = dialog->PathLabel()->isVisible() || dialog->PathEdit()->isVisible();
            importOnlyShown =
                dialog->findChild<QWidget*>(QStringLiteral("groupBoxCoordinateSystem"))->isVisibleTo(dialog)
                || dialog->findChild<QWidget*>(QStringLiteral("groupBoxModelUnitScale"))->isVisibleTo(dialog);
            importing = dialog->IsImportMode();
            okEnabled = dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK"))->isEnabled();
            mapsEnabled = dialog->findChild<QToolButton*>(QStringLiteral("sendMapsToMediaBinToolButton"))->isEnabled();
            name = dialog->NameEdit()->text();
            EXPECT_EQ(dialog->AdvancedPane()->Document(), document);
            answer.act(dialog);
        });
        AssetEditing::EditAsset(robot, model, caller);
        EXPECT_EQ(title, QStringLiteral("3D Model Properties"));
        EXPECT_EQ(parent, &window);
        EXPECT_EQ(tabs, (QStringList{QStringLiteral("Materials"), QStringLiteral("Advanced")}));
        EXPECT_FALSE(pathShown);
        EXPECT_FALSE(importOnlyShown);
        EXPECT_FALSE(importing);
        EXPECT_TRUE(okEnabled);
        EXPECT_TRUE(mapsEnabled);
        EXPECT_EQ(name, expectedName);
        // An assertion and not an expectation, so that the loop below does not ask for steps that
        // are not there.
        ASSERT_EQ(Stack().count(), steps + answer.steps.size());
        for (int i = 0; i < answer.steps.size(); ++i)
            EXPECT_EQ(Stack().text(steps + i), answer.steps[i]);
    }
    EXPECT_EQ(robot->Name(), L"Walker");
    EXPECT_EQ(robot->Materials()[0]->DiffuseColor(), KespColor(0.2f, 0.4f, 0.6f, 1.0f, false));
    EXPECT_TRUE(robot->SessionOptions().FlipNormals());
    EXPECT_TRUE(robot->GeometryOptions().FlipNormals());
    // This option was not touched in the dialog, so the edit must not have carried it along with
    // the flipped normals.
    EXPECT_FALSE(robot->SessionOptions().FlipZYAxis());
    ASSERT_EQ(recorder->removals.size(), 1u); // the flip alone changed an import option
    // "Import Maps" used the copy the dialog edited: a folder named after the model.
    const auto& folders = project->Bin()->Folders();
    ASSERT_FALSE(folders.empty());
    // The asset was called Robot when the test began, so the folder name also shows that the
    // rename had been applied before the import.
    EXPECT_EQ(folders.back()->Name(), L"Walker");
}

} // namespace

namespace {

/// A closed box as a Wavefront file; `rows` x `rows` quads on each face make a read take a while.
void WriteObjBox(const QString& path, int rows)
{
    QFile file(path);
    // A failed assertion leaves this function but not the test that called it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray text;
    // Counts over the whole file. Each of the six faces adds (rows + 1) squared vertices and rows
    // squared quads: 24 vertices and 6 quads for rows = 1, 136806 and 135000 for rows = 150.
    int vertices = 0;
    // Each face as a grid of quads on one side of the box [-1, 1]^3.
    for (int axis = 0; axis < 3; ++axis) {
        for (const int side : {-1, 1}) {
            // Wavefront indices start at 1 and run on through the file, so a face begins one past
            // the vertices written so far: 1, 5, 9 and so on for rows = 1.
            const int first = vertices + 1;
            for (int i = 0; i <= rows; ++i) {
                for (int j = 0; j <= rows; ++j) {
                    float p[3];
                    // One coordinate is fixed to the side and the other two sweep the face. The
                    // remainder wraps the axis round: for axis 2 they are 0 and 1. With rows = 1
                    // the sweep gives just -1 and 1; rows must be at least 1, since it is the
                    // divisor.
                    p[axis] = float(side);
                    p[(axis + 1) % 3] = -1.0f + 2.0f * i / rows;
                    p[(axis + 2) % 3] = -1.0f + 2.0f * j / rows;
                    text += "v " + QByteArray::number(p[0]) + ' ' + QByteArray::number(p[1]) + ' '
                        + QByteArray::number(p[2]) + '\n';
                    ++vertices;
                }
            }
            for (int i = 0; i < rows; ++i) {
                for (int j = 0; j < rows; ++j) {
                    // The corner at step i, j; the next step of i lies rows + 1 vertices further
                    // on. For rows = 1 the first quad is 1 2 4 3, which goes round the edge,
                    // whereas 1 2 3 4 would cross itself.
                    const int a = first + i * (rows + 1) + j;
                    text += "f " + QByteArray::number(a) + ' ' + QByteArray::number(a + 1) + ' '
                        + QByteArray::number(a + rows + 2) + ' ' + QByteArray::number(a + rows + 1) + '\n';
                }
            }
        }
    }
    // QFile returns -1 or a short count when a write fails. The file is closed by its destructor,
    // so the text is complete on disk once the function returns.
    ASSERT_EQ(file.write(text), text.size());
}

// Counts and not flags, so that a signal sent twice is noticed. The shared pointer keeps the
// loaded asset alive after the dialog has been deleted.
struct DialogSignals {
    int loaded = 0;
    int edited = 0;
    int errors = 0;
    std::shared_ptr<Model3DAsset> loadedAsset;
};

QToolButton* DialogButton(Model3DSettingsDialog* dialog, const char* name)
{
    return dialog->findChild<QToolButton*>(QString::fromLatin1(name));
}

} // namespace

// The dialog's outcomes, shown without a nested event loop so that each step runs at a known
// point of the background read: the read's result only arrives when events are processed.
TEST_F(Model3DAssetEdit, TheDialogsEdgeCases)
{
    // Two sizes of the same box: the small one is read quickly, the large one is still being read
    // when its case presses Cancel.
    zdtest::TempFolder folder;
    const QString box = folder.Path("box.obj");
    WriteObjBox(box, 1);
    const QString large = folder.Path("large.obj");
    WriteObjBox(large, 150);
    const QString unreadable = folder.Path("broken.obj");
    {
        // The inner block closes the file, so its text is written out before a dialog reads it.
        // The file opens normally but holds just a comment line, so the read finds no geometry in
        // it.
        QFile file(unreadable);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# nothing to draw\n");
    }
    // An asset without materials, the counterpart to the fixture's asset with two.
    auto plain = Model3DAsset::Create(L"/media/plain.obj");
    plain->SetName(L"Plain");
    project->Assets().All().PushBack(plain);

    using Steps = std::function<void(Model3DSettingsDialog*, DialogSignals&)>;
    // Takes the QPointer by reference because the dialog may be deleted during the wait, and the
    // pointer then turns null. Deleted and hidden both count as closed. The 60 seconds are an
    // upper limit, not a delay.
    const auto waitClosed = [](QPointer<Model3DSettingsDialog>& dialog) {
        return QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }, 60000);
    };
    // Waiting processes events, and that is what lets the result of the background read arrive.
    const auto waitLoaded = [](Model3DSettingsDialog* dialog) {
        return QTest::qWaitFor([&] { return !dialog->IsLoading(); }, 60000);
    };
    // The numbers say how often each signal has to be sent over the whole life of the dialog, zero
    // included.
    struct Case {
        const char* what;
        Steps steps;
        int loaded, edited, errors;
        bool closed;
    };
    const std::vector<Case> cases = {
        {"an unreadable file closes the dialog with one error",
         [&](Model3DSettingsDialog* d, DialogSignals&) { d->LoadModel(unreadable, nullptr); }, 0, 0, 1, true},
        {"cancel while reading: nothing, the later result dropped",
         [&](Model3DSettingsDialog* d, DialogSignals&) {
             // LoadModel returns while the read is still going on. No events are processed before
             // the click, so the result cannot arrive ahead of the cancel.
             d->LoadModel(large, nullptr);
             ASSERT_TRUE(d->IsLoading());
             EXPECT_TRUE(kesp::ui::kivo::CursorUtilities::IsMouseCursorSet());
             DialogButton(d, "toolButtonCancel")->click();
         },
         0, 0, 0, true},
        {"OK unchanged after a read hands over the read asset",
         [&](Model3DSettingsDialog* d, DialogSignals&) {
             d->LoadModel(box, nullptr);
             // A valid name before the read has finished enables nothing.
             d->NameEdit()->setText(QStringLiteral("Early"));
             // The name is valid but no asset has arrived, so OK stays disabled. It needs both.
             EXPECT_FALSE(DialogButton(d, "toolButtonOK")->isEnabled());
             ASSERT_TRUE(waitLoaded(d));
             EXPECT_TRUE(DialogButton(d, "toolButtonOK")->isEnabled());
             // The name typed during the read is replaced by the file's name when the result
             // arrives.
             EXPECT_EQ(d->NameEdit()->text(), QStringLiteral("box.obj"));
             EXPECT_FALSE(DialogButton(d, "sendMapsToMediaBinToolButton")->isEnabled());
             // Closing puts off the deletion of the dialog to a later event, so it can still be
             // used for the second click. The expected count of one loaded signal shows that this
             // click has no effect.
             DialogButton(d, "toolButtonOK")->click();
             // A second OK does nothing.
             DialogButton(d, "toolButtonOK")->click();
         },
         1, 0, 0, true},
        {"a name of blanks disables OK, a letter enables it again",
         [&](Model3DSettingsDialog* d, DialogSignals&) {
             d->LoadModel(box, nullptr);
             ASSERT_TRUE(waitLoaded(d));
             d->NameEdit()->setText(QStringLiteral("   "));
             EXPECT_FALSE(DialogButton(d, "toolButtonOK")->isEnabled());
             EXPECT_FALSE(d->NameEdit()->property("valid").toBool());
             // The letter is added after the three blanks, so the name still begins with blanks.
             // One character that is not blank is enough to make it valid, and the property and
             // the button change together.
             QTest::keyClick(d->NameEdit(), Qt::Key_A);
             EXPECT_TRUE(DialogButton(d, "toolButtonOK")->isEnabled());
             EXPECT_TRUE(d->NameEdit()->property("valid").toBool());
             DialogButton(d, "toolButtonOK")->click();
         },
         1, 0, 0, true},
        {"an unchanged edit of an asset without materials is no edit",
         [&](Model3DSettingsDialog* d, DialogSignals&) {
             // The mode is set before the asset is handed over, as in the other edit cases.
             // Nothing is read in the background here, so OK is enabled without waiting.
             d->SetImportMode(false);
             d->SetAsset(plain);
             EXPECT_TRUE(DialogButton(d, "toolButtonOK")->isEnabled());
             DialogButton(d, "toolButtonOK")->click();
         },
         0, 0, 0, true},
        {"an unchanged edit of an asset with materials is no edit",
         [&](Model3DSettingsDialog* d, DialogSignals&) {
             d->SetImportMode(false);
             d->SetAsset(robot);
             DialogButton(d, "toolButtonOK")->click();
         },
         0, 0, 0, true},
        {"a new name alone is an edit",
         [&](Model3DSettingsDialog* d, DialogSignals&) {
             d->SetImportMode(false);
             d->SetAsset(plain);
             // The asset has no materials and its options are left alone, so the name is the sole
             // difference that can lead to the edited signal.
             d->NameEdit()->setText(QStringLiteral("Plainer"));
             DialogButton(d, "toolButtonOK")->click();
         },
         0, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogSignals seen;
        // The dialog has no parent and is not deleted here: it deletes itself on closing, and the
        // QPointer shows whether it did.
        QPointer<Model3DSettingsDialog> dialog = new Model3DSettingsDialog(model, nullptr);
        // The functions connected here refer to the local counters. These stay valid because the
        // dialog is expected to be gone before the iteration ends, and its connections go with it.
        QObject::connect(dialog, &Model3DSettingsDialog::ModelLoaded, [&](const std::shared_ptr<Model3DAsset>& asset) {
            ++seen.loaded;
            seen.loadedAsset = asset;
        });
        QObject::connect(dialog, &Model3DSettingsDialog::ModelEdited, [&] { ++seen.edited; });
        QObject::connect(dialog, &Model3DSettingsDialog::Error, [&] { ++seen.errors; });
        dialog->show();
        c.steps(dialog, seen);
        EXPECT_TRUE(waitClosed(dialog));
        // Whatever the worker still does ends, and its result arrives at no one.
        QThreadPool::globalInstance()->waitForDone(60000);
        // The order matters: first the worker finishes, then its queued result is delivered, then
        // the postponed deletion is carried out. A result that wrongly got through would thus
        // still be counted in the checks below.
        QTest::qWait(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(dialog) << "closing deletes the dialog";
        EXPECT_EQ(seen.loaded, c.loaded);
        EXPECT_EQ(seen.edited, c.edited);
        EXPECT_EQ(seen.errors, c.errors);
        EXPECT_FALSE(kesp::ui::kivo::CursorUtilities::IsMouseCursorSet()) << "the busy cursor is put back";
        // Looked at after the dialog is gone, so the asset handed over must be complete on its
        // own, with its geometry.
        if (c.loaded) {
            ASSERT_TRUE(seen.loadedAsset);
            EXPECT_TRUE(seen.loadedAsset->Geometry());
        }
    }
}

TEST_F(Model3DAssetEdit, ImportMapsFollowsOverriddenMaterialsWithMapsInTheFourMainSlots)
{
    struct Row {
        bool override;
        Model3DMaterial::TextureMap slot;
        bool enabled;
    };
    // The rule has two parts: the material is marked as overriding, and its map is in the diffuse,
    // specular, normal or bump slot. Emissive and roughness fail the second part, and the last row
    // fails the first.
    const Row rows[] = {
        {true, Model3DMaterial::Diffuse, true},   {true, Model3DMaterial::Specular, true},
        {true, Model3DMaterial::Normal, true},    {true, Model3DMaterial::Bump, true},
        {true, Model3DMaterial::Emissive, false}, {true, Model3DMaterial::Roughness, false},
        {false, Model3DMaterial::Diffuse, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.override << " slot " << row.slot);
        auto asset = Model3DAsset::Create(L"/media/maps.obj");
        auto material = Model3DMaterial::Create(L"Skin");
        material->SetOverrideMaterial(row.override);
        material->SetTextureMapFilename(row.slot, L"/maps/skin.png");
        // The material without maps comes first, so a check that stopped at the first material
        // would miss the one that counts.
        asset->AppendMaterial(Model3DMaterial::Create(L"Bare"));
        asset->AppendMaterial(material);
        // The rule is checked through the static function and again through the button, which has
        // to agree once the asset is set.
        EXPECT_EQ(Model3DSettingsDialog::HasOverrideTextureMaps(asset), row.enabled);
        auto* dialog = new Model3DSettingsDialog(model, nullptr);
        dialog->SetImportMode(false);
        dialog->SetAsset(asset);
        EXPECT_EQ(DialogButton(dialog, "sendMapsToMediaBinToolButton")->isEnabled(), row.enabled);
        dialog->reject();
    }
    // Neither a null asset nor one without materials has maps to import, and the null one must be
    // accepted without a crash.
    EXPECT_FALSE(Model3DSettingsDialog::HasOverrideTextureMaps(nullptr));
    EXPECT_FALSE(Model3DSettingsDialog::HasOverrideTextureMaps(Model3DAsset::Create(L"/media/none.obj")));
}

TEST_F(Model3DAssetEdit, TheDialogReopensWhereAndAsLargeAsItWasClosed)
{
    QRect closedAt;
    {
        auto* dialog = new Model3DSettingsDialog(model, nullptr);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // The odd numbers make it unlikely that the size matches a default, so finding them again
        // shows that they were stored.
        dialog->setGeometry(QRect(dialog->x() + 37, dialog->y() + 21, 1001, 707));
        // The window system may apply a new geometry later, so the size is awaited before it is
        // noted as the one to restore.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->size() == QSize(1001, 707); }, 60000));
        closedAt = dialog->geometry();
        QPointer<Model3DSettingsDialog> gone = dialog;
        dialog->reject();
        // Carries out the postponed deletion, so the first dialog is gone before the second is
        // made and the size can come only from what was stored.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(gone);
    }
    auto* reopened = new Model3DSettingsDialog(model, nullptr);
    // Checked before the dialog is shown, so the size is already restored by the constructor. The
    // second check makes sure that showing the window does not change it.
    EXPECT_EQ(reopened->size(), closedAt.size());
    reopened->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(reopened));
    EXPECT_EQ(reopened->size(), closedAt.size());
    reopened->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
