#pragma once

#include "composition/dragdrop/DropManager.h"

#include <QPointer>

namespace kesp::ui::common {
class TimelinePropertyTree;
}

namespace kesp::ui::composition {

/// Whether a drag may be dropped on a composite shot's property tree. Assets, presets and rows
/// are not taken in yet, so every drag is refused.
class TreeDragDelegate : public common::DropManager::Validator {
public:
    explicit TreeDragDelegate(QPointer<common::TimelinePropertyTree> tree);
    ~TreeDragDelegate() override;

    bool CanDrop(const common::DropManager::DropData& data) override;

private:
    QPointer<common::TimelinePropertyTree> m_tree;
};

/// Performs a drop on a composite shot's property tree; performs none yet (see TreeDragDelegate).
class TreeDropDelegate : public common::DropManager::Delegate {
public:
    explicit TreeDropDelegate(QPointer<common::TimelinePropertyTree> tree);
    ~TreeDropDelegate() override;

    bool Drop(const common::DropManager::DropData& data) override;

private:
    QPointer<common::TimelinePropertyTree> m_tree;
};

} // namespace kesp::ui::composition
