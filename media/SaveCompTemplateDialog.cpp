#include "media/SaveCompTemplateDialog.h"

#include "app/KespUserPref.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "projectio/KespFileFilter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kesp::ui::media {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("SaveCompTemplateDialog", text); }

QToolButton* Button(const char* name, const QString& text)
{
    auto* button = new QToolButton;
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    return button;
}

} // namespace

SaveCompTemplateDialog::SaveCompTemplateDialog(int edition, const std::shared_ptr<ledra::CompositionAsset>& composite,
                                               const TemplateSaveInfo& info, QWidget* parent)
    : KespDialog(Tr("Save Composite Shot Template"), parent, common::Resizable)
    , m_edition(edition)
    , m_info(info)
{
    setObjectName(QStringLiteral("SaveCompTemplateDialog"));
    resize(530, 322);
    setMinimumSize(350, 200);
    auto* layout = new QVBoxLayout(ContentWidget());
    auto* form = new QFormLayout;
    m_path = new QLineEdit;
    m_path->setObjectName(QStringLiteral("saveFilePathEdit"));
    m_path->setReadOnly(true);
    m_path->setPlaceholderText(Tr("No Path"));
    auto* browse = Button("toolButtonFile", QStringLiteral("..."));
    browse->setToolTip(Tr("Browse Save Location"));
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(m_path);
    pathRow->addWidget(browse);
    form->addRow(Tr("File Name:"), pathRow);
    m_thumbnail = new QLineEdit;
    m_thumbnail->setObjectName(QStringLiteral("thumbnailPathEdit"));
    m_thumbnail->setReadOnly(true);
    auto* pickThumbnail = Button("toolButtonThumbnailFile", QStringLiteral("..."));
    pickThumbnail->setToolTip(Tr("Browse Thumbnail"));
    auto* clearThumbnail = Button("toolButtonThumbnailClear", QStringLiteral("x"));
    clearThumbnail->setToolTip(Tr("Clear Thumbnail"));
    auto* thumbnailRow = new QHBoxLayout;
    thumbnailRow->addWidget(m_thumbnail);
    thumbnailRow->addWidget(pickThumbnail);
    thumbnailRow->addWidget(clearThumbnail);
    form->addRow(Tr("Thumbnail: "), thumbnailRow);
    layout->addLayout(form);

    m_properties = new QTreeWidget;
    m_properties->setObjectName(QStringLiteral("treeViewCompTemplateProperties"));
    m_properties->setIndentation(0);
    m_properties->setHeaderLabels({Tr("Property")});
    if (composite)
        for (const auto& property : composite->Template().PublishedProperties())
            new QTreeWidgetItem(m_properties,
                                {QString::fromStdString(ledra::CompositionTemplate::TemplatePropertyName(property))});
    layout->addWidget(m_properties);

    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("widgetFooter"));
    auto* buttons = new QHBoxLayout(footer);
    auto* cancel = Button("toolButtonCancel", Tr("Cancel"));
    auto* save = Button("toolButtonSave", Tr("Save"));
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(save);
    layout->addWidget(footer);

    SetFilePath(m_info.filePath);
    SetThumbnailPath(m_info.thumbnailPath);
    connect(browse, &QToolButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, Tr("Save Composite Shot Template"), m_info.filePath,
                                                          KespFileFilter::CompositeShotFilter(m_edition));
        if (!path.isEmpty())
            SetFilePath(path);
    });
    connect(pickThumbnail, &QToolButton::clicked, this, [this] {
        const QString folder =
            common::KespUserPref::Value(QStringLiteral("RecentFolders"), QStringLiteral("AddMedia")).toString();
        const QString path =
            QFileDialog::getOpenFileName(this, Tr("Browse Thumbnail"), folder, KespFileFilter::ImageFilter());
        if (!path.isEmpty())
            SetThumbnailPath(path);
    });
    connect(clearThumbnail, &QToolButton::clicked, this, [this] { SetThumbnailPath(QString()); });
    connect(cancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(save, &QToolButton::clicked, this, &QDialog::accept);
}

SaveCompTemplateDialog::~SaveCompTemplateDialog() = default;

void SaveCompTemplateDialog::SetFilePath(const QString& path)
{
    m_info.filePath = path;
    m_path->setText(QDir::toNativeSeparators(path));
}

void SaveCompTemplateDialog::SetThumbnailPath(const QString& path)
{
    m_info.thumbnailPath = path;
    m_thumbnail->setText(QDir::toNativeSeparators(path));
}

void SaveCompTemplateDialog::done(int result)
{
    QDialog::done(result);
    if (result != QDialog::Accepted || m_info.filePath.isEmpty())
        return;
    common::KespUserPref::SetValue(QStringLiteral("RecentFolders"), QStringLiteral("SaveCompTemplate"),
                                   QFileInfo(m_info.filePath).absolutePath());
    emit SaveCompTemplate(m_info);
}

} // namespace kesp::ui::media
