#pragma once

#include <QToolButton>

#include <functional>

class QMenu;

namespace kesp::ui::common {

/// A tool button whose menu is made when it is first needed: on the first press, or when
/// `Menu` is asked. Until then it is painted as the same button with its menu, so nothing shows
/// the difference; a shot's rows hold one each, and most are never opened. The menu made stays
/// the button's menu.
class MenuOnDemandToolButton : public QToolButton {
    Q_OBJECT

public:
    explicit MenuOnDemandToolButton(QWidget* parent = nullptr);
    ~MenuOnDemandToolButton() override;

    /// What makes the menu; it is called once at most. The menu's parent is the factory's to set.
    void SetMenuFactory(std::function<QMenu*()> factory);
    /// The menu, made now when it is not yet; null while the button has no factory.
    QMenu* Menu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    /// Null once the menu is made.
    std::function<QMenu*()> m_factory;
};

} // namespace kesp::ui::common
