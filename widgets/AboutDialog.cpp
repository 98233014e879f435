#include "widgets/AboutDialog.h"

#include "common/application/KespApplication.h"
#include "common/application/Translations.h"
#include "common/settings/KespUserPref.h"
#include "widgets/WidgetResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace kesp::ui::common {

namespace {

const char kNoticesFile[] = "AboutLicenseWin.txt";

QString LegalText(KespProductEdition edition)
{
    const auto legal = [](const char* text) { return QCoreApplication::translate("Legal", text); };
    if (edition == kCorvelEdition) {
        return QStringLiteral("%1%2").arg(
            legal("Corvel. Copyright \u00a9 Tessaro. All rights reserved. "),
            legal("Corvel and the Corvel logo are trademarks of Tessaro; all other trademarks are the property "
                  "of their owners."));
    }
    return QStringLiteral("%1%2").arg(
        legal("Zavora Dazezov. Copyright \u00a9 Tessaro. All rights reserved. "),
        legal("Zavora Dazezov and the Zavora Dazezov logo are trademarks of Tessaro; all other trademarks are "
              "the property of their owners."));
}

} // namespace

struct AboutDialog::Private {
    QList<QPointer<QWidget>> keepOpenWidgets;
};

AboutDialog::AboutDialog(const std::shared_ptr<KespDocument>& document, QWidget* parent, KespProductEdition edition)
    : QDialog(parent, Qt::FramelessWindowHint)
    , d(std::make_unique<Private>())
{
    Q_UNUSED(document);
    InitWidgetResources();
    setWindowModality(Qt::ApplicationModal);

    if (objectName().isEmpty())
        setObjectName(QStringLiteral("AboutDialog"));
    setFixedSize(680, 480);
    setProperty("fill-background", QStringLiteral("panel"));

    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    mainLayout->setSpacing(6);
    mainLayout->setContentsMargins(9, 9, 9, 9);

    auto* logoRow = new QWidget(this);
    logoRow->setObjectName(QStringLiteral("containerWidget"));
    auto* logoLayout = new QHBoxLayout(logoRow);
    logoLayout->setObjectName(QStringLiteral("horizontalLayout"));
    logoLayout->setSpacing(0);
    auto* logo = new QLabel(logoRow);
    logo->setObjectName(QStringLiteral("labelProductLogo"));
    logo->setPixmap(QPixmap(QStringLiteral(":/images/images/about.png")));
    logoLayout->addWidget(logo);
    logoLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mainLayout->addWidget(logoRow);

    auto* textColumn = new QVBoxLayout();
    textColumn->setObjectName(QStringLiteral("verticalLayout"));
    textColumn->setSpacing(0);
    auto* version = new QLabel(QStringLiteral("<BUILD VERSION>"), this);
    version->setObjectName(QStringLiteral("labelBuildVersion"));
    textColumn->addWidget(version);
    auto* buildDate = new QLabel(QStringLiteral("<BUILD DATE>"), this);
    buildDate->setObjectName(QStringLiteral("labelBuildDate"));
    textColumn->addWidget(buildDate);
    mainLayout->addLayout(textColumn);

    auto* notices = new QPlainTextEdit(this);
    notices->setObjectName(QStringLiteral("plainTextEditLicense"));
    notices->setFocusPolicy(Qt::NoFocus);
    notices->setReadOnly(true);
    notices->setTextInteractionFlags(Qt::NoTextInteraction);
    notices->setProperty("special-style", QStringLiteral("license"));
    mainLayout->addWidget(notices);

    auto* legal = new QLabel(this);
    legal->setObjectName(QStringLiteral("labelLegalNotice"));
    legal->setWordWrap(true);
    legal->setProperty("special-style", QStringLiteral("legal"));
    mainLayout->addWidget(legal);
    QMetaObject::connectSlotsByName(this);

    const QString versionText = KespApplication::VersionString(edition);
    if (edition == kCorvelEdition)
        version->setText(QDialog::tr("Version ") + QStringLiteral("2023.2") + QStringLiteral(" (") + versionText
                         + QStringLiteral(")"));
    else
        version->setText(versionText);
    notices->setPlainText(ReadNotices(KespUserPref::OverrideLanguage(), edition));
    legal->setText(LegalText(edition));
    buildDate->hide();

    setAttribute(Qt::WA_DeleteOnClose);
    d->keepOpenWidgets.append(notices);
}

AboutDialog::~AboutDialog()
{
    releaseKeyboard();
    releaseMouse();
}

QString AboutDialog::ReadNotices(const QString& language, KespProductEdition edition)
{
    InitWidgetResources();
    const QString name = QString::fromLatin1(kNoticesFile);
    QString path = QStringLiteral(":/Licenses/")
        + (edition == kCorvelEdition ? QStringLiteral("Corvel/") : QStringLiteral("ZavoraDazezov/")) + name;
    const QString translations = TranslationFolder(language);
    if (!translations.isEmpty() && QFileInfo::exists(QDir(translations).filePath(name)))
        path = QDir(translations).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

bool AboutDialog::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPos();
        bool inside = false;
        for (const QPointer<QWidget>& widget : d->keepOpenWidgets) {
            if (widget && widget->rect().contains(widget->mapFromGlobal(global)))
                inside = true;
        }
        if (!inside)
            accept();
        break;
    }
    case QEvent::KeyRelease: accept(); break;
    case QEvent::Leave:
    case QEvent::Show:
        grabKeyboard();
        grabMouse();
        break;
    case QEvent::Enter:
    case QEvent::Hide:
        releaseKeyboard();
        releaseMouse();
        break;
    default: break;
    }
    return QDialog::event(event);
}

} // namespace kesp::ui::common
