/*
 * Collects what is needed to save a composite shot as a template: target path, thumbnail path and
 * a renamed copy of its published controls. The constructor clones the controls, builds the
 * widgets and then fills them through SetSavePath and SetThumbnail, the two methods that the
 * browse buttons also end in. Those two keep the record in the private data in step with what the
 * widgets show. Cancel and Save both arrive in done(), which on acceptance stores the recent
 * folders and emits the record.
 */
#include "media/SaveCompTemplateDialog.h"

#include "widgets/SettingsFormParts.h"

#include "common/application/KespApplication.h"
#include "common/settings/KespUserPref.h"
#include "engines/kivo/AnimatedThumbnail.h"
#include "engines/kivo/ElidedLineEdit.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "media/CompositionTemplatePropertiesModel.h"
#include "platform/KnownFolders.h"
#include "projectio/KespFileFilter.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace kesp::ui::media {

namespace {

// A free function because Private, which builds most of the texts, is no QObject and has no tr().
// Translations are looked up under this fixed context name, so it must match the one in the
// translation files.
QString Tr(const char* text) { return QCoreApplication::translate("SaveCompTemplateDialog", text); }

const char kRecentGroup[] = "RecentFolders";
constexpr int kPreviewHeight = 50;

QToolButton* IconButton(const char* name, const char* icon, const QString& toolTip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    // Tab focus only: a click on the button does not take the focus from where it was.
    button->setFocusPolicy(Qt::TabFocus);
    // Dynamic properties are found by their string names, so a misspelt name raises no error.
    button->setProperty("icon-image", QLatin1String(icon));
    button->setProperty("special-style", QStringLiteral("property-icon-button"));
    button->setToolTip(toolTip);
    return button;
}

} // namespace

// The widget pointers own nothing: each widget belongs to its Qt parent. They are null until
// SetupUi has run, so nothing may use them earlier.
struct SaveCompTemplateDialog::Private {
    int edition = 0;
    TemplateSaveInfo info;
    // Set once a thumbnail browse starts with no thumbnail chosen, and not reset afterwards, even
    // when that file dialog is cancelled. done() reads it to decide whether the media folder is
    // updated.
    bool fromRecentFolder = false;
    CompositionTemplatePropertiesModel* model = nullptr;
    CompositionTemplateItemDelegate* delegate = nullptr;

    kivo::ElidedLineEdit* saveFilePathEdit = nullptr;
    QToolButton* toolButtonFile = nullptr;
    kivo::AnimatedThumbnail* labelPreview = nullptr;
    QToolButton* toolButtonThumbnailFile = nullptr;
    QToolButton* toolButtonThumbnailClear = nullptr;
    QTreeView* treeViewCompTemplateProperties = nullptr;
    QToolButton* toolButtonCancel = nullptr;
    QToolButton* toolButtonSave = nullptr;

    void SetupUi(QWidget* content)
    {
        QVBoxLayout* layout = form::Root(content);

        auto* main = new QWidget(content);
        main->setObjectName(QStringLiteral("widgetMain"));
        auto* mainLayout = new QVBoxLayout(main);
        mainLayout->setObjectName(QStringLiteral("verticalLayout_3"));
        mainLayout->setSpacing(6);
        mainLayout->setContentsMargins(12, 12, 12, 12);
        auto* group = new QGroupBox(main);
        group->setObjectName(QStringLiteral("groupBoxSelectCompositeShots"));
        auto* grid = new QGridLayout(group);
        grid->setObjectName(QStringLiteral("gridLayout"));

        auto* pathLabel = new QLabel(Tr("File Name:"), group);
        pathLabel->setObjectName(QStringLiteral("saveFilePathLabel"));
        grid->addWidget(pathLabel, 0, 0);
        auto* pathRow = new QWidget(group);
        pathRow->setObjectName(QStringLiteral("widget"));
        auto* pathLayout = new QHBoxLayout(pathRow);
        pathLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
        pathLayout->setSpacing(0);
        pathLayout->setContentsMargins(0, 0, 0, 0);
        saveFilePathEdit = new kivo::ElidedLineEdit(pathRow);
        saveFilePathEdit->setObjectName(QStringLiteral("saveFilePathEdit"));
        // Read-only, so the user changes the path by browsing, and the text can be a shortened
        // form of it.
        saveFilePathEdit->setReadOnly(true);
        saveFilePathEdit->setFocusPolicy(Qt::ClickFocus);
        saveFilePathEdit->setProperty("IsValid", false);
        saveFilePathEdit->setProperty("special-style", QStringLiteral("property-edit"));
        saveFilePathEdit->setPlaceholderText(Tr("No Path"));
        pathLayout->addWidget(saveFilePathEdit);
        toolButtonFile = IconButton("toolButtonFile", "folder-open", Tr("Browse Save Location"), pathRow);
        pathLayout->addWidget(toolButtonFile);
        grid->addWidget(pathRow, 0, 1);
        pathLabel->setBuddy(saveFilePathEdit);

        auto* thumbnailLabel = new QLabel(Tr("Thumbnail: "), group);
        thumbnailLabel->setObjectName(QStringLiteral("labelThumbnail"));
        thumbnailLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(thumbnailLabel, 2, 0);
        auto* thumbnailRow = new QWidget(group);
        thumbnailRow->setObjectName(QStringLiteral("widget_2"));
        auto* thumbnailLayout = new QHBoxLayout(thumbnailRow);
        thumbnailLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
        thumbnailLayout->setSpacing(4);
        thumbnailLayout->setContentsMargins(0, 0, 0, 0);
        thumbnailLayout->addStretch();
        labelPreview = new kivo::AnimatedThumbnail(thumbnailRow);
        labelPreview->setObjectName(QStringLiteral("labelPreview"));
        labelPreview->setMinimumSize(106, 60);
        labelPreview->setAlignment(Qt::AlignCenter);
        thumbnailLayout->addWidget(labelPreview);
        thumbnailLayout->addStretch();
        auto* thumbnailButtons = new QWidget(thumbnailRow);
        thumbnailButtons->setObjectName(QStringLiteral("widget_3"));
        auto* buttonsLayout = new QVBoxLayout(thumbnailButtons);
        buttonsLayout->setObjectName(QStringLiteral("verticalLayout_2"));
        buttonsLayout->setSpacing(0);
        buttonsLayout->setContentsMargins(0, 0, 0, 0);
        toolButtonThumbnailFile =
            IconButton("toolButtonThumbnailFile", "folder-open", Tr("Browse Thumbnail"), thumbnailButtons);
        toolButtonThumbnailClear =
            IconButton("toolButtonThumbnailClear", "close", Tr("Clear Thumbnail"), thumbnailButtons);
        buttonsLayout->addWidget(toolButtonThumbnailFile);
        buttonsLayout->addWidget(toolButtonThumbnailClear);
        thumbnailLayout->addWidget(thumbnailButtons);
        grid->addWidget(thumbnailRow, 2, 1);
        mainLayout->addWidget(group);

        treeViewCompTemplateProperties = new QTreeView(main);
        treeViewCompTemplateProperties->setObjectName(QStringLiteral("treeViewCompTemplateProperties"));
        treeViewCompTemplateProperties->setIndentation(0);
        treeViewCompTemplateProperties->setHeaderHidden(false);
        mainLayout->addWidget(treeViewCompTemplateProperties);
        layout->addWidget(main);

        QHBoxLayout* footerLayout = form::Footer(content, layout);
        footerLayout->setSpacing(6);
        footerLayout->setContentsMargins(12, 12, 12, 12);
        QWidget* footer = footerLayout->parentWidget();
        toolButtonCancel = form::TextButton(footer, "toolButtonCancel", Tr("Cancel"), true);
        toolButtonSave = form::TextButton(footer, "toolButtonSave", Tr("Save"), true);
        footerLayout->addWidget(toolButtonCancel);
        footerLayout->addStretch();
        footerLayout->addWidget(toolButtonSave);

        // Each call places its second widget right after its first, so the pairs must run in this
        // order to form one chain. The chain begins at the browse button because the path field
        // takes focus by click only.
        QWidget::setTabOrder(toolButtonFile, toolButtonThumbnailFile);
        QWidget::setTabOrder(toolButtonThumbnailFile, toolButtonThumbnailClear);
        QWidget::setTabOrder(toolButtonThumbnailClear, toolButtonCancel);
        QWidget::setTabOrder(toolButtonCancel, toolButtonSave);
    }
};

SaveCompTemplateDialog::SaveCompTemplateDialog(int edition, const std::shared_ptr<ledra::CompositionAsset>& composite,
                                               const TemplateSaveInfo& info, QWidget* parent)
    : KespDialog(Tr("Save Composite Shot Template"), parent, common::Resizable)
    , d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("SaveCompTemplateDialog"));
    d->edition = edition;
    // The dialog renames a copy: the shot keeps its own controls whatever happens here.
    std::shared_ptr<ledra::AbstractPluginUITreeNode> clone;
    // The clone stays null when there is no composite shot or its template has no property tree;
    // the model and the record then both get the null pointer.
    if (composite)
        if (const auto root = composite->Template().TemplatePropertyUI())
            clone = root->Clone();
    d->model = new CompositionTemplatePropertiesModel(this, clone, this);
    // The widgets have to exist before the view gets its model and before SetSavePath and
    // SetThumbnail write to them.
    d->SetupUi(ContentWidget());
    resize(530, 322);
    setMinimumSize(350, 200);
    // A view doesn't take ownership of its item delegate, so making the delegate a child of the
    // view is what frees it.
    d->delegate = new CompositionTemplateItemDelegate(d->treeViewCompTemplateProperties);
    d->treeViewCompTemplateProperties->setModel(d->model);
    d->treeViewCompTemplateProperties->setItemDelegate(d->delegate);

    d->info = info;
    // Has to follow the copy of info, which would otherwise overwrite it. Model and record share
    // this one clone, so names edited through the model are in the record that done() emits.
    d->info.publishedProperties = clone;
    d->fromRecentFolder = false;
    d->toolButtonThumbnailClear->setEnabled(false);

    connect(d->toolButtonCancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(d->toolButtonSave, &QToolButton::clicked, this, &QDialog::accept);
    SetSavePath(info.filePath);
    SetThumbnail(info.thumbnailPath);
    connect(d->toolButtonFile, &QToolButton::clicked, this, &SaveCompTemplateDialog::BrowseSaveLocation);
    connect(d->toolButtonThumbnailFile, &QToolButton::clicked, this, &SaveCompTemplateDialog::BrowseThumbnail);
    // An empty path takes the fallback branch of SetThumbnail: default picture, no path, button
    // disabled.
    connect(d->toolButtonThumbnailClear, &QToolButton::clicked, this, [this] { SetThumbnail(QString()); });
}

SaveCompTemplateDialog::~SaveCompTemplateDialog() = default;

const TemplateSaveInfo& SaveCompTemplateDialog::Info() const { return d->info; }

CompositionTemplatePropertiesModel* SaveCompTemplateDialog::Model() const { return d->model; }

bool SaveCompTemplateDialog::BrowsedFromRecentFolder() const { return d->fromRecentFolder; }

void SaveCompTemplateDialog::SetSavePath(const QString& path)
{
    d->info.filePath = path;
    d->saveFilePathEdit->setText(QFileInfo(path).fileName());
    d->saveFilePathEdit->setToolTip(path);
}

void SaveCompTemplateDialog::SetThumbnail(const QString& path)
{
    const double ratio = devicePixelRatioF();
    QPixmap picture;
    if (!path.isEmpty() && QFileInfo::exists(path))
        picture.load(path);
    if (!picture.isNull()) {
        picture.setDevicePixelRatio(ratio);
        // Scaled in device pixels and then tagged with the ratio: at ratio 2 the picture becomes
        // 100 pixels high and is shown 50 high at full sharpness. Without the tag it would take up
        // twice the height.
        QPixmap scaled = picture.scaledToHeight(int(ratio * kPreviewHeight), Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(ratio);
        d->labelPreview->setPixmap(scaled);
        d->labelPreview->setToolTip(path);
        d->toolButtonThumbnailClear->setEnabled(true);
        // The path is kept only once the picture has loaded, so one that can't be read doesn't
        // reach the record.
        d->info.thumbnailPath = path;
        return;
    }
    // No path, a missing file or one that is no readable image: the default picture, no path.
    d->info.thumbnailPath.clear();
    d->toolButtonThumbnailClear->setEnabled(false);
    d->labelPreview->setToolTip(QString());
    d->labelPreview->setPixmap(
        common::KespApplication::LoadPixmap(QStringLiteral(":/images/images/file-comp-preview.png"), ratio));
}

void SaveCompTemplateDialog::BrowseThumbnail()
{
    QString start = d->info.thumbnailPath;
    // With a thumbnail already chosen the browse starts there; otherwise it starts in the last
    // media folder, or on the desktop when none is stored.
    if (start.isEmpty()) {
        d->fromRecentFolder = true;
        start = common::KespUserPref::Value(QLatin1String(kRecentGroup), QStringLiteral("AddMedia"),
                                            platform::KnownFolders::Path(platform::KnownFolder::Desktop))
                    .toString();
    }
    const QString path =
        QFileDialog::getOpenFileName(window(), Tr("Open Thumbnail"), start, KespFileFilter::ImageFilter());
    // Cancelling returns an empty path, which must not reach SetThumbnail, as it would clear the
    // present thumbnail.
    if (!path.isEmpty())
        SetThumbnail(path);
}

void SaveCompTemplateDialog::BrowseSaveLocation()
{
    const QString path = QFileDialog::getSaveFileName(window(), Tr("Save Composite Shot Template"), d->info.filePath,
                                                      KespFileFilter::CompositeShotFilter(d->edition));
    if (!path.isEmpty())
        SetSavePath(path);
}

void SaveCompTemplateDialog::done(int result)
{
    // The base class runs first, closing the dialog and setting its result. The rest applies to
    // Save alone, so a cancelled dialog stores no folder and emits nothing.
    QDialog::done(result);
    if (result != QDialog::Accepted)
        return;
    // Stores the folder and not the file: "/work/shots/a.x" is remembered as "/work/shots". An
    // empty path skips just this step; the record is still emitted.
    if (!d->info.filePath.isEmpty())
        common::KespUserPref::SetValue(QLatin1String(kRecentGroup), QStringLiteral("SaveCompTemplate"),
                                       QFileInfo(d->info.filePath).absolutePath());
    // The media folder moves only if a browse started from it and a thumbnail is set. Replacing a
    // thumbnail that was passed in leaves it alone.
    if (d->fromRecentFolder && !d->info.thumbnailPath.isEmpty())
        common::KespUserPref::SetValue(QLatin1String(kRecentGroup), QStringLiteral("AddMedia"),
                                       QFileInfo(d->info.thumbnailPath).absolutePath());
    emit SaveCompTemplate(d->info);
}

} // namespace kesp::ui::media
