#include "shell/HomeScreen.h"

#include "app/EditionConstants.h"
#include "app/KespDocument.h"
#include "app/WebPages.h"
#include "dialogs/ProjectSideBarWidget.h"
#include "shell/WindowSystemModel.h"

#include <QCommandLineParser>
#include <QHBoxLayout>
#include <QPointer>

namespace kesp::ui {

struct HomeScreen::Private {
    QPointer<common::ProjectSideBarWidget> sideBar;
};

HomeScreen::HomeScreen(const std::shared_ptr<WindowSystemModel>& model, QWidget* parent)
    : AbstractScreen(parent)
    , d(std::make_unique<Private>())
{
    setObjectName("HomeScreen");
    const auto document = model ? model->Document() : nullptr;
    if (!document || document->ProductEdition() != common::kCorvelEdition)
        return;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 3, 0, 0);
    layout->setSpacing(3);
    d->sideBar = new common::ProjectSideBarWidget(document, this);
    layout->addWidget(d->sideBar);
    // The online home page would fill the rest unless the command line turns it off
    // (`NoWebContent`); this program has no web view for it, so the side bar keeps to the left
    // either way.
    layout->addStretch();
}

HomeScreen::~HomeScreen() = default;

common::ProjectSideBarWidget* HomeScreen::ProjectSideBar() const { return d->sideBar; }

bool HomeScreen::NoWebContent(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption option(QStringLiteral("nowebcontent"), QStringLiteral("do not load the webcontent."));
    parser.addOption(option);
    // Options of other parts of the program are no error here.
    parser.parse(arguments);
    return parser.isSet(option);
}

} // namespace kesp::ui
