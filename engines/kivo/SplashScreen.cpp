#include "engines/kivo/SplashScreen.h"

namespace kesp::ui::kivo {

SplashScreen::SplashScreen(QScreen* screen, const QPixmap& pixmap, Qt::WindowFlags flags)
    : QSplashScreen(screen, pixmap, flags)
{
}

SplashScreen::~SplashScreen() = default;

void SplashScreen::Complete() { close(); }

} // namespace kesp::ui::kivo
