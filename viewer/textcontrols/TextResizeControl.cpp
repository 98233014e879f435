/*
 * Draws a square handle at a paragraph text box's corner of greatest x and least y, and resizes
 * the box by dragging it. A press remembers the two stored edges and stops keys from reaching the
 * text; each drag writes the new edges straight into the box and notifies the model; the release
 * gives the keys back and records the change as commands. Press, drag and release therefore depend
 * on each other in that order. For text that is not a paragraph the handle is neither drawn nor
 * hit.
 */
#include <GL/glew.h>

#include "viewer/textcontrols/TextResizeControl.h"

#include "commands/SetFieldCmd.h"
#include "common/CommandTransaction.h"
#include "common/CommonModel.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "engines/ledra/text/TextBox.h"
#include "render/TimelineProxy.h"
#include "text/commands/TextParagraphCmd.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/LineBatch.h"
#include "viewer/controls/MouseState.h"
#include "viewer/textcontrols/TextEditControl.h"

#include <QCoreApplication>
#include <QCursor>

#include <cmath>
#include <stdexcept>

namespace kesp::ui::viewer {

// The parent must not be null, since its object is read for the base class. It is held weakly
// because the parent owns this handle; a strong pointer back would keep both alive.
TextResizeControl::TextResizeControl(const std::shared_ptr<TextEditControl>& parent,
                                     const std::shared_ptr<ledra::TextBox>& box,
                                     const std::shared_ptr<ControlManager>& manager)
    : Control(manager, parent->Object(), parent->Object()->ID(), parent->Object()->DataType(), 1026, 402)
    , m_parent(parent)
    , m_box(box)
{
    SetExistViews({0, 1, 2, 3, 4, 5, 6, 7, 8});
    SetDrawViews({0, 1, 2, 3, 4, 5, 6, 7, 8});
    SetCursor(QCursor(Qt::SizeFDiagCursor));
}

void TextResizeControl::SetHandleSizes(int normal, int large)
{
    m_normalSize = normal;
    m_largeSize = large;
}

// False for a null box as well, so code that has passed this test may use `m_box` without checking
// it again.
bool TextResizeControl::IsParagraph() const { return m_box && m_box->Mode() == ledra::TextBox::TextMode_Paragraph; }

// Built from the box's stored edges at the current transform, so the handle follows the pointer as
// a drag changes them.
QPointF TextResizeControl::HandlePosition() const
{
    if (!m_box)
        return {};
    const Matrix4f m = Animation() ? Animation()->worldTransform() : Matrix4f();
    return ObjectToView(m.TransformPoint(Point3{m_box->MaxX(), m_box->MinY(), 0.0f}));
}

int TextResizeControl::DrawnSize() const { return IsHovered() || IsPressed() ? m_largeSize : m_normalSize; }

void TextResizeControl::paintGL()
{
    if (!isActive() || !IsParagraph())
        return;
    const float s = float(DrawnSize());
    const QPointF at = HandlePosition();
    // Flooring the position first keeps the square on steady pixels: with size 8 and a handle at x
    // = 100.7 it spans 96 to 104.
    const float x = std::floor(float(at.x())) - s / 2;
    const float y = std::floor(float(at.y())) - s / 2;
    const QPointF view[4] = {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}};
    LineBatch batch(TimelineProxy(), Manager());
    for (const QPointF& corner : view) {
        const QPointF gl = GLToWidgetPoint(corner);
        batch.AddPoint({float(gl.x()), float(gl.y())});
    }
    if (IsHovered() || IsPressed()) {
        FillStyle fill;
        // Red and green are set just for a box outside editing mode; while editing, the fill keeps
        // `FillStyle`'s own colour.
        if (!m_box->IsEditingMode()) {
            fill.r = 0.25f;
            fill.g = 0.5f;
        }
        fill.primitive = GL_TRIANGLE_FAN;
        batch.DrawFilled(fill);
    }
    LineStyle line;
    line.lineWidth = float(TimelineProxy() ? TimelineProxy()->DevicePixelRatio() : 1.0);
    line.r = 0.25f;
    line.g = 0.5f;
    line.b = 1.0f;
    line.primitive = 2;
    batch.Draw(line);
}

// The large size counts even while the small square is drawn, so growing under the pointer does
// not change the area hit. The far edges are excluded: with a large size of 12 and a handle at x =
// 100.7, pixels 94 to 105 hit and 106 misses.
bool TextResizeControl::hitTest(int x, int y)
{
    if (!IsParagraph())
        return false;
    const QPointF at = HandlePosition();
    const double left = std::floor(at.x()) - m_largeSize / 2.0;
    const double top = std::floor(at.y()) - m_largeSize / 2.0;
    return x >= left && x < left + m_largeSize && y >= top && y < top + m_largeSize;
}

bool TextResizeControl::mousePress(const MouseState& state)
{
    if (!hitTest(state.x, state.y))
        return false;
    if (const auto parent = m_parent.lock())
        parent->SetKeysToText(false);
    // The stored edges, not the laid-out ones: undo must give the box back exactly.
    m_startMaxX = m_box->MaxX();
    m_startMinY = m_box->MinY();
    return true;
}

bool TextResizeControl::mouseDrag(const MouseState& state)
{
    if (!IsParagraph())
        return false;
    float point[2] = {0.0f, 0.0f};
    try {
        // A pointer that cannot be mapped into the text plane, by a false result or an exception,
        // leaves the box as it was, but the drag still counts as handled.
        if (!ViewToObject(state.x, state.y, point))
            return true;
    } catch (const std::runtime_error&) {
        return true;
    }
    // Keeps the box from collapsing or turning inside out. Either edge out of range drops the
    // whole move: with MinX 0 and MaxY 100, a pointer at (50, 120) changes neither edge, though 50
    // alone would be fine.
    if (point[0] <= m_box->MinX() || point[1] >= m_box->MaxY())
        return true;
    // The edges change at once for live feedback, without a command; `mouseRelease` pushes the
    // commands for the whole drag.
    m_box->SetMaxX(point[0]);
    m_box->SetMinY(point[1]);
    if (const auto proxy = TimelineProxy(); proxy && proxy->Model()) {
        common::NotifyTextBoxField(proxy->Model(), m_box, common::FieldTextBoxMaxX);
        common::NotifyTextBoxField(proxy->Model(), m_box, common::FieldTextBoxMinY);
    }
    return true;
}

bool TextResizeControl::mouseRelease(const MouseState&)
{
    if (!IsParagraph())
        return false;
    // Comes before the model check, so the keys return even when nothing can be recorded.
    // `SetKeysToText` lets them through again only if the parent is still editing.
    if (const auto parent = m_parent.lock())
        parent->SetKeysToText(true);
    const auto proxy = TimelineProxy();
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!model)
        return true;
    // Opened before both pushes so that the two edges are grouped under one label.
    common::CommandTransaction transaction(model,
                                           QCoreApplication::translate("TextResizeControl", "Edit Text Clip Region"));
    // The box already holds the new edge by now, so the old value must come from the press: after
    // a drag from 200 to 260 the command gets 260 and 200.
    common::CommonModel::Push(model,
                              new common::SetFieldCmd(model, common::TypeTextBox, m_box, common::FieldTextBoxMaxX,
                                                      m_box->MaxX(), m_startMaxX, nullptr));
    common::CommonModel::Push(model,
                              new common::SetFieldCmd(model, common::TypeTextBox, m_box, common::FieldTextBoxMinY,
                                                      m_box->MinY(), m_startMinY, nullptr));
    return true;
}

} // namespace kesp::ui::viewer
