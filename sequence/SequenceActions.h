#pragma once

#include <QObject>

#include <vector>

class QAction;
class QWidget;

namespace kesp::ui::sequence {

/// The commands of the editing-sequence panel: the playback keys ("Play", Space; "Go To Start",
/// Home) and "Ripple Delete", added to the panel's content so that their shortcuts work inside
/// it.
class SequenceActions : public QObject {
    Q_OBJECT

public:
    explicit SequenceActions(QWidget* owner);
    ~SequenceActions() override;

    /// Appends the actions whose shortcut context the editor panel switches.
    void FillActionGroups(std::vector<QAction*>& actions) const;
    /// "Ripple Delete" (Shift+Delete): the panel runs it on the selected clips.
    QAction* RippleDeleteAction() const { return m_rippleDelete; }

private:
    std::vector<QAction*> m_actions;
    QAction* m_rippleDelete = nullptr;
};

} // namespace kesp::ui::sequence
