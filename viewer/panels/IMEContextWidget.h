#pragma once

#include "common/SignalSlotController.h"

#include <QWidget>

#include <memory>

namespace kesp::ui::viewer {

class AbstractIMEControl;

/// The input-method client of a viewer panel: while a text box is edited in place on the canvas,
/// the input method's commit and pre-edit strings go to the editing control. The signal hub says
/// when an edit begins, ends, pauses and resumes; a click elsewhere (or another window becoming
/// active) pauses it and coming back resumes it. GUI thread only.
class IMEContextWidget : public QWidget {
    Q_OBJECT

public:
    IMEContextWidget(const std::shared_ptr<common::SignalSlotController>& controller, QWidget* parent);
    ~IMEContextWidget() override;

    /// Empty when no control edits or the control is gone.
    std::shared_ptr<AbstractIMEControl> EditingControl() const;
    bool IsEditing() const;
    bool IsPaused() const;

    void Begin(const IMEControlWeakPtr& control);
    void End();
    void Pause();
    void Resume();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::viewer
