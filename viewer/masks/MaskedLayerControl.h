#pragma once

#include "viewer/controls/Control.h"

#include <memory>
#include <set>
#include <vector>

namespace kesp::ledra {
class Mask;
}

namespace kesp::ui::viewer {

class MaskControl;

/// The masks that own the model's selected rows (each selected row walked up to its mask); a
/// null `compositionId` takes every composition, another keeps the masks of rows under it.
std::set<std::shared_ptr<ledra::Mask>> SelectionOwningMasks(const std::shared_ptr<TimelineProxy>& proxy,
                                                            const qvtl::QvID& compositionId);

/// With a mask tool, the invisible control of one maskable layer (or, as MaskedObjectControl, of
/// one visual clip) that follows the selection: while this object alone is selected with one of
/// its masks it holds that mask's MaskControl (kept while the same mask stays selected); while
/// several objects or several masks are selected it holds the mask outline; otherwise nothing.
/// Never hit and draws nothing itself.
class MaskedLayerControl : public Control {
public:
    MaskedLayerControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager,
                       int controlType = 1028);
    ~MaskedLayerControl() override;

    void updateSelection() override;
    void RebuildChildren();

    const std::shared_ptr<Control>& OutlineControl() const { return m_outline; }
    const std::shared_ptr<MaskControl>& CurrentMaskControl() const { return m_maskControl; }

protected:
    /// The identifiers of the selected owners of this kind (layers here, clips for the object control).
    virtual std::vector<qvtl::QvID> SelectedOwners() const;

private:
    std::shared_ptr<Control> m_outline;
    std::shared_ptr<MaskControl> m_maskControl;
};

/// The same for a visual clip of an editing sequence.
class MaskedObjectControl : public MaskedLayerControl {
public:
    MaskedObjectControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager);

protected:
    std::vector<qvtl::QvID> SelectedOwners() const override;
};

} // namespace kesp::ui::viewer
