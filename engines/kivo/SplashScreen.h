#pragma once

#include <QSplashScreen>

namespace kesp::ui::kivo {

/// The picture shown while the editor starts. It closes itself when start-up is complete.
class SplashScreen : public QSplashScreen {
    Q_OBJECT

public:
    SplashScreen(QScreen* screen, const QPixmap& pixmap, Qt::WindowFlags flags = Qt::SplashScreen);
    ~SplashScreen() override;

    /// Start-up has come to an end: the splash closes (and goes, when it deletes itself on close).
    void Complete();
};

} // namespace kesp::ui::kivo
