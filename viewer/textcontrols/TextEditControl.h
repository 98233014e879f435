#pragma once

#include "viewer/controls/Control.h"
#include "viewer/view/AbstractIMEControl.h"

#include <QPointF>

#include <chrono>
#include <memory>

namespace kesp::ledra {
class AbstractLayer;
class AssetVisualObject;
class TextBox;
} // namespace kesp::ledra

namespace kesp::ui::common {
class SignalSlotController;
}

namespace kesp::ui::viewer {

class LineBatch;
class TextEditContextMenu;
class TextResizeControl;
class TextShortcutGuard;

/// In-place editing of one text box on the canvas: a text layer's, a text clip's or a template
/// text layer's (these last are linked in a ring). While editing it takes the keys, places the
/// caret and the selection from clicks and drags through the document's text layouts, and is
/// the input method's target.
class TextEditControl : public Control, public AbstractIMEControl {
public:
    using Clock = std::chrono::steady_clock;

    TextEditControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager);
    /// The control with its box's resize handle as its child.
    static std::shared_ptr<TextEditControl> Create(const std::shared_ptr<TimelineObject>& object,
                                                   const std::shared_ptr<ControlManager>& manager);
    ~TextEditControl() override;
    /// A text layer's control edits while its layer is the one selected text layer; a text
    /// clip's stops editing once its clip is no longer the one selected clip. A template's text
    /// edits while its clip is the one selected clip and the clip's sub-selection names it.
    void updateSelection() override;
    /// Enters or leaves editing: the control takes keys, the box shows its editing state and,
    /// while on, plain keys reach the text before the application's shortcuts. The signal hub
    /// hears every change.
    void SetEditing(bool on);
    bool IsEditing() const { return m_editing; }
    /// While the resize handle is dragged keys do not reach the text; afterwards they do again
    /// while editing.
    void SetKeysToText(bool on) { SetWantsKeys(on && m_editing); }
    /// A template's text (linked in a ring): the clip's sub-selection names the next box, its
    /// whole text selected, and both boxes take their state from it. False, and nothing changes, outside a
    /// ring or without the next box.
    bool TabToNext();
    /// The text box this control edits (a text clip's or a text layer's), or null.
    std::shared_ptr<ledra::TextBox> EditedTextBox() const;

    /// A template's text shown through an asset clip is active while the clip's frame, mapped
    /// into the template, lies in its layer's span, the layer is visible, the view shows it and
    /// it was asked to be; any other control as every control is.
    bool isActive() const override;
    /// A template's text keeps the flag for itself (its children follow the clip's frame);
    /// any other control as every control does.
    void setActive(bool active) override;
    /// The laid-out text's box; never a locked layer or a clip on a locked track.
    bool hitTest(int x, int y) override;
    /// Selected: the box's frame; while editing also the indentation guides, the selection
    /// (half as bright while the input method composes) and the blinking caret.
    void paintSelected() override;
    /// Not selected: the laid-out box's outline, faint white; nothing when locked.
    void paintUnselected() override;
    /// A change of the layer's visibility or span, of the box's edges or of the view rebuilds
    /// the resize handle.
    void onFieldChange(const common::FieldChangeMsg& message) override;
    /// The box's context menu, restricted for a template's text shown through an asset clip.
    std::shared_ptr<QObject> contextMenuObject() override;
    const std::shared_ptr<TextEditContextMenu>& ContextMenu() const { return m_menu; }
    /// Removes the children and adds a new resize handle.
    void CreateChildren();
    /// The resize handle, null before `Create` gives one.
    const std::shared_ptr<TextResizeControl>& ResizeChild() const { return m_resize; }

    /// The frame's segments, in the batch's coordinates: paragraph text its box with the two
    /// edges at the resize corner stopping at the handle's square (none without a handle),
    /// point text each laid-out line's baseline.
    LineBatch BuildFrameLines() const;
    /// The laid-out box's four corners.
    LineBatch BuildOutline() const;
    /// The selection's triangles.
    LineBatch BuildSelection() const;
    /// The caret's segment, from its top to its bottom, and in text of both directions a tick
    /// to the side of its run.
    LineBatch BuildCaret() const;
    /// A left press puts the caret at the nearest grapheme boundary (Shift: extends the selection
    /// from the caret).
    bool mousePress(const MouseState& state) override;
    /// While editing, a drag selects from the press to the pointer.
    bool mouseDrag(const MouseState& state) override;
    bool mouseRelease(const MouseState& state) override;
    /// Not editing: a double click handed over while this control holds the press starts
    /// editing. Editing: selects the word under the pointer.
    bool mouseDoubleClick(const MouseState& state) override;
    /// Selects the laid-out line under the pointer.
    bool mouseTripleClick(const MouseState& state) override;
    /// While editing, the text keys edit the box and move its caret by the laid-out lines:
    /// Home and End to the caret line's ends, Up and Down to the neighbouring line.
    bool keyPress(QKeyEvent* event) override;

    /// From the text box plane to world space: for a template's text the clip's placement, its
    /// anchor point and the layer's placement in the template at the clip's mapped time.
    Matrix4f TextMatrix() const;
    /// The view point mapped into the text box plane; (0, 0) when the view ray misses it.
    QPointF ClickPositionOnTextLayer(int x, int y) const;
    /// The caret blinks half a second on, half a second off from the last press or key.
    bool CaretVisibleAt(Clock::time_point now) const;
    Clock::time_point BlinkStart() const { return m_blinkStart; }

    QRect CursorRectangle() const override;
    int CursorPosition() const override;
    QString SurroundingText() const override;
    QString CurrentSelection() const override;
    int MaximumTextLength() const override { return -1; }
    int AnchorPosition() const override;
    QPointF AbsolutePosition() const override { return {}; }
    QString TextBeforeCursor() const override;
    QString TextAfterCursor() const override;
    void DeleteSelection() override;
    void Commit(const QString& text, int replacementStart, int replacementLength) override;
    void SetPreedit(const QString& text) override;
    void FinishPreedit() override;

    std::weak_ptr<TextEditControl> self;
    std::weak_ptr<TextEditControl> next;
    std::weak_ptr<TextEditControl> previous;
    std::weak_ptr<void> clip;
    std::weak_ptr<void> editedClip;

private:
    /// The asset clip that shows this template's text, or null for a layer's or clip's own text.
    std::shared_ptr<ledra::AssetVisualObject> OwningClip() const;
    /// The layer of a template's text shown through an asset clip, with that clip; null
    /// otherwise or when either is gone.
    std::shared_ptr<ledra::AbstractLayer> TemplateLayer(std::shared_ptr<ledra::AssetVisualObject>& owner) const;
    /// The clip's time at the open sequence's playhead, in milliseconds from its start.
    long long TemplateClipTime(const ledra::AssetVisualObject& owner) const;
    /// Whether the view shows the object (the base activity's view test, without its flag).
    bool ShownInView() const;
    /// Whether the view point hits the box; when it does, it becomes the last click point.
    bool TakeClick(const MouseState& state);
    /// Tells the model's views that the caret or the selection moved.
    void PostCursorChange() const;
    /// The caret's bottom and top in view coordinates and its run's direction; false without
    /// a caret or a layout.
    bool CaretInView(QPointF& bottom, QPointF& top, int& direction) const;
    /// A point of the text box plane in the batches' coordinates.
    QPointF PlaneToBatch(const QPointF& point, const ViewMapping& mapping) const;
    /// The laid-out box's corners in view coordinates, in the order (min x, min y), (max x,
    /// min y), (max x, max y), (min x, max y); false without a layout.
    bool ViewCorners(QPointF corners[4], const ViewMapping& mapping) const;

    std::weak_ptr<TextEditControl> m_this;
    std::shared_ptr<TextResizeControl> m_resize;
    std::shared_ptr<TextEditContextMenu> m_menu;
    bool m_editing = false;
    bool m_templateActive = true;
    QPointF m_lastClick;
    Clock::time_point m_blinkStart = Clock::now();
    std::unique_ptr<TextShortcutGuard> m_shortcutGuard;
    std::weak_ptr<common::SignalSlotController> m_hub;
};

} // namespace kesp::ui::viewer
