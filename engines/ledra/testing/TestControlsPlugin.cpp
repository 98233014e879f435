/*
 * Builds plug-ins for tests from two halves: a tree of controls and a function that defines the
 * parameters behind them. The halves are joined by property names alone. EveryKind takes the names
 * of its controls from KeyOfType, while its define function spells the same names out as literals,
 * so a key that changes has to change in both places. Curves makes a much smaller plug-in under
 * the ID of the built-in curves effect.
 */
#include "engines/ledra/testing/TestControlsPlugin.h"

#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/Curves2DInstanceData.h"

#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/core/Orientation3D.h"
#include "engines/ledra/core/Scale3D.h"

#include <QString>

namespace kesp::ledra::testkit {

// EveryKind uses this ID whatever name it is given, so two of its plug-ins cannot be told apart by
// ID.
const qvtl::QvID TestControlsPlugin::EveryKindID("3a9d5c21-7e4b-4f08-b6a2-1c8e0d5f9b37");

// An empty define function is accepted, since DefineProperties checks it before the call; such a
// plug-in defines no parameters.
TestControlsPlugin::TestControlsPlugin(const qvtl::QvID& id, std::wstring name, PluginUITreeNodePtr root,
                                       Definer define)
    : m_id(id)
    , m_name(std::move(name))
    , m_root(std::move(root))
    , m_define(std::move(define))
{
}

// Types not listed give an empty string, so a caller can tell from the result that a type has no
// key here.
std::string TestControlsPlugin::KeyOfType(int type)
{
    using Node = AbstractPluginUITreeNode;
    switch (type) {
    case Node::TypeSliderInt: return "count";
    case Node::TypeSliderFloat: return "amount";
    case Node::TypeButton: return "apply";
    case Node::TypeLabel: return "info";
    case Node::TypeString: return "title";
    case Node::TypeMultiLineString: return "notes";
    case Node::TypeCheckBox: return "wrap";
    case Node::TypeComboBox: return "mode";
    case Node::TypePoint: return "centre";
    case Node::TypePoint3D: return "position";
    case Node::TypeScale: return "scale";
    case Node::TypeAngle: return "angle";
    case Node::TypeColorPicker: return "tint";
    case Node::TypeLayerPicker: return "sourceLayer";
    case Node::TypeFilePicker: return "lutFile";
    case Node::TypeDirectoryPicker: return "outputFolder";
    case Node::TypeColorWheels: return "wheels";
    case Node::TypeHistogram: return "levels";
    case Node::TypeCurves: return "curves";
    case Node::TypeCurvePath: return "redCurve";
    case Node::TypeCustomControl: return "control";
    case Node::TypePreset: return "presets";
    case Node::TypeOrientation: return "orientation";
    case Node::TypeMaskPicker: return "mask";
    default: return std::string();
    }
}

std::shared_ptr<TestControlsPlugin> TestControlsPlugin::EveryKind(const std::wstring& name)
{
    using Node = AbstractPluginUITreeNode;
    constexpr int shown = Node::FlagInSettingsDialog;
    // Controls take their key as a wide string, while properties are named by narrow ones, so the
    // key is converted here.
    const auto key = [](int type) { return QString::fromStdString(KeyOfType(type)).toStdWString(); };
    auto root = std::make_shared<PluginUIRootContainer>(nullptr, L"", L"", 0);
    // The parent is given twice, once to the node's constructor and once by appending the node to
    // it. The controls below follow the same pattern with the group as parent.
    const PluginUITreeNodePtr group =
        root->AppendChildNode(std::make_shared<PluginUIGroup>(root, L"All Controls", L"", shown));

    // These names are built once and used twice, by the control that lists them and by the define
    // function that creates a property for each: wheel0, wheel1 and so on.
    std::vector<std::string> wheels;
    for (int i = 0; i < PluginUIColorWheels::NameCount; ++i)
        wheels.push_back("wheel" + std::to_string(i));
    std::vector<PluginUIHistogram::Names> channels;
    for (const char* channel : {"rgb", "red", "green", "blue", "alpha"}) {
        PluginUIHistogram::Names names;
        // Joins channel and position, so the red channel gets redLevel0, redLevel1 and so on. The
        // channel prefix keeps the names unique across the five channels, which share one set of
        // properties.
        for (int i = 0; i < PluginUIHistogram::NamesPerChannel; ++i)
            names.push_back(std::string(channel) + "Level" + std::to_string(i));
        channels.push_back(names);
    }

    using P2 = qvtl::matl::QvPoint<2, float>;
    using P3 = qvtl::matl::QvPoint<3, float>;
    // The number passed to key is the node type of the control on that line, so key(12) gives
    // "scale" for the scale control. A wrong number would tie the control to another control's
    // property.
    const std::vector<PluginUITreeNodePtr> controls = {
        std::make_shared<PluginUISliderInt>(group, L"Count", L"px", key(2), shown, 0, 100, 0, 50),
        std::make_shared<PluginUISliderFloat>(group, L"Amount", L"%", key(3), shown, -10.0f, 10.0f, -5.0f, 5.0f, 2),
        std::make_shared<PluginUIButton>(group, L"Apply", key(4), shown),
        std::make_shared<PluginUILabel>(group, L"Info", key(5), shown),
        std::make_shared<PluginUIString>(group, L"Title", key(6), shown),
        std::make_shared<PluginUIMultiLineString>(group, L"Notes", key(7), shown),
        std::make_shared<PluginUICheckBox>(group, L"Wrap", key(8), shown),
        std::make_shared<PluginUIComboBox>(group, L"Mode", key(9), shown, L"Fast|Good|Best", std::vector<int>{1, 2, 4}),
        std::make_shared<PluginUIPoint>(group, L"Centre", key(10), shown, P2{-1.0f, -2.0f}, P2{1.0f, 2.0f}),
        std::make_shared<PluginUIPoint3D>(group, L"Position", key(11), shown, P3{-1.0f, -1.0f, -1.0f},
                                          P3{1.0f, 1.0f, 1.0f}, true),
        std::make_shared<PluginUIScale>(group, L"Scale", key(12), shown, "scaleLinked", true),
        std::make_shared<PluginUIAngle>(group, L"Angle", key(13), shown, -180.0f, 180.0f, true),
        std::make_shared<PluginUIColorPicker>(group, L"Tint", key(14), shown),
        std::make_shared<PluginUILayerPicker>(group, L"Source Layer", key(15), shown),
        std::make_shared<PluginUIFilePicker>(group, L"LUT File", key(16), shown, PluginUIFilePicker::ModeOpen,
                                             L"LUT files (*.cube)"),
        std::make_shared<PluginUIDirectoryPicker>(group, L"Output Folder", key(17), shown),
        std::make_shared<PluginUIColorWheels>(group, L"Wheels", key(18), shown, wheels),
        std::make_shared<PluginUIHistogram>(group, L"Levels", key(19), shown, channels),
        std::make_shared<PluginUICurves>(group, L"Curves", key(20), shown),
        std::make_shared<PluginUICurvePath>(group, L"Red Curve", key(21), shown),
        std::make_shared<PluginUICustomControl>(group, L"Control", key(22), shown, 1.5, 120, 80, 240, 160),
        std::make_shared<PluginUIPreset>(group, L"Presets", key(23), shown, "savePreset", "deletePreset"),
        std::make_shared<PluginUIOrientation>(group, L"Orientation", key(24), shown),
        std::make_shared<PluginUIMaskPicker>(group, L"Mask", key(25), shown),
    };
    // Appending in list order keeps the children of the group in type order.
    for (const PluginUITreeNodePtr& control : controls)
        group->AppendChildNode(control);

    // The name lists are captured by copy because the function is stored in the plug-in and runs
    // after this method has returned, when references to the locals would dangle.
    const Definer define = [wheels, channels](PropertyManager& properties) {
        properties.CreateProperty("count", 10);
        properties.CreateProperty("amount", 1.5f);
        // A third argument of 0 sets no flags, so the property cannot be animated; calls without
        // it use the default flags of CreateProperty.
        properties.CreateProperty("apply", 0, 0);
        properties.CreateProperty("info", std::wstring(L"About"), 0);
        properties.CreateProperty("title", std::wstring(L"Title"), 0);
        properties.CreateProperty("notes", std::wstring(), 0);
        properties.CreateProperty("wrap", false);
        // The default is one of the combo box's own values 1, 2 and 4, the one listed in the same
        // place as Good.
        properties.CreateProperty("mode", 2, 0);
        properties.CreateProperty("centre", P2{0.0f, 0.0f});
        properties.CreateProperty("position", P3{0.0f, 0.0f, 0.0f});
        properties.CreateProperty("scale", Scale3D());
        // This has no control of its own; the scale control refers to it by name, so it has to
        // exist beside "scale".
        properties.CreateProperty("scaleLinked", true, 0);
        properties.CreateProperty("angle", 0.0f);
        properties.CreateProperty("tint", KespColor(1.0f, 1.0f, 1.0f, 1.0f, false));
        properties.CreateProperty("sourceLayer", qvtl::QvID::Null(), 0);
        properties.CreateProperty("lutFile", std::wstring(), 0);
        properties.CreateProperty("outputFolder", std::wstring(), 0);
        // The key of the wheels control holds just an integer; the numbers for the wheels are in
        // the float properties created next.
        properties.CreateProperty("wheels", 0, 0);
        for (const std::string& wheel : wheels)
            properties.CreateProperty(wheel, 0.0f);
        properties.CreateProperty("levels", 0, 0);
        // Creates one property for each name handed to the histogram control, so the control finds
        // every level it refers to.
        for (const PluginUIHistogram::Names& names : channels)
            for (const std::string& level : names)
                properties.CreateProperty(level, 0.0f);
        properties.CreateProperty("curves", 0, 0);
        properties.CreateProperty("redCurve", 0, 0);
        properties.CreateProperty("control", 0, 0);
        properties.CreateProperty("presets", 0, 0);
        properties.CreateProperty("orientation", Orientation3D());
        properties.CreateProperty("mask", qvtl::QvID::Null(), 0);
    };
    return std::make_shared<TestControlsPlugin>(EveryKindID, name, root, define);
}

std::shared_ptr<TestControlsPlugin> TestControlsPlugin::Curves()
{
    auto controls = std::make_shared<PluginUIRootContainer>(nullptr, L"", L"", 0);
    // The row has options 0, so unlike the controls of EveryKind it does not carry the settings
    // dialog flag.
    controls->AppendChildNode(std::make_shared<PluginUICurvePath>(nullptr, L"Red", L"curvesPath_red", 0));
    return std::make_shared<TestControlsPlugin>(
        BuiltIn2DPluginQvID::Curves2DPluginID, L"Curves", controls, [](PropertyManager& properties) {
            properties.CreateProperty("channels", PropertyValue(1), 0);
            // The names come from the effect's own table instead of literals, so these parameters
            // follow any change made there. Each starts as a plain false instead of a curve, but
            // is flagged as able to animate.
            for (const char* name : Curves2DInstanceData::ChannelPropertyNames)
                properties.CreateProperty(name, PropertyValue(false), PropertyManager::Flag_CanAnimate);
        });
}

} // namespace kesp::ledra::testkit
