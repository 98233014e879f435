/*
 * Caches what the current selection means to a crowd of controls for as long as one pass lives.
 * Owners are kept per proxy and kind, and selected identifiers per model, sorted by top-level row.
 * Both caches fill on the first request and are then returned by reference without looking at the
 * selection again. The pass registered in g_current is the one that callers reach through Current.
 */
#include "viewer/selection/SelectionOwnersPass.h"

#include "common/CommonModel.h"
#include "common/rows/TreeItem.h"
#include "render/TimelineProxy.h"

namespace kesp::ui::viewer {

namespace {

// The pass in charge on the GUI thread.
SelectionOwnersPass* g_current = nullptr;

} // namespace

SelectionOwnersPass::SelectionOwnersPass()
    : m_outer(g_current)
{
    if (!m_outer)
        g_current = this;
}

SelectionOwnersPass::~SelectionOwnersPass()
{
    // An inner pass never registered itself, so its end must leave the outer registration alone.
    if (g_current == this)
        g_current = nullptr;
}

SelectionOwnersPass* SelectionOwnersPass::Current() { return g_current; }

const SelectionOwnersPass::IdSet& SelectionOwnersPass::Owners(const TimelineProxy& proxy, int kind)
{
    const auto [found, inserted] = m_owners.try_emplace(Key{&proxy, kind});
    IdSet& owners = found->second;
    // A set gathered while the proxy had no model stays empty for the rest of the pass, since
    // later requests return here.
    if (!inserted)
        return owners;
    const auto model = proxy.Model();
    if (!model)
        return owners;
    const auto& selection = model->Selection();
    for (auto it = selection.cbegin(); it != selection.cend(); ++it)
        for (const qvtl::QvID& s : it.value())
            owners.insert(proxy.ObjectIdOfType(s, kind));
    return owners;
}

const SelectionOwnersPass::ModelRows& SelectionOwnersPass::RowsOf(const common::CommonModel& model)
{
    const auto [found, inserted] = m_rows.try_emplace(&model);
    ModelRows& rows = found->second;
    if (!inserted)
        return rows;
    const auto& selection = model.Selection();
    for (auto it = selection.cbegin(); it != selection.cend(); ++it) {
        for (const qvtl::QvID& s : it.value()) {
            const auto row = model.TreeItemForID(s);
            if (!row) {
                rows.withoutRow.push_back(s);
                continue;
            }
            // A row without a top-level item is filed in neither list.
            if (const auto top = common::TreeItem::TopLevelItem(row))
                rows.byTop[top->ID()].push_back(s);
        }
    }
    return rows;
}

const std::vector<qvtl::QvID>& SelectionOwnersPass::SelectedUnder(const common::CommonModel& model,
                                                                  const qvtl::QvID& top)
{
    // Static, so that the reference returned for a layer without selected rows outlives the call.
    static const std::vector<qvtl::QvID> none;
    const ModelRows& rows = RowsOf(model);
    const auto found = rows.byTop.find(top);
    return found == rows.byTop.end() ? none : found->second;
}

const std::vector<qvtl::QvID>& SelectionOwnersPass::SelectedWithoutRow(const common::CommonModel& model)
{
    return RowsOf(model).withoutRow;
}

} // namespace kesp::ui::viewer
