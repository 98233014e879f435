// An effect plug-in's tree of controls: node types, child nodes, copies and the stored form; an
// effect instance's controls from its plug-in and its record of which controls are shown.

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/Curves2DInstanceData.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/testing/TestControlsPlugin.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlException.h"

#include <gtest/gtest.h>

#include <set>

using namespace kesp::ledra;
using kesp::ledra::testkit::TestControlsPlugin;
using Node = AbstractPluginUITreeNode;

namespace {

// Builds control trees and effects in memory, sends them through XML and compares what comes back
// with what went in. The tests share no fixture: each makes its own plug-ins, managers and
// documents. Many start from TestControlsPlugin::EveryKind(), so its node order and key names are
// what their expected values rest on; the visibility and render flag tests build small plug-ins
// whose lambda creates the properties. Bad input comes from editing or hand-building XML elements
// just before they are read.
PluginUITreeNodePtr SavedAndRead(const AbstractPluginUITreeNode& node, QString* text = nullptr)
{
    // The document lives only for this call, so the tree that is returned has to hold its own data
    // and not refer back to the XML.
    XmlDocument xml;
    XmlNode root = xml.AppendRootElementNode(QStringLiteral("Root"));
    const XmlNode element = node.Serialize(root);
    // The text is that of the whole document, Root included, so the texts of two calls can be
    // compared directly.
    if (text)
        *text = xml.ToXmlString();
    return Node::CreateFromXml(element);
}

// The manager is the one to read with, which need not be the one the effect was created with. It
// may be null, which reads the effect without its plug-in.
EffectInstancePtr SavedAndRead(const EffectInstance& effect, const std::shared_ptr<AbstractPluginManager>& plugins)
{
    XmlDocument xml;
    XmlNode root = xml.AppendRootElementNode(QStringLiteral("Root"));
    return EffectInstance::CreateFromXml(effect.Serialize(root), plugins);
}

// Each call makes a new manager and plug-in, so nothing a test does to them reaches another test.
std::shared_ptr<testkit::TestPluginManager> PluginsWithEveryKind()
{
    auto plugins = std::make_shared<testkit::TestPluginManager>();
    plugins->AddPlugin(TestControlsPlugin::EveryKind());
    return plugins;
}

} // namespace

TEST(PluginUITree, EveryNodeTypeOnceAndKindsMapToTypesOneToOne)
{
    const auto plugin = TestControlsPlugin::EveryKind();
    EXPECT_EQ(plugin->Root()->Type(), Node::TypeRootContainer);
    std::vector<int> types;
    // Descendants() leaves out the node it is called on and gives a parent before its children,
    // which is why the expected list starts at TypeGroup and not at the root's type.
    for (const PluginUITreeNodePtr& node : plugin->Root()->Descendants())
        types.push_back(node->Type());
    // Counting through the enum needs the types to be contiguous. A type added after
    // TypeMaskPicker is covered only once this bound is moved.
    std::vector<int> expected;
    for (int type = Node::TypeGroup; type <= Node::TypeMaskPicker; ++type)
        expected.push_back(type);
    EXPECT_EQ(types, expected) << "the group, then one control of every type in type order";

    // insert().second is false for a value already in the set, so two kinds that map to one type
    // fail at the second of them.
    std::set<int> seen;
    for (int kind = 0; kind <= Node::KindMaskPicker; ++kind) {
        const int type = Node::TypeOfKind(kind);
        EXPECT_GE(type, 0) << kind;
        EXPECT_TRUE(seen.insert(type).second) << "kind " << kind << " shares type " << type;
    }
    // Kinds run from 0 to 25. The checks below take the values just outside, 26 and -1, which must
    // give UnknownType rather than a neighbour's type.
    EXPECT_EQ(seen.size(), 26u);
    EXPECT_EQ(Node::TypeOfKind(26), Node::UnknownType);
    EXPECT_EQ(Node::TypeOfKind(-1), Node::UnknownType);
}

TEST(PluginUITree, TheWholeTreeIsSavedReadBackAndCopied)
{
    const auto plugin = TestControlsPlugin::EveryKind();
    QString first;
    const PluginUITreeNodePtr read = SavedAndRead(*plugin->Root(), &first);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->Equals(*plugin->Root()));
    // Saving the tree that was read must give the same text again. This would also show a
    // difference in the stored form that Equals() does not compare.
    QString second;
    SavedAndRead(*read, &second);
    EXPECT_EQ(second, first);

    // Read children know their parent; the kinds keep their own values.
    const PluginUITreeNodePtr group = read->ChildNodes().front();
    EXPECT_EQ(group->Parent(), read);
    EXPECT_EQ(group->ChildNodes().front()->Parent(), group);
    const auto nodes = read->Descendants();
    // Gives the first node of a type, or null. A cast of null is null too, so the ASSERT_TRUE
    // after each cast catches both a missing node and one read as the wrong class.
    const auto find = [&](int type) {
        for (const auto& node : nodes)
            if (node->Type() == type)
                return node;
        // Written as a typed null pointer because both returns of the lambda must deduce the same
        // type; a plain nullptr would not compile.
        return PluginUITreeNodePtr();
    };
    const auto wheels = std::dynamic_pointer_cast<PluginUIColorWheels>(find(Node::TypeColorWheels));
    ASSERT_TRUE(wheels);
    EXPECT_EQ(wheels->Names().size(), 12u);
    EXPECT_EQ(wheels->Names()[11], "wheel11");
    const auto levels = std::dynamic_pointer_cast<PluginUIHistogram>(find(Node::TypeHistogram));
    ASSERT_TRUE(levels);
    EXPECT_EQ(levels->GreenPropertyNames()[2], "greenLevel2");
    const auto control = std::dynamic_pointer_cast<PluginUICustomControl>(find(Node::TypeCustomControl));
    ASSERT_TRUE(control);
    // Exact comparison is fine for the aspect, as 1.5 has an exact binary form.
    EXPECT_EQ(std::make_tuple(control->SizeAspect(), control->MinimumWidth(), control->MinimumHeight(),
                              control->PreferredWidth(), control->PreferredHeight()),
              std::make_tuple(1.5, 120, 80, 240, 160));
    const auto preset = std::dynamic_pointer_cast<PluginUIPreset>(find(Node::TypePreset));
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->SavePropertyName(), "savePreset");
    EXPECT_EQ(preset->DeletePropertyName(), "deletePreset");
    EXPECT_TRUE(std::dynamic_pointer_cast<PluginUIMaskPicker>(find(Node::TypeMaskPicker)));

    // A copy is deep: equal, with nodes of its own.
    const PluginUITreeNodePtr copy = plugin->Root()->Clone();
    EXPECT_TRUE(copy->Equals(*plugin->Root()));
    // Compares pointers, not contents: the first child of the copy must be another object.
    EXPECT_NE(copy->ChildNodes().front(), plugin->Root()->ChildNodes().front());
    EXPECT_EQ(copy->ChildNodes().front()->Parent(), copy);
    EXPECT_EQ(copy->Descendants().size(), plugin->Root()->Descendants().size());
    // Trees that differ below the top are not equal.
    copy->ChildNodes().front()->AppendChildNode(std::make_shared<PluginUICheckBox>(nullptr, L"More", L"more", 0));
    // The extra check box went into the copy's group, one level down, so Equals() has to descend
    // to see it. Had the copy shared its group with the plug-in, both trees would have gained the
    // box and still be equal.
    EXPECT_FALSE(copy->Equals(*plugin->Root()));
}

TEST(PluginUITree, GettersTheEditorReads)
{
    // Three entries but only two values: A takes 5, B takes 7, and C, at index 2, has none left
    // and takes 2.
    PluginUIComboBox combo(nullptr, L"Mode", L"mode", 0, L"A|B|C", {5, 7});
    const auto items = combo.MenuItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, L"A");
    EXPECT_EQ(items[1].value, 7);
    EXPECT_EQ(items[2].value, 2) << "an entry without a value takes its position";
    // Empty menu text must give no items at all, not one item with a blank label.
    EXPECT_TRUE(PluginUIComboBox(nullptr, L"Empty", L"e", 0, L"", {}).MenuItems().empty());
    // The display range, -0.5 to 0.5, differs from the limits, -1 to 1, so a getter that returned
    // the wrong pair would show.
    PluginUISliderFloat slider(nullptr, L"S", L"%", L"s", 0x140, -1, 1, -0.5f, 0.5f, 3);
    EXPECT_EQ(slider.DecimalPlaces(), 3);
    EXPECT_EQ(slider.DisplayMinimum(), -0.5f);
    // The name goes in as wide text and comes out as the narrow key that the property manager
    // uses.
    EXPECT_EQ(slider.PropertyManagerName(), "s");
    EXPECT_EQ(slider.Options(), 0x140);
    EXPECT_TRUE(PluginUIAngle(nullptr, L"A", L"a", 0, 0, 360, true).AllowTurns());
    EXPECT_EQ(PluginUIScale(nullptr, L"S", L"s", 0, "link", true).LinkedPropertyName(), "link");
    EXPECT_EQ(PluginUIFilePicker(nullptr, L"F", L"f", 0, 1, L"").Behavior(), 1);
    // Short key lists are padded so that the editors always get their full count.
    EXPECT_EQ(PluginUIColorWheels(nullptr, L"W", L"w", 0, {"a"}).Names().size(), 12u);
    // One key for the first channel only. The alpha channel is given none and must still report
    // five.
    PluginUIHistogram histogram(nullptr, L"H", L"h", 0, {{"r0"}});
    EXPECT_EQ(histogram.RGBPropertyNames().front(), "r0");
    EXPECT_EQ(histogram.AlphaPropertyNames().size(), 5u);
}

TEST(PluginUITree, BadStoredTreesAreRefused)
{
    const auto plugin = TestControlsPlugin::EveryKind();
    XmlDocument xml;
    XmlNode root = xml.AppendRootElementNode(QStringLiteral("Root"));
    // XmlNode is a handle on the document, so the change made through child below is seen when
    // element is read.
    XmlNode element = plugin->Root()->Serialize(root);
    // A child of an unknown kind deep in the tree.
    XmlNode child = element.ChildNode(QStringLiteral("ChildNodes")).ChildNode(QStringLiteral("PluginUINode"));
    child.SetAttribute(QStringLiteral("Kind"), QStringLiteral("99"));
    // The error has to come out through the parent that is being read; leaving out the bad child
    // and returning the rest would lose controls silently.
    EXPECT_THROW(Node::CreateFromXml(element), XmlException);

    // Built by hand with a valid label, name and flags, so that the empty Channels element is the
    // only reason left to refuse it.
    XmlNode histogram = root.AppendElementNode(QStringLiteral("PluginUINode"));
    histogram.SetAttribute(QStringLiteral("Kind"), QString::number(Node::KindHistogram));
    histogram.AppendTextElementNode(QStringLiteral("Label"), QStringLiteral("H"));
    histogram.AppendTextElementNode(QStringLiteral("Name"), QStringLiteral("h"));
    histogram.AppendTextElementNode(QStringLiteral("Flags"), QStringLiteral("0"));
    histogram.AppendElementNode(QStringLiteral("Channels"));
    // Stored trees are held to a stricter rule than the constructor, which pads missing keys: here
    // zero channels out of five is an error.
    EXPECT_THROW(Node::CreateFromXml(histogram), XmlException) << "a histogram needs five channels";
}

TEST(EffectInstanceControls, AnEffectTakesItsControlsAndParametersFromItsPlugin)
{
    const auto plugins = PluginsWithEveryKind();
    const auto effect = EffectInstance::Create(*plugins, TestControlsPlugin::EveryKindID);
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->Name(), L"Test Controls");
    const auto plugin = plugins->FindPlugin(TestControlsPlugin::EveryKindID);
    // Equality of pointers: the effect refers to its plug-in's tree and has no copy, so a change
    // to that tree would show in every effect that uses it.
    EXPECT_EQ(effect->UI(), plugin->UI());
    // Relies on KeyOfType() giving, for each type in this range, the key under which the plug-in
    // creates its property.
    for (int type = Node::TypeSliderInt; type <= Node::TypeMaskPicker; ++type)
        EXPECT_TRUE(effect->Properties()->HasProperty(TestControlsPlugin::KeyOfType(type))) << type;
    // A single control can own many properties. These are the last key of the twelve colour wheels
    // and the last of the histogram's five alpha levels, so a loop that stops short is noticed.
    EXPECT_TRUE(effect->Properties()->HasProperty("wheel11"));
    EXPECT_TRUE(effect->Properties()->HasProperty("alphaLevel4"));
    // Copies share the controls.
    EXPECT_EQ(EffectInstance::Copy(*effect, 0)->UI(), effect->UI());
    // Without a plug-in manager an effect has no controls.
    EXPECT_FALSE(EffectInstance::Create(TestControlsPlugin::EveryKindID, 0, 1, L"Bare")->UI());
}

TEST(EffectInstanceControls, VisibilityStartsFromTheControlsAndIsSavedWithTheEffect)
{
    // A tree of two check boxes that differ in FlagHidden, so both starting states are covered.
    auto root = std::make_shared<PluginUIRootContainer>(nullptr, L"", L"", 0);
    root->AppendChildNode(std::make_shared<PluginUICheckBox>(root, L"Shown", L"shown", 0));
    root->AppendChildNode(std::make_shared<PluginUICheckBox>(root, L"Hidden", L"hidden", Node::FlagHidden));
    const qvtl::QvID id("e41b7a9c-3f2d-4c6e-9b8a-1d0c5e7f2a46");
    auto plugins = std::make_shared<testkit::TestPluginManager>();
    plugins->AddPlugin(std::make_shared<TestControlsPlugin>(id, L"Two", root, [](PropertyManager& properties) {
        properties.CreateProperty("shown", false);
        properties.CreateProperty("hidden", false);
    }));
    const auto effect = EffectInstance::Create(*plugins, id);
    ASSERT_TRUE(effect);
    EXPECT_TRUE(effect->IsPropertyVisible("shown"));
    EXPECT_FALSE(effect->IsPropertyVisible("hidden"));
    // A property with no record counts as visible, so IsPropertyVisible() alone cannot tell
    // "shown" from "not known"; HasPropertyVisibility() makes that distinction.
    EXPECT_TRUE(effect->IsPropertyVisible("unknown"));
    EXPECT_FALSE(effect->HasPropertyVisibility("unknown"));

    // Both are turned to the opposite of what the controls say. A reader that fell back on the
    // plug-in's flags would then give the wrong answer for each.
    effect->SetPropertyVisible("shown", false);
    effect->SetPropertyVisible("hidden", true);
    // The second pass reads with a null manager: the record must come from the stored effect
    // itself and not need the plug-in. Both entries are spelled as the same pointer type because
    // the braced list needs one element type.
    for (const auto& manager :
         {std::shared_ptr<AbstractPluginManager>(plugins), std::shared_ptr<AbstractPluginManager>()}) {
        const auto read = SavedAndRead(*effect, manager);
        EXPECT_FALSE(read->IsPropertyVisible("shown"));
        EXPECT_TRUE(read->IsPropertyVisible("hidden"));
        // Both sides are bool, so one line covers both passes: controls with a manager, none
        // without.
        EXPECT_EQ(read->UI() != nullptr, manager != nullptr);
        EXPECT_FALSE(EffectInstance::Copy(*read, 0)->IsPropertyVisible("shown"));
    }
}

// Whether a change repaints or renders again is the plug-in's word: an effect saved when its
// plug-in said otherwise reads with what the plug-in says now, keeping its own other flags.
TEST(EffectInstanceControls, AnEffectReadWithItsPluginTakesThePluginsRenderFlags)
{
    using PM = PropertyManager;
    const qvtl::QvID id("7c2e9d41-5b3a-4f08-a6e1-93d0b4c8f275");
    // Every manager made here registers its plug-in under the same id, so an effect saved with one
    // finds its counterpart in another that declares different flags.
    const auto pluginWith = [&](int flags) {
        auto plugins = std::make_shared<testkit::TestPluginManager>();
        auto root = std::make_shared<PluginUIRootContainer>(nullptr, L"", L"", 0);
        // flags is captured by value because the plug-in keeps the function after pluginWith() has
        // returned, when a reference to the parameter would dangle.
        plugins->AddPlugin(
            std::make_shared<TestControlsPlugin>(id, L"Radius", root, [flags](PropertyManager& properties) {
                properties.CreateProperty("radius", PropertyValue(2.0f), flags);
            }));
        return plugins;
    };
    const auto older = pluginWith(PM::Flag_CanAnimate | PM::Flag_AffectsOutput);
    const auto effect = EffectInstance::Create(*older, id);
    ASSERT_TRUE(effect);
    // Spatial is set on the effect only, as no plug-in here declares it. It is ORed onto the
    // present flags so that CanAnimate and AffectsOutput stay.
    effect->Properties()->SetFlags("radius", effect->Properties()->Flags("radius") | PM::Flag_Spatial);
    // renderFlags is the part of pluginFlags that the effect must take over. In the last row the
    // plug-in declares only RequestRender: the saved AffectsOutput must go and RequestRender come
    // in, while CanAnimate stays although this plug-in no longer has it.
    const struct {
        int pluginFlags;
        int renderFlags;
    } rows[] = {
        {PM::Flag_CanAnimate | PM::Flag_AffectsOutput | PM::Flag_RequestRender,
         PM::Flag_AffectsOutput | PM::Flag_RequestRender},
        {PM::Flag_CanAnimate | PM::Flag_AffectsOutput, PM::Flag_AffectsOutput},
        {PM::Flag_RequestRender, PM::Flag_RequestRender},
    };
    for (const auto& row : rows) {
        // Adds the row's plug-in flags to any failure message, since the checks are the same for
        // all rows.
        SCOPED_TRACE(row.pluginFlags);
        const auto read = SavedAndRead(*effect, pluginWith(row.pluginFlags));
        EXPECT_EQ(read->Properties()->RenderOptionsFlags("radius"), row.renderFlags);
        EXPECT_TRUE(read->Properties()->CanAnimate("radius")) << "the effect's own flags stay";
        EXPECT_TRUE(read->Properties()->IsSpatial("radius"));
    }
    // Read without its plug-in, the effect keeps what it was saved with.
    const auto bare = SavedAndRead(*effect, nullptr);
    // With no plug-in to ask, the saved AffectsOutput stands, and RequestRender, which the effect
    // never had, is not added.
    EXPECT_EQ(bare->Properties()->RenderOptionsFlags("radius"), PM::Flag_AffectsOutput);
}

TEST(EffectInstanceControls, TheVisibilityRecordTravelsInTheProjectFile)
{
    const auto plugins = PluginsWithEveryKind();
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(50);
    const auto project = Project::Create(settings);
    const auto shot = CompositionAsset::Create(L"Shot", settings);
    const auto layer = PointLayer::Create(L"Point", 0, 50);
    const auto effect = EffectInstance::Create(*plugins, TestControlsPlugin::EveryKindID);
    // The plug-in shows "count" at first, so a false after reading can only come from the saved
    // record. "amount" is left alone, to check below that its neighbours' records do not affect
    // it.
    effect->SetPropertyVisible("count", false);
    effect->SetPropertyVisible("mask", true);
    layer->Dazezov().PushBack(effect);
    shot->Layers().PushBack(layer);
    project->Assets().All().PushBack(shot);

    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    const XmlNode element = project->Serialize(document, root);
    // The manager has to be handed down through project, composition and layer to the effect;
    // without it the effect would come back with no controls.
    const auto read = Project::CreateFromXml(element, plugins, nullptr, CreationOption_OpenProject);
    // Reading makes new objects, so the composition and the layer are found by their IDs, which
    // must survive the file.
    const auto readShot = std::dynamic_pointer_cast<CompositionAsset>(read->Assets().GetByID(shot->ID()));
    ASSERT_TRUE(readShot);
    const auto readLayer = readShot->FindLayerByID(layer->ID());
    ASSERT_TRUE(readLayer);
    // ASSERT rather than EXPECT, because At(0) below needs the effect to be there.
    ASSERT_EQ(readLayer->Dazezov().Count(), 1u);
    const EffectInstancePtr readEffect = readLayer->Dazezov().At(0);
    EXPECT_FALSE(readEffect->IsPropertyVisible("count"));
    EXPECT_TRUE(readEffect->IsPropertyVisible("mask"));
    EXPECT_TRUE(readEffect->IsPropertyVisible("amount"));
    EXPECT_TRUE(readEffect->UI());
}

TEST(EffectInstanceControls, OlderFilesWithoutARecordAndBadRecords)
{
    const auto plugins = PluginsWithEveryKind();
    const auto effect = EffectInstance::Create(*plugins, TestControlsPlugin::EveryKindID);
    XmlDocument xml;
    XmlNode root = xml.AppendRootElementNode(QStringLiteral("Root"));
    XmlNode element = effect->Serialize(root);
    // The later edits go through this handle into element, so the test stops here if the effect
    // wrote no record.
    XmlNode record = element.ChildNode(QStringLiteral("PropertyVisibility"));
    ASSERT_FALSE(record.IsNull());

    // A file without the record reads, every control as its plug-in says.
    XmlDocument older;
    // A second document is used because the record is removed from it; the first keeps its own for
    // the checks further down.
    XmlNode olderRoot = older.AppendRootElementNode(QStringLiteral("Root"));
    XmlNode olderElement = effect->Serialize(olderRoot);
    olderElement.RemoveChildNode(olderElement.ChildNode(QStringLiteral("PropertyVisibility")));
    const auto read = EffectInstance::CreateFromXml(olderElement, plugins);
    // The entry exists even without a stored record, since the plug-in's controls supply it.
    EXPECT_TRUE(read->HasPropertyVisibility("count"));
    EXPECT_TRUE(read->IsPropertyVisible("count"));

    // A record keeps its key as written (any text) and its flag; one that is neither 0 nor 1,
    // or has no key, is refused.
    XmlNode entry = record.ChildNode(QStringLiteral("Property"));
    entry.SetAttribute(QStringLiteral("Key"), QStringLiteral("gr\u00f6\u00dfe"));
    for (const char* flag : {"0", "1"}) {
        entry.SetAttribute(QStringLiteral("Visible"), QLatin1String(flag));
        const auto kept = EffectInstance::CreateFromXml(element, plugins);
        // The key comes back as UTF-8, two bytes for each of the two letters outside ASCII. The
        // literal is split before the e because a \x escape takes every hex digit that follows,
        // and e is one.
        EXPECT_TRUE(kept->HasPropertyVisibility("gr\xc3\xb6\xc3\x9f"
                                                "e"))
            << flag;
        EXPECT_EQ(kept->IsPropertyVisible("gr\xc3\xb6\xc3\x9f"
                                          "e"),
                  *flag == '1');
    }
    // The flag is matched as exact text. Converting to a number would let "01" and " 1" pass as 1,
    // and reading only the first character would accept "10" and "1 ".
    for (const char* flag : {"yes", "", "01", "10", " 1", "1 "}) {
        entry.SetAttribute(QStringLiteral("Visible"), QLatin1String(flag));
        EXPECT_THROW(EffectInstance::CreateFromXml(element, plugins), XmlException) << '"' << flag << '"';
    }
    // Put back to a valid flag, so that the key is the only thing wrong in the next read.
    entry.SetAttribute(QStringLiteral("Visible"), QStringLiteral("1"));
    entry.SetAttribute(QStringLiteral("Key"), QString());
    EXPECT_THROW(EffectInstance::CreateFromXml(element, plugins), XmlException);
}

TEST(Curves2DInstanceData, ChannelsByPropertyName)
{
    // Goes from index to name and back, so the order of ChannelPropertyNames and the lookup cannot
    // drift apart.
    for (int channel = 0; channel < Curves2DInstanceData::CurveCount; ++channel)
        EXPECT_EQ(Curves2DInstanceData::ChannelForPropertyName(Curves2DInstanceData::ChannelPropertyNames[channel]),
                  channel);
    EXPECT_EQ(Curves2DInstanceData::ChannelForPropertyName("gamma"), -1);
    EXPECT_EQ(Curves2DInstanceData::ChannelForPropertyName(""), -1);
    // Created without a plug-in manager; the curve data must be there all the same.
    const auto curves = EffectInstance::Create(BuiltIn2DPluginQvID::Curves2DPluginID, 0, 1, L"Curves");
    const auto data = std::dynamic_pointer_cast<Curves2DInstanceData>(curves->EffectInstanceData());
    ASSERT_TRUE(data);
    // The -1 for an unknown name goes straight into CurvePath(), which must answer with no path
    // and not use it as an index.
    EXPECT_FALSE(data->CurvePath(Curves2DInstanceData::ChannelForPropertyName("gamma")));
}
