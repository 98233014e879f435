#pragma once

#include "engines/ledra/core/TimeCode.h"
#include "qvtl/QvID.h"

#include <QList>

#include <cstdint>
#include <memory>
#include <vector>

namespace kesp::ui::sequence {
struct SequenceEditData;
}

namespace kesp::ui::common {

/// One frame the editing view shows: a frame of a visual clip of the editing sequence, with the
/// time code printed under it. Two items are the same frame when all their fields are equal;
/// an empty item is all zero with a time code at 30 frames a second, not printed.
struct EditingViewerFrame {
    /// Kind 2: a grade clip's frame, shown with the drag's edit applied.
    enum Kind : std::int32_t { Kind_Edited = 2 };

    qvtl::QvID objectId = qvtl::QvID::Null();
    /// The frame shown: an asset clip's source position in sequence frames, a grade clip's frame
    /// counted from its start.
    std::int32_t frame = 0;
    /// The position of the frame within the drag, as the editing model keeps it.
    double value = 0.0;
    std::int32_t kind = 0;
    /// Printed at the side of the time-code bar when `printTimeCode` is set.
    ledra::TimeCode timeCode;
    bool printTimeCode = false;
};

/// What the sequence viewer shows while clips are dragged on the editing sequence's timeline
/// (copied from the sequence model's messages).
struct EditingViewerData {
    /// The layout of the editing view (0 to 4).
    int mode = 0;
    /// The centre of the time-code bar: the drag's signed offset between the first and the
    /// third code, each printed when its flag is set.
    ledra::TimeCode offset;
    ledra::TimeCode first;
    ledra::TimeCode third;
    bool showOffset = false;
    bool showFirst = false;
    bool showThird = false;
    /// The frames to show, in layout order.
    QList<EditingViewerFrame> previewItems;
    /// The drag's edit records (`sequence::SequenceEditData`), applied for the items of kind 2;
    /// shared with the editing model.
    std::vector<std::shared_ptr<sequence::SequenceEditData>> editSteps;
};

} // namespace kesp::ui::common

namespace kesp::ui::viewer {

/// The viewer's names of the editing view's data.
using EditingPreviewItem = common::EditingViewerFrame;
using EditingViewerData = common::EditingViewerData;

/// What the sequence viewer shows; field 9100 of its messages carries it as an `int`.
enum ViewerMode : int {
    ViewerModeNormal = 1000, ///< the sequence's frame at the playhead
    ViewerModeEditing = 1001, ///< the frames a drag's editing-view data names
};

} // namespace kesp::ui::viewer
