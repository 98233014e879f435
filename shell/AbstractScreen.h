#pragma once

#include <QString>
#include <QWidget>

namespace kesp::ui {

/// A screen of the main window: the home screen (type 0) or the effects screen (type 2).
class AbstractScreen : public QWidget {
    Q_OBJECT

public:
    explicit AbstractScreen(QWidget* parent)
        : QWidget(parent)
    {
    }

    virtual int ScreenType() const = 0;
    /// The screen-layout text of the arrangement; empty for a screen without one.
    virtual QString Serialize() const { return QString(); }
};

} // namespace kesp::ui
