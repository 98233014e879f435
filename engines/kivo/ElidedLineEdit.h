#pragma once

#include <QLineEdit>

namespace kesp::ui::kivo {

/// A line edit whose text, when it does not fit, is painted shortened (in the middle unless set
/// otherwise) with an ellipsis. The shortened form is only painted: `text()` stays the full
/// text, and while the user edits it (focused and not read-only) the full text shows and
/// scrolls as in any line edit.
class ElidedLineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit ElidedLineEdit(QWidget* parent = nullptr);
    explicit ElidedLineEdit(const QString& text, QWidget* parent = nullptr);
    ~ElidedLineEdit() override;

    void SetElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode ElideMode() const { return m_mode; }

    /// The text as painted at the current width when not being edited.
    QString ElidedText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect TextArea() const;
    bool IsEditing() const;

    Qt::TextElideMode m_mode = Qt::ElideMiddle;
};

} // namespace kesp::ui::kivo
