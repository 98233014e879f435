#include "viewer/tools/EditingToolModes.h"

#include "commands/InsertMaskCmd.h"
#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/SelectionChangedMsg.h"
#include "common/TimelineModel.h"
#include "engines/kivo/IntegerEditorWidget.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/TimelineObject.h"
#include "viewer/TimelineProxy.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/Control.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/MouseState.h"
#include "viewer/controls/PropertyModifier.h"
#include "viewer/masks/MaskShapeWidget.h"

#include <QMenu>

#include <algorithm>
#include <cmath>

namespace kesp::ui::viewer {

namespace {

constexpr int kSequenceProxy = 0;
constexpr int kCompositionProxy = 1;
constexpr int kLayerProxy = 2;

} // namespace

std::map<int, int> MaskToolControlTypes(int proxyKind)
{
    switch (proxyKind) {
    case kCompositionProxy: return {{1500, 1028}, {1501, 1028}, {1504, 1028}, {1506, 1028}, {1507, 1028}};
    case kLayerProxy: return {{1500, 1028}};
    case kSequenceProxy: return {{1203, 1029}};
    default: return {};
    }
}

MaskToolMode::MaskToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                           const std::shared_ptr<QObject>& delegate)
    : ToolMode(proxy, mode, QCursor(Qt::ArrowCursor), QCursor(Qt::ArrowCursor))
    , m_delegate(delegate)
{
}

std::map<int, int> MaskToolMode::DefaultControlTypes() { return MaskToolControlTypes(TimelineProxy()->ProxyType()); }

bool MaskToolMode::MousePress(MouseState& state)
{
    if (Manager()->MousePress(state, qvtl::QvID::Null()))
        emit RefreshView();
    return true;
}

bool MaskToolMode::MouseMove(MouseState& state)
{
    const bool handled = Manager()->MouseMove(state);
    if (handled)
        emit RefreshView();
    if (handled || !state.bandActive)
        return handled;
    // The marquee adds the point controls it covers to the path-point selection.
    const auto proxy = TimelineProxy();
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!model)
        return false;
    QList<qvtl::QvID> ids;
    for (const auto& control : Manager()->ControlsOfType(1032, ControlManager::FilterActive))
        if (control->MarqueeSelectable() && control->intersectsRect(state.bandRect))
            ids << control->ObjectId();
    QHash<int, QList<qvtl::QvID>> selection = model->Selection();
    auto& points = selection[1602];
    bool changed = false;
    for (const auto& id : ids)
        if (!points.contains(id)) {
            points << id;
            changed = true;
        }
    if (changed) {
        common::SelectionChangedMsg message(selection, 1602, ids.front(), 0, 0);
        model->Notify(message);
    }
    return changed;
}

bool MaskToolMode::MouseRelease(MouseState& state)
{
    if (Manager()->MouseRelease(state)) {
        emit RefreshView();
        return true;
    }
    if (!state.bandActive && state.releaseButton == Qt::RightButton) {
        auto control = Manager()->ControlAt(state.x, state.y, ControlManager::FilterActive);
        if (QMenu* menu = control ? control->contextMenu() : nullptr) {
            menu->exec(QCursor::pos());
            return true;
        }
    }
    return false;
}

bool MaskToolMode::MouseDoubleClick(MouseState& state)
{
    if (!Manager()->MouseDoubleClick(state))
        return false;
    emit RefreshView();
    return true;
}

bool MaskToolMode::MouseWheel(MouseState&, int) { return false; }
bool MaskToolMode::AcceptsRubberBand() { return true; }

} // namespace kesp::ui::viewer
