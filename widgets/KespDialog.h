#pragma once

#include "widgets/FramelessFlags.h"

#include <QDialog>

#include <memory>

class QAbstractButton;

namespace kesp::ui::common {

class KespDialogTitleBar;

/// The frameless base of every dialog: a 30-pixel title bar, four 3-pixel border strips that
/// resize the dialog when it is `Resizable`, and a content widget into which the subclass
/// builds its form. Application-modal and deleted on close (a creator that keeps the dialog
/// for reuse clears `Qt::WA_DeleteOnClose`). Return and Enter click the default button.
class KespDialog : public QDialog {
    Q_OBJECT

public:
    KespDialog(const QString& title, QWidget* parent, FramelessFlags flags);
    ~KespDialog() override;

    /// Null once the widget is gone.
    QWidget* ContentWidget() const;
    /// Null once the widget is gone.
    KespDialogTitleBar* TitleBar() const;
    /// The button that Return and Enter click; null for none.
    void SetDefaultButton(QAbstractButton* button);
    /// When false, `reject()` does nothing: Escape, the close button and Cancel leave the dialog open.
    void SetRejectEnabled(bool enabled);

public slots:
    void reject() override;

signals:
    void SignalMinimizeWindow();
    void SignalDockWindow();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
