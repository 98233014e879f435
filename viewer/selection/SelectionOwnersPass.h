#pragma once

#include "qvtl/QvID.h"

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kesp::ui::common {
class CommonModel;
}

namespace kesp::ui::viewer {

class TimelineProxy;

/// One pass over many controls that asks, for each, whether its object is selected: while a
/// pass lives on the GUI thread, the owners of one kind of every selected row of a proxy's
/// model are gathered the first time they are asked for and `IsObjectSelected` answers from
/// them, so building or refreshing the controls of a large selection reads the selection once
/// per kind instead of once per control. Likewise the selected rows of a model are sorted by
/// their top-level row once, for the controls that look for what is selected in their layer.
///
/// Nothing may change the selection or the rows while a pass lives. Passes nest: an inner one
/// leaves the outer one in charge. GUI thread only.
class SelectionOwnersPass {
public:
    using IdSet = std::unordered_set<qvtl::QvID, qvtl::QvID::Hash>;

    SelectionOwnersPass();
    ~SelectionOwnersPass();
    SelectionOwnersPass(const SelectionOwnersPass&) = delete;
    SelectionOwnersPass& operator=(const SelectionOwnersPass&) = delete;

    /// The pass in charge, or null when none lives.
    static SelectionOwnersPass* Current();

    /// What `proxy.ObjectIdOfType(s, kind)` gives for every selected row `s` of the proxy's
    /// model (the null identifier among them for rows without such an owner).
    const IdSet& Owners(const TimelineProxy& proxy, int kind);

    /// The selected identifiers of `model` whose rows lie under the top-level row `top`, in the
    /// selection's order.
    const std::vector<qvtl::QvID>& SelectedUnder(const common::CommonModel& model, const qvtl::QvID& top);
    /// The selected identifiers of `model` that have no row, in the selection's order.
    const std::vector<qvtl::QvID>& SelectedWithoutRow(const common::CommonModel& model);

private:
    struct Key {
        const TimelineProxy* proxy;
        int kind;
        bool operator==(const Key& other) const { return proxy == other.proxy && kind == other.kind; }
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const
        {
            return std::hash<const void*>()(key.proxy) * 31u + static_cast<std::size_t>(key.kind);
        }
    };

    struct ModelRows {
        std::unordered_map<qvtl::QvID, std::vector<qvtl::QvID>, qvtl::QvID::Hash> byTop;
        std::vector<qvtl::QvID> withoutRow;
    };
    const ModelRows& RowsOf(const common::CommonModel& model);

    SelectionOwnersPass* m_outer = nullptr;
    std::unordered_map<Key, IdSet, KeyHash> m_owners;
    std::unordered_map<const common::CommonModel*, ModelRows> m_rows;
};

} // namespace kesp::ui::viewer
