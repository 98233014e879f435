#pragma once

#include <QFrame>

namespace kesp::ui::kivo {

/// A one-line label that shows its whole text when it fits and elides it otherwise; its size
/// hint never asks for the width of a long text, so it does not widen its layout.
class ElidedLabel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    ~ElidedLabel() override;

    QString text() const;
    void setText(const QString& text);
    /// The text as it is drawn at the current width.
    QString DisplayedText() const;
    void SetElideMode(Qt::TextElideMode mode);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    Qt::TextElideMode m_mode = Qt::ElideRight;
};

} // namespace kesp::ui::kivo
