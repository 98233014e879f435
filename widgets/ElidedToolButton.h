#pragma once

#include <QToolButton>

#include <memory>

namespace kesp::ui::common {

/// A tool button whose text ends in an ellipsis when the button is narrower than its text, so a
/// changing text neither clips nor widens the layout. The elided text is made again only when the
/// text or the width of the text area changes. A text-only button may be squeezed to width 0; a
/// button with an icon keeps at least 32 pixels.
class ElidedToolButton : public QToolButton {
    Q_OBJECT

public:
    explicit ElidedToolButton(QWidget* parent = nullptr);
    ~ElidedToolButton() override;

    QSize minimumSizeHint() const override;

    /// The text last painted (empty before the first elided paint).
    QString ElidedText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
