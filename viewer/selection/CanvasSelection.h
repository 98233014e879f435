#pragma once

#include "qvtl/QvID.h"
#include "qvtl/QvList.h"

#include <QRect>

#include <memory>
#include <string>

namespace kesp::ui::viewer {

class ControlManager;
class TimelineProxy;
struct MouseState;

// Selection on the canvas. Every change notifies the proxy's model with a SelectionChangedMsg
// (primary kind 1000, null primary identifier). Points and rectangles are view device pixels.
// GUI thread only.

/// Points the document's picking engine at the proxy's timeline at its playhead, seen through
/// the view's camera; false without a document or timeline.
bool PreparePicking(const std::shared_ptr<TimelineProxy>& proxy);

/// The objects the picking engine finds inside the rectangle that have a selectable row, in the
/// engine's order (top-most first).
qvtl::QvList<qvtl::QvID> GetSelectedLayers(const std::shared_ptr<TimelineProxy>& proxy, const QRect& rect);
/// A plain selection of an object that is not selected yet deselects everything first; one that
/// is selected keeps the rest and drops the keyframe selection. Selecting a keyframe that is
/// already selected sends nothing.
void AddToSelection(const std::shared_ptr<TimelineProxy>& proxy, int kind, const qvtl::QvID& id, bool additive);
/// Nothing for an identifier without a row; in the text tool only text objects take part.
void SelectObject(const std::shared_ptr<TimelineProxy>& proxy, const qvtl::QvID& id, bool additive);
/// The press selection: true when the press picked something (written to out).
bool SelectAtPoint(const std::shared_ptr<TimelineProxy>& proxy, const std::shared_ptr<ControlManager>& manager,
                   const MouseState& mouse, qvtl::QvID& out);
/// A click with nothing under it deselects everything (and answers false).
bool ClickSelect(const std::shared_ptr<TimelineProxy>& proxy, const std::shared_ptr<ControlManager>& manager,
                 const MouseState& mouse);
/// Replaces the selection by what the band meets, only when that list (in order) differs from
/// the previous step's.
bool RubberBandSelect(const std::shared_ptr<TimelineProxy>& proxy, const std::shared_ptr<ControlManager>& manager,
                      const QRect& band);
/// Forgets the previous rubber-band result (a new band starts from nothing).
void ResetRubberBandResult();
/// An object counts as selected when it or anything under it is selected.
bool IsObjectSelected(const qvtl::QvID& id, int kind, const std::shared_ptr<TimelineProxy>& proxy);
bool HasSingleSelectedObject(int kind, const std::shared_ptr<TimelineProxy>& proxy);
bool HasSelectedChild(int kind, const qvtl::QvID& objectId, const std::shared_ptr<TimelineProxy>& proxy);
bool IsPropertySelected(const std::string& suffix, const qvtl::QvID& objectId,
                        const std::shared_ptr<TimelineProxy>& proxy);
/// The object under a view point at the model's current frame; null when none.
qvtl::QvID ObjectIdAtPoint(const std::shared_ptr<TimelineProxy>& proxy, int x, int y);

/// The 10 x 10 rectangle around a view point used by clicks.
QRect PickRect(int x, int y);

} // namespace kesp::ui::viewer
