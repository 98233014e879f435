#pragma once

#include <QPointF>
#include <QRect>
#include <QString>

namespace kesp::ui::viewer {

/// What an input method works on while a text box is edited in place: the viewer panel answers
/// the input method's queries from these and hands its events to them. Offsets count within the
/// caret's paragraph. GUI thread only.
class AbstractIMEControl {
public:
    /// The caret in the view's logical pixels, at least 1 x 1, inside the view.
    virtual QRect CursorRectangle() const = 0;
    virtual int CursorPosition() const = 0;
    /// The text of the caret's paragraph.
    virtual QString SurroundingText() const = 0;
    /// The selected text, a paragraph break as a line feed; empty without a selection.
    virtual QString CurrentSelection() const = 0;
    /// Negative: no limit.
    virtual int MaximumTextLength() const = 0;
    virtual int AnchorPosition() const = 0;
    virtual QPointF AbsolutePosition() const = 0;
    virtual QString TextBeforeCursor() const = 0;
    virtual QString TextAfterCursor() const = 0;
    /// Removes the selection as one undo step; nothing without one.
    virtual void DeleteSelection() = 0;
    /// Types the text at the caret, over the range (relative to the caret) when its length is
    /// above 0.
    virtual void Commit(const QString& text, int replacementStart, int replacementLength) = 0;
    /// Shows the composition text at the caret; an empty text ends the composition.
    virtual void SetPreedit(const QString& text) = 0;
    /// Types a pending composition text and clears it.
    virtual void FinishPreedit() = 0;
    virtual ~AbstractIMEControl() = default;
};

} // namespace kesp::ui::viewer
