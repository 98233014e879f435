// Publishing and unpublishing the properties of a composite shot's layers, masks and effects,
// with the controls built from the rows' editors and the properties linked to them.

#include "StructureFixture.h"

#include "commands/PublishPropertyCmd.h"
#include "commands/RemoveEffectInstanceCmd.h"
#include "commands/RemoveLayerCmd.h"
#include "commands/RemoveMaskCmd.h"
#include "commands/UnpublishPropertyCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/rows/EditorDescriptors.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/kivo/Scale3DLinkedEditor.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"

#include <functional>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

using Lines = std::vector<std::string>;
using Property = CompositionTemplateProperty;
using P2 = qvtl::matl::QvPoint<2, float>;
using P3 = qvtl::matl::QvPoint<3, float>;

// Tests reach the template in two ways: through commands, which can be undone, and by direct calls
// that prepare a state without leaving an entry on the stack.
class PublishedProperties : public zdtest::StructureFixture {
protected:
    void SetUp() override
    {
        // The order matters: the base class builds the project, Reset() then builds the rows that
        // LayerRow() looks up, and the log is emptied last so that it starts with the test's own
        // changes.
        StructureFixture::SetUp();
        model->Reset();
        log.Take();
    }
    std::shared_ptr<TreeItem> LayerRow(const std::string& key) const { return Row(layer->ID(), key); }
    bool Published(const Property& property) const { return composition->Template().IsPropertyPublished(property); }
};

TEST_F(PublishedProperties, TheFirstAndTheLastPublicationAnnounceTheTemplate)
{
    const auto opacity = LayerRow("opacity");
    const auto rotation = LayerRow("rotationZ");
    ASSERT_TRUE(opacity && rotation);
    // A publication builds its control from the row's editor, so the tests give the row one before
    // creating the command.
    opacity->SetEditor(FloatEditor{0, 100, 0, 10, 1, QString(), QStringLiteral("%"), false}, nullptr);
    rotation->SetEditor(AngleEditor{-90, 90, true}, nullptr);

    // The text is read before Push(), which hands the command over to the stack.
    auto* publish = new PublishPropertyCmd(model, composition, opacity, nullptr);
    EXPECT_EQ(publish->text(), QStringLiteral("Publish Property: opacity"));
    Push(publish);
    // Field 1404 2623 is posted when the template goes from no published property to some, or back
    // to none. Field 2500 5606 is posted for each publication and withdrawal in this test. The
    // second property therefore adds and removes just the latter line, and taking back the last
    // one posts both again.
    EXPECT_EQ(log.Take(), (Lines{"Field 1404 2623", "Field 2500 5606"}));
    EXPECT_TRUE(opacity->State() & TreeItem::StatePublished);
    EXPECT_TRUE(Published(Property::ForLayer(*layer, "opacity")));

    Push(new PublishPropertyCmd(model, composition, rotation, nullptr));
    EXPECT_EQ(log.Take(), Lines{"Field 2500 5606"});

    auto* unpublish = new UnpublishPropertyCmd(model, composition, rotation, nullptr);
    EXPECT_EQ(unpublish->text(), QStringLiteral("Unpublish Property: rotationZ"));
    Push(unpublish);
    EXPECT_EQ(log.Take(), Lines{"Field 2500 5606"});
    Push(new UnpublishPropertyCmd(model, composition, opacity, nullptr));
    EXPECT_EQ(log.Take(), (Lines{"Field 1404 2623", "Field 2500 5606"}));
    EXPECT_FALSE(composition->Template().HasPublishedProperties());
    EXPECT_FALSE(opacity->State() & TreeItem::StatePublished);

    Stack().undo();
    // Undoing the last withdrawal is a first publication again, so the template's line comes back
    // too.
    EXPECT_EQ(log.Take(), (Lines{"Field 1404 2623", "Field 2500 5606"}));
    EXPECT_TRUE(Published(Property::ForLayer(*layer, "opacity")));
}

TEST_F(PublishedProperties, APublicationWithNothingToDoStaysInert)
{
    const auto opacity = LayerRow("opacity");
    opacity->SetEditor(FloatEditor{}, nullptr);
    Push(new PublishPropertyCmd(model, composition, opacity, nullptr));
    // The control now held by the template, kept to tell later whether it was replaced or left
    // alone.
    const auto held = composition->Template().GetPropertyUINode(Property::ForLayer(*layer, "opacity"));
    // The property is published already, so this command has nothing to do. It still takes a place
    // on the stack, which is why it has an undo and a redo of its own to check.
    Push(new PublishPropertyCmd(model, composition, opacity, nullptr));
    log.Take();
    // If the inert command undid a publication it had not made, it would take away the one made by
    // the command before it.
    Stack().undo();
    EXPECT_TRUE(log.Take().empty());
    EXPECT_TRUE(Published(Property::ForLayer(*layer, "opacity"))) << "the inert command unpublishes nothing";
    Stack().redo();
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(composition->Template().GetPropertyUINode(Property::ForLayer(*layer, "opacity")), held);

    // Every publication hands the template a fresh clone.
    Stack().undo();
    // The first undo passes over the inert command and this one takes the property back. The redo
    // that follows then repeats the real publication.
    Stack().undo();
    Stack().redo();
    const auto again = composition->Template().GetPropertyUINode(Property::ForLayer(*layer, "opacity"));
    ASSERT_TRUE(again);
    // A different object with equal content, so a pointer to a control from the template does not
    // stay current across undo and redo.
    EXPECT_NE(again, held);
    EXPECT_TRUE(again->Equals(*held));
}

// One editor and the control expected for it. `check` may be empty for editors where the kind of
// the control says enough.
struct EditorRow {
    const char* name;
    boost::any editor;
    int kind;
    std::function<void(const AbstractPluginUITreeNode&)> check;
};

// Takes WithParamInterface and not TestWithParam, because the fixture already brings in
// ::testing::Test and TestWithParam would add that base a second time.
class ControlKinds : public PublishedProperties, public ::testing::WithParamInterface<EditorRow> { };

TEST_P(ControlKinds, TheControlFollowsTheRowsEditor)
{
    // The opacity row serves for all the editors, even those that do not suit a number, so label
    // and name stay the same and just the editor decides the kind of control.
    const auto row = LayerRow("opacity");
    row->SetEditor(GetParam().editor, nullptr);
    // Two item flags go in and one comes out: 0x40 reaches the control under the same bit, 0x800
    // is left behind.
    row->SetItemFlags(0x800 | 0x40);
    const auto node = PublishPropertyCmd::CreatePluginUINode(model, composition, row);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->NodeKind(), GetParam().kind);
    EXPECT_EQ(node->Label(), L"Opacity");
    EXPECT_EQ(node->Name(), L"opacity");
    EXPECT_EQ(node->NodeFlags(), 0x40);
    // An entry with nullptr gives an empty std::function, and calling that would throw
    // std::bad_function_call.
    if (GetParam().check)
        GetParam().check(*node);
}

// The cast on a reference throws std::bad_cast if the control is of another class, so a wrong type
// fails the test and does not read through a bad reference.
template <class Node>
const Node& As(const AbstractPluginUITreeNode& node)
{
    return dynamic_cast<const Node&>(node);
}

// One entry for each supported editor. The values within an editor differ where that helps, so
// that a limit taken from the wrong field shows up.
INSTANTIATE_TEST_SUITE_P(Editors, ControlKinds,
                         ::testing::Values(EditorRow{"Float",
                                                     FloatEditor{0, 100, 0, 10, 2, QString(), QStringLiteral("%"),
                                                                 false},
                                                     AbstractPluginUITreeNode::KindSliderFloat,
                                                     [](const AbstractPluginUITreeNode& n) {
                                                         // The hard and the soft range travel separately: the
                                                         // editor holds 0 to 100 with a softer 0 to 10, so
                                                         // Maximum() is 100 and SoftMaximum() is 10. The
                                                         // number after them, 2, arrives as the setting.
                                                         const auto& s = As<PluginUISliderFloat>(n);
                                                         EXPECT_EQ(s.Suffix(), L"%");
                                                         EXPECT_EQ(s.Maximum(), 100.0f);
                                                         EXPECT_EQ(s.SoftMaximum(), 10.0f);
                                                         EXPECT_EQ(s.Setting(), 2);
                                                     }},
                                           EditorRow{"Angle", AngleEditor{-45, 45, true},
                                                     AbstractPluginUITreeNode::KindAngle,
                                                     [](const AbstractPluginUITreeNode& n) {
                                                         // The editor's limits of -45 and 45 are not carried
                                                         // over: the control reports 0 to 360 and is marked
                                                         // unbounded.
                                                         const auto& a = As<PluginUIAngle>(n);
                                                         EXPECT_EQ(a.Minimum(), 0.0f);
                                                         EXPECT_EQ(a.Maximum(), 360.0f);
                                                         EXPECT_TRUE(a.Unbounded());
                                                     }},
                                           EditorRow{
                                               "Integer",
                                               IntegerEditor{-5, 5, -1, 1, QString(), QStringLiteral(" px"), false},
                                               AbstractPluginUITreeNode::KindSliderInt,
                                               [](const AbstractPluginUITreeNode& n) {
                                                   // Integers follow the same layout as floats: -5 is
                                                   // the hard minimum and 1 the soft maximum.
                                                   const auto& s = As<PluginUISliderInt>(n);
                                                   EXPECT_EQ(s.Suffix(), L" px");
                                                   EXPECT_EQ(s.Minimum(), -5);
                                                   EXPECT_EQ(s.SoftMaximum(), 1);
                                               }},
                                           EditorRow{"Button", kesp::ui::kivo::ButtonEditor{},
                                                     AbstractPluginUITreeNode::KindButton, nullptr},
                                           EditorRow{"Label", kesp::ui::kivo::LabelEditor{},
                                                     AbstractPluginUITreeNode::KindLabel, nullptr},
                                           EditorRow{"Line", kesp::ui::kivo::LineEditor{},
                                                     AbstractPluginUITreeNode::KindString, nullptr},
                                           EditorRow{"MultiLine", kesp::ui::kivo::MultiLineEditor{},
                                                     AbstractPluginUITreeNode::KindMultiLineString, nullptr},
                                           EditorRow{"Boolean", kesp::ui::kivo::BooleanEditor{},
                                                     AbstractPluginUITreeNode::KindCheckBox, nullptr},
                                           EditorRow{"IntegerList",
                                                     kesp::ui::kivo::IntegerListEditor{
                                                         {{QStringLiteral("Low"), 0}, {QStringLiteral("High"), 2}}},
                                                     AbstractPluginUITreeNode::KindComboBox,
                                                     [](const AbstractPluginUITreeNode& n) {
                                                         // The labels are joined into one string with a bar
                                                         // between them, while the values stay a separate
                                                         // list in the same order. "High" keeps its value 2
                                                         // and is not renumbered to its position 1.
                                                         const auto& c = As<PluginUIComboBox>(n);
                                                         EXPECT_EQ(c.Items(), L"Low|High");
                                                         EXPECT_EQ(c.Values(), (std::vector<int>{0, 2}));
                                                     }},
                                           EditorRow{
                                               "Point2D", Point2DEditor{P2{-1, -2}, P2{1, 2}},
                                               AbstractPluginUITreeNode::KindPoint,
                                               [](const AbstractPluginUITreeNode& n) {
                                                   EXPECT_EQ(As<PluginUIPoint>(n).Maximum(), (P2{1, 2}));
                                               }},
                                           EditorRow{"Point3D", Point3DEditor{P3{-1, -2, -3}, P3{1, 2, 3}, 1},
                                                     AbstractPluginUITreeNode::KindPoint3D,
                                                     [](const AbstractPluginUITreeNode& n) {
                                                         EXPECT_EQ(As<PluginUIPoint3D>(n).Minimum(), (P3{-1, -2, -3}));
                                                         // The trailing 1 of the editor arrives as a flag.
                                                         EXPECT_TRUE(As<PluginUIPoint3D>(n).Flag());
                                                     }},
                                           EditorRow{"Scale", kesp::ui::kivo::Scale3DLinkedEditor("scaleLinked", 1),
                                                     AbstractPluginUITreeNode::KindScale,
                                                     [](const AbstractPluginUITreeNode& n) {
                                                         // The editor names the property that links the axes,
                                                         // and the control passes the name on. This is how a
                                                         // publication of the scale finds the second property
                                                         // it has to include.
                                                         EXPECT_EQ(n.GetLinkedProperties(),
                                                                   std::vector<std::string>{"scaleLinked"});
                                                     }},
                                           EditorRow{
                                               "Color", kesp::ui::kivo::ColorEditor{},
                                               AbstractPluginUITreeNode::KindColorPicker, nullptr},
                                           EditorRow{"Orientation", kesp::ui::kivo::OrientationEditor{},
                                                     AbstractPluginUITreeNode::KindOrientation, nullptr},
                                           EditorRow{"FilePath",
                                                     kesp::ui::kivo::FilePathEditor{1, QStringLiteral("*.png"),
                                                                                    QStringLiteral("Pick")},
                                                     AbstractPluginUITreeNode::KindFilePicker,
                                                     [](const AbstractPluginUITreeNode& n) {
                                                         EXPECT_EQ(As<PluginUIFilePicker>(n).FileMode(), 1);
                                                         EXPECT_EQ(As<PluginUIFilePicker>(n).Filter(), L"*.png");
                                                     }},
                                           EditorRow{"DirectoryPath", kesp::ui::kivo::DirectoryPathEditor{},
                                                     AbstractPluginUITreeNode::KindDirectoryPicker, nullptr}),
                         [](const ::testing::TestParamInfo<EditorRow>& info) { return std::string(info.param.name); });

// Checks how item flags and visibility turn into node flags, then what happens to a row whose
// editor has no matching control.
TEST_F(PublishedProperties, NodeFlagsAndRowsWithoutAControl)
{
    const auto row = LayerRow("opacity");
    row->SetEditor(kesp::ui::kivo::BooleanEditor{}, nullptr);
    struct Flags {
        int itemFlags;
        bool visible;
        int expected;
    };
    // Item flag 0x4 gives 1, 0x8 gives 2, and a hidden row gives 2 as well. In the last case 0x4c
    // is 0x40 + 0x8 + 0x4, so the result is 0x40 | 2 | 1 = 0x43; bit 2 has two causes there but is
    // set once.
    for (const Flags& f : {Flags{0x4, true, 1}, Flags{0x8, true, 2}, Flags{0, false, 2}, Flags{0x4c, false, 0x43}}) {
        row->SetItemFlags(f.itemFlags);
        row->SetStateFlags(TreeItem::StateVisible, f.visible);
        EXPECT_EQ(PublishPropertyCmd::CreatePluginUINode(model, composition, row)->NodeFlags(), f.expected)
            << f.itemFlags;
    }
    // An editor kind without control (an unsigned number) yields no node: the row is refused.
    row->SetEditor(std::uint32_t(5), nullptr);
    EXPECT_FALSE(PublishPropertyCmd::CreatePluginUINode(model, composition, row));
    // The constructor throws, so no command comes into being and the exception leaves through the
    // open transaction. The count below shows that the transaction leaves no empty entry behind.
    EXPECT_THROW(
        {
            CommandTransaction transaction(model, QStringLiteral("Publish"));
            new PublishPropertyCmd(model, composition, row, nullptr);
        },
        std::invalid_argument);
    // Withdrawing refuses the same row with the same exception, again from the constructor and so
    // before anything reaches the stack.
    EXPECT_THROW(new UnpublishPropertyCmd(model, composition, row, nullptr), std::invalid_argument);
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_FALSE(composition->Template().HasPublishedProperties());
}

TEST_F(PublishedProperties, ALinkedScalePublishesItsLinkAsAChild)
{
    const auto scale = LayerRow("scale");
    const auto link = LayerRow("scaleLinked");
    ASSERT_TRUE(scale && link);
    // The link is named by its key, so the row `scaleLinked` needs an editor of its own for its
    // control to be built.
    scale->SetEditor(kesp::ui::kivo::Scale3DLinkedEditor("scaleLinked", 1), nullptr);
    link->SetEditor(kesp::ui::kivo::BooleanEditor{}, nullptr);
    auto* publish = new PublishPropertyCmd(model, composition, scale, nullptr);
    // The child for the linked property is created by the constructor, so the count is known
    // before the command runs.
    EXPECT_EQ(publish->childCount(), 1);
    Push(publish);
    EXPECT_TRUE(Published(Property::ForLayer(*layer, "scale")));
    EXPECT_TRUE(Published(Property::ForLayer(*layer, "scaleLinked")));
    EXPECT_EQ(composition->Template().PublishedProperties().front(), Property::ForLayer(*layer, "scaleLinked"))
        << "the linked row is published first";

    // Withdrawing the scale withdraws its link too, and undo brings both back.
    auto* unpublish = new UnpublishPropertyCmd(model, composition, scale, nullptr);
    EXPECT_EQ(unpublish->childCount(), 1);
    Push(unpublish);
    EXPECT_FALSE(composition->Template().HasPublishedProperties());
    Stack().undo();
    EXPECT_EQ(composition->Template().PublishedProperties().size(), 2u);
    // Takes back the publication itself, so that the next part starts from an empty template.
    Stack().undo();

    // A link published already is not published again.
    Push(new PublishPropertyCmd(model, composition, link, nullptr));
    // This command is built for inspection and not pushed, so no stack owns it and the unique_ptr
    // has to delete it.
    const std::unique_ptr<QUndoCommand> again(new PublishPropertyCmd(model, composition, scale, nullptr));
    // The child is decided by the state at construction: the link is published at this moment, so
    // just the scale itself is left to do. Undoing such a command leaves the separately published
    // link alone.
    EXPECT_EQ(again->childCount(), 0);
}

TEST_F(PublishedProperties, FieldRowsStandForTheLayersVisibilityAndBlendMode)
{
    struct Row {
        int field;
        int attribute;
    };
    // Field 3001 stands for visibility and 3009 for the blend mode. 3005 is the counterexample: an
    // ordinary field row with an editor that still cannot be published.
    for (const Row& row : {Row{3001, Property::AttributeVisibility}, Row{3009, Property::AttributeBlendMode},
                           Row{3005, Property::AttributeNone}}) {
        // The rows are made by hand and need the same details as built ones: the owner ties the
        // row to the layer, the field number picks the attribute, and the key is made from both.
        auto field = std::make_shared<TreeItem>(qvtl::QvID(), TypeFieldRow, QStringLiteral("Field"));
        field->SetRowKind(TreeItem::RowField);
        field->SetFieldID(row.field);
        field->SetOwnerID(layer->ID());
        field->SetKey(TreeItem::MakeFieldKey(layer->ID(), row.field));
        field->SetEditor(kesp::ui::kivo::BooleanEditor{}, nullptr);
        field->SetState(TreeItem::StateVisible);
        // The row has to be in the model before the lookup from property to row can return it.
        model->Rows().Add(field);
        const Property property = PublishPropertyCmd::TemplatePropertyForItem(model, field);
        if (row.attribute == Property::AttributeNone) {
            EXPECT_TRUE(property.IsEmpty()) << "another field stands for nothing";
            EXPECT_THROW(new PublishPropertyCmd(model, composition, field, nullptr), std::invalid_argument);
            // Leaves before anything is pushed, so the loop puts exactly two commands on the
            // stack, which the two undos below take back.
            continue;
        }
        // The property names the layer and an attribute, not a key, because a field row does not
        // belong to the property manager's keys.
        EXPECT_EQ(property, Property::ForLayer(*layer, row.attribute));
        // The mapping has to work in both directions: commands go from row to property, and
        // finding the row to flag needs the way back.
        EXPECT_EQ(PublishPropertyCmd::ItemForTemplateProperty(model, property), field);
        Push(new PublishPropertyCmd(model, composition, field, nullptr));
        EXPECT_TRUE(PublishPropertyCmd::IsItemPublished(model, composition, field)) << row.field;
        EXPECT_TRUE(field->State() & TreeItem::StatePublished) << row.field;
    }
    Stack().undo();
    Stack().undo();
    EXPECT_FALSE(composition->Template().HasPublishedProperties());
}

TEST_F(PublishedProperties, TheTextOfATextLayerIsAnEditButton)
{
    const auto text = TextLayer::Create(L"Title", 200, 50, 0, 250);
    InsertAt(text, 0);
    // The text layer was added after the rows were built in SetUp(), so they are rebuilt to
    // include it.
    model->Reset();
    // This is the row of the layer itself and not of one of its properties. It is given no editor
    // here, and the kind of the row alone leads to the button.
    const auto row = model->ItemForObject(text->ID());
    ASSERT_TRUE(row);
    ASSERT_EQ(row->Kind(), TypeTextLayer);
    Push(new PublishPropertyCmd(model, composition, row, nullptr));
    const auto node = composition->Template().GetPropertyUINode(Property::ForText(*text));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->NodeKind(), AbstractPluginUITreeNode::KindButton);
    // The label is "Edit " followed by the layer's name; the button has no name of its own, since
    // no property key stands behind it.
    EXPECT_EQ(node->Label(), L"Edit Title");
    EXPECT_EQ(node->Name(), L"");
    EXPECT_TRUE(PublishPropertyCmd::IsItemPublished(model, composition, row));
    EXPECT_EQ(PublishPropertyCmd::ItemForTemplateProperty(model, Property::ForText(*text)), row);
}

TEST_F(PublishedProperties, RemovingAnEffectOrALayerUnpublishesWhatLeavesWithIt)
{
    const auto effect = MakeEffect(EffectInstance::VisualEffect);
    Attach(effect, layer);
    const auto amount =
        std::make_shared<PluginUISliderFloat>(nullptr, L"Amount", L"", L"amount", 0, 0.f, 1.f, 0.f, 1.f, 0);
    const auto size = std::make_shared<PluginUICheckBox>(nullptr, L"Size", L"size", 0);
    // Published directly in the template and not through commands, so the stack holds just the
    // removals that this test is about.
    composition->Template().PublishProperty(Property::ForEffect(*effect, "amount"), amount);
    composition->Template().PublishProperty(Property::ForEffect(*effect, "size"), size);
    // The mask gets a clone and not the control given to the effect's property. The mask lies on
    // the same layer but outside the effect, so this publication must survive the effect's
    // removal.
    composition->Template().PublishProperty(Property::ForMask(*mask, "maskOpacity"), size->Clone());

    auto* removal = new RemoveEffectInstanceCmd(model, effect, layer, nullptr);
    // One child for each published property of the effect, amount and size. The mask's property is
    // not among them.
    EXPECT_EQ(removal->childCount(), 2);
    Push(removal);
    // Just the mask's publication is left.
    EXPECT_EQ(composition->Template().PublishedProperties().size(), 1u);
    Stack().undo();
    const auto back = composition->Template().GetPropertyUINode(Property::ForEffect(*effect, "amount"));
    ASSERT_TRUE(back);
    EXPECT_NE(back, amount) << "a clone of the control the template held";
    EXPECT_TRUE(back->Equals(*amount));
    EXPECT_TRUE(Published(Property::ForEffect(*effect, "size")));

    auto* maskRemoval = new RemoveMaskCmd(model, mask, layer, nullptr);
    // The mask's removal finds its one published property in the same way.
    EXPECT_EQ(maskRemoval->childCount(), 1);
    // The command was not pushed, so the test still owns it. Deleting it without running it leaves
    // the mask and its publication in place for the next part.
    delete maskRemoval;

    // The layer's removal unpublishes its own properties and those of its masks and effects.
    composition->Template().PublishProperty(Property::ForLayer(*layer, "opacity"), size->Clone());
    // The whole project as text, compared twice below: after the constructor, which may prepare
    // children but must not act, and after the undo, which has to restore everything the removal
    // took.
    const QString before = ProjectXml();
    auto* layerRemoval = new RemoveLayerCmd(model, layer, composition, {}, nullptr);
    EXPECT_EQ(ProjectXml(), before) << "building changes nothing";
    Push(layerRemoval);
    // One command withdraws the properties of the layer and of its mask and effect together, so
    // the template ends up with none.
    EXPECT_FALSE(composition->Template().HasPublishedProperties());
    Stack().undo();
    EXPECT_EQ(ProjectXml(), before);
}

} // namespace

// Rebuilding the shot's rows, and bringing a removed layer back (again after a redo), flag the
// rows of the layer and of its mask and effect as the template and the property managers say:
// the rows of the objects below a layer are built after the layer's own.
TEST_F(PublishedProperties, RebuiltRowsOfMasksAndEffectsShowWhatIsPublishedAndAnimatable)
{
    const auto effect = MakeEffect(EffectInstance::VisualEffect);
    Attach(effect, layer);
    // Clears one bit and keeps the others. One property of the effect and one of the layer lose
    // the ability to animate, so the flag is checked on both levels with yes and no.
    effect->Properties()->SetFlags("size", effect->Properties()->Flags("size") & ~PropertyManager::Flag_CanAnimate);
    layer->Properties()->SetFlags("rotationZ",
                                  layer->Properties()->Flags("rotationZ") & ~PropertyManager::Flag_CanAnimate);
    const auto check = std::make_shared<PluginUICheckBox>(nullptr, L"Size", L"size", 0);
    // The kind of control does not matter here, so one check box serves for all; each property
    // still gets its own clone.
    composition->Template().PublishProperty(Property::ForEffect(*effect, "amount"), check->Clone());
    composition->Template().PublishProperty(Property::ForMask(*mask, "opacity"), check->Clone());
    composition->Template().PublishProperty(Property::ForLayer(*layer, "opacity"), check->Clone());

    // A row is named by object and key, because several objects have a property of the same name:
    // both the mask and the layer have an opacity.
    struct Expected {
        qvtl::QvID object;
        std::string name;
        bool published;
    };
    // Each object has one published and one unpublished row, so a flag set on all rows of an
    // object, or on none, would fail.
    const Expected rows[] = {
        {effect->ID(), "amount", true}, {effect->ID(), "size", false},  {mask->ID(), "opacity", true},
        {mask->ID(), "feather", false}, {layer->ID(), "opacity", true}, {layer->ID(), "rotationZ", false},
    };
    // `when` says in a failure message which rebuild was checked. ASSERT_TRUE leaves just this
    // lambda, so after a missing row the test itself goes on.
    const auto expectRows = [&](const char* when) {
        for (const Expected& expected : rows) {
            // The row is looked up again on each call, because rebuilding and undo may put a new
            // item in its place.
            const auto row = Row(expected.object, expected.name);
            ASSERT_TRUE(row) << when << ": " << expected.name;
            // Picks the property manager of the object that owns the row, since that is what
            // decides whether the property can be animated.
            const auto& properties = expected.object == effect->ID() ? effect->Properties()
                : expected.object == mask->ID()                      ? mask->Properties()
                                                                     : layer->Properties();
            // Masking leaves an integer with one bit; the conversion to bool makes it comparable
            // with the expected value whatever the bit's position.
            EXPECT_EQ(bool(row->State() & TreeItem::StatePublished), expected.published)
                << when << ": " << expected.name;
            EXPECT_EQ(bool(row->ItemFlags() & TreeItem::ItemAnimatable), properties->CanAnimate(expected.name))
                << when << ": " << expected.name;
        }
    };
    model->Reset();
    expectRows("after the rebuild");
    // The comparison above follows whatever the managers say. These three lines fix the outcome
    // itself: the two cleared properties are not animatable and opacity still is.
    EXPECT_FALSE(Row(effect->ID(), "size")->ItemFlags() & TreeItem::ItemAnimatable);
    EXPECT_FALSE(Row(layer->ID(), "rotationZ")->ItemFlags() & TreeItem::ItemAnimatable);
    EXPECT_TRUE(Row(layer->ID(), "opacity")->ItemFlags() & TreeItem::ItemAnimatable);

    Push(new RemoveLayerCmd(model, layer, composition, {}, nullptr));
    Stack().undo();
    expectRows("after the removal's undo");
    Stack().redo();
    // After the redo the rows of all three objects have to be gone, not just those of the layer.
    for (const Expected& expected : rows)
        EXPECT_FALSE(Row(expected.object, expected.name)) << "after the redo: " << expected.name;
    // The second return starts from what the redo removed, so it shows that a repeated removal
    // still keeps enough to rebuild the rows with their flags.
    Stack().undo();
    expectRows("after the second undo");
}
