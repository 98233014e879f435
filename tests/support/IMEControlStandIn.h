#pragma once

// An input-method target that answers every query with an empty caret at the start and edits
// nothing; tests override what they follow.

#include "viewer/view/AbstractIMEControl.h"

namespace zdtest {

class IMEControlStandIn : public kesp::ui::viewer::AbstractIMEControl {
public:
    QRect CursorRectangle() const override { return QRect(0, 0, 1, 1); }
    int CursorPosition() const override { return 0; }
    QString SurroundingText() const override { return {}; }
    QString CurrentSelection() const override { return {}; }
    int MaximumTextLength() const override { return -1; }
    int AnchorPosition() const override { return 0; }
    QPointF AbsolutePosition() const override { return {}; }
    QString TextBeforeCursor() const override { return {}; }
    QString TextAfterCursor() const override { return {}; }
    void DeleteSelection() override { }
    void Commit(const QString&, int, int) override { }
    void SetPreedit(const QString&) override { }
    void FinishPreedit() override { }
};

} // namespace zdtest
