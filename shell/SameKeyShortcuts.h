#pragma once

#include <QObject>

class QAction;
class QKeySequence;
class QWidget;

namespace kesp::ui {

/// Several panels carry actions on the same keys (the transport keys Space, Home and End are
/// on the viewer, the composite-shot panel and the editor panel), and the active panel makes
/// more than one of them application-wide at a time. Qt fires none of a set of same-key
/// shortcuts. This filter, installed on the application by the main window, settles such a
/// key press: the action nearest to the keyboard focus fires (its widget holds the focus),
/// else one that lies in the active panel, else the first one found.
class SameKeyShortcuts : public QObject {
    Q_OBJECT
public:
    explicit SameKeyShortcuts(QObject* parent = nullptr);

    /// The action that a press of `key` fires among the enabled actions on that key whose
    /// shortcut context takes it with the keyboard focus on `focus`; null when there is none.
    static QAction* Choose(const QKeySequence& key, QWidget* focus);

    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kesp::ui
