#pragma once

#include <QObject>

#include <set>

class QAction;
class QMessageBox;
class QWidget;

namespace kesp::ui::common {

/// The application-wide event filter of the editor, installed on the application object. It
/// gives every widget behaviour that widgets opt into with dynamic properties:
/// - "link-label-to-checkbox" (QPointer<QCheckBox>) on a QLabel: a release on the label
///   focuses and toggles the check box;
/// - "add-messagebox-remember-choice" / "add-messagebox-auto-accept" (a preference key) on a
///   QMessageBox: the box offers to remember the answer, stored as an integer under
///   "Options"/key; a box whose key is stored is answered with it and never shown;
/// - "pixmap-path" on a QLabel: the "@2x" twin of the image is used on high-resolution screens;
/// - "trigger-on-mouse-down" on a QAction with a shortcut: the shortcut may fire while a mouse
///   button is held;
/// - "drag-in-progress" on the application: no application shortcut fires.
/// It also keeps application shortcuts away while the user types in line edits, spin boxes and
/// combo boxes, and lets a right press select a graphics item before its context menu opens.
class KespEventFilter : public QObject {
    Q_OBJECT

public:
    KespEventFilter();
    ~KespEventFilter() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool OnMessageBoxShow(QMessageBox* box);
    bool OnShortcutOverride(QObject* watched, QEvent* event);
    bool OnShortcut(QObject* watched, QEvent* event);
    bool OnGraphicsScenePress(QObject* watched, QEvent* event);
    void OnPolishRequest(QWidget* widget);
    void OnPolish(QWidget* widget);

    std::set<QAction*> m_mouseDownActions;
};

} // namespace kesp::ui::common
