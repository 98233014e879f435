// Rows built from an effect plug-in's tree of controls: one row family per control type, the
// option bits, the build modes, the curves path, presets and types the builder does not know.

#include "inspector/PluginUITreeBuilder.h"

#include "common/rows/EditorDescriptors.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/Curves2DInstanceData.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/testing/TestControlsPlugin.h"
#include "engines/ledra/testing/TestCustomControlPlugin.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/zelk/ofx/OfxApi.h"
#include "engines/zelk/ofx/OfxBundle.h"
#include "engines/zelk/ofx/OfxPluginFactory.h"

#include <boost/variant/get.hpp>
#include <gtest/gtest.h>

#include <typeindex>

using namespace kesp;
using namespace kesp::ui::common;
using ledra::AbstractPluginUITreeNode;
namespace kivo = kesp::ui::kivo;
using ledra::testkit::TestControlsPlugin;
using Node = ledra::AbstractPluginUITreeNode;
using NodePtr = ledra::PluginUITreeNodePtr;

namespace {

// Owner id that `Build` passes for the whole tree. Rows report it from `OwnerID()`, and it is the
// first half of the key made by `TreeItem::MakePropertyKey`, so the expected keys below have to be
// made with this same value.
const qvtl::QvID kOwner("0d7c2b61-9a4e-4c1f-8e3b-5a6d7f8e9012");

// Each call starts from a new root, so row counts and positions in one build do not depend on an
// earlier one. The defaults stand for no effect instance and mode 0. The value `BuildItems`
// returns is dropped here; the tests that check it call `BuildItems` themselves.
std::shared_ptr<TreeItem> Build(const std::shared_ptr<const Node>& node,
                                const std::shared_ptr<ledra::EffectInstance>& instance = nullptr, int mode = 0)
{
    auto root = TreeItem::CreateRoot();
    PluginUITreeBuilder::BuildItems(root, instance, kOwner, node, mode);
    return root;
}

// A root container holding only `node`.
NodePtr Alone(const NodePtr& node)
{
    // The container is needed because it makes no row itself: its single child then becomes the
    // single row under the tree's root, which is what `OnlyRow` expects to find.
    auto root = std::make_shared<ledra::PluginUIRootContainer>(nullptr, L"", L"", 0);
    root->AppendChildNode(node);
    return root;
}

// Uses `EXPECT_EQ` because gtest's `ASSERT_` macros return without a value and do not compile in a
// function that returns one. On a wrong count the failure is recorded and the caller still gets
// the first row, or null when there is none.
std::shared_ptr<TreeItem> OnlyRow(const std::shared_ptr<TreeItem>& root)
{
    EXPECT_EQ(root->Children().size(), 1u);
    return root->Children().empty() ? nullptr : root->Children().front();
}

// One control of the type with the options.
NodePtr ControlOf(int type, int options)
{
    // Takes the first control of the wanted type from the every-kind plug-in. A type the plug-in
    // does not hold is a recorded failure and a null result, so a new control type has to be added
    // to that plug-in before the tables below can use it.
    const auto plugin = TestControlsPlugin::EveryKind();
    for (const NodePtr& node : plugin->Root()->Descendants()) {
        if (node->Type() != type)
            continue;
        // Re-made with the options through the stored form, so every kind keeps its values.
        ledra::XmlDocument document;
        ledra::XmlNode holder = document.AppendRootElementNode(QStringLiteral("Holder"));
        ledra::XmlNode element = node->Serialize(holder);
        // Replaces the whole option value instead of adding bits to it: the 0x100 that the
        // plug-in's controls carry is gone unless the caller passes it again. The text is decimal,
        // so 0x8000 | 0x40 is written as 32832.
        element.ChildNode(QStringLiteral("Flags")).SetText(QString::number(options));
        // The result is a new node read back from the element. The changed options therefore do
        // not reach the plug-in's own node, which was only serialized.
        return Node::CreateFromXml(element);
    }
    ADD_FAILURE() << "no control of type " << type;
    return nullptr;
}

// Returns void so that `ASSERT_EQ` can be used. A failed assert leaves this function but not the
// caller, so a test goes on after it with the failure recorded.
void SetPresetCreation(bool on)
{
    // The setting is reached through static calls and belongs to no test object, so a value set
    // here is still in force when the next test starts, unless it is set back.
    KespUserPref::SetValue("Options", "EnableEffectPresetCreation", on);
    ASSERT_EQ(KespUserPref::EnableEffectPresetCreation(), on);
}

// Fixture for tests whose result depends on the preset creation setting. It switches the setting
// off before the body, whatever ran earlier, and again afterwards. gtest runs `TearDown` even when
// an `ASSERT_` ends the body early, so a test that switched it on does not pass that on.
class PresetCreationOff : public ::testing::Test {
protected:
    void SetUp() override { SetPresetCreation(false); }
    void TearDown() override { SetPresetCreation(false); }
};

} // namespace

// One row family per control type, as the every-kind plug-in holds them (each with option 0x100).
TEST_F(PresetCreationOff, EveryControlTypeGetsItsRowDescriptorAndFlags)
{
    // `std::type_index` is used because `std::type_info` cannot be copied and so cannot be a
    // member of a struct kept in a vector.
    struct Case {
        int type;
        std::type_index descriptor;
        int flags;
    };
    // The order matters: the loop below pairs entry i with child i of the group, so this list has
    // to follow the order of the controls in the every-kind plug-in. Most kinds start from 0x03.
    // Buttons and labels add 0x60 (0x63) and presets add 0x40 (0x43), while wheels, histogram,
    // curves and custom controls have 0x102, which lacks bit 0x01.
    const std::vector<Case> cases = {
        {Node::TypeSliderInt, typeid(IntegerEditor), 0x03},
        {Node::TypeSliderFloat, typeid(FloatEditor), 0x03},
        {Node::TypeButton, typeid(kivo::ButtonEditor), 0x63},
        {Node::TypeLabel, typeid(kivo::LabelEditor), 0x63},
        {Node::TypeString, typeid(kivo::LineEditor), 0x03},
        {Node::TypeMultiLineString, typeid(kivo::MultiLineEditor), 0x03},
        {Node::TypeCheckBox, typeid(kivo::BooleanEditor), 0x03},
        {Node::TypeComboBox, typeid(kivo::IntegerListEditor), 0x03},
        {Node::TypePoint, typeid(Point2DEditor), 0x03},
        {Node::TypePoint3D, typeid(Point3DEditor), 0x03},
        {Node::TypeScale, typeid(kivo::Scale3DLinkedEditor), 0x03},
        {Node::TypeAngle, typeid(AngleEditor), 0x03},
        {Node::TypeColorPicker, typeid(kivo::ColorEditor), 0x03},
        {Node::TypeLayerPicker, typeid(LayerListEditor), 0x03},
        {Node::TypeFilePicker, typeid(kivo::FilePathEditor), 0x03},
        {Node::TypeDirectoryPicker, typeid(kivo::DirectoryPathEditor), 0x03},
        {Node::TypeColorWheels, typeid(ColorCorrectionWheelsEditor), 0x102},
        {Node::TypeHistogram, typeid(HistogramEditor), 0x102},
        {Node::TypeCurves, typeid(kivo::CurvesEditor), 0x102},
        {Node::TypeCurvePath, typeid(MotionPathEditor), 0x03},
        {Node::TypeCustomControl, typeid(kivo::CustomControlEditor), 0x102},
        {Node::TypePreset, typeid(kivo::PresetEditor), 0x43},
        {Node::TypeOrientation, typeid(kivo::OrientationEditor), 0x03},
        {Node::TypeMaskPicker, typeid(MaskListEditor), 0x03},
    };
    const auto plugin = TestControlsPlugin::EveryKind();
    const auto root = Build(plugin->Root());

    // The root container makes no row; its group does, with the controls under it.
    ASSERT_EQ(root->Children().size(), 1u);
    const auto group = root->Children().front();
    EXPECT_EQ(group->RowKindOf(), TreeItem::RowGroup);
    EXPECT_EQ(group->Kind(), 2102);
    EXPECT_EQ(group->ItemFlags(), 0x1083);
    EXPECT_EQ(group->Label(), "All Controls");
    EXPECT_EQ(group->OwnerID(), kOwner);
    // Fatal on purpose: the loop indexes the children by the position in `cases`, and a shorter
    // list of rows would be read past its end.
    ASSERT_EQ(group->Children().size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.type);
        const auto& row = group->Children()[i];
        const std::string key = TestControlsPlugin::KeyOfType(c.type);
        EXPECT_EQ(row->RowKindOf(), TreeItem::RowProperty);
        EXPECT_EQ(row->PropertyKey(), key);
        // A row has two keys. `PropertyKey()` is the bare name of the control's property, and
        // `Key()` joins it with the owner, so the same property under another owner gives a
        // different row key.
        EXPECT_EQ(row->Key(), TreeItem::MakePropertyKey(kOwner, key));
        EXPECT_EQ(row->OwnerID(), kOwner);
        // The editor is held in a `boost::any`, whose `type()` names the type stored in it. This
        // checks which descriptor was chosen without having to cast to 24 different types.
        EXPECT_EQ(std::type_index(row->Editor().type()), c.descriptor);
        EXPECT_EQ(row->ItemFlags(), c.flags);
        EXPECT_TRUE(row->IsVisible());
        // Compares pointers, so the lookup has to return this very row. It also shows that no row
        // earlier in the search has the same property key, and that the search goes below the
        // group although it starts at the root.
        EXPECT_EQ(TreeItem::FindByKey(root, key), row);
    }
}

TEST_F(PresetCreationOff, DescriptorsAreFilledFromTheirControls)
{
    const auto plugin = TestControlsPlugin::EveryKind();
    // The root is dropped at the end of this statement; the copied pointer to the group keeps the
    // group and its rows alive. `editorOf` hands out references into those rows, so `group` has to
    // stay in scope for as long as they are used.
    const auto group = Build(plugin->Root())->Children().front();
    const auto editorOf = [&](int type) -> const boost::any& {
        return TreeItem::FindByKey(group, TestControlsPlugin::KeyOfType(type))->Editor();
    };

    // `boost::any_cast` to a value copies the descriptor and throws `bad_any_cast` if the row
    // holds another type. A wrong descriptor therefore ends the test here instead of giving wrong
    // field values.
    const auto integer = boost::any_cast<IntegerEditor>(editorOf(Node::TypeSliderInt));
    // The slider has two ranges, and they differ here (0 to 100 against 0 to 50) so that a mix-up
    // of the limits with the display limits would show.
    EXPECT_EQ(std::make_tuple(integer.minimum, integer.maximum, integer.displayMinimum, integer.displayMaximum),
              std::make_tuple(0, 100, 0, 50));
    EXPECT_EQ(integer.prefix, "");
    EXPECT_EQ(integer.suffix, "px");
    EXPECT_TRUE(integer.showSlider);

    const auto real = boost::any_cast<FloatEditor>(editorOf(Node::TypeSliderFloat));
    // Exact comparison of floats is sound here, since these whole numbers have exact float forms.
    EXPECT_EQ(std::make_tuple(real.minimum, real.maximum, real.displayMinimum, real.displayMaximum, real.decimalPlaces),
              std::make_tuple(-10.0f, 10.0f, -5.0f, 5.0f, 2));
    EXPECT_EQ(real.suffix, "%");
    EXPECT_TRUE(real.prefix.isEmpty());
    EXPECT_TRUE(real.showSlider);

    // A button's row has no label of its own: the button shows the control's name.
    const auto button = TreeItem::FindByKey(group, "apply");
    EXPECT_TRUE(button->Label().isEmpty());
    EXPECT_EQ(boost::any_cast<kivo::ButtonEditor>(button->Editor()).text, "Apply");

    const auto line = boost::any_cast<kivo::LineEditor>(editorOf(Node::TypeString));
    EXPECT_EQ(line.maximumLength, -1);
    EXPECT_TRUE(line.validatorPattern.isEmpty());

    const auto combo = boost::any_cast<kivo::IntegerListEditor>(editorOf(Node::TypeComboBox));
    // Fatal because entries 0 and 2 are indexed next. The values are chosen by the plug-in and are
    // not positions: the entry at index 2 has the value 4, so code that uses the list index as the
    // value would fail here.
    ASSERT_EQ(combo.entries.size(), 3u);
    EXPECT_EQ(std::make_pair(combo.entries[0].text, combo.entries[0].value), std::make_pair(QString("Fast"), 1));
    EXPECT_EQ(std::make_pair(combo.entries[2].text, combo.entries[2].value), std::make_pair(QString("Best"), 4));

    const auto point = boost::any_cast<Point2DEditor>(editorOf(Node::TypePoint));
    EXPECT_EQ(std::make_tuple(point.minimum.x, point.minimum.y, point.maximum.x, point.maximum.y),
              std::make_tuple(-1.0f, -2.0f, 1.0f, 2.0f));
    EXPECT_EQ(boost::any_cast<Point3DEditor>(editorOf(Node::TypePoint3D)).showZ, 1);
    const auto scale = boost::any_cast<kivo::Scale3DLinkedEditor>(editorOf(Node::TypeScale));
    EXPECT_EQ(scale.key, "scaleLinked");
    EXPECT_TRUE(scale.is3D);
    const auto angle = boost::any_cast<AngleEditor>(editorOf(Node::TypeAngle));
    EXPECT_EQ(std::make_tuple(angle.minimum, angle.maximum, angle.showTurns), std::make_tuple(-180.0f, 180.0f, true));
    const auto color = boost::any_cast<kivo::ColorEditor>(editorOf(Node::TypeColorPicker));
    // The flags are joined with `||`, so the check fails as soon as one of them is set, but the
    // failure does not say which one.
    EXPECT_FALSE(color.showAlpha || color.floatingPoint || color.onlyShowPipette);
    const auto layers = boost::any_cast<LayerListEditor>(editorOf(Node::TypeLayerPicker));
    EXPECT_EQ(layers.layerTypes, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(layers.dimensions, (std::set<int32_t>{0, 1}));
    EXPECT_FALSE(layers.onlyAfterGradeLayer || layers.excludeCompositeShotsAndDepthUsers || layers.exclude2DChildren);
    const auto file = boost::any_cast<kivo::FilePathEditor>(editorOf(Node::TypeFilePicker));
    EXPECT_EQ(file.mode, 0); // the control opens an existing file
    EXPECT_EQ(file.filter, "LUT files (*.cube)");
    EXPECT_TRUE(file.text.isEmpty());
    EXPECT_TRUE(boost::any_cast<kivo::DirectoryPathEditor>(editorOf(Node::TypeDirectoryPicker)).text.isEmpty());

    const auto wheels = boost::any_cast<ColorCorrectionWheelsEditor>(editorOf(Node::TypeColorWheels));
    // The wheels editor takes twelve property keys, wheel0 to wheel11, and their order in the
    // array has to be kept.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(wheels.keys[std::size_t(i)], "wheel" + std::to_string(i));
    const auto histogram = boost::any_cast<HistogramEditor>(editorOf(Node::TypeHistogram));
    // The keys are laid out in runs of five levels, so the index is run * 5 + level. The checks
    // sit on the edges of the runs: index 4 ends the first, index 5 starts the second, and index
    // 24 = 4 * 5 + 4 ends the last.
    EXPECT_EQ(histogram.keys[0], "rgbLevel0");
    EXPECT_EQ(histogram.keys[4], "rgbLevel4");
    EXPECT_EQ(histogram.keys[5], "redLevel0");
    EXPECT_EQ(histogram.keys[24], "alphaLevel4");

    const auto control = boost::any_cast<kivo::CustomControlEditor>(editorOf(Node::TypeCustomControl));
    // The aspect agrees with both sizes below: 120 / 80 and 240 / 160 are each 1.5.
    EXPECT_DOUBLE_EQ(control.sizeAspect, 1.5);
    EXPECT_EQ(control.minimumSize, QSize(120, 80));
    EXPECT_EQ(control.preferredSize, QSize(240, 160));
    const auto preset = boost::any_cast<kivo::PresetEditor>(editorOf(Node::TypePreset));
    // Both keys are empty because the fixture has switched preset creation off. With it on, the
    // preset editor gets the keys the control names.
    EXPECT_TRUE(preset.saveKey.empty() && preset.deleteKey.empty());
    const auto mask = boost::any_cast<MaskListEditor>(editorOf(Node::TypeMaskPicker));
    EXPECT_FALSE(mask.offerAllMasks || mask.offerTextOutlines);
    // No instance was passed to `Build`, so there is no curve data to take a path from. The row is
    // still made, with an empty path.
    EXPECT_EQ(boost::any_cast<MotionPathEditor>(editorOf(Node::TypeCurvePath)).path, nullptr);
}

TEST(PluginUITreeBuilder, FileControlsThatWriteGetMode1)
{
    // The argument after the option value 0 is the picker's own mode, here 1. The picker of the
    // every-kind plug-in gives the other value, 0.
    auto picker = std::make_shared<ledra::PluginUIFilePicker>(nullptr, L"Out", L"out", 0, 1, L"*.txt");
    const auto row = OnlyRow(Build(Alone(picker)));
    EXPECT_EQ(boost::any_cast<kivo::FilePathEditor>(row->Editor()).mode, 1);
}

TEST(PluginUITreeBuilder, OptionBitsSetFlagsDescriptorsAndVisibility)
{
    struct Case {
        int type;
        int options;
        int flags;
        bool visible;
    };
    // How the bits act on a plain control: 0x40 adds 0x40, 0x400 adds 0x200, and 0x8000 clears the
    // base. A check box with 0x8000 | 0x400 | 0x40 therefore has 0x03 cleared and 0x200 + 0x40 =
    // 0x240 left. A button loses its whole 0x63 to 0x8000, but a label keeps it. The histogram
    // ignores 0x8000 and 0x400, and curve paths and presets keep their flags under all three bits.
    const Case cases[] = {
        {Node::TypeSliderInt, 0x0, 0x03, true},
        {Node::TypeSliderInt, 0x2, 0x03, false},
        {Node::TypeSliderInt, 0x40, 0x43, true},
        {Node::TypeSliderInt, 0x400, 0x203, true},
        {Node::TypeSliderInt, 0x8000, 0x00, true},
        {Node::TypeSliderInt, 0x8000 | 0x40, 0x40, true},
        {Node::TypeCheckBox, 0x8000 | 0x400 | 0x40 | 0x2, 0x240, false},
        {Node::TypeButton, 0x0, 0x63, true},
        {Node::TypeButton, 0x8000, 0x00, true},
        {Node::TypeButton, 0x8000 | 0x400, 0x200, true},
        {Node::TypeButton, 0x40, 0x63, true},
        {Node::TypeLabel, 0x8000, 0x63, true},
        {Node::TypeLabel, 0x400 | 0x2, 0x263, false},
        {Node::TypeColorWheels, 0x40, 0x142, true},
        {Node::TypeHistogram, 0x8000 | 0x400, 0x102, true},
        {Node::TypeCurves, 0x40, 0x142, true},
        {Node::TypeCustomControl, 0x40 | 0x2, 0x142, false},
        {Node::TypeCurvePath, 0x40 | 0x400 | 0x8000, 0x03, true},
        {Node::TypePreset, 0x40 | 0x400 | 0x8000, 0x43, true},
        {Node::TypeMaskPicker, 0x2, 0x03, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " options 0x" << std::hex << c.options);
        const auto row = OnlyRow(Build(Alone(ControlOf(c.type, c.options))));
        // `OnlyRow` gives null when no row was made, so this has to stop the test before the row
        // is used.
        ASSERT_TRUE(row);
        EXPECT_EQ(row->ItemFlags(), c.flags);
        // With no instance there is no recorded visibility, so the 0x2 option decides. It leaves
        // the flags alone: a slider with 0x2 is hidden and still has 0x03.
        EXPECT_EQ(row->IsVisible(), c.visible);
    }

    // 0x4000 asks the colour editor for its pipette only; 0x4 and 0x8 add the mask picker's rows.
    EXPECT_TRUE(
        boost::any_cast<kivo::ColorEditor>(OnlyRow(Build(Alone(ControlOf(Node::TypeColorPicker, 0x4000))))->Editor())
            .onlyShowPipette);
    // Covers neither bit, each bit alone and both together (0xC), so that one option cannot switch
    // on the row of the other unnoticed.
    for (int options : {0x0, 0x4, 0x8, 0xC}) {
        const auto mask =
            boost::any_cast<MaskListEditor>(OnlyRow(Build(Alone(ControlOf(Node::TypeMaskPicker, options))))->Editor());
        EXPECT_EQ(mask.offerAllMasks, (options & 0x4) != 0);
        EXPECT_EQ(mask.offerTextOutlines, (options & 0x8) != 0);
    }
}

// An OpenFX plug-in's parameters: every kind the host serves gets the row of its kind, under
// the row of the group the plug-in put it in.
TEST(PluginUITreeBuilder, OpenFxParametersGetTheRowsOfTheirKindsInTheirGroup)
{
    using zelk::ofx::OfxParamDescription;
    zelk::ofx::OfxPluginDescription description;
    description.identifier = "org.rows.Every";
    description.label = "Every";
    // The label is made from the name but differs from it, so a row that showed the name in place
    // of the label would be caught. An empty parent puts the parameter at the top level.
    const auto param = [](const char* type, const char* name, const char* parent) {
        OfxParamDescription made;
        made.type = type;
        made.name = name;
        made.label = std::string("Label ") + name;
        made.parent = parent;
        return made;
    };
    // One group, five parameters that name it as their parent, and one without a parent. That
    // gives two rows at the top, the group and "outside", with five rows under the group.
    description.params = {param(kOfxParamTypeGroup, "group", ""),        param(kOfxParamTypeDouble, "amount", "group"),
                          param(kOfxParamTypeInteger, "count", "group"), param(kOfxParamTypeBoolean, "on", "group"),
                          param(kOfxParamTypeChoice, "mode", "group"),   param(kOfxParamTypeRGBA, "colour", "group"),
                          param(kOfxParamTypeDouble, "outside", "")};
    // Reached by position: 4 is "mode" and 5 is "colour". A parameter put in before them shifts
    // both indices, and these lines have to move with it.
    description.params[4].options = {"One", "Two"};
    // Four fractions that binary floating point holds exactly, so the double defaults can be
    // compared for equality with the float colour further down.
    description.params[5].defaults = {0.25, 0.5, 0.75, 1.0};
    const auto plugin = zelk::ofx::OfxPluginFactory::Make(description);
    ledra::testkit::TestPluginManager manager;
    // The plug-in has to be known to the manager before the instance is created, because `Create`
    // is given just its id and the manager to look it up in.
    manager.AddPlugin(plugin);
    const auto instance = ledra::EffectInstance::Create(manager, plugin->ID());
    ASSERT_TRUE(instance);
    const auto root = Build(plugin->UI(), instance);
    // Fatal because children 0 and 1 are both indexed below.
    ASSERT_EQ(root->Children().size(), 2u);
    const auto group = root->Children()[0];
    EXPECT_EQ(group->RowKindOf(), TreeItem::RowGroup);
    EXPECT_EQ(group->Label(), "Label group");
    const struct {
        const char* key;
        std::type_index descriptor;
    } expected[] = {{"amount", typeid(FloatEditor)},
                    {"count", typeid(IntegerEditor)},
                    {"on", typeid(kivo::BooleanEditor)},
                    {"mode", typeid(kivo::IntegerListEditor)},
                    {"colour", typeid(kivo::ColorEditor)}};
    ASSERT_EQ(group->Children().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].key);
        const auto& row = group->Children()[i];
        EXPECT_EQ(row->RowKindOf(), TreeItem::RowProperty);
        EXPECT_EQ(row->PropertyKey(), expected[i].key);
        EXPECT_EQ(row->Label(), QStringLiteral("Label ") + QString::fromLatin1(expected[i].key));
        EXPECT_EQ(std::type_index(row->Editor().type()), expected[i].descriptor);
        // The row's key has to name a property that the instance really holds; otherwise the row
        // would stand for a value that is not there.
        EXPECT_TRUE(instance->Properties()->HasProperty(expected[i].key));
    }
    // `boost::get` throws `bad_get` if the property holds another type, so this checks that the
    // default is stored as a colour as well as its four components.
    EXPECT_EQ(boost::get<ledra::KespColor>(instance->Properties()->ValueAtTime("colour", 0)),
              ledra::KespColor(0.25f, 0.5f, 0.75f, 1.0f, false));
    EXPECT_EQ(root->Children()[1]->PropertyKey(), "outside");
}

TEST(PluginUITreeBuilder, SettingsDialogModeHidesControlsNotMeantForIt)
{
    struct Case {
        int type;
        int options;
        int flags;
    };
    // Outside this mode these controls have the flags of the earlier tables. In it, a control
    // without option 0x100 gets 0x08 on top: 0x03 becomes 0x0B, 0x63 becomes 0x6B, and wheels with
    // 0x40 go from 0x142 to 0x14A. A slider with 0x8000 has its base cleared and still gets the
    // bit, hence 0x08 alone. Curve paths and presets, which ignore other option bits, follow this
    // one.
    const Case cases[] = {
        {Node::TypeCheckBox, 0x0, 0x0B},  {Node::TypeCheckBox, 0x100, 0x03},    {Node::TypeButton, 0x0, 0x6B},
        {Node::TypeCurvePath, 0x0, 0x0B}, {Node::TypeCurvePath, 0x100, 0x03},   {Node::TypePreset, 0x0, 0x4B},
        {Node::TypePreset, 0x100, 0x43},  {Node::TypeColorWheels, 0x40, 0x14A}, {Node::TypeSliderFloat, 0x8000, 0x08},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " options 0x" << std::hex << c.options);
        const auto row =
            OnlyRow(Build(Alone(ControlOf(c.type, c.options)), nullptr, PluginUITreeBuilder::ModeSettingsDialog));
        ASSERT_TRUE(row);
        // Being left out of the dialog is a matter of the 0x08 flag; `IsVisible()` is a separate
        // state and is not compared here.
        EXPECT_EQ(row->ItemFlags(), c.flags);
    }
    // Groups keep their flags in every mode.
    auto group = std::make_shared<ledra::PluginUIGroup>(nullptr, L"Group", L"", 0);
    // Neither the group nor the check box has option 0x100. Just the check box gets the 0x08 bit,
    // so the flag is set per control and is not passed up to the group.
    group->AppendChildNode(ControlOf(Node::TypeCheckBox, 0));
    const auto groupRow = OnlyRow(Build(Alone(group), nullptr, PluginUITreeBuilder::ModeSettingsDialog));
    EXPECT_EQ(groupRow->ItemFlags(), 0x1083);
    EXPECT_EQ(groupRow->Children().front()->ItemFlags(), 0x0B);
}

TEST(PluginUITreeBuilder, GroupOfTwoSlidersUnderTheParent)
{
    auto root = std::make_shared<ledra::PluginUIRootContainer>(nullptr, L"", L"", 0);
    // `AppendChildNode` returns the appended node, which is then used both as the parent given to
    // the sliders and as the container they are appended to.
    const NodePtr group = root->AppendChildNode(std::make_shared<ledra::PluginUIGroup>(root, L"Blur", L"", 0));
    group->AppendChildNode(
        std::make_shared<ledra::PluginUISliderFloat>(group, L"Radius", L"", L"radius", 0, 0, 10, 0, 10, 1));
    group->AppendChildNode(std::make_shared<ledra::PluginUISliderInt>(group, L"Passes", L"", L"passes", 0, 1, 4, 1, 4));
    auto parent = TreeItem::CreateRoot();
    // The return value is the type of the node passed in, and it is reported even for a root
    // container, which makes no row.
    EXPECT_EQ(PluginUITreeBuilder::BuildItems(parent, nullptr, kOwner, root, 0), Node::TypeRootContainer);
    ASSERT_EQ(parent->Children().size(), 1u);
    const auto groupRow = parent->Children().front();
    EXPECT_EQ(groupRow->Kind(), 2102);
    EXPECT_EQ(groupRow->ItemFlags(), 0x1083);
    ASSERT_EQ(groupRow->Children().size(), 2u);
    EXPECT_EQ(groupRow->Children()[0]->Label(), "Radius");
    EXPECT_EQ(groupRow->Children()[1]->Label(), "Passes");
    // The link back up has to lead to the group's row and not to the `parent` the build was
    // started with.
    EXPECT_EQ(groupRow->Children()[0]->Parent(), groupRow);
}

TEST(PluginUITreeBuilder, TheInstanceRecordOfVisibilityWins)
{
    auto effect = ledra::EffectInstance::Create(qvtl::QvID::Generate(), 0, 1, L"Effect");
    // All four pairs of option and record are tried. The two that disagree carry the test: option
    // 0x2 with a record of true is shown, and option 0 with a record of false is hidden.
    for (int options : {0x0, 0x2}) {
        for (bool recorded : {false, true}) {
            SCOPED_TRACE(testing::Message() << "options " << options << " recorded " << recorded);
            auto node = std::make_shared<ledra::PluginUICheckBox>(nullptr, L"Wrap", L"wrap", options);
            effect->SetPropertyVisible("wrap", recorded);
            EXPECT_EQ(OnlyRow(Build(Alone(node), effect))->IsVisible(), recorded);
            // Uses the same key "wrap" as the check box, so both controls read the one record set
            // above. Mask pickers are checked as well because the rule has to hold for them too.
            auto mask = std::make_shared<ledra::PluginUIMaskPicker>(nullptr, L"Mask", L"wrap", options);
            EXPECT_EQ(OnlyRow(Build(Alone(mask), effect))->IsVisible(), recorded);
        }
    }
}

TEST(PluginUITreeBuilder, LayerPickersByModeAndOptions)
{
    struct Case {
        int mode;
        int options;
        bool sequencePicker;
        std::set<int32_t> visual, audio, tracks;
        bool visible;
    };
    // Modes 0 and 1 give the ordinary layer list; 2 and 3 give the sequence picker, where exactly
    // one of the three sets is filled. With 0x200 or 0x4 it is a clip set, otherwise a track set,
    // and 0x10 turns visual into audio: 0x200 gives visual {0, 1, 2}, 0x200 | 0x10 gives audio
    // {0}, and 0x10 alone gives tracks {1}. The visible sequence rows are those with 0x200 and
    // none of 0x2, 0x4 and 0x8.
    const std::vector<Case> cases = {
        {0, 0x0, false, {}, {}, {}, true},
        {0, 0x2, false, {}, {}, {}, false},
        {1, 0x100, false, {}, {}, {}, true},
        {2, 0x0, true, {}, {}, {0}, false},
        {2, 0x10, true, {}, {}, {1}, false},
        {2, 0x200, true, {0, 1, 2}, {}, {}, true},
        {2, 0x200 | 0x10, true, {}, {0}, {}, true},
        {2, 0x200 | 0x2, true, {0, 1, 2}, {}, {}, false},
        {2, 0x4, true, {0, 1, 2}, {}, {}, false},
        {2, 0x4 | 0x10, true, {}, {0}, {}, false},
        {2, 0x200 | 0x8, true, {0, 1, 2}, {}, {}, false},
        {2, 0x8, true, {}, {}, {0}, false},
        {2, 0x8 | 0x10, true, {}, {}, {1}, false},
        {3, 0x200 | 0x10, true, {}, {0}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " options 0x" << std::hex << c.options);
        const auto row = OnlyRow(Build(Alone(ControlOf(Node::TypeLayerPicker, c.options)), nullptr, c.mode));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->IsVisible(), c.visible);
        if (!c.sequencePicker) {
            EXPECT_EQ(row->Editor().type(), typeid(LayerListEditor));
            // The sets belong to the sequence editor; casting a `LayerListEditor` to it would
            // throw.
            continue;
        }
        ASSERT_EQ(row->Editor().type(), typeid(SequenceObjectListEditor));
        const auto editor = boost::any_cast<SequenceObjectListEditor>(row->Editor());
        EXPECT_EQ(editor.visualClipKinds, c.visual);
        EXPECT_EQ(editor.audioClipKinds, c.audio);
        EXPECT_EQ(editor.trackKinds, c.tracks);
        EXPECT_EQ(editor.options, 0u);
    }
}

TEST(PluginUITreeBuilder, SequenceModeRewritesTheInstanceRecordOnlyWhenItDiffers)
{
    const std::string key = TestControlsPlugin::KeyOfType(Node::TypeLayerPicker);
    // One effect is used for the whole test, and each step starts from the record the step before
    // left behind, so the steps cannot be reordered on their own.
    auto effect = ledra::EffectInstance::Create(qvtl::QvID::Generate(), 0, 1, L"Effect");

    // May show and has no record (shown): the record stays absent.
    EXPECT_TRUE(OnlyRow(Build(Alone(ControlOf(Node::TypeLayerPicker, 0x200 | 0x10)), effect, 2))->IsVisible());
    // `HasPropertyVisibility` is asked here because `IsPropertyVisible` alone could not tell a
    // missing record from one that says shown.
    EXPECT_FALSE(effect->HasPropertyVisibility(key));
    // Hidden by the instance: stays hidden, record unchanged.
    effect->SetPropertyVisible(key, false);
    // Option 0x200 would show the picker in this mode, so the hidden row can come only from the
    // instance's record.
    EXPECT_FALSE(OnlyRow(Build(Alone(ControlOf(Node::TypeLayerPicker, 0x200)), effect, 2))->IsVisible());
    EXPECT_FALSE(effect->IsPropertyVisible(key));
    // Recorded shown but the picker may not show in the sequence: the record follows.
    effect->SetPropertyVisible(key, true);
    // Building the rows changes the effect here: the options do not allow the picker in the
    // sequence, and the build turns the record from true to false, as the next line reads.
    EXPECT_FALSE(OnlyRow(Build(Alone(ControlOf(Node::TypeLayerPicker, 0x0)), effect, 2))->IsVisible());
    EXPECT_FALSE(effect->IsPropertyVisible(key));
    // Outside the sequence the record is only read.
    EXPECT_FALSE(OnlyRow(Build(Alone(ControlOf(Node::TypeLayerPicker, 0x200)), effect, 0))->IsVisible());
    effect->SetPropertyVisible(key, true);
    // Option 0x2 would hide the picker by itself; the record of true overrides it, and outside the
    // sequence mode the build leaves that record as it was.
    EXPECT_TRUE(OnlyRow(Build(Alone(ControlOf(Node::TypeLayerPicker, 0x2)), effect, 0))->IsVisible());
    EXPECT_TRUE(effect->IsPropertyVisible(key));
}

TEST(PluginUITreeBuilder, CurvePathsOfTheCurvesEffect)
{
    const auto curvesEffect =
        ledra::EffectInstance::Create(ledra::BuiltIn2DPluginQvID::Curves2DPluginID, 0, 1, L"Curves");
    // The cast gives null if the instance holds data of another kind, and the assert then stops
    // the test before `data` is used in the loop.
    const auto data = std::dynamic_pointer_cast<ledra::Curves2DInstanceData>(curvesEffect->EffectInstanceData());
    ASSERT_TRUE(data);
    for (int channel = 0; channel < ledra::Curves2DInstanceData::CurveCount; ++channel) {
        const char* key = ledra::Curves2DInstanceData::ChannelPropertyNames[channel];
        auto node =
            std::make_shared<ledra::PluginUICurvePath>(nullptr, L"Curve", QString::fromLatin1(key).toStdWString(), 0);
        // The row lives only until the end of this statement, so the path is copied out of the
        // editor before the row goes.
        const auto path = boost::any_cast<MotionPathEditor>(OnlyRow(Build(Alone(node), curvesEffect))->Editor()).path;
        ASSERT_TRUE(path);
        // The editor has to refer to the path of the matching channel in the instance's own data,
        // so a swap of two channels would fail here.
        EXPECT_EQ(path, data->CurvePath(channel));
    }
    // Another effect, no instance, or a key that names no curve: no path.
    auto node = std::make_shared<ledra::PluginUICurvePath>(nullptr, L"Curve", L"curvesPath_red", 0);
    const auto other = ledra::EffectInstance::Create(qvtl::QvID::Generate(), 0, 1, L"Other");
    EXPECT_FALSE(boost::any_cast<MotionPathEditor>(OnlyRow(Build(Alone(node), other))->Editor()).path);
    EXPECT_FALSE(boost::any_cast<MotionPathEditor>(OnlyRow(Build(Alone(node)))->Editor()).path);
    // The effect is the right one this time and the key alone is wrong, which separates this case
    // from the two above.
    auto unnamed = std::make_shared<ledra::PluginUICurvePath>(nullptr, L"Curve", L"gamma", 0);
    EXPECT_FALSE(boost::any_cast<MotionPathEditor>(OnlyRow(Build(Alone(unnamed), curvesEffect))->Editor()).path);
}

TEST_F(PresetCreationOff, PresetsNeedTwoNamesUnlessPresetCreationIsOn)
{
    using Plugin = ledra::testkit::TestCustomControlPlugin;
    auto plugin = std::make_shared<Plugin>();
    auto effect = ledra::EffectInstance::Create(qvtl::QvID::Generate(), 0, 1, L"Effect");
    // The preset names are read from the properties of this plug-in object and not from those of
    // the instance, so the loop below sets the list on `plugin`.
    effect->SetPluginObject(plugin);
    auto node = std::make_shared<ledra::PluginUIPreset>(nullptr, L"Presets",
                                                        QString::fromLatin1(Plugin::PresetsKey).toStdWString(), 0,
                                                        Plugin::SaveKey, Plugin::DeleteKey);
    struct Case {
        const wchar_t* list;
        bool creation;
        bool visible;
    };
    // Names are split at "|" and empty pieces do not count: "Warm||" and "|Warm|" each hold one
    // name and stay hidden, while "Warm|Cold" holds two and shows. With preset creation on the
    // count no longer matters, and even an empty list shows the row.
    const Case cases[] = {
        {L"Warm|Cold", false, true}, {L"Warm|Cold|Dark", false, true}, {L"Warm", false, false}, {L"", false, false},
        {L"Warm||", false, false},   {L"|Warm|", false, false},        {L"Warm", true, true},   {L"", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.list).toStdString() + (c.creation ? " creation on" : ""));
        // Has to come before `Build`, which reads the setting while it makes the row. The same
        // setting decides whether the save and delete keys are handed to the editor.
        SetPresetCreation(c.creation);
        plugin->Properties()->SetStaticValue(Plugin::PresetsKey, ledra::PropertyValue(std::wstring(c.list)));
        const auto row = OnlyRow(Build(Alone(node), effect));
        EXPECT_EQ(row->IsVisible(), c.visible);
        const auto editor = boost::any_cast<kivo::PresetEditor>(row->Editor());
        EXPECT_EQ(editor.saveKey, c.creation ? Plugin::SaveKey : "");
        EXPECT_EQ(editor.deleteKey, c.creation ? Plugin::DeleteKey : "");
    }
    // The last case left the setting on; the checks that follow are about the rule that applies
    // with it off.
    SetPresetCreation(false);
    // Without an instance nothing is read; an instance without the plug-in's object offers none.
    EXPECT_TRUE(OnlyRow(Build(Alone(node)))->IsVisible());
    auto bare = ledra::EffectInstance::Create(qvtl::QvID::Generate(), 0, 1, L"Bare");
    EXPECT_FALSE(OnlyRow(Build(Alone(node), bare))->IsVisible());
    // The instance's record hides it whatever the list holds.
    plugin->Properties()->SetStaticValue(Plugin::PresetsKey, ledra::PropertyValue(std::wstring(L"A|B")));
    // The list now has two names, enough to show the row, so the record is what hides it.
    effect->SetPropertyVisible(Plugin::PresetsKey, false);
    EXPECT_FALSE(OnlyRow(Build(Alone(node), effect))->IsVisible());
    // Set back to shown so that the next build is not decided by the record.
    effect->SetPropertyVisible(Plugin::PresetsKey, true);
    // A preset list that is not text is the plug-in's fault and is not passed over.
    plugin->Properties()->CreateProperty(Plugin::PresetsKey, ledra::PropertyValue(3), 0);
    // `boost::get` throws `bad_get` when the value is not of the type asked for. The exception has
    // to leave `BuildItems` and reach the caller, not end up as an empty list.
    EXPECT_THROW(Build(Alone(node), effect), boost::bad_get);
}

TEST(PluginUITreeBuilder, TypesBeyondTheTableAddNothingAndTheWalkGoesOn)
{
    auto root = std::make_shared<ledra::PluginUIRootContainer>(nullptr, L"", L"", 0);
    root->AppendChildNode(std::make_shared<ledra::PluginUICheckBox>(root, L"First", L"first", 0));
    // Placed between two known controls, so that the row "Last" proves the walk went on after it.
    // The node reports `UnknownType` and not the 99 it was made with.
    auto unknown = std::make_shared<ledra::PluginUIPlainNode<99>>(root, L"Future", L"future", 0);
    EXPECT_EQ(unknown->Type(), Node::UnknownType);
    root->AppendChildNode(unknown);
    root->AppendChildNode(std::make_shared<ledra::PluginUICheckBox>(root, L"Last", L"last", 0));
    const auto parent = Build(root);
    ASSERT_EQ(parent->Children().size(), 2u);
    EXPECT_EQ(parent->Children()[0]->Label(), "First");
    EXPECT_EQ(parent->Children()[1]->Label(), "Last");
    // Passed directly, an unknown node is still reported by its type, while the parent keeps the
    // two rows it had.
    EXPECT_EQ(PluginUITreeBuilder::BuildItems(parent, nullptr, kOwner, unknown, 0), Node::UnknownType);
    EXPECT_EQ(parent->Children().size(), 2u);
    // Both numbers lie outside the table of types. The answer is -1 and not 0, because 0 is a real
    // result: a slider with option 0x8000 has no flags at all.
    EXPECT_EQ(PluginUITreeBuilder::ItemFlagsOf(26, 0), -1);
    EXPECT_EQ(PluginUITreeBuilder::ItemFlagsOf(-1, 0), -1);
    // A null tree (a plug-in without controls) adds nothing.
    EXPECT_EQ(PluginUITreeBuilder::BuildItems(parent, nullptr, kOwner, nullptr, 0), -1);
    EXPECT_EQ(parent->Children().size(), 2u);
}

TEST(PluginUITreeBuilder, AnEffectWhosePluginIsMissingHasNoControls)
{
    // Read without its plug-in installed: the effect keeps its values but has no tree of controls.
    auto plugins = std::make_shared<ledra::testkit::TestPluginManager>();
    plugins->AddPlugin(TestControlsPlugin::EveryKind());
    const auto effect = ledra::EffectInstance::Create(*plugins, TestControlsPlugin::EveryKindID);
    // Both parts matter: without a tree of controls here, the null tree after reading would prove
    // nothing about the missing plug-in.
    ASSERT_TRUE(effect && effect->UI());
    ledra::XmlDocument document;
    ledra::XmlNode holder = document.AppendRootElementNode(QStringLiteral("Holder"));
    const ledra::XmlNode element = effect->Serialize(holder);
    // A second manager that is given no plug-ins, so the stored effect is read where its plug-in
    // cannot be found.
    auto without = std::make_shared<ledra::testkit::TestPluginManager>();
    const auto read = ledra::EffectInstance::CreateFromXml(element, without);
    EXPECT_EQ(read->UI(), nullptr);
    // The missing plug-in is noted in the manager by its display name, once for the one effect
    // that was read.
    EXPECT_EQ(without->MissingPlugins(), std::vector<std::wstring>{L"Test Controls"});
    auto parent = TreeItem::CreateRoot();
    // The instance is real and only the tree is null, unlike the null check in the test before,
    // which had neither. The builder has to cope with that pair and add no rows. The effect's own
    // id is the owner here.
    PluginUITreeBuilder::BuildItems(parent, read, read->ID(), read->UI(), 0);
    EXPECT_TRUE(parent->Children().empty());
}
