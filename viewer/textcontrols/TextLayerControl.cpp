/*
 * Chooses which child controls a text layer shows, by counting the masks and effects selected in
 * it, and rebuilds them whenever a listened-to field changes. `update` does the work: it clears
 * the children, reads the selection through the timeline proxy's model, then takes the first
 * matching branch. The motion path control is the one child kept between rebuilds; the others are
 * made anew.
 */
#include "viewer/textcontrols/TextLayerControl.h"

#include "common/CommonModel.h"
#include "common/FieldChangeMsg.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/MotionPathControl.h"
#include "viewer/controls/ObjectChildControls.h"
#include "viewer/controls/OriginControl.h"
#include "viewer/controls/SelectedParts.h"
#include "viewer/masks/MaskBoundingBoxControl.h"

#include <algorithm>

namespace kesp::ui::viewer {

namespace {

constexpr int kSingleLayerViewer = 2;
constexpr int kTextOutline = 1027;
constexpr int kTransformHandles = 1021;
constexpr int kLayerOutline = 1022;
constexpr int kMaskOutline = 1034;

// A null effect counts as no behaviour, so one null entry also fails the `all_of` test in
// `update`.
bool IsBehaviour(const std::shared_ptr<ledra::EffectInstance>& effect)
{
    return effect && effect->EffectCategory() == ledra::EffectInstance::CategoryBehavior;
}

} // namespace

TextLayerControl::TextLayerControl(const std::shared_ptr<TimelineObject>& object,
                                   const std::shared_ptr<ControlManager>& manager)
    : Control(manager, object, object->ID(), object->DataType(), 1024, 609)
    , m_motionPath(std::make_shared<MotionPathControl>(object, manager))
{
}

TextLayerControl::~TextLayerControl() = default;

// Use this rather than the bare constructor, which leaves the control without children until the
// first `update`.
std::shared_ptr<TextLayerControl> TextLayerControl::Create(const std::shared_ptr<TimelineObject>& object,
                                                           const std::shared_ptr<ControlManager>& manager)
{
    auto control = std::make_shared<TextLayerControl>(object, manager);
    control->update();
    return control;
}

void TextLayerControl::update()
{
    // Clearing comes before every check, so the exception and each early return leave the control
    // empty instead of showing children of an older selection.
    RemoveAllChildren();
    if (!std::holds_alternative<std::shared_ptr<ledra::AbstractLayer>>(Object()->GetObject()))
        throw boost::bad_get();
    if (!Animation() || !Animation()->isAlive())
        return;
    const auto proxy = TimelineProxy();
    const auto manager = Manager();
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!model || !manager)
        return;
    // The motion path outlives the rebuild, so its selected flag has to be refreshed here even
    // when no branch adds it.
    m_motionPath->setSelected(isSelected());
    const bool showsPath = proxy->ActiveViewStateConst().showMotionPath;
    const auto masks = SelectedMasksInLayer(model, ObjectId());
    const auto effectSet = SelectedDazezovOfVisualObject(model, ObjectId());
    const std::vector<std::shared_ptr<ledra::EffectInstance>> effects(effectSet.begin(), effectSet.end());
    const auto origin = [&] { return std::make_shared<OriginControl>(Object(), manager); };

    // A single mask with fewer than two points still returns here, leaving no children; it does
    // not fall back to the transform handles.
    if (masks.size() == 1 && effects.empty()) {
        const auto& mask = *masks.begin();
        if (mask->Path() && mask->Path()->Points().Count() >= 2)
            AddChild(MaskBoundingBoxControl::Create(mask, Object(), manager));
        return;
    }
    if (masks.size() >= 2 && effects.empty()) {
        AddChild(ControlFactory::Create(kMaskOutline, Object(), manager));
        AddChild(ControlFactory::Create(kLayerOutline, Object(), manager));
        return;
    }
    // The text outline stays beside the effect's control. The path and origin join it if the
    // effect is a behaviour and the view shows motion paths.
    if (masks.empty() && effects.size() == 1) {
        const auto& effect = effects.front();
        AddChild(ControlFactory::Create(kTextOutline, Object(), manager));
        AddChild(Effect2DControl::Create(Object(), manager, effect));
        if (showsPath && IsBehaviour(effect)) {
            AddChild(m_motionPath);
            AddChild(origin());
        }
        return;
    }
    // One effect that is not a behaviour rejects this branch for the whole selection. Here the
    // path is added whatever `showMotionPath` says.
    if (masks.empty() && effects.size() >= 2 && std::all_of(effects.begin(), effects.end(), IsBehaviour)) {
        AddChild(ControlFactory::Create(kTextOutline, Object(), manager));
        AddChild(m_motionPath);
        AddChild(origin());
        for (const auto& effect : effects)
            AddChild(Effect2DControl::Create(Object(), manager, effect));
        return;
    }
    // Reached with nothing selected and also by mixed selections: one mask plus one effect matches
    // no branch above, so the layer gets its ordinary handles.
    if (proxy->ProxyType() != kSingleLayerViewer && showsPath)
        AddChild(m_motionPath);
    AddChild(ControlFactory::Create(kTextOutline, Object(), manager));
    AddChild(ControlFactory::Create(kTransformHandles, Object(), manager));
    AddChild(origin());
}

void TextLayerControl::onFieldChange(const common::FieldChangeMsg& message)
{
    // A field missing from this list does not rebuild the children, so a new condition in `update`
    // needs its field added here.
    static const int kFields[] = {1709, 3001, 3005, 3006, 3007, 3010, 3401, 3402, 3403, 3404};
    if (std::find(std::begin(kFields), std::end(kFields), message.field) != std::end(kFields))
        update();
}

void TextLayerControl::onPropertyChange(const common::PropertyChangeMsg&) { }

} // namespace kesp::ui::viewer
