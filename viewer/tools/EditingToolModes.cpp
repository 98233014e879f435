#include "viewer/tools/EditingToolModes.h"

#include "viewer/TimelineProxy.h"
#include "viewer/controls/ControlManager.h"

namespace kesp::ui::viewer {

TextToolMode::TextToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy)
    : SelectionToolMode(proxy, ToolModeText, QCursor(Qt::IBeamCursor), QCursor(Qt::IBeamCursor))
{
}

std::map<int, int> TextToolMode::DefaultControlTypes()
{
    switch (TimelineProxy()->ProxyType()) {
    case 0: return {{1203, 1001}};
    case 1: return {{1506, 1025}};
    default: return {};
    }
}

bool TextToolMode::IsEditing() const { return false; }

bool TextToolMode::MouseTripleClick(MouseState& state)
{
    if (!Manager()->MouseTripleClick(state))
        return false;
    emit RefreshView();
    return true;
}

MaskShapeToolMode::MaskShapeToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                                     const std::shared_ptr<QObject>& delegate)
    : ToolMode(proxy, mode, QCursor(Qt::ArrowCursor), QCursor(Qt::ArrowCursor))
    , m_delegate(delegate)
{
}

std::map<int, int> MaskShapeToolMode::DefaultControlTypes() { return {}; }
bool MaskShapeToolMode::MouseWheel(MouseState&, int) { return false; }
bool MaskShapeToolMode::ToolButtonDoubleClicked() { return false; }

MaskToolMode::MaskToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                           const std::shared_ptr<QObject>& delegate)
    : ToolMode(proxy, mode, QCursor(Qt::ArrowCursor), QCursor(Qt::ArrowCursor))
    , m_delegate(delegate)
{
}

std::map<int, int> MaskToolMode::DefaultControlTypes() { return {}; }
bool MaskToolMode::MouseDoubleClick(MouseState&) { return false; }
bool MaskToolMode::MouseWheel(MouseState&, int) { return false; }
bool MaskToolMode::AcceptsRubberBand() { return false; }

} // namespace kesp::ui::viewer
