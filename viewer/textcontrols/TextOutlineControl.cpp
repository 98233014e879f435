/*
 * Outlines the laid-out text of a layer or clip and lets the user drag the object by it. Hit
 * testing and drawing share `ViewCorners`, which takes the text's bounding box from the document's
 * text data and carries it through the object's transform into view coordinates, so the area that
 * reacts matches the frame that is drawn. A press opens the position edit, and the drags after it
 * move the object. The two free functions find the text box and the lock state for either kind of
 * object.
 */
#include <GL/glew.h>

#include "viewer/textcontrols/TextOutlineControl.h"

#include "common/CommonModel.h"
#include "common/application/KespDocument.h"
#include "engines/glarn/text/GlarnTextData.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/text/TextBox.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/HitTests.h"
#include "viewer/controls/LineBatch.h"
#include "viewer/controls/MouseState.h"
#include "viewer/controls/PropertyModifier.h"
#include "viewer/controls/QuadControl.h"
#include "viewer/controls/VisualObjectControl.h"

#include <boost/any.hpp>

#include <stdexcept>
#include <variant>

namespace kesp::ui::viewer {

// A null pointer inside the variant and a layer or clip that is not text both end as null, because
// the dynamic cast yields null for each.
std::shared_ptr<ledra::TextBox> TextBoxOf(const TimelineObject& object)
{
    const auto& held = object.GetObject();
    if (const auto* layer = std::get_if<std::shared_ptr<ledra::AbstractLayer>>(&held)) {
        const auto text = std::dynamic_pointer_cast<ledra::TextLayer>(*layer);
        return text ? text->Text() : nullptr;
    }
    if (const auto* clip = std::get_if<std::shared_ptr<ledra::AbstractSequenceObject>>(&held)) {
        const auto text = std::dynamic_pointer_cast<ledra::TextVisualObject>(*clip);
        return text ? text->Text() : nullptr;
    }
    return nullptr;
}

bool IsTextObjectLocked(const Control& control)
{
    const auto& held = control.Object()->GetObject();
    if (const auto* layer = std::get_if<std::shared_ptr<ledra::AbstractLayer>>(&held))
        return *layer && (*layer)->IsLocked();
    if (const auto* clip = std::get_if<std::shared_ptr<ledra::AbstractSequenceObject>>(&held)) {
        const auto proxy = control.TimelineProxy();
        const auto model = proxy ? proxy->Model() : nullptr;
        // Without a clip or a model there is no track to ask about, and the object counts as
        // unlocked.
        if (!*clip || !model)
            return false;
        // A track that cannot be looked up counts as locked: the outline takes no press then.
        try {
            return IsTrackLocked(*model, (*clip)->ParentTrackID());
        } catch (const boost::bad_any_cast&) {
            return true;
        }
    }
    return false;
}

// The text box is looked up once, here, and kept; the control does not ask the object for it
// again.
TextOutlineControl::TextOutlineControl(const std::shared_ptr<TimelineObject>& object,
                                       const std::shared_ptr<PropertyModifier>& modifier,
                                       const std::shared_ptr<ControlManager>& manager)
    : Control(manager, object, object->ID(), object->DataType(), 1027, 611)
    , m_box(TextBoxOf(*object))
{
    if (modifier)
        AddPropertyModifier(modifier);
    SetExistViews({0, 1, 2, 3, 4, 5, 6, 7, 8});
    SetDrawViews({2, 3, 4, 5, 6, 7, 8});
    SetSelectableByClick(true);
    // The control taken for the object when a pick under the cursor returns it.
    SetPickPreferred(true);
}

// The corners are written after every lookup has succeeded, so on false the caller's array is
// untouched and must not be used.
bool TextOutlineControl::ViewCorners(QPointF corners[4]) const
{
    const auto proxy = TimelineProxy();
    const auto document = proxy ? proxy->Document() : nullptr;
    const auto data = document ? document->TextData() : nullptr;
    QPointF min;
    QPointF max;
    if (!m_box || !data || !data->GetTextBoundingBox(m_box.get(), min, max))
        return false;
    const Matrix4f m = Animation() ? Animation()->worldTransform() : Matrix4f();
    // The corners run around the perimeter, so neighbours share an edge: a box from (0, 0) to
    // (100, 40) gives (0, 0), (100, 0), (100, 40), (0, 40). Swapping two would make the outline
    // cross itself.
    const QPointF plane[4] = {{min.x(), min.y()}, {max.x(), min.y()}, {max.x(), max.y()}, {min.x(), max.y()}};
    const auto mapping = MakeViewMapping();
    for (int i = 0; i < 4; ++i)
        corners[i] = ObjectToView(m.TransformPoint(Point3{float(plane[i].x()), float(plane[i].y()), 0.0f}), mapping);
    return true;
}

// The test uses the transformed quad and not an upright rectangle, so a rotated text is hit by its
// real shape. The lock is checked first, which also keeps `mousePress` from starting an edit on
// locked text.
bool TextOutlineControl::hitTest(int x, int y)
{
    if (IsTextObjectLocked(*this))
        return false;
    QPointF view[4];
    if (!ViewCorners(view))
        return false;
    qvtl::matl::QvPoint<2, float> corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = {float(view[i].x()), float(view[i].y())};
    return QuadContainsPoint(x, y, corners);
}

void TextOutlineControl::Draw(float r, float g, float b, float a)
{
    QPointF view[4];
    if (!ViewCorners(view))
        return;
    LineBatch batch(TimelineProxy(), Manager());
    for (const QPointF& corner : view) {
        // The corners are in view coordinates, but the batch takes converted points, so each one
        // passes through `GLToWidgetPoint` first.
        const QPointF gl = GLToWidgetPoint(corner);
        batch.AddPoint({float(gl.x()), float(gl.y())});
    }
    LineStyle style;
    // The width scales with the screen: a device pixel ratio of 2 gives 3, and without a proxy the
    // ratio counts as 1.
    style.lineWidth = 1.5f * float(TimelineProxy() ? TimelineProxy()->DevicePixelRatio() : 1.0);
    style.r = r;
    style.g = g;
    style.b = b;
    style.a = a;
    style.primitive = 2;
    style.smooth = 1;
    batch.Draw(style);
}

void TextOutlineControl::paintSelected() { Draw(0.25f, 0.5f, 1.0f, 1.0f); }

void TextOutlineControl::paintUnselected() { Draw(1.0f, 1.0f, 1.0f, 0.75f); }

bool TextOutlineControl::mousePress(const MouseState& state)
{
    if (!hitTest(state.x, state.y))
        return false;
    // The edit begins at the animation's current time, or at 0 without an animation. It has to be
    // open before the first drag changes the position.
    PropertyModifier::BeginEdit("position", Animation() ? Animation()->currentTime() : 0, Manager());
    return true;
}

// The hit test is not repeated, so the drag goes on when the pointer leaves the outline.
bool TextOutlineControl::mouseDrag(const MouseState& state)
{
    DragObjectPosition(*this, state);
    return true;
}

} // namespace kesp::ui::viewer
