#pragma once

#include "shell/TimelineFollowerPanel.h"

#include <QPointer>

namespace kesp::ui {

/// The layout panel: the transform editor above the alignment editor, both for the current
/// timeline.
class LayoutPanel : public TimelineFollowerPanel {
    Q_OBJECT

public:
    explicit LayoutPanel(QWidget* parent);
    ~LayoutPanel() override;

    QWidget* Alignment() const;

protected:
    QWidget* CreateContent() override;
    bool ContentIsFocusProxy() const override { return false; }
    void AttachContent(const std::shared_ptr<common::CommonModel>& model) override;
    void DetachContent() override;

private:
    QPointer<QWidget> m_transform;
    QPointer<QWidget> m_alignment;
};

} // namespace kesp::ui
