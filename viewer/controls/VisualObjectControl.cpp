/*
 * Decides which child controls a clip in the sequence viewer offers and passes clicks on to them.
 * Each refresh drops the children and builds them again in update, which goes from the strongest
 * case to the weakest: nothing for a clip that is not alive or on a locked track, then text
 * editing, selected masks, and last the effect and transform controls. Selection changes come in
 * through updateSelection and field changes through onFieldChange, and both end in update. Only
 * the text fields and the motion path control are kept between refreshes.
 */
#include "viewer/controls/VisualObjectControl.h"

#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/TimelineModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/MotionPathControl.h"
#include "viewer/controls/ObjectChildControls.h"
#include "viewer/controls/OriginControl.h"
#include "viewer/controls/SelectedParts.h"
#include "viewer/masks/MaskBoundingBoxControl.h"
#include "viewer/masks/MaskOutlineControl.h"
#include "viewer/textcontrols/TextEditControl.h"

#include <boost/any.hpp>
#include <boost/variant/get.hpp>

namespace kesp::ui::viewer {

namespace {

constexpr int kTextTool = 1003;

// Both a handle of another kind and a null clip pointer end in the exception, so callers can use
// the result without a check.
std::shared_ptr<ledra::AbstractSequenceObject> ClipOf(const Control& control)
{
    const auto* held = std::get_if<std::shared_ptr<ledra::AbstractSequenceObject>>(&control.Object()->GetObject());
    if (!held || !*held)
        throw boost::bad_get();
    return *held;
}

} // namespace

// The model's own table is asked first, and the walk through the sequence runs only when that
// gives an empty value. The walk covers video tracks alone; an ID that is not among them counts as
// unlocked, as does a missing project or sequence.
bool IsTrackLocked(const common::CommonModel& model, const qvtl::QvID& trackId)
{
    const boost::any held = model.Object(trackId, 1000);
    if (!held.empty())
        return boost::any_cast<std::shared_ptr<ledra::AbstractSequenceTrack>>(held)->IsLocked();
    const auto project = model.Project();
    const auto sequence = project ? project->Sequence() : nullptr;
    if (!sequence)
        return false;
    for (const auto& track : sequence->VideoTracks())
        if (track && track->ID() == trackId)
            return track->IsLocked();
    return false;
}

// The motion path control is made once here and put back among the children by update whenever it
// is to be shown, while the other handles are made anew each time.
VisualObjectControl::VisualObjectControl(const std::shared_ptr<TimelineObject>& object,
                                         const std::shared_ptr<ControlManager>& manager)
    : Control(manager, object, object->ID(), object->DataType(), 1001, 600)
    , m_motionPath(std::make_shared<MotionPathControl>(object, manager))
{
}

VisualObjectControl::~VisualObjectControl()
{
    m_textEdits.clear();
    m_motionPath.reset();
}

std::shared_ptr<VisualObjectControl> VisualObjectControl::Create(const std::shared_ptr<TimelineObject>& object,
                                                                 const std::shared_ptr<ControlManager>& manager)
{
    // The children are built only after a shared pointer owns the control. A control constructed
    // directly has none until update is called.
    auto control = std::make_shared<VisualObjectControl>(object, manager);
    control->update();
    return control;
}

void VisualObjectControl::update()
{
    // This must come before the early returns below, since each of them relies on the child list
    // being empty already.
    RemoveAllChildren();
    if (!Animation() || !Animation()->isAlive())
        return;
    const auto clip = ClipOf(*this);
    const auto proxy = TimelineProxy();
    const auto manager = Manager();
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!model || !manager)
        return;
    if (IsTrackLocked(*model, clip->ParentTrackID()))
        return;
    const int kind = static_cast<int>(clip->SourceKind());
    if (proxy->ToolModeCode() == kTextTool) {
        // Fields from an earlier refresh are attached again rather than rebuilt, so an edit in
        // progress survives a refresh. Only their selection state is brought up to date.
        if (!m_textEdits.empty()) {
            for (const auto& edit : m_textEdits) {
                AddChild(edit);
                edit->updateSelection();
            }
            return;
        }
        // Of the clips that show an asset only templates get fields, one per published text. A
        // text clip gets a single field on the clip itself, and other kinds get nothing while the
        // text tool is on.
        if (kind == 0) {
            const auto asset = std::dynamic_pointer_cast<ledra::AssetVisualObject>(clip);
            if (asset && asset->IsTemplate())
                AddTemplateFields();
        } else if (kind == 1) {
            auto edit = TextEditControl::Create(Object(), manager);
            edit->self = edit;
            m_textEdits.push_back(edit);
            AddChild(edit);
        }
        return;
    }
    // Reached only with another tool active, so this ends the life of the text fields. The next
    // switch to the text tool builds them from the clip's state at that time.
    m_textEdits.clear();
    const auto masks = SelectedMasksInLayer(model, ObjectId());
    // Selected masks take over the clip: both mask cases return before the effect, transform and
    // origin controls are added. One mask gets its own bounding box, two or more share a single
    // outline control.
    if (masks.size() == 1) {
        const auto& mask = *masks.begin();
        // A path with fewer than two points spans no box, so such a mask leaves the clip without
        // children.
        if (mask->Path() && mask->Path()->Points().Count() >= 2)
            AddChild(MaskBoundingBoxControl::Create(mask, Object(), manager));
        return;
    }
    if (masks.size() >= 2) {
        AddChild(MaskOutlineControl::Create(Object(), manager));
        return;
    }
    const auto effects = SelectedDazezovOfVisualObject(model, ObjectId());
    bool withOrigin = true;
    // An effect control appears only when exactly one effect is selected. Unless that effect is a
    // behaviour it also hides the origin; with no effect or with several, the origin stays.
    if (effects.size() == 1) {
        const auto& effect = *effects.begin();
        AddChild(Effect2DControl::Create(Object(), manager, effect));
        withOrigin = effect->EffectCategory() == ledra::EffectInstance::CategoryBehavior;
    }
    if (kind == 0 || kind == 2)
        AddChild(ControlFactory::Create(1005, Object(), manager));
    else if (kind == 1)
        AddChild(ControlFactory::Create(1027, Object(), manager));
    AddChild(ControlFactory::Create(1021, Object(), manager));
    if (withOrigin)
        AddChild(std::make_shared<OriginControl>(Object(), manager));
    if (proxy->ActiveViewStateConst().showMotionPath) {
        // The kept control has not followed the clip's selection since it was last shown, so the
        // state is copied before it is attached.
        m_motionPath->setSelected(isSelected());
        AddChild(m_motionPath);
    }
}

// Expects m_textEdits to be empty: the ring is closed from the last entry of that list to the
// first field made in this call. The caller checks this before it calls.
void VisualObjectControl::AddTemplateFields()
{
    const auto clip = std::dynamic_pointer_cast<ledra::AssetVisualObject>(ClipOf(*this));
    const auto proxy = TimelineProxy();
    const auto model = proxy ? proxy->Model() : nullptr;
    const auto project = model ? model->Project() : nullptr;
    if (!clip || !project)
        return;
    const auto shot = std::dynamic_pointer_cast<ledra::CompositionAsset>(project->Assets().GetByID(clip->AssetID()));
    if (!shot)
        return;
    const auto manager = Manager();
    std::shared_ptr<TextEditControl> first, previous;
    for (const auto& property : shot->Template().PublishedProperties()) {
        if (property.Type() != 0 || property.LayerAttribute() != 1)
            continue;
        const auto layer = shot->FindLayerByID(property.LayerID());
        // Published properties of a missing or non-text layer are skipped.
        if (!layer || static_cast<int>(layer->Type()) != 6)
            continue;
        // The field's handle points to the layer inside the shot, not to the clip, so the clip in
        // the sequence has to be given to the field separately below.
        auto handle = std::make_shared<TimelineObject>(TimelineObject::Object(layer));
        auto edit = TextEditControl::Create(handle, manager);
        edit->self = edit;
        if (!first)
            first = edit;
        if (previous) {
            previous->next = edit;
            edit->previous = previous;
        }
        edit->clip = clip;
        edit->editedClip = clip;
        m_textEdits.push_back(edit);
        AddChild(edit);
        previous = edit;
    }
    // Closes the ring: for fields A, B and C the loop linked A to B and B to C, and this adds C to
    // A in both directions. A single field is left unlinked rather than linked to itself.
    if (m_textEdits.size() >= 2) {
        m_textEdits.back()->next = first;
        first->previous = m_textEdits.back();
    }
}

void VisualObjectControl::onFieldChange(const common::FieldChangeMsg& message)
{
    // Only these fields affect which children are shown. Others are ignored, as a rebuild throws
    // away the current handles.
    switch (message.field) {
    case 1203:
    case 1709:
    case 2251:
    case 2252:
    case 2255:
    case 2501: update(); break;
    default: break;
    }
}

namespace {

// Asks the children in list order and stops at the first that takes the click, so at most one
// child acts on it. Returns false when none does.
template <typename F>
bool HandToChildren(const std::vector<std::shared_ptr<Control>>& children, F&& call)
{
    // A copy: the child may rebuild its parent's children while it handles the click.
    const auto list = children;
    for (const auto& child : list) {
        if (!child->isActive())
            continue;
        // The copied list also keeps the child alive through the call, so releasing it afterwards
        // works even if the parent has dropped it meanwhile.
        child->SetPressed(true);
        const bool taken = call(*child);
        child->SetPressed(false);
        if (taken)
            return true;
    }
    return false;
}

} // namespace

bool VisualObjectControl::mouseDoubleClick(const MouseState& state)
{
    return HandToChildren(Children(), [&](Control& child) { return child.mouseDoubleClick(state); });
}

bool VisualObjectControl::mouseTripleClick(const MouseState& state)
{
    return HandToChildren(Children(), [&](Control& child) { return child.mouseTripleClick(state); });
}

void VisualObjectControl::updateSelection()
{
    const auto clip = ClipOf(*this);
    const auto proxy = TimelineProxy();
    const auto timeline = proxy ? std::dynamic_pointer_cast<common::TimelineModel>(proxy->Model()) : nullptr;
    bool selected = false;
    if (timeline) {
        const auto owners = common::DataUtilities::SelectionOwningVisualObjects(timeline, ObjectId());
        // With a timeline model the clip counts as selected when it is among the owners of the
        // selection. Without any model it counts as unselected.
        selected = owners.count(clip) != 0;
    } else if (const auto model = proxy ? proxy->Model() : nullptr) {
        // A model without tree rows: the clip's own selection.
        selected = model->Selection().value(1203).contains(ObjectId());
    }
    const auto visual = std::dynamic_pointer_cast<ledra::VisualObject>(clip);
    if (!selected && visual && !visual->SubSelectionID().IsNull())
        visual->SetSubSelectionID(qvtl::QvID::Null());
    // The state is set before the rebuild because update hands isSelected on to the motion path
    // control.
    setSelected(selected);
    update();
}

} // namespace kesp::ui::viewer
