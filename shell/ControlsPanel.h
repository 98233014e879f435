#pragma once

#include "shell/TimelineFollowerPanel.h"

namespace kesp::ui {

/// The controls panel: the controls of the current timeline's selected object. Its pin button
/// stops it following the current timeline; while pinned, every window-system message instead
/// clears the selection of the timeline it keeps showing.
class ControlsPanel : public TimelineFollowerPanel {
    Q_OBJECT

public:
    explicit ControlsPanel(QWidget* parent);
    ~ControlsPanel() override;

    bool IsLocked() const;
    /// Unpinning follows the current timeline at once.
    void SetLocked(bool locked);

    void ActiveChanged(bool isActive, AbstractPanel* activePanel) override;
    void OnMessage(const common::Message& message) override;

protected:
    QWidget* CreateContent() override;

private:
    bool m_locked = false;
};

} // namespace kesp::ui
