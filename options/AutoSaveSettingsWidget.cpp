/*
 * Builds an options page whose three values live in an OptionsRowModel and reach the widgets
 * through data mappers. The constructor makes the model, the widgets and the mappers in that
 * order, then loads the stored preferences with Show. Commit reads the model and writes the
 * preferences, while RestoreDefaults changes the page alone.
 */
#include "options/AutoSaveSettingsWidget.h"

#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/kivo/IntegerScrubberSpinBox.h"
#include "options/OptionsForm.h"
#include "options/OptionsRowModel.h"
#include "projectio/AutoSave.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QDir>
#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kesp::ui::common {

namespace {

const QString kOptions = QStringLiteral("Options");

// The order is a contract: the lists given to the model and to Show are placed by position. Rows
// is the count and sizes the widget array.
enum Row { Enabled, Frequency, Folder, Rows };

QString Tr(const char* text) { return QCoreApplication::translate("AutoSaveSettingsWidget", text); }

} // namespace

struct AutoSaveSettingsWidget::Private {
    // Indexed by Row and filled by SetupUi; Private does not delete these widgets.
    QWidget* widgets[Rows] = {};
    options_form::FolderRow folder{};
    OptionsRowModel* model = nullptr;
    QDataWidgetMapper* mapper = nullptr;
    QDataWidgetMapper* toolTipMapper = nullptr;
    std::weak_ptr<KespDocument> document;
    // Stays 0 without a document; Commit hands it to AutoSave::RemoveAll.
    int edition = 0;

    void SetupUi(QWidget* page)
    {
        QVBoxLayout* layout = nullptr;
        QGridLayout* grid = options_form::BeginForm(page, QStringLiteral("AutoSaveSettingsWidget"), &layout);
        const options_form::CheckRow checks[] = {
            {0, Enabled, "AutoSaving", QT_TRANSLATE_NOOP("AutoSaveSettingsWidget", "Enable Project Auto Saving")},
        };
        options_form::AddCheckRows(grid, 0, 1, "AutoSaveSettingsWidget", checks, widgets);
        static_cast<QCheckBox*>(widgets[Enabled])->setChecked(true);
        auto* frequency = new kivo::IntegerScrubberSpinBox(page);
        frequency->setObjectName(QStringLiteral("spinBoxSaveFrequency"));
        // Commit tests the same limits, so a change here has to be made there too.
        frequency->setRange(1, 30);
        frequency->setValue(10);
        frequency->setSuffix(Tr(" minute(s)"));
        options_form::AddCaption(grid, 2, 0, Tr("Auto Save Frequency:"), frequency);
        grid->addWidget(frequency, 2, 1);
        widgets[Frequency] = frequency;
        folder = options_form::AddFolderRow(grid, 3, Tr("Auto Save Project Path:"), QStringLiteral("lineEditSavePath"),
                                            QStringLiteral("toolButtonSavePath"));
        widgets[Folder] = folder.edit;
        layout->addStretch(1);
        QWidget::setTabOrder(widgets[Enabled], frequency);
        QWidget::setTabOrder(frequency, folder.edit);
    }

    // Loads first and moves the mappers afterwards, because toFirst is what makes a mapper fill
    // its widgets from the model.
    void Show(const QVector<QVariant>& rows)
    {
        model->Load(rows);
        mapper->toFirst();
        toolTipMapper->toFirst();
    }
};

AutoSaveSettingsWidget::AutoSaveSettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent)
    : OptionsSettingsWidget(parent)
    , d(std::make_unique<Private>())
{
    // Every key the page loads is read through one opened store.
    const KespUserPref::SharedStore store;
    d->document = document;
    d->edition = document ? document->ProductEdition() : 0;
    d->model = new OptionsRowModel({true, 10, KespUserPref::DefaultAutoSavePath()}, OptionsRowModel::Roles::Any,
                                   OptionsRowModel::Parents::Any, this);
    d->SetupUi(this);
    LinkLabelsToCheckBoxes(this);
    d->mapper = options_form::CreateMapper(d->model, this);
    // A QDataWidgetMapper keeps one mapping per widget, so the folder field needs a second mapper
    // to have its tool tip follow the same row as its text.
    d->toolTipMapper = options_form::CreateMapper(d->model, this);
    for (int row = 0; row < Rows; ++row)
        options_form::MapRow(d->mapper, d->widgets[row], row);
    options_form::MapRow(d->toolTipMapper, d->folder.edit, Folder, "toolTip");

    connect(d->folder.button, &QToolButton::clicked, this, [this] {
        // A cancelled dialog gives an empty string and leaves the row as it is. A chosen folder is
        // stored in the model, not in the field, so text and tool tip keep one source.
        const QString chosen =
            options_form::ChooseFolder(this, Tr("Choose auto save projects path"), d->model->Row(Folder).toString());
        if (!chosen.isEmpty())
            d->model->setData(d->model->index(Folder, 0), QDir::toNativeSeparators(chosen), Qt::EditRole);
    });
    // Connected before Show below: the box starts checked, so loading a stored false toggles it
    // and disables the frequency, the field and the button.
    connect(static_cast<QCheckBox*>(d->widgets[Enabled]), &QCheckBox::toggled, this, [this](bool enabled) {
        for (QWidget* widget : {d->widgets[Frequency], d->widgets[Folder], static_cast<QWidget*>(d->folder.button)})
            widget->setEnabled(enabled);
    });
    d->Show({KespUserPref::AutoSave(), KespUserPref::AutoSaveFrequency(), KespUserPref::AutoSavePath()});
}

// Defined here, where Private is complete, as the unique_ptr needs to delete it.
AutoSaveSettingsWidget::~AutoSaveSettingsWidget() = default;

void AutoSaveSettingsWidget::Commit()
{
    const OptionsRowModel& model = *d->model;
    KespUserPref::SetValue(kOptions, QStringLiteral("AutoSave"), model.Bool(Enabled));
    const int frequency = model.Int(Frequency);
    // A value outside the range is not written, and the stored frequency stays.
    if (frequency >= 1 && frequency <= 30)
        KespUserPref::SetValue(kOptions, QStringLiteral("AutoSaveFrequency"), frequency);
    const QString folder = model.Row(Folder).toString();
    // The files of the folder that is left behind would never be offered for recovery again.
    if (KespUserPref::AutoSavePath() != folder)
        AutoSave::RemoveAll(d->edition);
    // Written after the comparison above, which needs the old folder to be still in the
    // preferences; stored earlier, both paths would be equal and no file would be removed.
    KespUserPref::SetAutoSavePath(folder);
}

// The preferences keep their values until Commit, which then also applies its folder check to the
// default path.
void AutoSaveSettingsWidget::RestoreDefaults() { d->Show({true, 10, KespUserPref::DefaultAutoSavePath()}); }

} // namespace kesp::ui::common
