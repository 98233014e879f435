#pragma once

#include "common/CommonModel.h"
#include "common/CommonModelCmd.h"
#include "common/InsertMsg.h"
#include "common/RemoveMsg.h"
#include "common/rows/TreeItem.h"

#include <functional>
#include <memory>

namespace kesp::ui::common {

/// Replaces one part of a particle object (a shape, a trajectory, a force type) by another part
/// object. Redo installs the new part, undo the part the owner had when the command was built;
/// each time a RemoveMsg goes out for the part taken off and an InsertMsg for the part put on. In
/// a composite shot the new part's row takes over the expansion of the old part's row. Without a
/// model the parts are swapped and nothing is posted.
template <class Owner, class Part>
class ReplacePartCmdT : public CommonModelCmd {
public:
    using Getter = std::function<std::shared_ptr<Part>(const Owner&)>;
    using Setter = std::function<void(Owner&, const std::shared_ptr<Part>&)>;

    ReplacePartCmdT(const std::shared_ptr<CommonModel>& model, QUndoCommand* parent, int kind,
                    std::shared_ptr<Owner> owner, std::shared_ptr<Part> part, Getter get, Setter set)
        : CommonModelCmd(model, parent)
        , m_kind(kind)
        , m_owner(std::move(owner))
        , m_new(std::move(part))
        , m_old(get(*m_owner))
        , m_get(std::move(get))
        , m_set(std::move(set))
    {
    }
    ~ReplacePartCmdT() override
    {
        m_old.reset();
        m_new.reset();
        m_owner.reset();
    }

    void OnRedo() override { Apply(m_new); }
    void OnUndo() override { Apply(m_old); }

    const std::shared_ptr<Part>& NewPart() const { return m_new; }
    const std::shared_ptr<Part>& OldPart() const { return m_old; }

private:
    void Apply(const std::shared_ptr<Part>& part)
    {
        const std::shared_ptr<Part> current = m_get(*m_owner);
        const qvtl::QvID ownerId = m_owner->ID();
        const bool compositeShot = model && model->ModelKind() == CommonModel::ModelCompositeShot;
        // The old row goes with the removal, so it is looked up before.
        std::shared_ptr<TreeItem> oldRow;
        if (compositeShot && current)
            oldRow = model->TreeItemForID(current->ID());
        if (model && current) {
            RemoveMsg removed(m_kind, boost::any(current), ownerId, 0, 0);
            model->Notify(removed);
        }
        if (current)
            current->ClearParentID();
        m_set(*m_owner, part);
        part->SetParentID(ownerId);
        if (!model)
            return;
        InsertMsg inserted(m_kind, boost::any(part), ownerId, 0);
        model->Notify(inserted);
        if (compositeShot && oldRow)
            TreeItem::InheritExpansionState(oldRow, model->TreeItemForID(part->ID()), model);
    }

    int m_kind;
    std::shared_ptr<Owner> m_owner;
    std::shared_ptr<Part> m_new;
    std::shared_ptr<Part> m_old;
    Getter m_get;
    Setter m_set;
};

} // namespace kesp::ui::common
