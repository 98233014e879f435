/*
 * Inserts text on a left release that no control handled, or clears the selection when a box is
 * being edited or the view takes no new text. Clicks and drags both end in InsertBox, which maps
 * the canvas position into the world and adds either a layer to the composite shot or a clip to
 * the sequence. Whether editing is going on is not stored: it is found by scanning the control
 * manager's controls on each query. The weakly held signal hub triggers OnTextEditingModeChanged,
 * which answers through the same hub with a begin or end signal.
 */
#include "viewer/tools/TextToolMode.h"

#include "commands/ClipCommands.h"
#include "commands/InsertLayerCmd.h"
#include "common/CommandTransaction.h"
#include "common/CommonModel.h"
#include "common/SelectionChangedMsg.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "composition/CompositionModel.h"
#include "composition/dragdrop/LayerFactory.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "render/TimelineProxy.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"
#include "viewer/controls/Control.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/MouseState.h"
#include "viewer/controls/ObjectChildControls.h"
#include "viewer/geometry/ViewGeometry.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/textcontrols/TextEditContextMenu.h"
#include "viewer/textcontrols/TextEditControl.h"
#include "viewer/view/AbstractIMEControl.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QRectF>

#include <cmath>

namespace kesp::ui::viewer {

namespace {

constexpr int kSequenceProxy = 0;
constexpr int kShotProxy = 1;
constexpr int kVisualClipControl = 1001;
// SelectionControlTypes gives kind 1506 the type 1024; this tool maps it to 1025 instead, the type
// EditControls looks for.
constexpr int kTextEditControl = 1025;
constexpr int kActivePanelKey = 11002;
constexpr int kViewerPanel = 32;

using Point3 = qvtl::matl::QvPoint<3, float>;

/// The editing controls among the manager's controls and, for clip controls, their children.
std::vector<std::shared_ptr<TextEditControl>> EditControls(ControlManager& manager)
{
    std::vector<std::shared_ptr<TextEditControl>> found;
    for (const auto& control : manager.SortedControls(1)) {
        if (control->ControlType() == kTextEditControl) {
            // The type code alone is not relied on: a control whose cast fails is left out, so
            // callers can dereference every entry.
            if (auto edit = std::dynamic_pointer_cast<TextEditControl>(control))
                found.push_back(edit);
        } else if (control->ControlType() == kVisualClipControl) {
            // Only direct children are searched, not deeper levels.
            for (const auto& child : control->Children()) {
                if (child->ControlType() != kTextEditControl)
                    continue;
                if (auto edit = std::dynamic_pointer_cast<TextEditControl>(child))
                    found.push_back(edit);
            }
        }
    }
    return found;
}

bool IsEdited(const TextEditControl& control)
{
    // A control without a box counts as not edited.
    const auto box = control.EditedTextBox();
    return box && box->IsEditingMode();
}

} // namespace

TextToolMode::TextToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy)
    : SelectionToolMode(proxy, ToolModeText, QCursor(Qt::IBeamCursor), QCursor(Qt::IBeamCursor))
{
    // Without a proxy or document m_hub stays empty: nothing is connected, and the closing call
    // returns before it asks for the proxy.
    if (proxy) {
        if (const auto document = proxy->Document())
            m_hub = document->SignalSlotController();
    }
    if (const auto hub = m_hub.lock()) {
        connect(hub.get(), &common::SignalSlotController::SignalTextEditingModeChanged, this,
                &TextToolMode::OnTextEditingModeChanged);
    }
    // The signal announces only later changes, so the state at the moment the tool is created is
    // reported here.
    OnTextEditingModeChanged();
}

TextToolMode::~TextToolMode()
{
    if (const auto hub = m_hub.lock()) {
        // Disconnecting comes before the emit, so that nothing set off by the end signal can call
        // back into this object while it is being destroyed.
        QObject::disconnect(hub.get(), nullptr, this, nullptr);
        emit hub->SignalTextEditingEnd();
    }
}

std::map<int, int> TextToolMode::DefaultControlTypes()
{
    switch (TimelineProxy()->ProxyType()) {
    case kSequenceProxy: return {{1203, kVisualClipControl}};
    case kShotProxy: return {{1506, kTextEditControl}};
    default: return {};
    }
}

bool TextToolMode::MouseMove(MouseState& state)
{
    const bool handled = Manager()->MouseMove(state);
    if (handled)
        emit RefreshView();
    return handled;
}

// The left and right buttons take separate paths. A handled left release does no more than
// repaint, while a right release looks for a context menu even after a control has handled it.
bool TextToolMode::MouseRelease(MouseState& state)
{
    const bool handled = Manager()->MouseRelease(state);
    bool done = handled;
    if (handled) {
        emit RefreshView();
    } else if (state.releaseButton == Qt::LeftButton) {
        auto proxy = TimelineProxy();
        if (!AcceptsRubberBand() || IsTextEditing()) {
            // Beside a box being edited, or in a view that takes no new text: deselect all,
            // which ends in-place editing.
            common::SelectionChangedMsg nothing({}, 1000, qvtl::QvID::Null(), 0, 0);
            proxy->Model()->Notify(nothing);
            Manager()->Refresh();
            return true;
        }
        const double ratio = proxy->DevicePixelRatio() > 0.0 ? proxy->DevicePixelRatio() : 1.0;
        // The request is in logical pixels, so the device position is divided here and multiplied
        // again in InsertText. The cast to int drops fractions: at ratio 2 a release at 301
        // becomes 150 and comes back as 300.
        const TextInsertRequest click{int(state.x / ratio), int(state.y / ratio), 1.0f, 1.0f, true, false};
        const QRect band = state.bandRect;
        // A rectangle dragged up or to the left can have negative sizes, hence the absolute
        // values. With a start distance of 10, a band of 4 by 5 is still a click (9), while 6 by 4
        // (10) makes paragraph text.
        const int manhattan = std::abs(band.width()) + std::abs(band.height());
        if (!state.bandWasActive || manhattan < QApplication::startDragDistance())
            return InsertText(click);
        return InsertParagraphText(state);
    }
    if (state.releaseButton == Qt::RightButton) {
        auto control = Manager()->ControlAt(state.x, state.y, ControlManager::FilterActive);
        const auto object = control ? control->contextMenuObject() : nullptr;
        // qobject_cast gives null for a null object, so a missing control needs no branch of its
        // own. An object of another class is not shown here; the control's QMenu is then tried.
        auto* menu = qobject_cast<AbstractContextMenu*>(object.get());
        if (control && (menu || control->contextMenu())) {
            // The object under the pointer is selected before its menu opens, unless a control
            // already took the release or a band drag has just ended.
            if (!handled && !state.bandWasActive)
                ClickSelect(TimelineProxy(), Manager(), state);
            if (menu)
                menu->Show();
            else
                control->contextMenu()->exec(QCursor::pos());
            done = true;
        }
    }
    return done;
}

bool TextToolMode::MouseTripleClick(MouseState& state)
{
    if (!Manager()->MouseTripleClick(state))
        return false;
    emit RefreshView();
    return true;
}

bool TextToolMode::AcceptsRubberBand()
{
    const int viewType = TimelineProxy()->ActiveViewStateConst().viewType;
    return (viewType == 0 || viewType == 1) && !IsTextEditing();
}

bool TextToolMode::IsTextEditing() const
{
    for (const auto& control : EditControls(*Manager())) {
        if (IsEdited(*control))
            return true;
    }
    return false;
}

std::shared_ptr<AbstractIMEControl> TextToolMode::EditingControl() const
{
    for (const auto& control : EditControls(*Manager())) {
        if (IsEdited(*control))
            return std::dynamic_pointer_cast<AbstractIMEControl>(control);
    }
    return nullptr;
}

bool TextToolMode::InsertText(const TextInsertRequest& request)
{
    // A ratio of zero or less is treated as 1. Both corners passed on are the same point, because
    // InsertBox reads only the first one for point text.
    const double ratio = TimelineProxy()->DevicePixelRatio() > 0.0 ? TimelineProxy()->DevicePixelRatio() : 1.0;
    const double x = request.x * ratio;
    const double y = request.y * ratio;
    return InsertBox(x, y, x, y, request.pointText, request.centred);
}

bool TextToolMode::InsertParagraphText(const MouseState& state)
{
    // The band is already in the units of the mouse record, so no ratio is applied. Its width may
    // be negative: x = 200 with width -50 gives the corners 200 and 150, which InsertBox accepts
    // in either order.
    const QRectF band(state.bandRect);
    return InsertBox(band.x(), band.y(), band.x() + band.width(), band.y() + band.height(), false, false);
}

bool TextToolMode::InsertBox(double x0, double y0, double x1, double y1, bool pointText, bool centred)
{
    const auto proxy = TimelineProxy();
    const auto shotModel = std::dynamic_pointer_cast<composition::CompositionModel>(proxy->Model());
    const auto sequenceModel = std::dynamic_pointer_cast<sequence::SequenceModel>(proxy->Model());
    // The proxy's kind and the model's class must agree, and the composition or sequence must
    // exist; otherwise false is returned before anything is created.
    const bool inShot = proxy->ProxyType() == kShotProxy && shotModel && shotModel->Composition();
    const bool inSequence = proxy->ProxyType() == kSequenceProxy && sequenceModel && sequenceModel->Sequence();
    if (!inShot && !inSequence)
        return false;
    const ledra::AudioVideoSettings settings =
        inShot ? shotModel->Composition()->Settings() : sequenceModel->Settings();
    const int justification = centred ? 1 : (inShot ? shotModel->CurrentJustification() : 0);
    // The text box a new layer gets, for a clip too: its format and paragraph token.
    auto layer = composition::LayerFactory::NewText(settings, justification, 400, 400, pointText ? 0 : 1);
    const auto& box = layer->Text();
    if (centred)
        box->SetVerticalAlignment(1);

    const ViewParameters view = ViewParametersOf(*proxy);
    // A flat world is the plane the view shows; a 3D shot's is seen through its camera.
    const ViewMatrix projection = ViewProjectionOf(*proxy, !proxy->Is3D());
    const auto a = UnprojectPoint(x0, y0, 0.0, view, projection);
    Point3 position;
    float halfWidth = 0.5f;
    float halfHeight = 0.5f;
    if (pointText) {
        // The click is the box's top-left corner; y runs upwards.
        position = Point3{float(a.x) + halfWidth, float(a.y) - halfHeight, float(a.z)};
    } else {
        const auto b = UnprojectPoint(x1, y1, 0.0, view, projection);
        // World corners (100, 300) and (500, 100) give the centre (300, 200) with half sizes 200
        // and 100. The absolute values make the direction of the drag irrelevant. Depth enters the
        // position only, not the size.
        position = Point3{float((a.x + b.x) * 0.5), float((a.y + b.y) * 0.5), float((a.z + b.z) * 0.5)};
        halfWidth = float(std::abs(b.x - a.x) * 0.5);
        halfHeight = float(std::abs(b.y - a.y) * 0.5);
    }
    // The bounds are relative to the box's own centre; the place in the world is carried by the
    // "position" property alone.
    box->SetMinX(-halfWidth);
    box->SetMaxX(halfWidth);
    box->SetMinY(-halfHeight);
    box->SetMaxY(halfHeight);

    if (inSequence) {
        // A clip at the playhead, on the first video track free over its length.
        auto clip = ledra::TextVisualObject::Create(box);
        // A clip's position has two components, so the depth is dropped.
        clip->Properties()->SetStaticValue("position",
                                           ledra::PropertyValue(qvtl::matl::QvPoint<2, float>{position.x, position.y}));
        const int length = common::KespUserPref::SequenceObjectDefaultImageLength();
        const int start = sequenceModel->PlayheadFrame();
        // Opened before the track search, because that search may create a track, which then
        // belongs to the same undo step as the clip.
        common::CommandTransaction transaction(sequenceModel,
                                               QCoreApplication::translate("TextToolMode", "Insert Text Clip"));
        // The search takes the last frame of the clip, the insert command the frame after it:
        // start 30 and length 120 give 149 here and 150 below.
        const auto track =
            sequence::SequenceTools::FindOrCreateFreeVideoTrack(sequenceModel, start, start + length - 1);
        common::CommonModel::Push(sequenceModel,
                                  new common::InsertObjectCmd(sequenceModel, clip, track, start, start + length));
        SelectObject(proxy, clip->ID(), false);
        return true;
    }
    // Position and end frame are set while the layer is still outside the shot, so the insertion
    // is the only command that has to be undone.
    layer->Properties()->SetStaticValue("position", ledra::PropertyValue(position));
    layer->SetEndFrame(settings.FrameCount());
    common::CommonModel::Push(shotModel, new common::InsertLayerCmd(shotModel, layer, shotModel->Composition(), 0));
    SelectObject(proxy, layer->ID(), false);
    return true;
}

void TextToolMode::OnTextEditingModeChanged()
{
    const auto hub = m_hub.lock();
    // The hub is checked first because TimelineProxy() throws for a missing proxy instead of
    // returning null.
    const auto proxy = hub ? TimelineProxy() : nullptr;
    if (!proxy)
        return;
    const auto model = proxy->Model();
    const auto project = model ? model->Project() : nullptr;
    // A project without a stored panel value counts as having another panel active, and then the
    // end signal goes out even if a box is being edited.
    const bool viewerActive = project && project->Metadata().HasIntegerValue(project->ID(), kActivePanelKey)
        && project->Metadata().IntegerValue(project->ID(), kActivePanelKey) == kViewerPanel;
    if (!viewerActive) {
        emit hub->SignalTextEditingEnd();
        return;
    }
    // No earlier report is remembered, so each call that gets this far emits again even when
    // nothing has changed.
    if (auto control = EditingControl())
        emit hub->SignalTextEditingBegin(control);
    else
        emit hub->SignalTextEditingEnd();
}

} // namespace kesp::ui::viewer
