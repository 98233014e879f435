/*
 * Builds the home screen once, in the constructor, and the edition and the command line decide how
 * much of it exists. The accessors return null for parts that were not made.
 */
#include "shell/HomeScreen.h"

#include "common/application/KespDocument.h"
#include "common/application/WebPages.h"
#include "common/settings/EditionConstants.h"
#include "dialogs/KespWebHelper.h"
#include "dialogs/KespWebView.h"
#include "dialogs/ProjectSideBarWidget.h"
#include "shell/WindowSystemModel.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QWebChannel>

namespace kesp::ui {

struct HomeScreen::Private {
    QPointer<common::ProjectSideBarWidget> sideBar;
    QPointer<common::KespWebView> webView;
    QPointer<common::KespWebHelper> helper;
};

HomeScreen::HomeScreen(const std::shared_ptr<WindowSystemModel>& model, QWidget* parent)
    : AbstractScreen(parent)
    , d(std::make_unique<Private>())
{
    setObjectName("HomeScreen");
    const auto document = model ? model->Document() : nullptr;
    // A missing model, a missing document or another edition all end here, leaving an empty screen
    // with null pointers.
    if (!document || document->ProductEdition() != common::kCorvelEdition)
        return;
    d->helper = new common::KespWebHelper(document, this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 3, 0, 0);
    layout->setSpacing(3);
    d->sideBar = new common::ProjectSideBarWidget(document, this);
    layout->addWidget(d->sideBar);
    if (NoWebContent(QCoreApplication::arguments())) {
        layout->addStretch();
        return;
    }
    // The online home page fills the rest; it loads when the screen is first shown.
    d->webView = new common::KespWebView(QStringLiteral("home"), this);
    // The helper is registered before the page is asked for, because a page learns of the
    // channel's objects when it connects to the channel.
    d->webView->Channel()->registerObject(QStringLiteral("qvApplicationApi"), d->helper);
    d->webView->LoadPageWhenShown(common::HomePageUrl());
    layout->addWidget(d->webView);
}

// Defined here, where Private is complete, as unique_ptr needs the full type to delete it.
HomeScreen::~HomeScreen() = default;

common::ProjectSideBarWidget* HomeScreen::ProjectSideBar() const { return d->sideBar; }

common::KespWebView* HomeScreen::WebView() const { return d->webView; }

bool HomeScreen::NoWebContent(const QStringList& arguments)
{
    // The first argument is taken as the program's name. parse() reports unknown options through
    // its result, whereas process() would end the program.
    QCommandLineParser parser;
    const QCommandLineOption option(QStringLiteral("nowebcontent"), QStringLiteral("do not load the webcontent."));
    parser.addOption(option);
    // Options of other parts of the program are no error here.
    parser.parse(arguments);
    return parser.isSet(option);
}

} // namespace kesp::ui
