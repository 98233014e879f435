#pragma once

#include "composition/dragdrop/DropManager.h"

namespace kesp::ui::common {
class TimelinePropertyTree;
} // namespace kesp::ui::common

namespace kesp::ui::sequence {

/// The drag validator of the controls panel's tree while it shows a sequence object. The
/// sequence's rows are not reordered by dragging in the tree: it takes no format and refuses
/// every drag, so that the drop manager shows the drag as rejected.
class SequenceTreeDragDelegate : public common::DropManager::Validator {
public:
    explicit SequenceTreeDragDelegate(common::TimelinePropertyTree* tree);

    QStringList AcceptedFormats() const override;
    bool CanDrop(common::DropManager::DropData& data) override;
    qint64 DropIndex(common::DropManager::DropData& data) override;
};

/// The drop delegate paired with `SequenceTreeDragDelegate`; as nothing is accepted, it changes
/// nothing.
class SequenceTreeDropDelegate : public common::DropManager::Delegate {
public:
    explicit SequenceTreeDropDelegate(common::TimelinePropertyTree* tree);
};

} // namespace kesp::ui::sequence
