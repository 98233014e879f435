/*
 * Answers the drag queries with constants and never reads the drop data; both constructors ignore
 * the tree, and a drop index of -1 names no row.
 */
#include "sequence/SequenceTreeDropDelegates.h"

namespace kesp::ui::sequence {

SequenceTreeDragDelegate::SequenceTreeDragDelegate(common::TimelinePropertyTree*) { }

QStringList SequenceTreeDragDelegate::AcceptedFormats() const { return {}; }

bool SequenceTreeDragDelegate::CanDrop(common::DropManager::DropData&) { return false; }

qint64 SequenceTreeDragDelegate::DropIndex(common::DropManager::DropData&) { return -1; }

SequenceTreeDropDelegate::SequenceTreeDropDelegate(common::TimelinePropertyTree*) { }

} // namespace kesp::ui::sequence
