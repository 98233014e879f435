/*
 * Keeps the mask-editing children of one timeline object in step with the selection. A selection
 * update asks the virtual SelectedOwners for the ids of the layers or clips that own selected
 * rows; the number of ids, then the number of selected masks, picks between no child, a mask
 * control and the outline. The outline is made once with the control and reused, whereas a mask
 * control is made for one mask and dropped when the choice changes. The clip variant swaps the
 * owner query and inherits the rest.
 */
#include "viewer/masks/MaskedLayerControl.h"

#include "common/DataUtilities.h"
#include "common/TimelineModel.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/ObjectChildControls.h"
#include "viewer/controls/SelectedParts.h"
#include "viewer/masks/MaskControl.h"
#include "viewer/masks/MaskOutlineControl.h"

#include <algorithm>

namespace kesp::ui::viewer {

namespace {

// Gives null when the control has no proxy, the proxy has no model, or the model is of another
// type; the callers here read null as nothing selected.
std::shared_ptr<common::TimelineModel> ModelOf(const Control& control)
{
    const auto proxy = control.TimelineProxy();
    return std::dynamic_pointer_cast<common::TimelineModel>(proxy ? proxy->Model() : nullptr);
}

} // namespace

std::set<std::shared_ptr<ledra::Mask>> SelectionOwningMasks(const std::shared_ptr<TimelineProxy>& proxy,
                                                            const qvtl::QvID& compositionId)
{
    if (!proxy || !proxy->Model())
        return {};
    return SelectedMasksInLayer(proxy->Model(), compositionId);
}

// The outline is made in the initialiser list because RebuildChildren in the body may add it at
// once.
MaskedLayerControl::MaskedLayerControl(const std::shared_ptr<TimelineObject>& object,
                                       const std::shared_ptr<ControlManager>& manager, int controlType)
    : Control(manager, object, object->ID(), object->DataType(), controlType, 612)
    , m_outline(MaskOutlineControl::Create(object, manager))
{
    RebuildChildren();
}

MaskedLayerControl::~MaskedLayerControl() = default;

std::vector<qvtl::QvID> MaskedLayerControl::SelectedOwners() const
{
    std::vector<qvtl::QvID> ids;
    if (const auto model = ModelOf(*this))
        for (const auto& layer : common::DataUtilities::SelectionOwningLayers(model, qvtl::QvID::Null()))
            ids.push_back(layer->ID());
    return ids;
}

// The selected flag asks whether this object is among the owners, however many there are, while
// the children depend on the count too.
void MaskedLayerControl::updateSelection()
{
    const auto owners = SelectedOwners();
    setSelected(std::find(owners.begin(), owners.end(), ObjectId()) != owners.end());
    RebuildChildren();
}

void MaskedLayerControl::RebuildChildren()
{
    const auto owners = SelectedOwners();
    if (owners.empty()) {
        RemoveAllChildren();
        m_maskControl.reset();
        return;
    }
    // Tested before this object's id is looked at: with layers A and B selected, the control of a
    // third layer C takes the outline as well.
    if (owners.size() >= 2) {
        RemoveAllChildren();
        m_maskControl.reset();
        if (m_outline)
            m_outline->updateSelection();
        AddChild(m_outline);
        return;
    }
    if (*owners.begin() != ObjectId()) {
        m_maskControl.reset();
        RemoveAllChildren();
        return;
    }
    const auto masks = SelectionOwningMasks(TimelineProxy(), qvtl::QvID::Null());
    if (masks.size() == 1) {
        const auto& mask = *masks.begin();
        // The same mask keeps its control with its children and any edit in progress; a control
        // whose mask is gone is replaced like one of another mask.
        if (m_maskControl && m_maskControl->Mask() == mask)
            return;
        m_maskControl = std::make_shared<MaskControl>(Object(), Manager(), mask);
        RemoveAllChildren();
        AddChild(m_maskControl);
        return;
    }
    // One owner, but not exactly one mask: with none the control stays empty, with two or more it
    // shows the outline.
    m_maskControl.reset();
    RemoveAllChildren();
    if (masks.size() >= 2) {
        AddChild(m_outline);
        if (m_outline)
            m_outline->updateSelection();
    }
}

MaskedObjectControl::MaskedObjectControl(const std::shared_ptr<TimelineObject>& object,
                                         const std::shared_ptr<ControlManager>& manager)
    : MaskedLayerControl(object, manager, 1029)
{
    // The base rebuilt with the layer rule while this part was not made yet.
    RebuildChildren();
}

std::vector<qvtl::QvID> MaskedObjectControl::SelectedOwners() const
{
    std::vector<qvtl::QvID> ids;
    if (const auto model = ModelOf(*this))
        for (const auto& clip : common::DataUtilities::SelectionOwningVisualObjects(model, qvtl::QvID::Null()))
            ids.push_back(clip->ID());
    return ids;
}

} // namespace kesp::ui::viewer
