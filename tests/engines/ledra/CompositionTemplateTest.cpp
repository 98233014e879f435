// A composite shot's published properties keep their controls (every kind of plug-in control)
// through a save and a read.

#include "engines/ledra/assets/CompositionTemplate.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlException.h"
#include "engines/ledra/xml/XmlNode.h"

#include <gtest/gtest.h>

using namespace kesp::ledra;

namespace {

using P2 = PluginUIPoint::Point;
using P3 = PluginUIPoint3D::Point;

// Makes one control of each kind, sixteen in all, as new objects on every call. Tests pick
// controls by position, the combo box at 8 and the scale at 11, so add new kinds at the end. The
// arguments are varied on purpose: negative bounds, empty names and a linked property each have to
// survive a save.
std::vector<PluginUITreeNodePtr> EveryKind()
{
    return {
        std::make_shared<PluginUISliderFloat>(nullptr, L"Opacity", L"%", L"opacity", 0x40, 0.0f, 100.0f, 0.0f, 10.0f,
                                              2),
        std::make_shared<PluginUIAngle>(nullptr, L"Turn", L"rotationZ", 0x40, 0.0f, 360.0f, true),
        std::make_shared<PluginUISliderInt>(nullptr, L"Count", L" px", L"count", 1, -5, 5, -1, 1),
        std::make_shared<PluginUIButton>(nullptr, L"Edit Title", L"", 0),
        std::make_shared<PluginUILabel>(nullptr, L"Note", L"note", 0),
        std::make_shared<PluginUIString>(nullptr, L"Text", L"text", 0),
        std::make_shared<PluginUIMultiLineString>(nullptr, L"Lines", L"lines", 2),
        std::make_shared<PluginUICheckBox>(nullptr, L"On", L"enabled", 0),
        std::make_shared<PluginUIComboBox>(nullptr, L"Quality", L"quality", 0, L"Low|High", std::vector<int>{0, 2}),
        std::make_shared<PluginUIPoint>(nullptr, L"Centre", L"centre", 0, P2{-1.5f, -2}, P2{1.5f, 2}),
        std::make_shared<PluginUIPoint3D>(nullptr, L"Position", L"position", 0x40, P3{-1, -2, -3}, P3{1, 2, 3}, true),
        std::make_shared<PluginUIScale>(nullptr, L"Scale", L"scale", 0x40, "scaleLinked", true),
        std::make_shared<PluginUIColorPicker>(nullptr, L"Colour", L"color", 0),
        std::make_shared<PluginUIOrientation>(nullptr, L"Orientation", L"orientation", 0),
        std::make_shared<PluginUIFilePicker>(nullptr, L"File", L"file", 0, PluginUIFilePicker::ModeSave,
                                             L"Pictures (*.png)"),
        std::make_shared<PluginUIDirectoryPicker>(nullptr, L"Folder", L"folder", 0),
    };
}

// An empty composite shot of 50 frames at 25 frames per second, which is two seconds. The layers
// are up to each test.
std::shared_ptr<CompositionAsset> Shot()
{
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(50);
    return CompositionAsset::Create(L"Shot", settings);
}

// Writes the shot into a new document and builds a second shot from the element just written. The
// read happens while the document is still alive, because the element is part of it. If text is
// given it receives the whole document, which lets a caller compare two saves.
std::shared_ptr<CompositionAsset> SavedAndRead(const CompositionAsset& shot, QString* text = nullptr)
{
    XmlDocument xml;
    const XmlNode element = shot.Serialize(xml, xml.AppendRootElementNode(QStringLiteral("Root")));
    if (text)
        *text = xml.ToXmlString();
    return CompositionAsset::CreateFromXml(element, nullptr, nullptr);
}

// Publishes every kind of control, then checks the round trip in two ways: the templates compare
// equal, and a second save gives the same text. The second check also catches data that the
// comparison operator does not look at.
TEST(CompositionTemplate, EveryControlKindIsSavedAndReadBack)
{
    const auto shot = Shot();
    // The two identifiers stand for a layer and one of its effects without either object existing;
    // publishing needs no more than the identifiers. The count of 8 further down relies on a
    // default-constructed identifier differing from the null one.
    const qvtl::QvID layer;
    const qvtl::QvID effect;
    std::vector<CompositionTemplateProperty> properties;
    int n = 0;
    for (const PluginUITreeNodePtr& node : EveryKind()) {
        // Even positions belong to the layer itself, shown by a null sub-object, and odd ones to
        // the effect. The number in the key keeps all sixteen properties distinct.
        CompositionTemplateProperty property(layer, n % 2 ? effect : qvtl::QvID::Null(), L"key" + std::to_wstring(n));
        shot->Template().PublishProperty(property, node);
        properties.push_back(property);
        ++n;
    }
    // A layer attribute has no key, so the key stays empty and the attribute alone identifies the
    // property.
    CompositionTemplateProperty visibility(layer, qvtl::QvID::Null(), L"");
    visibility.SetLayerAttribute(CompositionTemplateProperty::AttributeVisibility);
    shot->Template().PublishProperty(visibility, std::make_shared<PluginUICheckBox>(nullptr, L"Visible", L"", 0));

    QString first;
    const auto read = SavedAndRead(*shot, &first);
    // Everything below dereferences the shot that was read, so a failed read has to end the test
    // here.
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->Template() == shot->Template());
    QString second;
    SavedAndRead(*read, &second);
    EXPECT_EQ(second, first) << "read back and saved again, the file is the same";

    // Sixteen controls and the visibility make 17 published properties.
    ASSERT_EQ(read->Template().PublishedProperties().size(), properties.size() + 1);
    // Position 11 is the scale, the one control in the list made with a linked property. The link
    // is asked for twice, from the control and through the template.
    const auto scale = read->Template().GetPropertyUINode(properties[11]);
    ASSERT_TRUE(scale);
    EXPECT_EQ(scale->GetLinkedProperties(), std::vector<std::string>{"scaleLinked"});
    EXPECT_EQ(read->Template().GetPropertiesLinkedTo(properties[11]), std::vector<std::string>{"scaleLinked"});
    // Position 8 is the combo box. Its values 0 and 2 leave a gap, so values rebuilt from the item
    // positions would come out as 0 and 1 and fail.
    const auto combo = std::dynamic_pointer_cast<PluginUIComboBox>(read->Template().GetPropertyUINode(properties[8]));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->Items(), L"Low|High");
    EXPECT_EQ(combo->Values(), (std::vector<int>{0, 2}));
    EXPECT_TRUE(read->Template().IsPropertyPublished(visibility));
    // Odd positions 1, 3 and so on up to 15 give the effect 8 properties.
    EXPECT_EQ(read->Template().GetLayerSubObjectPublishedProperties(layer, effect).size(), 8u);
    // Asking for the layer counts its sub-objects' properties and its attributes too, hence all
    // 17.
    EXPECT_EQ(read->Template().GetLayerPublishedProperties(layer).size(), properties.size() + 1);
}

// Clone must give a new object that Equals accepts, for every kind of control. The kind is printed
// on failure because the loop itself does not show which one broke.
TEST(CompositionTemplate, AClonedControlIsEqualButNotTheSame)
{
    for (const PluginUITreeNodePtr& node : EveryKind()) {
        const PluginUITreeNodePtr clone = node->Clone();
        ASSERT_TRUE(clone);
        EXPECT_NE(clone, node);
        EXPECT_TRUE(clone->Equals(*node)) << node->NodeKind();
    }
    // The counter-check: two angles that differ in nothing but their last flag must not be equal.
    // Without it, an Equals that returned true for everything would pass the loop above.
    const auto a = std::make_shared<PluginUIAngle>(nullptr, L"Turn", L"r", 0, 0.0f, 360.0f, true);
    const auto b = std::make_shared<PluginUIAngle>(nullptr, L"Turn", L"r", 0, 0.0f, 360.0f, false);
    EXPECT_FALSE(a->Equals(*b));
}

// Reads hand-built template elements rather than saved ones, since saving cannot produce either
// case: an entry with no control element, as older files have it, and an entry whose control kind
// does not exist.
TEST(CompositionTemplate, APropertyWithoutControlAndAnUnknownControlKind)
{
    // Files of the first template layout hold only layer, sub-object and key.
    XmlDocument xml;
    XmlNode root = xml.AppendRootElementNode(QStringLiteral("Root"));
    XmlNode element = root.AppendElementNode(QStringLiteral("Template"));
    XmlNode published = element.AppendElementNode(QStringLiteral("PublishedProperty"));
    const qvtl::QvID layer;
    published.AppendTextElementNode(QStringLiteral("LayerID"), QString::fromStdString(layer.ToStdString()));
    // The null sub-object says that the property belongs to the layer itself.
    published.AppendTextElementNode(QStringLiteral("SubObjectID"),
                                    QString::fromStdString(qvtl::QvID::Null().ToStdString()));
    published.AppendTextElementNode(QStringLiteral("PropertyKey"), QStringLiteral("opacity"));
    // Such an entry still counts as published. It has no control, so the lookup gives a null
    // pointer and the list of linked properties is empty rather than an error.
    const CompositionTemplate old = CompositionTemplate::CreateFromXml(element);
    const CompositionTemplateProperty opacity(layer, qvtl::QvID::Null(), L"opacity");
    EXPECT_TRUE(old.IsPropertyPublished(opacity));
    EXPECT_FALSE(old.GetPropertyUINode(opacity));
    EXPECT_TRUE(old.GetPropertiesLinkedTo(opacity).empty());

    // The same entry now gets a control element. Its kind, 99, matches no control, and reading
    // must throw instead of quietly dropping the control.
    XmlNode node = published.AppendElementNode(QStringLiteral("PluginUINode"));
    node.SetAttribute(QStringLiteral("Kind"), QStringLiteral("99"));
    EXPECT_THROW(CompositionTemplate::CreateFromXml(element), XmlException);
}

// Follows published properties all the way to a clip: the controls a clip shows, the unique names
// its properties carry, and the transfer of a changed value back to the layer, mask or attribute
// behind the name. The steps build on each other, and the last one removes a layer, so new checks
// that need layer A belong before it.
TEST(CompositionTemplate, ClipsGetOneControlPerPublishedPropertyAndCarryTheirValuesIn)
{
    const auto shot = Shot();
    // The solid is put in no project; the layers take just its identifier.
    const auto solid = SolidAsset::Create(L"Plane", KespColor(1, 0, 0, 1, false), 20, 10, 1.0);
    std::vector<std::shared_ptr<AssetLayer>> layers;
    for (const wchar_t* name : {L"A", L"B"}) {
        auto layer = AssetLayer::Create(solid->ID(), name, 0, 50, true, true);
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        shot->Layers().PushBack(layer);
        layers.push_back(layer);
    }
    // The mask sits on layer B, so its property name has to carry B's identifier as well as its
    // own.
    const auto mask = Mask::Create(layers[1]->ID(), L"Mask");
    layers[1]->Masks().PushBack(mask);
    // Every slider is called "opacity" inside the template. That makes the controls clash unless
    // the clip's version of them is renamed.
    const auto slider = [](const wchar_t* label) {
        return std::make_shared<PluginUISliderFloat>(nullptr, label, L"%", L"opacity", 0x40, 0.0f, 100.0f, 0.0f, 100.0f,
                                                     1);
    };
    // Both layers publish their "opacity"; the mask its "opacity" too; a visibility has no value.
    const auto a = CompositionTemplateProperty::ForLayer(*layers[0], "opacity");
    const auto b = CompositionTemplateProperty::ForLayer(*layers[1], "opacity");
    const auto m = CompositionTemplateProperty::ForMask(*mask, "opacity");
    const auto visible =
        CompositionTemplateProperty::ForLayer(*layers[0], int(CompositionTemplateProperty::AttributeVisibility));
    shot->Template().PublishProperty(a, slider(L"A Opacity"));
    shot->Template().PublishProperty(b, slider(L"B Opacity"));
    shot->Template().PublishProperty(m, slider(L"Mask Opacity"));
    shot->Template().PublishProperty(visible, std::make_shared<PluginUICheckBox>(nullptr, L"A Visible", L"", 0));
    // Published without a control. It must add nothing to the clip's controls and must not count
    // as a template property name.
    shot->Template().PublishProperty(CompositionTemplateProperty(layers[0]->ID(), qvtl::QvID::Null(), L"none"));

    // One control per property that has one, in publishing order, each under its own name.
    const PluginUITreeNodePtr ui = shot->Template().TemplatePropertyUI();
    // Five properties are published, but four have a control, so four children are expected below.
    ASSERT_TRUE(ui);
    EXPECT_EQ(ui->Type(), AbstractPluginUITreeNode::TypeRootContainer);
    std::vector<std::wstring> labels;
    std::vector<std::string> names;
    for (const auto& control : ui->ChildNodes()) {
        labels.push_back(control->Label());
        names.push_back(control->PropertyManagerName());
    }
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"A Opacity", L"B Opacity", L"Mask Opacity", L"A Visible"}));
    // A clip's property name is the layer identifier, then the mask identifier if there is one,
    // then the key, joined by underscores. An attribute has no key and uses "attribute" with its
    // number instead. Two layers that both publish "opacity" thus get different names.
    const std::string aName = layers[0]->ID().ToStdString() + "_opacity";
    const std::string bName = layers[1]->ID().ToStdString() + "_opacity";
    const std::string mName = layers[1]->ID().ToStdString() + "_" + mask->ID().ToStdString() + "_opacity";
    const std::string vName = layers[0]->ID().ToStdString() + "_attribute2";
    EXPECT_EQ(names, (std::vector<std::string>{aName, bName, mName, vName}));
    // The template's own controls keep their names.
    EXPECT_EQ(shot->Template().GetPropertyUINode(a)->Name(), L"opacity");

    // The first entry spells out its pair type because the compiler cannot deduce one from the
    // bare braces that follow. The bare key, the empty name and the property without a control
    // must all be unknown.
    for (const auto& [name, known] : {std::pair<std::string, bool>{aName, true},
                                      {mName, true},
                                      {vName, true},
                                      {"opacity", false},
                                      {"", false},
                                      {layers[0]->ID().ToStdString() + "_none", false}})
        EXPECT_EQ(shot->Template().IsTemplatePropertyName(name), known) << name;

    // A clip's properties under those names: B's value and key frames reach layer B only.
    const auto clip = PropertyManager::Create();
    // The clip's values start at 100, the same as the layers' own opacity, so any later difference
    // comes from a value set on purpose.
    for (const std::string& name : {aName, bName, mName})
        clip->CreateProperty(name, PropertyValue(100.0f));
    clip->CreateProperty(vName, PropertyValue(true));
    clip->SetStaticValue(bName, PropertyValue(25.0f));
    // The return value tells whether something was carried over. The call takes the value from the
    // clip, finds the target by the name, and writes it to the layer in the shot.
    EXPECT_TRUE(shot->Template().NotifyPropertyChanged(bName, *clip, *shot));
    EXPECT_EQ(boost::get<float>(layers[1]->Properties()->StaticValue("opacity")), 25.0f);
    // Layer A publishes the same key and must stay at 100, which shows that the identifier in the
    // name picks the target.
    EXPECT_EQ(boost::get<float>(layers[0]->Properties()->StaticValue("opacity")), 100.0f);
    // The mask's property goes through the same call, this time to an object inside a layer.
    clip->SetStaticValue(mName, PropertyValue(40.0f));
    EXPECT_TRUE(shot->Template().NotifyPropertyChanged(mName, *clip, *shot));
    EXPECT_EQ(boost::get<float>(mask->Properties()->StaticValue("opacity")), 40.0f);
    // A published visibility takes the clip's bool; a value of another type carries nothing.
    clip->SetStaticValue(vName, PropertyValue(false));
    EXPECT_TRUE(shot->Template().NotifyPropertyChanged(vName, *clip, *shot));
    EXPECT_FALSE(layers[0]->IsVisible());
    // Creating the property again under the same name turns the bool into a float, which cannot
    // become a visibility.
    clip->CreateProperty(vName, PropertyValue(1.5f));
    EXPECT_FALSE(shot->Template().NotifyPropertyChanged(vName, *clip, *shot));
    // A name the clip lacks and one the template does not know carry nothing.
    EXPECT_FALSE(shot->Template().NotifyPropertyChanged("opacity", *clip, *shot));
    // Here the template knows the name, but the property manager has no such property.
    const auto empty = PropertyManager::Create();
    EXPECT_FALSE(shot->Template().NotifyPropertyChanged(aName, *empty, *shot));
    // A layer that left the shot takes nothing.
    shot->Layers().Erase(shot->Layers().IndexOf(layers[0]));
    // The template still publishes the name and the local list keeps layer A alive. The refusal
    // therefore comes from looking the layer up in the shot, not from a missing name or a dead
    // object.
    clip->SetStaticValue(aName, PropertyValue(10.0f));
    EXPECT_FALSE(shot->Template().NotifyPropertyChanged(aName, *clip, *shot));
}

// The sliders of published properties take the range their property has in the shot, whatever
// range the controls came with; the soft range stays inside. Templates that shared the controls
// keep theirs.
TEST(CompositionTemplate, PublishedSlidersTakeTheRangesOfTheirPropertiesInTheShot)
{
    // A table of sliders, each with the range it came with and the range it must end up with. All
    // are published first and adjusted by a single call, so the rows also show that one property's
    // range does not leak into another's control.
    const auto shot = Shot();
    const auto solid = SolidAsset::Create(L"Plane", KespColor(1, 0, 0, 1, false), 20, 10, 1.0);
    auto layer = AssetLayer::Create(solid->ID(), L"A", 0, 50, true, true);
    layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().PushBack(layer);
    const auto mask = Mask::Create(layer->ID(), L"Mask");
    layer->Masks().PushBack(mask);
    // A reference into the layer's own properties, valid as long as the layer lives.
    auto& own = *layer->Properties();
    // Ranges are given in the type of their property: float here, int for "steps" and double for
    // "gain". The property "free" gets none on purpose.
    own.SetRange("opacity", PropertyValue(0.0f), PropertyValue(100.0f));
    own.CreateProperty("steps", PropertyValue(3), 0);
    own.SetRange("steps", PropertyValue(1), PropertyValue(8));
    own.CreateProperty("gain", PropertyValue(1.0), 0);
    own.SetRange("gain", PropertyValue(0.5), PropertyValue(2.0));
    own.CreateProperty("free", PropertyValue(1.0f), 0);
    mask->Properties()->SetRange("opacity", PropertyValue(0.0f), PropertyValue(100.0f));

    const auto floatSlider = [](float lo, float hi, float softLo, float softHi) {
        return std::make_shared<PluginUISliderFloat>(nullptr, L"F", L"", L"f", 0, lo, hi, softLo, softHi, 1);
    };
    const auto intSlider = [](int lo, int hi, int softLo, int softHi) {
        return std::make_shared<PluginUISliderInt>(nullptr, L"I", L"", L"i", 0, lo, hi, softLo, softHi);
    };
    // One case. The expected bounds are doubles so that float and integer sliders fit the same
    // table.
    struct Row {
        const char* name;
        CompositionTemplateProperty property;
        PluginUITreeNodePtr control;
        double min, max, softMin, softMax;
    };
    // The hard range is replaced by the property's, and the soft range is then clamped into it. In
    // the mask's row, soft -10 to 10 inside 0 to 100 becomes 0 to 10. With "gain", soft 0 to 10
    // inside 0.5 to 2 becomes 0.5 to 2. Where there is no range or no property, the slider keeps
    // its own four numbers.
    const Row rows[] = {
        {"wider than the property", CompositionTemplateProperty::ForLayer(*layer, "opacity"),
         floatSlider(0, 1000, 0, 500), 0, 100, 0, 100},
        {"a mask's, partly outside", CompositionTemplateProperty::ForMask(*mask, "opacity"),
         floatSlider(-50, 50, -10, 10), 0, 100, 0, 10},
        {"an integer one", CompositionTemplateProperty::ForLayer(*layer, "steps"), intSlider(0, 100, 2, 4), 1, 8, 2, 4},
        {"a double range on a float slider", CompositionTemplateProperty::ForLayer(*layer, "gain"),
         floatSlider(0, 10, 0, 10), 0.5, 2, 0.5, 2},
        {"a property without a range", CompositionTemplateProperty::ForLayer(*layer, "free"), floatSlider(0, 5, 1, 2),
         0, 5, 1, 2},
        {"a property the shot lacks", CompositionTemplateProperty(layer->ID(), qvtl::QvID::Null(), L"gone"),
         floatSlider(3, 4, 3, 4), 3, 4, 3, 4},
    };
    // Kept in row order, so that the same index finds a row's control afterwards.
    std::vector<CompositionTemplateProperty> published;
    for (const Row& row : rows) {
        shot->Template().PublishProperty(row.property, row.control);
        published.push_back(row.property);
    }
    // The copy has to be taken before the ranges are set, because it is the witness that other
    // holders of the same controls see no change.
    const auto before = shot->Template();
    shot->Template().SetTemplatePropertyUIRanges(*shot);
    std::size_t i = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The control is fetched from the template again: the pointer in the row is the one that
        // went in, and it must keep its old range.
        const auto control = shot->Template().GetPropertyUINode(published[i++]);
        ASSERT_TRUE(control);
        double min = 0, max = 0, softMin = 0, softMax = 0;
        // The two slider kinds share no range type, so each is read through its own class and
        // widened to double.
        if (const auto* f = dynamic_cast<const PluginUISliderFloat*>(control.get())) {
            min = f->Minimum(), max = f->Maximum(), softMin = f->SoftMinimum(), softMax = f->SoftMaximum();
        } else if (const auto* n = dynamic_cast<const PluginUISliderInt*>(control.get())) {
            min = n->Minimum(), max = n->Maximum(), softMin = n->SoftMinimum(), softMax = n->SoftMaximum();
        }
        // Bounds such as 0.5 and 100 are exact in float, so widening them adds no error.
        EXPECT_DOUBLE_EQ(min, row.min);
        EXPECT_DOUBLE_EQ(max, row.max);
        EXPECT_DOUBLE_EQ(softMin, row.softMin);
        EXPECT_DOUBLE_EQ(softMax, row.softMax);
    }
    // The control the template was given, and the copy of the template made before, are as they were.
    EXPECT_FLOAT_EQ(std::static_pointer_cast<PluginUISliderFloat>(rows[0].control)->Maximum(), 1000.0f);
    // The earlier copy must still show 1000, although the template it was copied from now shows
    // 100.
    EXPECT_FLOAT_EQ(
        std::static_pointer_cast<const PluginUISliderFloat>(before.GetPropertyUINode(published[0]))->Maximum(),
        1000.0f);
}

// Copies a shot and checks that its template follows the new identifiers, then builds a clip's
// properties from the copy, sends changes back, and finally renames them for a copy of the copy.
// Published order is used as the index throughout: 0 opacity, 1 mask opacity, 2 visibility, 3
// blend mode, 4 position.
TEST(CompositionTemplate, ACopysPublishedPropertiesNameItsOwnLayersAndAClipGetsThemWithTheirValues)
{
    const auto shot = Shot();
    const auto solid = SolidAsset::Create(L"Plane", KespColor(1, 0, 0, 1, false), 20, 10, 1.0);
    auto layer = AssetLayer::Create(solid->ID(), L"A", 0, 50, true, true);
    layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().PushBack(layer);
    const auto mask = Mask::Create(layer->ID(), L"Mask");
    layer->Masks().PushBack(mask);
    // 70 and 20 differ from each other and from the 100 used for the clip below, so a value taken
    // from the wrong place is noticed.
    layer->Properties()->SetStaticValue("opacity", PropertyValue(70.0f));
    mask->Properties()->SetStaticValue("opacity", PropertyValue(20.0f));
    layer->SetBlendMode(Blend_Screen);
    const auto slider = std::make_shared<PluginUISliderFloat>(nullptr, L"Opacity", L"%", L"opacity", 0x40, 0.0f, 100.0f,
                                                              0.0f, 100.0f, 1);
    const auto opacity = CompositionTemplateProperty::ForLayer(*layer, "opacity");
    const auto maskOpacity = CompositionTemplateProperty::ForMask(*mask, "opacity");
    const auto visible =
        CompositionTemplateProperty::ForLayer(*layer, int(CompositionTemplateProperty::AttributeVisibility));
    const auto blend =
        CompositionTemplateProperty::ForLayer(*layer, int(CompositionTemplateProperty::AttributeBlendMode));
    // Each property gets its own clone, so the layer's and the mask's sliders are separate
    // objects.
    shot->Template().PublishProperty(opacity, slider->Clone());
    shot->Template().PublishProperty(maskOpacity, slider->Clone());
    shot->Template().PublishProperty(visible, std::make_shared<PluginUICheckBox>(nullptr, L"Visible", L"", 0));
    shot->Template().PublishProperty(
        blend, std::make_shared<PluginUIComboBox>(nullptr, L"Blend", L"", 0, L"Normal|Screen", std::vector<int>{0, 4}));
    // Without a control nothing is made for a clip.
    shot->Template().PublishProperty(CompositionTemplateProperty::ForLayer(*layer, "position"));

    // The copy's layer and mask have identifiers of their own; its template names them.
    const auto copy = std::static_pointer_cast<CompositionAsset>(shot->Copy(nullptr, 0));
    // Copying keeps the order, so the first layer and its first mask are the counterparts of the
    // originals.
    const LayerPtr copiedLayer = copy->Layers()[0];
    const MaskPtr copiedMask = copiedLayer->Masks()[0];
    ASSERT_NE(copiedLayer->ID(), layer->ID());
    ASSERT_NE(copiedMask->ID(), mask->ID());
    const auto published = copy->Template().PublishedProperties();
    ASSERT_EQ(published.size(), 5u);
    for (const auto& property : published)
        EXPECT_EQ(property.LayerID(), copiedLayer->ID());
    // Entry 1 is the mask's opacity, so its sub-object must be the copied mask, not the one in the
    // source.
    EXPECT_EQ(published[1].SubObjectID(), copiedMask->ID());
    EXPECT_TRUE(copy->Template().IsPropertyPublished(CompositionTemplateProperty::ForMask(*copiedMask, "opacity")));
    // The source keeps its own.
    EXPECT_TRUE(shot->Template().IsPropertyPublished(opacity));

    // A clip of the copy gets one property per published property with a control.
    const auto clip = PropertyManager::Create();
    // This is the clip's own opacity, under the plain key. It exists beforehand to show that the
    // template's properties are added beside it.
    clip->CreateProperty("opacity", PropertyValue(100.0f));
    copy->Template().MakeClipProperties(*clip, *copy);
    // Gives the clip's name for the i-th published property of the copy. It keeps naming the
    // copy's properties after the rename below, where the old names must be gone.
    const auto names = [&copy](std::size_t i) {
        return CompositionTemplate::TemplatePropertyName(copy->Template().PublishedProperties()[i]);
    };
    // The clip's own opacity and four properties with controls make 5; the position at index 4 has
    // no control and gets no property.
    EXPECT_EQ(clip->Count(), 5);
    EXPECT_FALSE(clip->HasProperty(names(4)));
    // The starting values are read from the copy's layer and mask, including the two attributes:
    // visibility as a bool and blend mode as an int.
    EXPECT_EQ(boost::get<float>(clip->StaticValue(names(0))), 70.0f);
    EXPECT_EQ(boost::get<float>(clip->StaticValue(names(1))), 20.0f);
    EXPECT_EQ(boost::get<bool>(clip->StaticValue(names(2))), true);
    EXPECT_EQ(boost::get<int>(clip->StaticValue(names(3))), int(Blend_Screen));
    // The range comes along with the value, so a clip's slider is limited like the layer's.
    EXPECT_EQ(boost::get<float>(clip->Range(names(0)).maximum),
              boost::get<float>(layer->Properties()->Range("opacity").maximum));
    EXPECT_EQ(boost::get<float>(clip->StaticValue("opacity")), 100.0f) << "the clip's own property stays";

    // Each reaches the copy, never the source.
    clip->SetStaticValue(names(0), PropertyValue(10.0f));
    clip->SetStaticValue(names(3), PropertyValue(int(Blend_Multiply)));
    for (std::size_t i : {0u, 3u})
        EXPECT_TRUE(copy->Template().NotifyPropertyChanged(names(i), *clip, *copy)) << i;
    EXPECT_EQ(boost::get<float>(copiedLayer->Properties()->StaticValue("opacity")), 10.0f);
    EXPECT_EQ(copiedLayer->BlendMode(), Blend_Multiply);
    // The source still has its 70 and its blend mode: the copy's names lead to the copied layer
    // and nowhere else.
    EXPECT_EQ(boost::get<float>(layer->Properties()->StaticValue("opacity")), 70.0f);
    EXPECT_EQ(layer->BlendMode(), Blend_Screen);
    // A blend mode outside the known ones is refused.
    clip->SetStaticValue(names(3), PropertyValue(20));
    EXPECT_FALSE(copy->Template().NotifyPropertyChanged(names(3), *clip, *copy));

    // A copy of the copy: the clip's values move to the names of the newer copy.
    const auto again = std::static_pointer_cast<CompositionAsset>(copy->Copy(nullptr, 0));
    // The second argument is the template the clip's names came from; old and new names are
    // matched between the two templates.
    again->Template().RenameClipProperties(*clip, copy->Template());
    // Stops at 4 because the position never had a property in the clip to rename.
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string name = CompositionTemplate::TemplatePropertyName(again->Template().PublishedProperties()[i]);
        EXPECT_TRUE(clip->HasProperty(name)) << i;
        EXPECT_FALSE(clip->HasProperty(names(i))) << i;
    }
    // The 10 set earlier has moved with its name, not been reset to the layer's starting value.
    EXPECT_EQ(boost::get<float>(clip->StaticValue(
                  CompositionTemplate::TemplatePropertyName(again->Template().PublishedProperties()[0]))),
              10.0f);
    // Still 5: renaming neither leaves the old properties behind nor touches the clip's own
    // opacity.
    EXPECT_EQ(clip->Count(), 5);
}

} // namespace
