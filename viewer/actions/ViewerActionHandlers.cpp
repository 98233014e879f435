// What the viewer's menus and playhead actions do when the user chooses them.

#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "render/TimelineProxy.h"
#include "viewer/FullScreenPreviewWidget.h"
#include "viewer/actions/PreviewSwitch.h"
#include "viewer/actions/ViewerActionRecords.h"

#include <QAction>
#include <QActionGroup>
#include <QColorDialog>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <exception>

namespace kesp::ui::viewer {

namespace {

// A null action or data that is no integer gives 0. That is also a real code (RGB, Local, 8-bit
// Integer), so callers can't tell the two apart.
int Code(const QAction* action)
{
    bool ok = false;
    const int code = action ? action->data().toInt(&ok) : 0;
    return ok ? code : 0;
}

/// A bit-depth item's code as the depth it stands for.
int BitDepthOfItem(int code)
{
    // The plain and the linear item of one depth share a result: codes 1 and 2 both give 1001, 3
    // and 4 both give 1002. Whether colour is linear is not kept here; RefreshBitDepthChecks reads
    // it from the project.
    switch (code) {
    case 1:
    case 2: return 1001;
    case 3:
    case 4: return 1002;
    default: return 1000;
    }
}

// The handlers drop cached frames for an option change only when the active view is of one of
// these two types.
bool IsCameraView(int viewType) { return viewType == 0 || viewType == 1; }

/// The playhead clamped to 0 .. frame count, as the backward steps take it before the model
/// clamps it to its last frame.
int Clamped(long long frame, int frameCount)
{
    // Works in long long so that the caller's subtraction can't overflow an int. From frame 5 a
    // jump back by 10 arrives as -5 and becomes 0.
    return static_cast<int>(std::max<long long>(0, std::min<long long>(frameCount, frame)));
}

} // namespace

// Handles the whole options menu by item code. Qt also emits a parent menu's triggered signal for
// items of its submenus, so the bit-depth, channel and alignment items arrive here too; their
// codes 0 to 5 match no case and lead only to the notification and refresh at the end.
void ViewerActions::OnOptionsTriggered(QAction* action)
{
    if (!d->timelineProxy || !action)
        return;
    try {
        ledra::PanelRenderState::State& state = d->timelineProxy->ActiveViewState();
        ViewOptionsActions& o = d->viewOptions;
        switch (Code(action)) {
        case 1001: {
            const bool checked = action->isChecked();
            // Must come before the assignment below, which would make the old and new values equal
            // and leave the cached frames in place.
            if (checked != state.showFloorPlane && IsCameraView(state.viewType))
                ClearTimelineRenderCache(Model());
            state.showFloorPlane = checked;
            break;
        }
        case 1005: {
            const ledra::KespColor& c = state.renderOptions.backgroundColor;
            // Components outside 0 to 1 are clamped for the dialog, so 1.4 opens as 1.0.
            const QColor initial = QColor::fromRgbF(qBound(0.0f, c.R(false), 1.0f), qBound(0.0f, c.G(false), 1.0f),
                                                    qBound(0.0f, c.B(false), 1.0f));
            QWidget* parent = d->ownerWidget ? d->ownerWidget->window() : nullptr;
            const QColorDialog::ColorDialogOptions options = common::KespUserPref::UseNativeColorPicker()
                ? QColorDialog::ColorDialogOptions()
                : QColorDialog::DontUseNativeDialog;
            const QColor chosen = QColorDialog::getColor(initial, parent, QString(), options);
            // The dialog may have outlived the proxy's binding.
            if (chosen.isValid() && d->timelineProxy) {
                // Fetches the view state again instead of using `state`: getColor runs its own
                // event loop, during which the active view can change. A cancelled dialog returns
                // an invalid colour and leaves the background as it was.
                d->timelineProxy->ActiveViewState().renderOptions.backgroundColor =
                    ledra::KespColor(static_cast<float>(chosen.redF()), static_cast<float>(chosen.greenF()),
                                     static_cast<float>(chosen.blueF()), 1.0f, false);
            }
            break;
        }
        case 1006: state.showCheckerboard = action->isChecked(); break;
        case 1007: state.showMotionTrackingPaths = action->isChecked(); break;
        case 1008: state.showMotionPath = action->isChecked(); break;
        case 1009: state.showEffectControls = action->isChecked(); break;
        case 1010: state.billboardParticles = action->isChecked(); break;
        case 1012:
            if (o.fullScreenPreview) {
                // "None" carries -1, which is still a valid QVariant, so it takes the same path as
                // a real screen: the screen becomes -1 and the preview is then asked to switch on.
                // The screen is set first because the preview stays off without a valid one.
                const QVariant number = action->property("screenNumber");
                if (number.isValid())
                    PreviewSwitch::SetScreen(o.fullScreenPreview, number.toInt());
                PreviewSwitch::SetEnabled(o.fullScreenPreview, number.isValid(), true);
                // Reads the state back instead of assuming success, since the request to switch on
                // may not have taken effect.
                if (o.fullScreenPreviewAction)
                    o.fullScreenPreviewAction->setChecked(PreviewSwitch::IsEnabled(o.fullScreenPreview));
            }
            break;
        default: break;
        }
        // Tested again because the colour dialog's event loop may have cleared the proxy since the
        // check at the top.
        if (!d->timelineProxy)
            return;
        PostTimelineField(1709);
        RefreshViewOptions();
    } catch (const std::exception&) {
    }
}

// Connected to triggered, which setChecked does not emit, so the refreshes and the preview's own
// change signal can update the check without coming back here.
void ViewerActions::OnFullScreenPreviewTriggered(bool checked)
{
    if (d->viewOptions.fullScreenPreview)
        PreviewSwitch::SetEnabled(d->viewOptions.fullScreenPreview, checked, true);
}

void ViewerActions::OnColorChannelTriggered(QAction* action)
{
    if (!d->timelineProxy || !action)
        return;
    try {
        ledra::PanelRenderState::State& state = d->timelineProxy->ActiveViewState();
        const int code = Code(action);
        // Compares with the old channel before it is overwritten; choosing the current channel
        // again keeps the cache.
        if (code != state.colorChannel && IsCameraView(state.viewType))
            ClearTimelineRenderCache(Model());
        state.colorChannel = code;
        PostTimelineField(1707);
        if (d->viewOptions.colorChannels.group) {
            // The group is exclusive, so checking the matching item also unchecks the previous
            // one.
            for (QAction* item : d->viewOptions.colorChannels.group->actions()) {
                if (Code(item) == code)
                    item->setChecked(true);
            }
        }
    } catch (const std::exception&) {
    }
}

void ViewerActions::OnControlsAlignmentTriggered(QAction* action)
{
    if (!d->timelineProxy || !action)
        return;
    try {
        d->timelineProxy->ActiveViewState().controlsAlignment = Code(action);
        PostTimelineField(1706);
        RefreshControlsAlignment();
    } catch (const std::exception&) {
    }
}

void ViewerActions::OnLayoutTriggered(QAction* action)
{
    if (!d->timelineProxy || !action)
        return;
    try {
        ledra::PanelRenderState& panel = d->timelineProxy->PanelState();
        // Reset is recognised by its pointer, so its data value 1000 never reaches SetLayout. It
        // clears the cache every time, while picking a layout does so only when the layout
        // changes.
        if (action == d->layoutActions.resetLayoutAction) {
            ClearTimelineRenderCache(Model());
            panel.ResetLayout(panel.Layout());
        } else {
            const int code = Code(action);
            if (code != panel.Layout())
                ClearTimelineRenderCache(Model());
            panel.SetLayout(code);
        }
        PostTimelineField(1705);
        RefreshLayoutActions();
    } catch (const std::exception&) {
    }
}

// Only a choice made in the menu passes `true`, which marks the depth as an override of the
// project's setting.
void ViewerActions::OnColorBitDepthTriggered(QAction* action)
{
    if (!action || d->viewOptions.colorBitDepth.timelineProxy.expired())
        return;
    ApplyBitDepth(BitDepthOfItem(Code(action)), true);
}

// Writes one depth to each view of the current layout that has a state. With `override` false the
// views take the project's depth, lose their override mark and leave the render cache alone.
void ViewerActions::ApplyBitDepth(int bpc, bool override)
{
    const auto proxy = d->viewOptions.colorBitDepth.timelineProxy.lock();
    if (!proxy)
        return;
    try {
        ledra::PanelRenderState& panel = proxy->PanelState();
        const int layout = panel.Layout();
        const unsigned count = panel.LayoutNumberOfViews();
        for (unsigned position = 0; position < count; ++position) {
            // Positions without a view state are skipped, so ViewState is asked only for states
            // that exist.
            if (!panel.HasViewStateForPosition(layout, position))
                continue;
            ledra::PanelRenderState::State& state = panel.ViewState(panel.ViewStateForPosition(layout, position));
            if (override && bpc != state.renderOptions.bitDepth && IsCameraView(state.viewType))
                ClearTimelineRenderCache(d->viewOptions.colorBitDepth.model.lock());
            state.renderOptions.bitDepth = bpc;
            state.bitDepthOverridden = override;
        }
        // Sent once after the loop, when all the views already hold the new depth.
        proxy->NotifyTimelineFieldChanged(1708);
    } catch (const std::exception&) {
    }
}

// Makes the project's depth the current one, replacing an override in the current layout's views.
// Does nothing if the proxy, document or project is gone.
void ViewerActions::RefreshBitDepthFromProject()
{
    const auto proxy = d->viewOptions.colorBitDepth.timelineProxy.lock();
    const auto document = proxy ? proxy->Document() : nullptr;
    const auto project = document ? document->Project() : nullptr;
    if (!project)
        return;
    const int bpc = project->Settings().ColorBitDepth();
    RefreshBitDepthChecks(bpc);
    ApplyBitDepth(bpc, false);
}

// Shows either the three plain items or the two linear ones, then checks the item for the depth.
// In a linear project, 1001 checks "16-bit Float - Linear Color"; otherwise it checks "16-bit
// Float".
void ViewerActions::RefreshBitDepthChecks(int bpc)
{
    ColorBitDepthActions& depth = d->viewOptions.colorBitDepth;
    const auto proxy = depth.timelineProxy.lock();
    if (!proxy)
        return;
    const auto document = proxy->Document();
    const auto project = document ? document->Project() : nullptr;
    const bool linear = project && project->Settings().UseLinearColor();
    for (QAction* item : {depth.integer8Action.data(), depth.float16Action.data(), depth.float32Action.data()}) {
        if (item)
            item->setVisible(!linear);
    }
    for (QAction* item : {depth.float16LinearAction.data(), depth.float32LinearAction.data()}) {
        if (item)
            item->setVisible(linear);
    }
    QAction* checked = nullptr;
    switch (bpc) {
    case 1000: checked = depth.integer8Action; break;
    case 1001: checked = linear ? depth.float16LinearAction : depth.float16Action; break;
    case 1002: checked = linear ? depth.float32LinearAction : depth.float32Action; break;
    default: break;
    }
    if (checked) {
        checked->setChecked(true);
    } else if (depth.group && depth.group->checkedAction()) {
        // A depth without an item: none stays checked.
        depth.group->checkedAction()->setChecked(false);
    }
}

// Playhead handlers. They act on the model's own frames, also in the layer viewer.

void ViewerActions::OnSetInPoint()
{
    // The model is held weakly, so the playhead handlers do nothing once it is gone.
    if (const auto model = d->playbackActions.model.lock())
        model->SetInPointAtPlayhead();
}

void ViewerActions::OnSetOutPoint()
{
    if (const auto model = d->playbackActions.model.lock())
        model->SetOutPointAtPlayhead();
}

void ViewerActions::OnPlayheadToStart()
{
    if (const auto model = d->playbackActions.model.lock())
        model->SetPlayheadFrame(0, false);
}

void ViewerActions::OnPlayheadToEnd()
{
    // Passes the frame count, one past the last index, and relies on the model to clamp it.
    if (const auto model = d->playbackActions.model.lock())
        model->SetPlayheadFrame(model->Settings().FrameCount(), false);
}

void ViewerActions::OnPlayheadToInPoint()
{
    if (const auto model = d->playbackActions.model.lock())
        model->SetPlayheadFrame(model->InPoint(), false);
}

void ViewerActions::OnPlayheadToOutPoint()
{
    if (const auto model = d->playbackActions.model.lock())
        model->SetPlayheadFrame(model->OutPoint(), false);
}

void ViewerActions::OnNextEditPoint()
{
    if (const auto model = d->playbackActions.model.lock()) {
        // The target is looked up before the guard is taken; the guard then lasts to the end of
        // the block and so covers the move.
        const int frame = model->NextEditPoint(model->PlayheadFrame());
        common::TimelineModel::ReentrancyGuard guard(model);
        model->SetPlayheadFrame(frame, false);
    }
}

void ViewerActions::OnPreviousEditPoint()
{
    if (const auto model = d->playbackActions.model.lock()) {
        const int frame = model->PreviousEditPoint(model->PlayheadFrame());
        common::TimelineModel::ReentrancyGuard guard(model);
        model->SetPlayheadFrame(frame, false);
    }
}

void ViewerActions::OnNextFrame()
{
    // Forward steps leave the range to MovePlayheadBy, while backward steps work out and clamp
    // their target here.
    if (const auto model = d->playbackActions.model.lock())
        model->MovePlayheadBy(1);
}

void ViewerActions::OnJumpForward10()
{
    if (const auto model = d->playbackActions.model.lock())
        model->MovePlayheadBy(10);
}

void ViewerActions::OnPreviousFrame()
{
    // With the playhead at 0 the target is -1, which Clamped turns back into 0.
    if (const auto model = d->playbackActions.model.lock())
        model->SetPlayheadFrame(
            Clamped(static_cast<long long>(model->PlayheadFrame()) - 1, model->Settings().FrameCount()), false);
}

void ViewerActions::OnJumpBackward10()
{
    if (const auto model = d->playbackActions.model.lock())
        model->SetPlayheadFrame(
            Clamped(static_cast<long long>(model->PlayheadFrame()) - 10, model->Settings().FrameCount()), false);
}

} // namespace kesp::ui::viewer
