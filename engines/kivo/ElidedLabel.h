#pragma once

#include <QLabel>

namespace kesp::ui::kivo {

/// A one-line label that shows as much of its text as fits its width and ends the rest with an
/// ellipsis. `text()` is always the full text; its size hint is the full text's width, bounded
/// by the maximum width, and it shrinks down to the ellipsis alone.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(const QString& text = QString(), QWidget* parent = nullptr);
    explicit ElidedLabel(QWidget* parent);
    ~ElidedLabel() override;

    /// The text as painted at the current width.
    QString ElidedText() const;
    QString DisplayedText() const { return ElidedText(); }
    void SetElideMode(Qt::TextElideMode mode);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode m_mode = Qt::ElideRight;
};

} // namespace kesp::ui::kivo
