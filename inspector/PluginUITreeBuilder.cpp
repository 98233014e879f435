/*
 * Converts a plug-in's tree of UI nodes into inspector rows by recursive descent. BuildItems
 * handles containers itself. For any other node it first asks ItemFlagsOf whether the type makes a
 * row, then has DescriptorOf copy the node's ranges, names and options into an editor descriptor
 * held in a boost::any. The row's visibility is settled last, from the node's options, the effect
 * instance's record and the build mode. No state is kept between calls, but a build in sequence
 * mode can write a visibility back to the instance.
 */
#include "inspector/PluginUITreeBuilder.h"

#include "common/rows/EditorDescriptors.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/Curves2DInstanceData.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/plugin/AbstractPluginObject.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"

#include <QString>
#include <QStringList>

#include <boost/variant/get.hpp>

namespace kesp::ui::common {

namespace {

using Node = ledra::AbstractPluginUITreeNode;

constexpr int kGroupDataType = 2102;
constexpr int kGroupFlags = 0x1083;

QString Text(const std::wstring& text) { return QString::fromStdWString(text); }

// The cast is unchecked, so the caller must have matched the node's Type() to T first, as the
// cases of DescriptorOf do. A new type code paired with the wrong class here would be undefined
// behaviour, not an error.
template <class T>
const T& As(const Node& node)
{
    return static_cast<const T&>(node);
}

// The standard flags: shown in both trees unless option 0x8000, no undo with 0x40, offered on
// the canvas with 0x400.
int StandardFlags(int options)
{
    // The bits add up independently: no options give 0x03, FlagNoUndo alone gives 0x43, and
    // FlagNoTree with FlagOnCanvas gives 0x200, a row for the canvas but neither tree.
    int flags = (options & Node::FlagNoTree) ? 0 : 0x03;
    if (options & Node::FlagNoUndo)
        flags |= 0x40;
    if (options & Node::FlagOnCanvas)
        flags |= 0x200;
    return flags;
}

// Large editors that size their own rows.
int LargeEditorFlags(int options) { return 0x102 | ((options & Node::FlagNoUndo) ? 0x40 : 0); }

// Outside a sequence the options are ignored and the same layer list is offered for every picker.
// In a sequence they choose between tracks, audio clips and visual clips.
boost::any LayerPickerDescriptor(int options, bool sequenceMode)
{
    if (!sequenceMode)
        return LayerListEditor({0, 1, 2, 3, 4, 5, 6, 7}, {0, 1});
    const bool mayShow = (options & Node::FlagSequenceVisible) != 0;
    const bool masks = (options & Node::FlagAllMasks) != 0;
    const bool audio = (options & Node::FlagAudioClips) != 0;
    // With neither flag set the picker lists tracks, and FlagAudioClips only switches the set from
    // {0} to {1}. Once either flag is set, the same audio flag selects audio clips instead of
    // visual ones.
    if (!mayShow && !masks)
        return SequenceObjectListEditor(
            SequenceObjectListEditor::Tracks{audio ? std::set<int32_t>{1} : std::set<int32_t>{0}});
    if (audio)
        return SequenceObjectListEditor(SequenceObjectListEditor::AudioClips{{0}});
    return SequenceObjectListEditor(SequenceObjectListEditor::VisualClips{{0, 1, 2}});
}

// The path stays at the editor's default when there is no instance, when the effect is another
// plug-in, or when its data is not of the curves type. The row is still built in those cases.
boost::any CurvePathDescriptor(const ledra::EffectInstance* instance, const std::string& key)
{
    MotionPathEditor editor;
    if (instance && instance->PluginID() == ledra::BuiltIn2DPluginQvID::Curves2DPluginID) {
        if (const auto curves = std::dynamic_pointer_cast<ledra::Curves2DInstanceData>(instance->EffectInstanceData()))
            editor.path = curves->CurvePath(ledra::Curves2DInstanceData::ChannelForPropertyName(key));
    }
    return editor;
}

// Whether the plug-in offers at least two presets: its preset list is the text value of the
// preset property in the plug-in's own properties, names separated by '|'.
bool OffersPresets(const ledra::EffectInstance& instance, const std::string& key)
{
    const auto& object = instance.PluginObject();
    // The plug-in object may be null, and so may its properties; both cases count as offering no
    // presets.
    const ledra::PropertyManagerPtr properties = object ? object->Properties() : nullptr;
    if (!properties || !properties->HasProperty(key))
        return false;
    const std::wstring& list = boost::get<std::wstring>(properties->StaticValue(key));
    // Empty parts are skipped, so stray separators do not count as presets: "A|B" gives 2 and
    // passes, while "A||" gives 1 and fails.
    return QString::fromStdWString(list).split(QLatin1Char('|'), Qt::SkipEmptyParts).size() >= 2;
}

// The result's concrete type depends on the node's type, so a reader of the descriptor has to test
// for the type it expects. A type without a case yields an empty any; BuildItems would still make
// a row with it if ItemFlagsOf accepts the type.
boost::any DescriptorOf(const Node& node, const ledra::EffectInstance* instance, bool sequenceMode, bool presetCreation)
{
    const int options = node.Options();
    switch (node.Type()) {
    case Node::TypeSliderInt: {
        const auto& slider = As<ledra::PluginUISliderInt>(node);
        IntegerEditor editor;
        editor.minimum = slider.Minimum();
        editor.maximum = slider.Maximum();
        editor.displayMinimum = slider.DisplayMinimum();
        editor.displayMaximum = slider.DisplayMaximum();
        editor.suffix = Text(slider.Suffix());
        editor.showSlider = true;
        return editor;
    }
    case Node::TypeSliderFloat: {
        const auto& slider = As<ledra::PluginUISliderFloat>(node);
        FloatEditor editor;
        editor.minimum = slider.Minimum();
        editor.maximum = slider.Maximum();
        editor.displayMinimum = slider.DisplayMinimum();
        editor.displayMaximum = slider.DisplayMaximum();
        editor.decimalPlaces = slider.DecimalPlaces();
        editor.suffix = Text(slider.Suffix());
        editor.showSlider = true;
        return editor;
    }
    // The caption travels in the descriptor because BuildItems leaves a button row's own label
    // empty.
    case Node::TypeButton: return kivo::ButtonEditor{Text(node.Label())};
    case Node::TypeLabel: return kivo::LabelEditor{};
    case Node::TypeString: return kivo::LineEditor{-1, QRegExp()};
    case Node::TypeMultiLineString: return kivo::MultiLineEditor{};
    case Node::TypeCheckBox: return kivo::BooleanEditor{};
    case Node::TypeComboBox: {
        kivo::IntegerListEditor editor;
        for (const auto& item : As<ledra::PluginUIComboBox>(node).MenuItems())
            editor.entries.push_back({Text(item.text), item.value});
        return editor;
    }
    case Node::TypePoint: {
        const auto& point = As<ledra::PluginUIPoint>(node);
        return Point2DEditor{point.Minimum(), point.Maximum()};
    }
    case Node::TypePoint3D: {
        const auto& point = As<ledra::PluginUIPoint3D>(node);
        return Point3DEditor{point.Minimum(), point.Maximum(), point.Is3D() ? 1 : 0};
    }
    case Node::TypeScale: {
        const auto& scale = As<ledra::PluginUIScale>(node);
        return kivo::Scale3DLinkedEditor(scale.LinkedPropertyName(), scale.Is3D());
    }
    case Node::TypeAngle: {
        const auto& angle = As<ledra::PluginUIAngle>(node);
        return AngleEditor{angle.Minimum(), angle.Maximum(), angle.AllowTurns()};
    }
    case Node::TypeColorPicker: {
        kivo::ColorEditor editor;
        editor.onlyShowPipette = (options & Node::FlagPipetteOnly) != 0;
        return editor;
    }
    case Node::TypeLayerPicker: return LayerPickerDescriptor(options, sequenceMode);
    case Node::TypeFilePicker: {
        const auto& picker = As<ledra::PluginUIFilePicker>(node);
        kivo::FilePathEditor editor;
        // Any behaviour other than 0 becomes mode 1.
        editor.mode = picker.Behavior() == 0 ? 0 : 1;
        editor.filter = Text(picker.Filter());
        return editor;
    }
    case Node::TypeDirectoryPicker: return kivo::DirectoryPathEditor{QString()};
    case Node::TypeColorWheels: {
        const auto& names = As<ledra::PluginUIColorWheels>(node).Names();
        ColorCorrectionWheelsEditor editor;
        // Bounded on both sides: surplus names are dropped, and keys without a name keep their
        // default.
        for (std::size_t i = 0; i < editor.keys.size() && i < names.size(); ++i)
            editor.keys[i] = names[i];
        return editor;
    }
    case Node::TypeHistogram: {
        const auto& histogram = As<ledra::PluginUIHistogram>(node);
        HistogramEditor editor;
        // The index runs on across all five lists, so the keys are packed in the order RGB, red,
        // green, blue, alpha. A name's slot depends on the lengths of the lists before it: with
        // two RGB names, the first red name lands in slot 2. Names beyond the last slot are
        // ignored.
        std::size_t i = 0;
        for (const auto* names :
             {&histogram.RGBPropertyNames(), &histogram.RedPropertyNames(), &histogram.GreenPropertyNames(),
              &histogram.BluePropertyNames(), &histogram.AlphaPropertyNames()})
            for (const std::string& name : *names)
                if (i < editor.keys.size())
                    editor.keys[i++] = name;
        return editor;
    }
    case Node::TypeCurves: return kivo::CurvesEditor{};
    case Node::TypeCurvePath: return CurvePathDescriptor(instance, node.PropertyManagerName());
    case Node::TypeCustomControl: {
        const auto& control = As<ledra::PluginUICustomControl>(node);
        kivo::CustomControlEditor editor;
        editor.sizeAspect = control.SizeAspect();
        editor.minimumSize = QSize(control.MinimumWidth(), control.MinimumHeight());
        editor.preferredSize = QSize(control.PreferredWidth(), control.PreferredHeight());
        return editor;
    }
    case Node::TypePreset: {
        kivo::PresetEditor editor;
        // Without preset creation both keys keep their defaults, so the editor is given no
        // property to save or delete through.
        if (presetCreation) {
            const auto& preset = As<ledra::PluginUIPreset>(node);
            editor.saveKey = preset.SavePropertyName();
            editor.deleteKey = preset.DeletePropertyName();
        }
        return editor;
    }
    case Node::TypeOrientation: return kivo::OrientationEditor{};
    case Node::TypeMaskPicker: {
        MaskListEditor editor;
        editor.offerAllMasks = (options & Node::FlagAllMasks) != 0;
        editor.offerTextOutlines = (options & Node::FlagTextOutlines) != 0;
        return editor;
    }
    default: return boost::any();
    }
}

} // namespace

int PluginUITreeBuilder::ItemFlagsOf(int type, int options)
{
    switch (type) {
    case Node::TypeButton:
        // FlagNoTree removes all of 0x63 but leaves the canvas bit alone, so a button can be
        // offered on the canvas only (0x200). With FlagOnCanvas alone the result is 0x263.
        return ((options & Node::FlagNoTree) ? 0 : 0x63) | ((options & Node::FlagOnCanvas) ? 0x200 : 0);
    case Node::TypeLabel: return 0x63 | ((options & Node::FlagOnCanvas) ? 0x200 : 0);
    // For these four only FlagNoUndo matters: 0x102 without it, 0x142 with it.
    case Node::TypeColorWheels:
    case Node::TypeHistogram:
    case Node::TypeCurves:
    case Node::TypeCustomControl: return LargeEditorFlags(options);
    case Node::TypeCurvePath: return 0x03;
    case Node::TypePreset: return 0x43;
    default:
        // This relies on the control type codes lying between TypeSliderInt and TypeMaskPicker. A
        // control type added outside that range gets -1 here and silently makes no row until the
        // bounds are widened or it has its own case.
        if (type >= Node::TypeSliderInt && type <= Node::TypeMaskPicker)
            return StandardFlags(options);
        return -1;
    }
}

int PluginUITreeBuilder::BuildItems(const std::shared_ptr<TreeItem>& parent,
                                    const std::shared_ptr<ledra::EffectInstance>& instance, const qvtl::QvID& owner,
                                    const std::shared_ptr<const ledra::AbstractPluginUITreeNode>& node, int mode)
{
    // A null parent builds nothing, yet the node's type is still returned, so the return value
    // does not tell whether rows were added.
    if (!node || !parent)
        return node ? node->Type() : -1;
    const int type = node->Type();
    const int options = node->Options();

    if (type == Node::TypeRootContainer || type == Node::TypeGroup) {
        // A root container makes no row: its children go straight under the parent. A group puts
        // its own row in between, even when it has no children.
        std::shared_ptr<TreeItem> under = parent;
        if (type == Node::TypeGroup) {
            under = TreeItem::CreateGroupItem(Text(node->Label()), kGroupDataType, kGroupFlags);
            under->SetOwnerID(owner);
            parent->AppendChild(under);
        }
        // The children's return values are ignored, so a child of unknown type does not stop its
        // siblings.
        for (const auto& child : node->ChildNodes())
            BuildItems(under, instance, owner, child, mode);
        return type;
    }

    int flags = ItemFlagsOf(type, options);
    // This test must come before further bits are added: -1 has every bit set, so it would stay
    // negative and pass for a flag set.
    if (flags < 0)
        return type;
    if ((mode & ModeSettingsDialog) && !(options & Node::FlagInSettingsDialog))
        flags |= 0x08;

    const std::string key = node->PropertyManagerName();
    const bool sequenceMode = (mode & ModeSequence) != 0;
    // The preference is read from the settings store, so only for the controls that need it.
    const bool presetCreation = type == Node::TypePreset && KespUserPref::EnableEffectPresetCreation();
    const boost::any descriptor = DescriptorOf(*node, instance.get(), sequenceMode, presetCreation);
    const QString label = type == Node::TypeButton ? QString() : Text(node->Label());
    const std::shared_ptr<TreeItem> row = TreeItem::CreatePropertyItem(owner, label, key, descriptor, flags);

    // The instance's own record of the control's visibility wins over the control's option.
    bool visible = !(options & Node::FlagHidden);
    // This replaces the option outright: a control with FlagHidden shows if the instance says it
    // is visible.
    if (instance)
        visible = instance->IsPropertyVisible(key);
    // A sequence's layer picker shows only with FlagSequenceVisible and without FlagAllMasks or
    // FlagTextOutlines, and then only if it was visible already. For example, FlagSequenceVisible
    // with FlagAllMasks hides it whatever the instance recorded.
    if (type == Node::TypeLayerPicker && sequenceMode) {
        const bool shown = (options & (Node::FlagAllMasks | Node::FlagTextOutlines)) ? false
            : (options & Node::FlagSequenceVisible)                                  ? visible
                                                                                     : false;
        // The two can differ only when the picker is forced hidden while the instance still has it
        // visible, so this write only ever hides. Building rows thereby changes the effect
        // instance, not just the tree.
        if (instance && instance->IsPropertyVisible(key) != shown)
            instance->SetPropertyVisible(key, shown);
        visible = shown;
    }
    row->SetVisible(visible, nullptr);
    parent->AppendChild(row);

    // With creation off, a preset row offering fewer than two presets leaves nothing to choose, so
    // it is hidden even if the instance has it visible. With creation on it stays, since it also
    // carries the save and delete keys. Without an instance the presets cannot be counted and the
    // row is left as it was.
    if (type == Node::TypePreset && instance && !presetCreation && !OffersPresets(*instance, key))
        row->SetVisible(false, nullptr);
    return type;
}

} // namespace kesp::ui::common
