// The data delegate behind one material of the 3D model dialog's Materials tab: its rows and
// their editors, the rows each illumination model shows, what each role reads and writes, the
// relink of texture files in real folders and the report of missing maps.

#include "media/model3d/Model3DMaterialDataDelegate.h"
#include "common/CommonModel.h"
#include "common/application/KespDocument.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "projectio/KespFileFilter.h"
#include "projectio/MediaHandler.h"
#include "projectio/ProjectFileFixture.h"
#include "support/QtTestEnvironment.h"
#include "support/WriteFile.h"

#include <QDir>
#include <QSignalSpy>

#include <functional>
#include <set>
#include <stdexcept>

using namespace kesp::ui::common;
namespace ledra = kesp::ledra;
namespace kivo = kesp::ui::kivo;
using Item = Model3DMaterialItemModel;
using Material = ledra::Model3DMaterial;
using Point = qvtl::matl::QvPoint3_32f;

namespace {

// Drives one material delegate against a live model, document, asset and material, then checks the
// result from both sides: through the delegate's own roles and directly on the shared material. A
// test first puts the material into its starting state, then makes the delegate, asks for its root
// item and, where signals matter, attaches a recorder before it writes. Values present before the
// delegate is made serve as the snapshot that defaults and the modified state are measured
// against. Texture tests use real files under the test's folder, because relinking and validation
// look at the disk.
class Model3DMaterialDataDelegateTest : public projectiotest::ProjectFileTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since the paths built below come from its File().
        ProjectFileTest::SetUp();
        document->SetMediaHandler(MediaHandler::Create());
        asset = ledra::Model3DAsset::Create(W(File("model/robot.obj")));
        zdtest::WriteFile(File("model/robot.obj"), "o robot\n");
        material = Material::Create(L"Skin");
        asset->AppendMaterial(material);
    }

    static std::wstring W(const QString& path) { return QDir::toNativeSeparators(path).toStdWString(); }
    /// Writes a file at `name` under the test's folder and answers its path.
    QString Made(const QString& name)
    {
        // The content is no image; the tests need only a file that exists under the given name.
        zdtest::WriteFile(File(name), "bytes");
        return File(name);
    }
    std::unique_ptr<Model3DMaterialDataDelegate> MakeDelegate()
    {
        // Each call makes a fresh delegate over the same shared material. Material values that
        // should belong to the snapshot must be set before this call.
        return std::make_unique<Model3DMaterialDataDelegate>(model, asset, material);
    }
    /// The signals of `delegate` in the order they come.
    static std::shared_ptr<QStringList> Record(Model3DMaterialDataDelegate& delegate)
    {
        // The lambdas hold the log by shared pointer, so it lives as long as the connections do,
        // even if the test drops its own copy. One list takes all four signals, which is what lets
        // a test check their order as well as their number.
        auto log = std::make_shared<QStringList>();
        QObject::connect(&delegate, &Model3DMaterialDataDelegate::VisibilityChanged, [log] { *log << "Visibility"; });
        QObject::connect(&delegate, &Model3DMaterialDataDelegate::UpdateView, [log] { *log << "View"; });
        QObject::connect(&delegate, &Model3DMaterialDataDelegate::UpdateEditors, [log] { *log << "Editors"; });
        QObject::connect(&delegate, &Model3DMaterialDataDelegate::SignalMaterialOverrideChanged,
                         [log] { *log << "Override"; });
        return log;
    }
    static std::set<int> VisibleIds(const std::shared_ptr<TreeItem>& group)
    {
        // Looks only at the direct children of the group. The set drops the row order, which is
        // checked separately against the Rows table.
        std::set<int> ids;
        for (const auto& row : group->Children()) {
            if (row->IsVisible())
                ids.insert(row->FieldID());
        }
        return ids;
    }

    // Must stay declared before the model: members are initialised in declaration order and the
    // model's initialiser uses the document.
    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<CommonModel> model = std::make_shared<CommonModel>(CommonModel::ModelMediaBin, document);
    // Null until SetUp() fills it, as is the material. The fixture keeps its own reference to the
    // material, so a test can read what the delegate really stored.
    std::shared_ptr<ledra::Model3DAsset> asset;
    std::shared_ptr<Material> material;
};

// Selects the branch of checks a row goes through in the row-building test.
enum class Editor { Path, Color, Float, Choice, Fresnel };

// What is expected of one row. The range, precision and suffix are compared for Float rows only,
// so the other rows leave them at their defaults.
struct RowCase {
    int id;
    const char* label;
    Editor editor;
    float minimum = 0;
    float maximum = 0;
    int precision = 0;
    const char* suffix = "";
};

// The rows of a material, in order, with the editor each carries.
const RowCase Rows[] = {
    {9501, "Diffuse Map", Editor::Path},
    {9502, "Specular Map", Editor::Path},
    {9512, "Normal Map", Editor::Path},
    {9511, "Bump Map", Editor::Path},
    {9513, "Max Bump Depth", Editor::Float, 0, 100, 1, ""},
    {9522, "Emissive Map", Editor::Path},
    {9523, "Occlusion Map", Editor::Path},
    {9524, "Occlusion Strength", Editor::Float, 0, 100, 1, "%"},
    {9525, "Metallic Map", Editor::Path},
    {9526, "Roughness Map", Editor::Path},
    {9536, "SG Specular Map", Editor::Path},
    {9537, "SG Glossiness Map", Editor::Path},
    {9503, "Diffuse Color", Editor::Color},
    {9504, "Specular Color", Editor::Color},
    {9505, "Ambient Color", Editor::Color},
    {9506, "Emissive Color", Editor::Color},
    {9516, "Illumination Model", Editor::Choice},
    {9507, "Shininess", Editor::Float, 1, 1000, 1, ""},
    {9517, "Fresnel", Editor::Fresnel},
    {9518, "Roughness", Editor::Float, 0, 100, 1, "%"},
    {9519, "Specular Reflectance", Editor::Float, 0, 100, 1, "%"},
    {9527, "Roughness Strength", Editor::Float, 0, 100, 1, "%"},
    {9528, "Metallic Strength", Editor::Float, 0, 100, 1, "%"},
    {9538, "SG Glossiness Strength", Editor::Float, 0, 100, 1, "%"},
    {9529, "Alpha Cut Off", Editor::Float, 0, 100, 1, "%"},
    {9530, "Alpha Mode", Editor::Choice},
    {9531, "Clear Coat Strength", Editor::Float, 0, 100, 1, "%"},
    {9532, "Clear Coat Intensity Map", Editor::Path},
    {9533, "Clear Coat Roughness Strength", Editor::Float, 0, 100, 1, "%"},
    {9534, "Clear Coat Roughness Map", Editor::Path},
    {9535, "Clear Coat Normal Map", Editor::Path},
    {9508, "Diffuse Reflectivity", Editor::Float, 0, 100, 1, "%"},
    {9509, "Specular Reflectivity", Editor::Float, 0, 100, 1, "%"},
    {9520, "Reflection Mode", Editor::Choice},
    {9514, "Index of Refraction", Editor::Float, 1, 3.55f, 2, ""},
    {9515, "Refraction Amount", Editor::Float, 0, 100, 1, "%"},
    {9510, "Opacity", Editor::Float, 0, 100, 1, "%"},
};

// Which member of the material each float row reads and writes.
const std::map<int, std::function<float(const Material&)>> FloatMembers = {
    {9513, [](const Material& m) { return m.MaxBumpDepth(); }},
    {9524, [](const Material& m) { return m.OcclusionStrength(); }},
    {9507, [](const Material& m) { return m.Shininess(); }},
    {9518, [](const Material& m) { return m.GetCookTorranceSettings().roughness; }},
    {9519, [](const Material& m) { return m.GetCookTorranceSettings().specularReflectance; }},
    {9527, [](const Material& m) { return m.GetMetallicRoughnessSettings().roughnessFactor; }},
    {9528, [](const Material& m) { return m.GetMetallicRoughnessSettings().metallicFactor; }},
    {9538, [](const Material& m) { return m.GetSpecularGlossinessSettings().glossinessFactor; }},
    {9529, [](const Material& m) { return m.GetAlphaCutOff(); }},
    {9531, [](const Material& m) { return m.GetMetallicRoughnessSettings().clearCoatFactor; }},
    {9533, [](const Material& m) { return m.GetMetallicRoughnessSettings().clearCoatRoughnessFactor; }},
    {9508, [](const Material& m) { return m.DiffuseReflectivity(); }},
    {9509, [](const Material& m) { return m.SpecularReflectivity(); }},
    {9514, [](const Material& m) { return m.RefractionIndex(); }},
    {9515, [](const Material& m) { return m.RefractionAmount(); }},
    {9510, [](const Material& m) { return m.Opacity(); }},
};

// Looked up with at(), so a Color row without an entry here fails with std::out_of_range instead
// of being skipped.
const std::map<int, std::function<ledra::KespColor(const Material&)>> ColorMembers = {
    {9503, [](const Material& m) { return m.DiffuseColor(); }},
    {9504, [](const Material& m) { return m.SpecularColor(); }},
    {9505, [](const Material& m) { return m.AmbientColor(); }},
    {9506, [](const Material& m) { return m.EmissiveColor(); }},
};

// The texture slot each path row writes. The ids do not follow the row order: 9512 (Normal) stands
// above 9511 (Bump) in the dialog. A new Path row needs an entry here, because the lookup uses
// at().
const std::map<int, Material::TextureMap> PathSlots = {
    {9501, Material::Diffuse},
    {9502, Material::Specular},
    {9511, Material::Bump},
    {9512, Material::Normal},
    {9522, Material::Emissive},
    {9523, Material::Occlusion},
    {9525, Material::Metallic},
    {9526, Material::Roughness},
    {9532, Material::ClearCoatIntensity},
    {9534, Material::ClearCoatRoughness},
    {9535, Material::ClearCoatNormal},
    {9536, Material::SG_Specular},
    {9537, Material::SG_Glossiness},
};

} // namespace

// Pins the position of each type in the value variant and the numbers of two roles. The literals
// matter: 0.5f is a float at index 0, while 0.5 is a double at index 2. Reordering the variant or
// inserting a type in its middle breaks this test.
TEST(Model3DMaterialValue, TagsKeepTheirOrder)
{
    EXPECT_EQ(Item::Value(0.5f).index(), 0u);
    EXPECT_EQ(Item::Value(1).index(), 1u);
    EXPECT_EQ(Item::Value(0.5).index(), 2u);
    EXPECT_EQ(Item::Value(ledra::KespColor(1, 0, 0, 1, false)).index(), 3u);
    // Wrapped in QString explicitly, since a bare string literal is a pointer, which could also
    // convert to bool.
    EXPECT_EQ(Item::Value(QString("a")).index(), 4u);
    EXPECT_EQ(Item::Value(true).index(), 5u);
    EXPECT_EQ(Item::Value(qvtl::QvID::Generate()).index(), 6u);
    EXPECT_EQ(Item::Value(Point{1, 2, 3}).index(), 7u);
    // Qt::UserRole is 256, so these custom roles start above the ones Qt keeps for itself, such as
    // DisplayRole and EditRole.
    EXPECT_EQ(int(Item::ApplyRole), 257);
    EXPECT_EQ(int(Item::OverrideRole), 267);
}

// The lookup by string must give the address of the interface part of the object. With several
// base classes that address can differ from the QObject's own, so the expected pointer is made
// with static_cast from the concrete type.
TEST_F(Model3DMaterialDataDelegateTest, AnswersTheInterfaceByItsIdentifier)
{
    auto delegate = MakeDelegate();
    QObject* object = delegate.get();
    EXPECT_EQ(object->qt_metacast("Model3DMaterialItemModel::DataDelegate"),
              static_cast<Item::DataDelegate*>(delegate.get()));
    EXPECT_EQ(qobject_cast<Item::DataDelegate*>(object), static_cast<Item::DataDelegate*>(delegate.get()));
}

// Walks the Rows table beside the built rows. For each row it checks the editor, then writes a
// value through the delegate and reads it back twice, from the material member and from the
// delegate, so that a write and a read crossed in the same way cannot hide each other.
TEST_F(Model3DMaterialDataDelegateTest, BuildsTheRowsWithTheirEditorsAndReadsAndWritesTheirMembers)
{
    auto delegate = MakeDelegate();
    const auto group = delegate->RootItem();
    EXPECT_EQ(group->Label(), "Skin");
    EXPECT_EQ(group->Kind(), 2101);
    EXPECT_EQ(group->ItemFlags(), 4099);
    EXPECT_EQ(group->FieldID(), 1000);
    // Stops the test on a mismatch, because the loop below indexes the children by table position.
    ASSERT_EQ(group->Children().size(), std::size(Rows));
    const Material& m = *material;
    for (std::size_t i = 0; i < std::size(Rows); ++i) {
        const RowCase& c = Rows[i];
        const auto& row = group->Children()[i];
        SCOPED_TRACE(c.label);
        EXPECT_EQ(row->FieldID(), c.id);
        EXPECT_EQ(row->Label(), c.label);
        EXPECT_EQ(row->ItemFlags(), 2);
        EXPECT_EQ(row->OwnerID(), group->ID());
        // For a row id the name role gives the row's label; for the group id 1000 it gives the
        // material's name.
        EXPECT_EQ(std::get<QString>(delegate->Data(c.id, Item::NameRole)), c.label);
        switch (c.editor) {
        case Editor::Path: {
            // The pointer form of any_cast gives null on another editor type instead of throwing,
            // so the assertion below reports it under the row's label.
            const auto* editor = boost::any_cast<kivo::FilePathEditor>(&row->Editor());
            ASSERT_TRUE(editor);
            EXPECT_EQ(editor->mode, 1);
            EXPECT_EQ(editor->filter, kesp::ui::KespFileFilter::ImageFilter());
            EXPECT_EQ(editor->text, "Model3DMaterial");
            // A different name for each row, such as maps/9501.png, shows up any mix-up of slots.
            // No such file is created: a path to a missing file is accepted and stored as it
            // stands.
            const QString file = File(QStringLiteral("maps/%1.png").arg(c.id));
            ASSERT_TRUE(delegate->SetData(c.id, Item::ValueRole, file));
            EXPECT_EQ(QString::fromStdWString(m.TextureMapFilename(PathSlots.at(c.id))), file);
            EXPECT_EQ(std::get<QString>(delegate->Data(c.id, Item::ValueRole)), file);
            break;
        }
        case Editor::Color: {
            const auto* editor = boost::any_cast<kivo::ColorEditor>(&row->Editor());
            ASSERT_TRUE(editor);
            EXPECT_TRUE(editor->showAlpha);
            EXPECT_FALSE(editor->floatingPoint);
            EXPECT_FALSE(editor->onlyShowPipette);
            // Green varies with the id so that the colour rows differ: 9503 % 7 is 4, giving 4/7,
            // while 9506 % 7 is 0, giving 0. A row wired to another row's member would then fail.
            const ledra::KespColor color(0.25f, float(c.id % 7) / 7.0f, 0.5f, 0.75f, false);
            ASSERT_TRUE(delegate->SetData(c.id, Item::ValueRole, color));
            EXPECT_EQ(ColorMembers.at(c.id)(m), color);
            EXPECT_EQ(std::get<ledra::KespColor>(delegate->Data(c.id, Item::ValueRole)), color);
            break;
        }
        case Editor::Float: {
            const auto* editor = boost::any_cast<FloatEditor>(&row->Editor());
            ASSERT_TRUE(editor);
            EXPECT_FLOAT_EQ(editor->minimum, c.minimum);
            EXPECT_FLOAT_EQ(editor->maximum, c.maximum);
            EXPECT_FLOAT_EQ(editor->displayMinimum, c.minimum);
            EXPECT_FLOAT_EQ(editor->displayMaximum, c.maximum);
            EXPECT_EQ(editor->decimalPlaces, c.precision);
            EXPECT_EQ(editor->prefix, "");
            EXPECT_EQ(editor->suffix, c.suffix);
            EXPECT_TRUE(editor->showSlider);
            // Gives each row its own value in exact quarter steps: 9507 gets 1.5 + 7/4 = 3.25. Row
            // 9514 gets 1.5 + 14/4 = 5, above its editor's maximum of 3.55, and must still read
            // back as 5: the range binds the editor, and SetData does not clamp. Percent rows are
            // stored as written, with no scaling to 0..1.
            const float value = 1.5f + float(c.id - 9500) / 4.0f;
            ASSERT_TRUE(delegate->SetData(c.id, Item::ValueRole, value));
            EXPECT_FLOAT_EQ(FloatMembers.at(c.id)(m), value);
            EXPECT_FLOAT_EQ(std::get<float>(delegate->Data(c.id, Item::ValueRole)), value);
            break;
        }
        // Only the editor type is checked here; the entries and the writes of the choice rows have
        // their own test.
        case Editor::Choice: ASSERT_TRUE(boost::any_cast<kivo::IntegerListEditor>(&row->Editor())); break;
        case Editor::Fresnel: {
            ASSERT_TRUE(boost::any_cast<FresnelEditor>(&row->Editor()));
            ASSERT_TRUE(delegate->SetData(c.id, Item::ValueRole, Point{1.0f, 0.765557f, 0.336057f}));
            // The extra parentheses keep the commas inside the braces from splitting the macro's
            // arguments.
            EXPECT_EQ(m.GetCookTorranceSettings().fresnel, (Point{1.0f, 0.765557f, 0.336057f}));
            EXPECT_EQ(std::get<Point>(delegate->Data(c.id, Item::ValueRole)), (Point{1.0f, 0.765557f, 0.336057f}));
            break;
        }
        }
    }
    // The override flag has no row but is read and written as a field.
    EXPECT_EQ(std::get<QString>(delegate->Data(9521, Item::NameRole)), "Override Material");
}

TEST_F(Model3DMaterialDataDelegateTest, TheChoicesListTheirValuesInOrder)
{
    auto delegate = MakeDelegate();
    const auto group = delegate->RootItem();
    // Renders a choice row as "text=value" strings in display order. The id must belong to a row
    // with an integer list editor: the search result is dereferenced directly, and any_cast by
    // value throws on another type.
    const auto entries = [&](int id) {
        QStringList out;
        const auto row = std::find_if(group->Children().begin(), group->Children().end(),
                                      [id](const auto& r) { return r->FieldID() == id; });
        // This any_cast returns a copy of the editor. Binding the loop to its member keeps that
        // copy alive until the loop ends.
        for (const auto& entry : boost::any_cast<kivo::IntegerListEditor>((*row)->Editor()).entries)
            out << QStringLiteral("%1=%2").arg(entry.text).arg(entry.value);
        return out;
    };
    EXPECT_EQ(entries(9516),
              (QStringList{"Phong=0", "Cook-Torrance=1", "Metallic-Roughness=2", "Specular-Glossiness=3"}));
    EXPECT_EQ(entries(9530), (QStringList{"Guess=0", "Opaque=1", "Blend=2", "Mask=3"}));
    // Display order and value differ here: Spherical comes first but stands for 1. Code that
    // handles this choice must use the entry's value, not its position in the list.
    EXPECT_EQ(entries(9520), (QStringList{"Spherical=1", "Planar=0"}));

    ASSERT_TRUE(delegate->SetData(9520, Item::ValueRole, 0));
    EXPECT_EQ(material->ReflectionMode(), ledra::ReflectionType_Planar);
    ASSERT_TRUE(delegate->SetData(9530, Item::ValueRole, 3));
    EXPECT_EQ(material->GetAlphaMode(), Material::Mask);
    EXPECT_EQ(std::get<int>(delegate->Data(9530, Item::ValueRole)), 3);
}

TEST_F(Model3DMaterialDataDelegateTest, EachIlluminationModelShowsItsOwnRows)
{
    // The model-dependent rows each model shows; every other row is always shown.
    const std::set<int> dependent = {9502, 9504, 9505, 9507, 9511, 9513, 9517, 9518, 9519, 9525, 9526, 9527,
                                     9528, 9529, 9530, 9531, 9532, 9533, 9534, 9535, 9536, 9537, 9538};
    // Keyed by the illumination value from the choice row, 0 for Phong to 3 for
    // Specular-Glossiness. Rows may belong to several models: 9504 shows for 0, 1 and 3, and the
    // alpha rows 9529 and 9530 for 2 and 3.
    const std::map<int, std::set<int>> shown = {
        {0, {9502, 9504, 9505, 9507, 9511, 9513}},
        {1, {9502, 9504, 9505, 9511, 9513, 9517, 9518, 9519}},
        {2, {9525, 9526, 9527, 9528, 9529, 9530, 9531, 9532, 9533, 9534, 9535}},
        {3, {9504, 9529, 9530, 9536, 9537, 9538}},
    };
    // The begin and end iterators come from two separate calls, so ModelDependentFields() has to
    // answer the same container each time, not a fresh copy.
    EXPECT_EQ(std::set<int>(Model3DMaterialDataDelegate::ModelDependentFields().begin(),
                            Model3DMaterialDataDelegate::ModelDependentFields().end()),
              dependent);
    // The rest of the table: 37 rows less the 23 dependent ones leaves 14. Phong therefore shows
    // 14 + 6 = 20 rows and Metallic-Roughness 14 + 11 = 25.
    std::set<int> always;
    for (const RowCase& c : Rows) {
        if (!dependent.count(c.id))
            always.insert(c.id);
    }
    for (const auto& [illumination, ids] : shown) {
        SCOPED_TRACE(illumination);
        // Set on the material before the delegate exists, so this covers the visibility the rows
        // are built with. Switching the model on rows already built is tested separately.
        material->SetIlluminationModel(illumination);
        auto delegate = MakeDelegate();
        // Attached before RootItem(), so that a signal sent while the rows are built would be
        // caught.
        auto log = Record(*delegate);
        const auto group = delegate->RootItem();
        std::set<int> expected = always;
        expected.insert(ids.begin(), ids.end());
        EXPECT_EQ(VisibleIds(group), expected);
        // The visible role is asked for dependent ids only; for a row such as 9503 it throws
        // std::out_of_range.
        for (int id : dependent)
            EXPECT_EQ(std::get<bool>(delegate->Data(id, Item::VisibleRole)), ids.count(id) == 1) << id;
        EXPECT_TRUE(log->isEmpty()) << "building the rows emits nothing";
    }
    // Guards the table itself: an id typed twice would silently collapse in the set and leave
    // fewer than 11.
    EXPECT_EQ(shown.at(2).size(), 11u);
}

// The group is fetched before the write and examined after it, so the rows must change visibility
// in place, without a rebuild. Visibility has to be announced before View, so that the repaint
// already finds the new set of rows.
TEST_F(Model3DMaterialDataDelegateTest, ChoosingCookTorranceSwapsTheRowsAndSaysSoBeforeTheRepaint)
{
    auto delegate = MakeDelegate();
    const auto group = delegate->RootItem();
    auto log = Record(*delegate);
    ASSERT_TRUE(delegate->SetData(9516, Item::ValueRole, 1));
    EXPECT_EQ(material->IlluminationModel(), ledra::IlluminationType_CookTorrance);
    const auto visible = VisibleIds(group);
    // Shininess belongs to Phong alone, while the three ids below belong to Cook-Torrance alone.
    EXPECT_FALSE(visible.count(9507));
    for (int id : {9517, 9518, 9519})
        EXPECT_TRUE(visible.count(id)) << id;
    EXPECT_EQ(*log, (QStringList{"Visibility", "View"}));
}

// Goes through the roles one after another on a single delegate, so later steps build on earlier
// writes. The log is cleared where a new group of signals is to be counted.
TEST_F(Model3DMaterialDataDelegateTest, RolesReadAndWriteWhatTheyStandFor)
{
    auto delegate = MakeDelegate();
    delegate->RootItem();
    auto log = Record(*delegate);

    // Selection flags, whatever the id; they do not depend on the material.
    EXPECT_FALSE(std::get<bool>(delegate->Data(9503, Item::SelectedRole)));
    EXPECT_TRUE(delegate->SetData(9503, Item::SelectedRole, true));
    EXPECT_TRUE(std::get<bool>(delegate->Data(9503, Item::SelectedRole)));
    // For the selected role the default follows the current flag, not the snapshot; otherwise this
    // would still be false.
    EXPECT_TRUE(std::get<bool>(delegate->Default(9503, Item::SelectedRole)));
    // Selection is kept for each id: marking 9503 leaves the group unselected.
    EXPECT_FALSE(std::get<bool>(delegate->Data(1000, Item::SelectedRole)));
    EXPECT_TRUE(log->isEmpty());

    EXPECT_EQ(std::get<qvtl::QvID>(delegate->Data(1000, Item::MaterialIdRole)), material->ID());

    // Renaming works through any id; the snapshot keeps the old name.
    EXPECT_TRUE(delegate->SetData(9510, Item::NameRole, QString("Chrome")));
    EXPECT_EQ(std::get<QString>(delegate->Data(1000, Item::NameRole)), "Chrome");
    EXPECT_EQ(std::get<QString>(delegate->Default(1000, Item::NameRole)), "Skin");
    EXPECT_EQ(*log, QStringList{"View"});

    // The override flag: read as an int field, as a bool role; each write has its own signal.
    log->clear();
    // Variants compare the held type before the value, so this also proves that the field reads as
    // an int; a bool false would not be equal.
    EXPECT_EQ(delegate->Data(9521, Item::ValueRole), Item::Value(0));
    EXPECT_TRUE(delegate->SetData(1000, Item::OverrideRole, true));
    EXPECT_EQ(*log, QStringList{"Override"});
    EXPECT_EQ(delegate->Data(9521, Item::ValueRole), Item::Value(1));
    EXPECT_EQ(delegate->Data(1000, Item::OverrideRole), Item::Value(true));
    log->clear();
    // The value role of this field takes a bool although it reads back as an int; writing an int
    // throws std::bad_variant_access. Written this way the flag sends View, whereas the override
    // role sends Override.
    EXPECT_TRUE(delegate->SetData(9521, Item::ValueRole, false));
    EXPECT_EQ(*log, QStringList{"View"});
    EXPECT_FALSE(material->OverrideMaterial());

    // Roles outside the table: nothing changes, false; reads answer the float 0.
    log->clear();
    EXPECT_FALSE(delegate->SetData(9510, Item::ApplyRole, 5.0f));
    EXPECT_FALSE(delegate->SetData(9510, Qt::EditRole, 5.0f));
    EXPECT_FLOAT_EQ(material->Opacity(), 100.0f);
    EXPECT_TRUE(log->isEmpty());
    EXPECT_EQ(delegate->Data(9510, Qt::DisplayRole), Item::Value(0.0f));
}

// Failed writes must leave no trace: the exception comes before any change or signal, so the
// material, the log and the modified state are all checked at the end.
TEST_F(Model3DMaterialDataDelegateTest, UnknownIdsAndWrongValuesChangeNothing)
{
    auto delegate = MakeDelegate();
    delegate->RootItem();
    auto log = Record(*delegate);
    // The group's id, the numbers just outside the row ids 9501 to 9538, and one far away. Id 1000
    // is known for the name role but has no value of its own.
    for (int id : {1000, 9500, 9539, 42}) {
        SCOPED_TRACE(id);
        // Caught by hand because the message is checked too, which EXPECT_THROW cannot do.
        try {
            delegate->Data(id, Item::ValueRole);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "unknown type");
        }
        EXPECT_THROW(delegate->Default(id, Item::ValueRole), std::runtime_error);
        EXPECT_THROW(delegate->SetData(id, Item::ValueRole, 1.0f), std::runtime_error);
        if (id != 1000) {
            EXPECT_THROW(delegate->Data(id, Item::NameRole), std::runtime_error);
        }
    }
    EXPECT_THROW(delegate->Data(9503, Item::VisibleRole), std::out_of_range) << "not a model-dependent row";
    // The value must hold exactly the type the field stores. Here 50 is an int and the opacity
    // wants a float, and nothing converts between them; in the same way 9516 wants an int and
    // refuses 1.0f.
    EXPECT_THROW(delegate->SetData(9510, Item::ValueRole, 50), std::bad_variant_access);
    EXPECT_THROW(delegate->SetData(9503, Item::ValueRole, 0.5f), std::bad_variant_access);
    EXPECT_THROW(delegate->SetData(9516, Item::ValueRole, 1.0f), std::bad_variant_access);
    EXPECT_THROW(delegate->SetData(9501, Item::ValueRole, 1), std::bad_variant_access);
    EXPECT_THROW(delegate->SetData(9521, Item::ValueRole, 1), std::bad_variant_access);
    EXPECT_THROW(delegate->SetData(1000, Item::NameRole, 1), std::bad_variant_access);
    EXPECT_FLOAT_EQ(material->Opacity(), 100.0f);
    EXPECT_EQ(material->IlluminationModel(), ledra::IlluminationType_Phong);
    EXPECT_EQ(material->Name(), L"Skin");
    EXPECT_TRUE(log->isEmpty());
    EXPECT_FALSE(delegate->IsModified());
}

// The modified state comes from comparing current values with the snapshot, not from a flag set on
// write. That is why writing the old colour back makes the material unmodified again.
TEST_F(Model3DMaterialDataDelegateTest, IsModifiedComparesTheValuesWithTheSnapshot)
{
    material->SetTextureMapFilename(Material::Diffuse, W(Made("maps/skin.png")));
    auto delegate = MakeDelegate();
    delegate->RootItem();
    EXPECT_FALSE(delegate->IsModified()) << "an untouched material is no change";
    delegate->SetData(9503, Item::ValueRole, ledra::KespColor(1, 0, 0, 1, false));
    EXPECT_TRUE(delegate->IsModified());
    EXPECT_EQ(std::get<ledra::KespColor>(delegate->Default(9503, Item::ValueRole)),
              ledra::KespColor(0.8f, 0.8f, 0.8f, 1.0f, false));
    delegate->SetData(9503, Item::ValueRole, ledra::KespColor(0.8f, 0.8f, 0.8f, 1.0f, false));
    EXPECT_FALSE(delegate->IsModified()) << "written back to what it was";
    delegate->SetData(1000, Item::OverrideRole, true);
    EXPECT_TRUE(delegate->IsModified()) << "the override flag counts";
    // Put back so that the next check depends on the texture map alone.
    delegate->SetData(1000, Item::OverrideRole, false);
    delegate->SetData(9501, Item::ValueRole, QString());
    EXPECT_TRUE(delegate->IsModified()) << "so do the maps";
}

// Relinking is triggered by the file name. When the new path ends in the same name as the old one,
// the folder is taken to have moved, and other slots whose files are missing are looked up in the
// new folder.
TEST_F(Model3DMaterialDataDelegateTest, WritingTexturesRelinksTheSlotAndItsMissingSiblings)
{
    // The maps lay in old/tex, which is gone; the same files now lie in new/tex.
    material->SetTextureMapFilename(Material::Diffuse, W(File("old/tex/d.png")));
    material->SetTextureMapFilename(Material::Normal, W(File("old/tex/n.png")));
    // No b.png is ever created in new/tex, so this slot shows what happens to a sibling that
    // cannot be found.
    material->SetTextureMapFilename(Material::Bump, W(File("old/tex/b.png")));
    const QString newDiffuse = Made("new/tex/d.png");
    Made("new/tex/n.png");
    auto delegate = MakeDelegate();
    delegate->RootItem();
    auto log = Record(*delegate);

    // Another name moves the slot alone.
    ASSERT_TRUE(delegate->SetData(9501, Item::ValueRole, Made("elsewhere/other.png")));
    // A path write also asks for the editors to be refreshed, and does so before the repaint.
    EXPECT_EQ(*log, (QStringList{"Editors", "View"}));
    EXPECT_EQ(material->TextureMapFilename(Material::Diffuse), W(File("elsewhere/other.png")));
    EXPECT_EQ(material->TextureMapFilename(Material::Normal), W(File("old/tex/n.png")));

    // The same name under a moved folder brings the missing siblings found there.
    material->SetTextureMapFilename(Material::Diffuse, W(File("old/tex/d.png")));
    // old/tex/d.png becomes new/tex/d.png, so old/tex is mapped to new/tex. The missing n.png
    // exists there and its slot follows; b.png does not, and its slot keeps the old path.
    ASSERT_TRUE(delegate->SetData(9501, Item::ValueRole, newDiffuse));
    EXPECT_EQ(material->TextureMapFilename(Material::Diffuse), W(newDiffuse));
    EXPECT_EQ(material->TextureMapFilename(Material::Normal), W(File("new/tex/n.png")));
    EXPECT_EQ(material->TextureMapFilename(Material::Bump), W(File("old/tex/b.png"))) << "not found there";

    // An empty path clears the slot, which then counts as found.
    ASSERT_TRUE(delegate->SetData(9511, Item::ValueRole, QString()));
    EXPECT_TRUE(material->TextureMapFilename(Material::Bump).empty());
    // Diffuse and Normal now name existing files and Bump is empty, so no slot is left to report.
    EXPECT_TRUE(delegate->Validate(nullptr));
}

// The result of a file check is remembered for each slot and renewed when that slot is written. A
// file that appears or disappears on disk does not change the answer by itself.
TEST_F(Model3DMaterialDataDelegateTest, ValidateReportsMissingMapsInOrderAndKeepsItsAnswerUntilTheSlotIsWritten)
{
    const QString normal = File("gone/normal.png");
    // Set before Normal on purpose to the expected order: the warnings follow the fixed order of
    // the checks, not the order in which the slots were filled.
    material->SetTextureMapFilename(Material::ClearCoatRoughness, W(File("gone/ccr.png")));
    material->SetTextureMapFilename(Material::Normal, W(normal));
    material->SetTextureMapFilename(Material::Diffuse, W(Made("here/d.png")));
    material->SetIlluminationModel(ledra::IlluminationType_Phong);
    auto delegate = MakeDelegate();
    delegate->RootItem();

    // The list is optional; with null only the yes or no answer is given.
    EXPECT_FALSE(delegate->Validate(nullptr));
    // The entry already present must survive, since Validate() appends to the list and does not
    // clear it. Callers who reuse a list clear it themselves.
    QStringList warnings{"earlier"};
    EXPECT_FALSE(delegate->Validate(&warnings));
    EXPECT_EQ(warnings,
              (QStringList{"earlier", "Normal map cannot be found", "ClearCoatRoughness map cannot be found"}))
        << "hidden rows warn too, in the order of the checks";

    // The file appears: still reported until the slot is written again.
    Made("gone/normal.png");
    warnings.clear();
    delegate->Validate(&warnings);
    EXPECT_EQ(warnings.size(), 2);
    // Writes the very same path again. Even without a change of value this makes the slot check
    // the disk anew.
    delegate->SetData(9512, Item::ValueRole, normal);
    warnings.clear();
    EXPECT_FALSE(delegate->Validate(&warnings));
    EXPECT_EQ(warnings, QStringList{"ClearCoatRoughness map cannot be found"});

    // A folder of the map's name is no map.
    QDir().mkpath(File("folder.png"));
    // The path exists but is a folder, so existence alone is not enough to count as found. Normal
    // stays out of the list because its renewed result is kept.
    delegate->SetData(9502, Item::ValueRole, File("folder.png"));
    warnings.clear();
    delegate->Validate(&warnings);
    EXPECT_EQ(warnings, (QStringList{"Specular map cannot be found", "ClearCoatRoughness map cannot be found"}));
}

// A delegate can outlive its model. The new path must still be stored, while the search for
// siblings is left out and a single warning is logged.
TEST_F(Model3DMaterialDataDelegateTest, ATextureWrittenAfterTheModelIsGoneStillSetsTheSlot)
{
    material->SetTextureMapFilename(Material::Diffuse, W(File("old/d.png")));
    material->SetTextureMapFilename(Material::Normal, W(File("old/n.png")));
    Made("new/n.png");
    auto delegate = MakeDelegate();
    delegate->RootItem();
    // Drops the fixture's reference. The delegate must not keep the model alive itself, or the
    // warning expected below would not come.
    model.reset();
    // Created before the write, so that it is already listening when the message is sent.
    const zdtest::ExpectQtMessage warning("after its model was closed");
    ASSERT_TRUE(delegate->SetData(9501, Item::ValueRole, Made("new/d.png")));
    EXPECT_EQ(warning.Count(), 1);
    EXPECT_EQ(material->TextureMapFilename(Material::Diffuse), W(File("new/d.png")));
    // new/n.png exists and the name d.png is unchanged, so with a living model this slot would
    // have been relinked. That it keeps its old path shows the relink was skipped.
    EXPECT_EQ(material->TextureMapFilename(Material::Normal), W(File("old/n.png"))) << "siblings left alone";
}
