#pragma once

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QStringList>

namespace zdtest {

/// Records the text of every message box that shows while it lives, also of one that closes by
/// itself before a test could look for it.
class ShownMessageBoxes : public QObject {
public:
    ShownMessageBoxes() { qApp->installEventFilter(this); }
    ~ShownMessageBoxes() override { qApp->removeEventFilter(this); }

    QStringList texts;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(object))
                texts << box->text();
        }
        return false;
    }
};

} // namespace zdtest
