#pragma once

#include "composition/dragdrop/DropManager.h"

#include <QPointer>

namespace kesp::ui::common {
class TimelinePropertyTree;
} // namespace kesp::ui::common

namespace kesp::ui::sequence {

/// Performs what `SequenceTreeDragDelegate` allowed on the controls panel's tree of the editing
/// sequence, on the clip that owns the row under the drop point: effects from the effects browser
/// are inserted there (and on the other selected clips); effect and mask rows are moved or
/// copied there at the validator's index. Each drop of one kind is one undo step; a drop that
/// changes nothing leaves none. Identifiers the sequence does not know are skipped.
class SequenceTreeDropDelegate : public common::DropManager::Delegate {
public:
    explicit SequenceTreeDropDelegate(common::TimelinePropertyTree* tree);
    ~SequenceTreeDropDelegate() override;

    /// "Insert Effect(s)" at the drop index (appended without one); the new effects become the
    /// selection and their rows open.
    void DropExternal(const common::DropManager::ObjectTable& objects, common::DropManager::DropData& data) override;
    /// "Move Mask(s)" / "Move Effect(s)": the objects in drag order to the drop index of the
    /// target's list (an index counted before the move); one already in place stays.
    void DropMove(const common::DropManager::IdTable& ids, common::DropManager::DropData& data) override;
    /// "Copy Mask(s)" / "Copy Effect(s)": copies with fresh identifiers at the drop index and on,
    /// selected and opened afterwards.
    void DropCopy(const common::DropManager::IdTable& ids, common::DropManager::DropData& data) override;

private:
    QPointer<common::TimelinePropertyTree> m_tree;
};

} // namespace kesp::ui::sequence
