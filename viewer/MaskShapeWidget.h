#pragma once

#include "widgets/KespDialog.h"

namespace kesp::ui::viewer {

/// The floating palette of mask shapes. It follows the widget it was opened over: the title bar
/// attaches it to its parent, so moving the main window carries it along and its offset is kept
/// across runs ("Masking" settings). Only the window itself exists yet; its shape buttons come
/// with the mask controls.
class MaskShapeWidget : public common::KespDialog {
    Q_OBJECT

public:
    explicit MaskShapeWidget(QWidget* parent);
};

} // namespace kesp::ui::viewer
