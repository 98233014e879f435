#pragma once

#include "shell/AbstractScreen.h"

#include <QStringList>
#include <QUrl>

#include <memory>

namespace kesp::ui::common {
class KespWebView;
class ProjectSideBarWidget;
} // namespace kesp::ui::common

namespace kesp::ui {

class WindowSystemModel;

/// The home screen (screen type 0). In this edition (5000) it is an empty screen: the start page
/// is the Start panel of the effects screen. In edition 6000 it holds the side bar of the user's
/// projects and beside it the online home page, which reaches the program through
/// "qvApplicationApi"; with "--nowebcontent" only the side bar, pushed to the left.
class HomeScreen : public AbstractScreen {
    Q_OBJECT

public:
    HomeScreen(const std::shared_ptr<WindowSystemModel>& model, QWidget* parent);
    ~HomeScreen() override;

    int ScreenType() const override { return 0; }

    /// The project side bar; null in edition 5000.
    common::ProjectSideBarWidget* ProjectSideBar() const;
    /// The home page's view; null in edition 5000 and with "--nowebcontent".
    common::KespWebView* WebView() const;

    /// Whether the program's arguments ask for no web content ("--nowebcontent").
    static bool NoWebContent(const QStringList& arguments);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui
