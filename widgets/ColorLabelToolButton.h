#pragma once

#include "common/ColorLabel.h"

#include <QToolButton>

#include <functional>
#include <memory>

namespace kesp::ui::common {

class ColorLabelManager;
class ColorLabelMenu;

/// The colour swatch of a layer row: paints the colour of the row's label (a dimmed blue-grey
/// when it has none or the label has gone) and pops up the colour-label menu when pressed. It
/// only displays and hosts the menu; the row connects to the menu's signals.
class ColorLabelToolButton : public QToolButton {
public:
    /// The colour painted when the button shows no label.
    static QColor FallbackColor() { return QColor(51, 62, 78, 128); }

    explicit ColorLabelToolButton(QWidget* parent);
    ~ColorLabelToolButton() override;

    /// Binds a new menu to `service`; the same service again keeps the menu. The menu is made
    /// when it is first needed (a press, or `Menu`): a shot's rows hold one button each.
    void SetModel(const std::shared_ptr<ColorLabelManager>& service);
    /// Called with the menu when it is made (at once when it is there already), for the row to
    /// connect to its signals.
    void SetMenuReadyHandler(std::function<void(ColorLabelMenu*)> handler);
    /// Empty for no label.
    void SetColorLabel(const ColorLabelPtr& label);
    /// The current menu, made now when it is not yet; null before the first SetModel.
    ColorLabelMenu* Menu() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
