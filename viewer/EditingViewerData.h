#pragma once

#include "qvtl/QvID.h"

#include <list>
#include <vector>

namespace kesp::ui::viewer {

/// What the sequence viewer shows while clips are dragged on the editing sequence's timeline
/// (copied from the sequence model's messages).
struct EditingViewerData {
    int mode = 0;
    std::list<qvtl::QvID> clips;
    std::vector<int> frames;
    double leftValue = 30.0;
    double rightValue = 30.0;
    bool leftFlag = false;
    bool rightFlag = false;
};

} // namespace kesp::ui::viewer
