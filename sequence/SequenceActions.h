#pragma once

#include <QObject>

#include <vector>

class QAction;
class QWidget;

namespace kesp::ui::sequence {

/// The commands of the editing-sequence panel. So far the playback keys ("Play", Space; "Go To
/// Start", Home), added to the panel's content so that their shortcuts work inside it.
class SequenceActions : public QObject {
    Q_OBJECT

public:
    explicit SequenceActions(QWidget* owner);
    ~SequenceActions() override;

    /// Appends the actions whose shortcut context the editor panel switches.
    void FillActionGroups(std::vector<QAction*>& actions) const;

private:
    std::vector<QAction*> m_actions;
};

} // namespace kesp::ui::sequence
