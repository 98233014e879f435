#pragma once

#include "shell/TimelineFollowerPanel.h"

namespace kesp::ui {

/// The text panel: the text editor of the current timeline. While a text box is being edited,
/// the keys typed into the panel go to the viewer's text editing: the viewer becomes the active
/// panel and replays the key, which the panel leaves pending on the timeline model.
class TextPanel : public TimelineFollowerPanel {
    Q_OBJECT

public:
    /// The viewer panel's fixed identifier.
    static const qvtl::QvID& ViewerID();

    explicit TextPanel(QWidget* parent);
    ~TextPanel() override;

protected:
    QWidget* CreateContent() override;
    bool ContentIsFocusProxy() const override { return false; }
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace kesp::ui
