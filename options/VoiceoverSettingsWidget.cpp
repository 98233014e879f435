/*
 * Keeps one folder path in a one-row model and shows it through two data mappers, one filling the
 * line edit's text and the other its tool tip. Loading, choosing a folder and restoring the
 * default all put a path into row 0 of the model, and Commit reads that row back and stores it.
 * The stored key therefore changes only in Commit.
 */
#include "options/VoiceoverSettingsWidget.h"

#include "common/settings/KespUserPref.h"
#include "options/OptionsForm.h"
#include "options/OptionsRowModel.h"

#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QDir>
#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kesp::ui::common {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("VoiceoverSettingsWidget", text); }

} // namespace

struct VoiceoverSettingsWidget::Private {
    options_form::FolderRow folder{};
    OptionsRowModel* model = nullptr;
    QDataWidgetMapper* mapper = nullptr;
    QDataWidgetMapper* toolTipMapper = nullptr;
    std::weak_ptr<KespDocument> document;

    // A mapper fills its widgets only while it has a current record, so both are moved to the
    // first one after the load.
    void Show(const QString& path)
    {
        model->Load({QDir::toNativeSeparators(path)});
        mapper->toFirst();
        toolTipMapper->toFirst();
    }
};

VoiceoverSettingsWidget::VoiceoverSettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent)
    : OptionsSettingsWidget(parent)
    , d(std::make_unique<Private>())
{
    // Every key the page loads is read through one opened store.
    const KespUserPref::SharedStore store;
    d->document = document;
    // The row starts with the default path; the stored one replaces it at the end of the
    // constructor, once both mappers are mapped to the edit.
    d->model = new OptionsRowModel({QDir::toNativeSeparators(KespUserPref::DefaultVoiceoverPath())},
                                   OptionsRowModel::Roles::DisplayAndEdit, OptionsRowModel::Parents::Root, this);
    QVBoxLayout* layout = nullptr;
    QGridLayout* grid = options_form::BeginForm(this, QStringLiteral("VoiceoverSettingsWidget"), &layout);
    d->folder = options_form::AddFolderRow(grid, 1, Tr("Voiceover File Path:"), QStringLiteral("lineEditSavePath"),
                                           QStringLiteral("toolButtonSavePath"));
    layout->addStretch(1);
    LinkLabelsToCheckBoxes(this);

    d->mapper = options_form::CreateMapper(d->model, this);
    d->toolTipMapper = options_form::CreateMapper(d->model, this);
    options_form::MapRow(d->mapper, d->folder.edit, 0);
    options_form::MapRow(d->toolTipMapper, d->folder.edit, 0, "toolTip");
    connect(d->folder.button, &QToolButton::clicked, this, &VoiceoverSettingsWidget::ChooseFolder);
    d->Show(KespUserPref::VoiceoverPath());
}

VoiceoverSettingsWidget::~VoiceoverSettingsWidget() = default;

void VoiceoverSettingsWidget::ChooseFolder()
{
    const QString chosen =
        options_form::ChooseFolder(this, Tr("Choose voiceover save path"), d->model->Row(0).toString());
    // An empty result leaves the path as it was.
    if (!chosen.isEmpty())
        d->model->setData(d->model->index(0, 0), QDir::toNativeSeparators(chosen), Qt::EditRole);
}

void VoiceoverSettingsWidget::Commit()
{
    KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("VoiceoverPath"),
                           QDir::toNativeSeparators(d->model->Row(0).toString()));
}

// Only the page changes here; the stored path stays until Commit.
void VoiceoverSettingsWidget::RestoreDefaults() { d->Show(KespUserPref::DefaultVoiceoverPath()); }

} // namespace kesp::ui::common
