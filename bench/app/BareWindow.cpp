// A bare QApplication showing a QMainWindow: the floor the editor's start-up is compared with.
// Writes "STEP: main window exposed" on standard error once the window is exposed, then quits.

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QWindow>

#include <cstdio>

namespace {

class ExposeWatcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            std::fprintf(stderr, "STEP: main window exposed\n");
            std::fflush(stderr);
            QCoreApplication::quit();
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(1280, 800);
    window.winId();
    ExposeWatcher watcher;
    window.windowHandle()->installEventFilter(&watcher);
    window.show();
    return QApplication::exec();
}
