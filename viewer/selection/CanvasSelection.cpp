/*
 * Turns clicks and rubber bands in a viewer into selections in the timeline model, and answers
 * questions about what is selected there. GetSelectedLayers maps a screen rectangle into the view
 * and asks the document's selector for ids; SelectObject and AddToSelection then build a new map
 * from row kind to ids. That map is a changed copy posted to the model as a message, and later
 * calls read the model's selection again. PreparePicking points the selector at the current
 * content and frame, which the click and band functions do not do themselves. The last band result
 * is the only state kept here between calls.
 */
#include "viewer/selection/CanvasSelection.h"

#include "common/CommonModel.h"
#include "common/SelectionChangedMsg.h"
#include "common/TimelineModel.h"
#include "common/application/KespDocument.h"
#include "common/rows/TreeItem.h"
#include "engines/glarn/GlarnSelect.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/Control.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/MouseState.h"
#include "viewer/geometry/ViewGeometry.h"
#include "viewer/selection/SelectionOwnersPass.h"

#include <QGuiApplication>

#include <boost/any.hpp>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace kesp::ui::viewer {

namespace {

using Selection = QHash<int, QList<qvtl::QvID>>;

// In this tool mode SelectObject accepts only text, and GetSelectedLayers also lets through ids
// that have no row.
constexpr int kTextTool = 1003;

// One list for the whole process, so all viewers share it; RubberBandSelect compares each new band
// result with it.
std::vector<qvtl::QvID>& LastRubberBandResult()
{
    static std::vector<qvtl::QvID> result;
    return result;
}

// Reads the modifiers at the moment of the call, not from the MouseState; either Ctrl or Shift is
// enough.
bool IsAdditive()
{
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    return (modifiers & (Qt::ControlModifier | Qt::ShiftModifier)) != 0;
}

// Gives null for a missing proxy or model, a null id or an id without a row, so callers need a
// single check. A row found here also proves that the proxy has a model.
std::shared_ptr<common::TreeItem> RowOf(const std::shared_ptr<TimelineProxy>& proxy, const qvtl::QvID& id)
{
    const auto model = proxy ? proxy->Model() : nullptr;
    return model && !id.IsNull() ? model->TreeItemForID(id) : nullptr;
}

/// Posts `selection`; `primaryKind` and `primary` name the object the click chose (1000 and a
/// null identifier: none).
void Notify(const std::shared_ptr<TimelineProxy>& proxy, const Selection& selection, int primaryKind = 1000,
            const qvtl::QvID& primary = qvtl::QvID::Null())
{
    const auto model = proxy->Model();
    if (!model)
        return;
    common::SelectionChangedMsg message(selection, primaryKind, primary, 0, 0);
    model->Notify(message);
}

// The range 1500 to 1507 is inclusive, and 2701 is not accepted. This filters only ids from the
// document's selector; ids taken from controls reach SelectObject without it.
bool IsSelectableKind(int kind)
{
    return kind == 1203 || (kind >= 1500 && kind <= 1507) || kind == 2700 || kind == 2702;
}

} // namespace

QRect PickRect(int x, int y) { return QRect(x - 5, y - 5, 10, 10); }

// Needed before a new band: if it gathered the same ids as the previous one, RubberBandSelect
// would report no change and leave the selection as it is.
void ResetRubberBandResult() { LastRubberBandResult().clear(); }

// Ids keep the selector's order, which matters because click callers take the first one. An empty
// list means no hit, no document or no view.
qvtl::QvList<qvtl::QvID> GetSelectedLayers(const std::shared_ptr<TimelineProxy>& proxy, const QRect& rect)
{
    qvtl::QvList<qvtl::QvID> result;
    const int cx = (rect.left() + rect.right()) / 2;
    const int cy = (rect.top() + rect.bottom()) / 2;
    // The absolute value lets a rectangle with swapped edges work. With PickRect at x = 100 the
    // edges are 95 and 104, so cx is 199 / 2 = 99, hx is 5 and the polygon spans 94 to 104 before
    // mapping.
    const int hx = static_cast<int>(std::abs((rect.right() - rect.left() + 1) * 0.5));
    const int hy = static_cast<int>(std::abs((rect.bottom() - rect.top() + 1) * 0.5));
    ViewParameters view = ViewParametersOf(*proxy);
    // Changes only this local copy, so the mapping ignores the view's pixel aspect while the proxy
    // keeps its own.
    view.pixelAspect = 1.0;
    const auto p1 = MapPoint(cx - hx, cy - hy, view);
    const auto p2 = MapPoint(cx + hx, cy + hy, view);
    const std::vector<qvtl::matl::QvPoint<2, double>> polygon{{p1.x, p1.y}, {p1.x, p2.y}, {p2.x, p2.y}, {p2.x, p1.y}};
    const auto document = proxy->Document();
    if (!document || !proxy->View())
        return result;
    std::vector<qvtl::QvID> ids;
    document->Select().Select(proxy->View(), polygon, ids);
    const auto model = proxy->Model();
    for (const qvtl::QvID& id : ids) {
        if (id.IsNull())
            continue;
        const auto row = model ? model->TreeItemForID(id) : nullptr;
        if (!row) {
            if (proxy->ToolModeCode() == kTextTool && proxy->ProxyType() == 0)
                result.PushBack(id);
            continue;
        }
        // The rows of locked objects are disabled: neither a click nor a band picks them.
        if (row->IsEnabled() && IsSelectableKind(row->Kind()))
            result.PushBack(id);
    }
    return result;
}

// Additive calls only ever add: a second additive click on a selected id does not remove it. The
// final message names the id as primary even when the list already held it.
void AddToSelection(const std::shared_ptr<TimelineProxy>& proxy, int kind, const qvtl::QvID& id, bool additive)
{
    const auto model = proxy->Model();
    if (!model)
        return;
    Selection copy = model->Selection();
    const QList<qvtl::QvID> current = copy.value(kind);
    // Kind 2300 lives beside the other kinds: a plain click replaces only the 2300 list and leaves
    // the selected objects alone.
    if (kind == 2300) {
        if (current.contains(id))
            return;
        if (!additive)
            copy[2300].clear();
    } else if (!additive) {
        // A plain click on an id that is already selected keeps the rest of the group. With A and
        // B selected, clicking B posts A and B again with B as primary and drops the 2300 list;
        // clicking C posts an empty selection, then C alone.
        if (current.contains(id)) {
            copy.remove(2300);
        } else {
            Notify(proxy, Selection());
            copy.clear();
        }
    }
    QList<qvtl::QvID>& list = copy[kind];
    if (!list.contains(id))
        list.append(id);
    Notify(proxy, copy, kind, id);
}

// The kind comes from the row, so an id without a row is ignored. Nothing is reported back when
// the text tool refuses an object.
void SelectObject(const std::shared_ptr<TimelineProxy>& proxy, const qvtl::QvID& id, bool additive)
{
    const auto row = RowOf(proxy, id);
    if (!row)
        return;
    const int kind = row->Kind();
    if (proxy->ToolModeCode() == kTextTool) {
        bool text = kind == 1506;
        if (kind == 1203) {
            try {
                // ObjectAs can throw when the stored object has another type; the clip then counts
                // as not being text and stays unselected.
                const auto clip = proxy->Model()->ObjectAs<ledra::AbstractSequenceObject>(id, 1206);
                text = clip && clip->ContentType() == ledra::AbstractSequenceObject::Content_Text;
            } catch (const boost::bad_any_cast&) {
                text = false;
            }
        }
        if (!text)
            return;
    }
    AddToSelection(proxy, kind, id, additive);
}

// A true result means the click was consumed, not that something was selected. `out` is written
// only once an object has been chosen, so the caller should set it beforehand.
bool SelectAtPoint(const std::shared_ptr<TimelineProxy>& proxy, const std::shared_ptr<ControlManager>& manager,
                   const MouseState& mouse, qvtl::QvID& out)
{
    const int viewType = proxy->ActiveViewStateConst().viewType;
    std::vector<std::shared_ptr<Control>> candidates;
    for (const auto& control : manager->SortedControls(0)) {
        const bool listed = control->ExistViews().count(viewType) != 0;
        // A selected control that does not belong to this view type still blocks what follows it
        // in the sorted order: if it is hit and active, the search ends, and only the candidates
        // found earlier remain.
        if (control->isSelected() && !listed) {
            if (control->hitTest(mouse.x, mouse.y) && control->isActive())
                break;
            continue;
        }
        if (listed && control->hitTest(mouse.x, mouse.y) && control->isActive())
            candidates.push_back(control);
    }
    if (candidates.empty())
        return false;
    // Only the front candidate may claim the click; the selection and `out` then stay untouched.
    if (candidates.front()->claimsClick(mouse))
        return true;
    const bool additive = IsAdditive();
    qvtl::QvList<qvtl::QvID> picked = GetSelectedLayers(proxy, PickRect(mouse.x, mouse.y));
    // Each insertion goes to the front, so these objects outrank the selector's hits, and the last
    // control listed ends up first.
    for (const auto& pointLayer : manager->ControlsOfType(1018, ControlManager::FilterActive))
        picked.Insert(0, pointLayer->ObjectId());
    std::shared_ptr<Control> chosen;
    if (!picked.IsEmpty()) {
        const qvtl::QvID id = picked.At(0);
        const auto row = RowOf(proxy, id);
        // These kinds are selected straight from the pick, without going through the candidate
        // controls.
        if (row && (row->Kind() == 2700 || row->Kind() == 2702)) {
            SelectObject(proxy, id, additive);
            out = id;
            return true;
        }
        // There is no break, so the last candidate that matches the first picked id wins. Without
        // a match, the front candidate is used.
        for (const auto& control : candidates) {
            if (control->PickPreferred() && control->ObjectId() == id)
                chosen = control;
        }
    }
    if (!chosen)
        chosen = candidates.front();
    const auto model = proxy->Model();
    // This type is selected without the modifiers, so Ctrl or Shift does not extend the selection.
    if (chosen->ControlType() == 1048) {
        SelectObject(proxy, chosen->ObjectId(), false);
    } else if (chosen->ControlType() == 1025 && proxy->ToolModeCode() == kTextTool
               && !RowOf(proxy, chosen->ObjectId())) {
        // A text box inside a clip: the clip is selected with the box as its sub-selection.
        std::shared_ptr<ledra::VisualObject> visual;
        if (chosen->Object()) {
            if (const auto* clip =
                    std::get_if<std::shared_ptr<ledra::AbstractSequenceObject>>(&chosen->Object()->GetObject()))
                visual = std::dynamic_pointer_cast<ledra::VisualObject>(*clip);
        }
        const auto row = visual ? RowOf(proxy, visual->ID()) : nullptr;
        if (!row)
            return true;
        const int kind = row->Kind();
        // Extending the selection drops a sub-selection that points at another box, but does not
        // make the clicked box the new one.
        if (additive) {
            if (visual->SubSelectionID() != chosen->ObjectId())
                visual->SetSubSelectionID(qvtl::QvID::Null());
            AddToSelection(proxy, kind, visual->ID(), true);
        } else {
            Selection copy = model->Selection();
            if (!copy.value(kind).contains(visual->ID())) {
                Notify(proxy, Selection());
                copy.clear();
            }
            // Set after the empty selection is posted and before the final one, so the clip
            // already carries its box when it is announced as selected. The final message names no
            // primary.
            visual->SetSubSelectionID(chosen->ObjectId());
            QList<qvtl::QvID>& list = copy[kind];
            if (!list.contains(visual->ID()))
                list.append(visual->ID());
            Notify(proxy, copy);
        }
    } else {
        // The control must hold a sequence object that is a VisualObject, otherwise an exception
        // leaves this function. Its sub-selection is cleared even if SelectObject then refuses the
        // clip because of the text tool.
        if (chosen->ControlType() == 1001) {
            const auto& clip = std::get<std::shared_ptr<ledra::AbstractSequenceObject>>(chosen->Object()->GetObject());
            const auto visual = std::dynamic_pointer_cast<ledra::VisualObject>(clip);
            if (!visual)
                throw boost::bad_get();
            visual->SetSubSelectionID(qvtl::QvID::Null());
        }
        SelectObject(proxy, chosen->ObjectId(), additive);
    }
    out = chosen->ObjectId();
    return true;
}

// Controls of type 1000 go before the selector's hits, and the first one that touches the
// rectangle wins. A click on nothing clears the selection, even with Ctrl or Shift held.
bool ClickSelect(const std::shared_ptr<TimelineProxy>& proxy, const std::shared_ptr<ControlManager>& manager,
                 const MouseState& mouse)
{
    const QRect rect = PickRect(mouse.x, mouse.y);
    const bool additive = IsAdditive();
    for (const auto& control : manager->ControlsOfType(1000, ControlManager::FilterSelectableByClick)) {
        if (control->intersectsRect(rect)) {
            SelectObject(proxy, control->ObjectId(), additive);
            return true;
        }
    }
    const auto ids = GetSelectedLayers(proxy, rect);
    if (ids.IsEmpty()) {
        Notify(proxy, Selection());
        return false;
    }
    SelectObject(proxy, ids.At(0), additive);
    return true;
}

// Returns true only when the gathered list differs from the last one, in content or order. An
// empty band right after a reset therefore equals the cleared list and leaves the selection alone.
bool RubberBandSelect(const std::shared_ptr<TimelineProxy>& proxy, const std::shared_ptr<ControlManager>& manager,
                      const QRect& band)
{
    std::vector<qvtl::QvID> list;
    for (const auto& control : manager->SortedControls(0)) {
        if (control->SelectableByClick() && control->intersectsRect(band))
            list.push_back(control->ObjectId());
    }
    for (const qvtl::QvID& id : GetSelectedLayers(proxy, band))
        list.push_back(id);
    std::vector<qvtl::QvID>& last = LastRubberBandResult();
    if (list == last)
        return false;
    last = list;
    // Clears first, then adds one id at a time: two selectable ids give three messages. Each
    // addition starts from the model's current selection, so this relies on Notify having updated
    // the model when it returns. An id gathered twice is still listed once.
    Notify(proxy, Selection());
    for (const qvtl::QvID& id : list)
        SelectObject(proxy, id, true);
    return true;
}

// An object counts as selected when a selected id resolves to it through ObjectIdOfType, not only
// when its own id is in the selection.
bool IsObjectSelected(const qvtl::QvID& id, int kind, const std::shared_ptr<TimelineProxy>& proxy)
{
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!model)
        return false;
    const Selection& selection = model->Selection();
    qvtl::QvID owner = qvtl::QvID::Null();
    int ownerKind = 0;
    // For these two kinds, a selected owner two rows up also counts. If there are fewer than two
    // rows above, no owner is considered.
    if (kind == 1800 || kind == 1801) {
        auto row = model->TreeItemForID(id);
        for (int up = 0; row && up < 2; ++up)
            row = row->Parent();
        if (row) {
            owner = row->ID();
            ownerKind = row->Kind();
        }
    }
    // While a pass is current, its owner sets answer the question and the walk over the whole
    // selection is skipped.
    if (SelectionOwnersPass* pass = SelectionOwnersPass::Current()) {
        if (pass->Owners(*proxy, kind).count(id) != 0)
            return true;
        return !owner.IsNull() && pass->Owners(*proxy, ownerKind).count(owner) != 0;
    }
    for (auto it = selection.cbegin(); it != selection.cend(); ++it) {
        for (const qvtl::QvID& s : it.value()) {
            if (proxy->ObjectIdOfType(s, kind) == id)
                return true;
            if (!owner.IsNull() && proxy->ObjectIdOfType(s, ownerKind) == owner)
                return true;
        }
    }
    return false;
}

// Counts distinct objects, not selected ids: two ids that both resolve to A give true, and a third
// that resolves to B gives false. Ids that resolve to nothing are ignored.
bool HasSingleSelectedObject(int kind, const std::shared_ptr<TimelineProxy>& proxy)
{
    const auto model = proxy->Model();
    if (!model)
        return false;
    std::vector<qvtl::QvID> found;
    const Selection& selection = model->Selection();
    for (auto it = selection.cbegin(); it != selection.cend(); ++it) {
        for (const qvtl::QvID& s : it.value()) {
            const qvtl::QvID id = proxy->ObjectIdOfType(s, kind);
            if (!id.IsNull() && std::find(found.begin(), found.end(), id) == found.end())
                found.push_back(id);
        }
    }
    return found.size() == 1;
}

// Looks only at the selected ids of `kind` and compares the top-level row above each with
// `objectId`.
bool HasSelectedChild(int kind, const qvtl::QvID& objectId, const std::shared_ptr<TimelineProxy>& proxy)
{
    const auto model = proxy->Model();
    if (!model)
        return false;
    for (const qvtl::QvID& s : model->Selection().value(kind)) {
        const auto row = model->TreeItemForID(s);
        const auto top = row ? common::TreeItem::TopLevelItem(row) : nullptr;
        if (top && top->ID() == objectId)
            return true;
    }
    return false;
}

// Matches the row key made of the object's id followed by `suffix`. Selecting a row nested below
// the property counts too, because the search climbs from the selected row through its parents.
bool IsPropertySelected(const std::string& suffix, const qvtl::QvID& objectId,
                        const std::shared_ptr<TimelineProxy>& proxy)
{
    const auto model = proxy->Model();
    if (!model)
        return false;
    const std::string key = objectId.ToStdString() + suffix;
    const Selection& selection = model->Selection();
    for (auto it = selection.cbegin(); it != selection.cend(); ++it) {
        for (const qvtl::QvID& s : it.value()) {
            const auto row = model->TreeItemForID(s);
            const auto top = row ? common::TreeItem::TopLevelItem(row) : nullptr;
            if (!top || top->ID() != objectId)
                continue;
            for (auto item = row; item; item = item->Parent()) {
                if (item->Key() == key)
                    return true;
            }
        }
    }
    return false;
}

// Must run before the selector is queried, so that hits are tested against the content at the
// playhead frame. Returns false without a document or a timeline model.
bool PreparePicking(const std::shared_ptr<TimelineProxy>& proxy)
{
    const auto document = proxy->Document();
    const auto timeline = std::dynamic_pointer_cast<common::TimelineModel>(proxy->Model());
    if (!document || !timeline)
        return false;
    const int frame = timeline->PlayheadFrame();
    if (proxy->ProxyType() == 1) {
        // The any_cast throws if the stored value is not an asset pointer; an asset that is not a
        // composition reaches the selector as null.
        const auto composition =
            boost::any_cast<std::shared_ptr<ledra::AbstractAsset>>(timeline->Object(timeline->ID(), 1404));
        document->Select().SetComposition(std::dynamic_pointer_cast<ledra::CompositionAsset>(composition), frame,
                                          proxy->Camera(), proxy->ActiveViewStateConst().pickFlag);
    } else if (proxy->ProxyType() == 0) {
        const auto project = timeline->Project();
        document->Select().SetSequence(project ? project->Sequence() : nullptr, frame);
    }
    return true;
}

// Reads without changing the selection. It prepares the selector itself and returns the first hit,
// or a null id when preparation fails or nothing is hit; disabled rows are passed over as in a
// click.
qvtl::QvID ObjectIdAtPoint(const std::shared_ptr<TimelineProxy>& proxy, int x, int y)
{
    if (!PreparePicking(proxy))
        return qvtl::QvID::Null();
    const auto ids = GetSelectedLayers(proxy, PickRect(x, y));
    return ids.IsEmpty() ? qvtl::QvID::Null() : ids.At(0);
}

} // namespace kesp::ui::viewer
