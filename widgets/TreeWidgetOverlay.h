#pragma once

#include <QWidget>

namespace kesp::ui::common {

/// A transparent layer over a tree that the style sheet paints as a drop highlight while its
/// highlight flag is set ("accept-drop" selects the look). Mouse input passes through it.
class TreeWidgetOverlay : public QWidget {
    Q_OBJECT

public:
    explicit TreeWidgetOverlay(QWidget* parent);
    ~TreeWidgetOverlay() override;

    bool IsHighlighted() const;
    /// The owner repaints the overlay after changing the flag.
    void SetHighlighted(bool highlighted);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_highlighted = false;
};

} // namespace kesp::ui::common
