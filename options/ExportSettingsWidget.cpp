/*
 * Builds the export options page on a five-row model that carries values between the preferences
 * and the widgets. Line edits and check boxes are tied to their rows by a mapper, the time format
 * by a binding of its own. Commit writes the rows to the preferences, but a picked time format
 * goes to the document at once through a listener on the model.
 */
#include "options/ExportSettingsWidget.h"

#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/kivo/IntegerComboBox.h"
#include "options/OptionsForm.h"
#include "options/OptionsRowModel.h"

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

// Values are handed to the model by position, so the lists in the constructor and in
// RestoreDefaults must keep this order. The two folders must stay 0 and 1, since they also index
// the folder array; Rows is the count.
enum Row { ExportFolder, SnapshotFolder, RemoveExtensions, TimeFormat, Beep, Rows };

QString Tr(const char* text) { return QCoreApplication::translate("ExportSettingsWidget", text); }

} // namespace

struct ExportSettingsWidget::Private {
    // Indexed by Row, valid for ExportFolder and SnapshotFolder only.
    options_form::FolderRow folders[2] = {};
    kivo::IntegerComboBox* timeFormat = nullptr;
    // Only the RemoveExtensions and Beep slots are filled. The others stay null, so a loop over
    // all rows may not use them unchecked.
    QWidget* boxes[Rows] = {};
    OptionsRowModel* model = nullptr;
    QDataWidgetMapper* mapper = nullptr;
    std::weak_ptr<KespDocument> document;

    void SetupUi(QWidget* page)
    {
        QVBoxLayout* layout = nullptr;
        QGridLayout* grid = options_form::BeginForm(page, QStringLiteral("ExportSettingsWidget"), &layout);
        folders[ExportFolder] = options_form::AddFolderRow(grid, 0, Tr("Default Export Directory:"),
                                                           QStringLiteral("lineEditExportDirectory"),
                                                           QStringLiteral("toolButtonExportDirectory"));
        folders[SnapshotFolder] = options_form::AddFolderRow(grid, 1, Tr("Default Snapshot Directory:"),
                                                             QStringLiteral("lineEditSnapshotDirectory"),
                                                             QStringLiteral("toolButtonSnapshotDirectory"));
        folders[ExportFolder].edit->setToolTip(Tr("The directory to export to.\nSetting an alternative directory for "
                                                  "an export task will change the default."));
        folders[SnapshotFolder].edit->setToolTip(
            Tr("The directory where files required by tasks added to the queue will be saved.\nThese files are "
               "deleted automatically when the tasks finish."));
        timeFormat = new kivo::IntegerComboBox(page);
        timeFormat->setObjectName(QStringLiteral("comboBoxTimeFormat"));
        timeFormat->setToolTip(Tr("The format in which to display time durations (Elapsed and Remaining only)."));
        options_form::AddCaption(grid, 2, 0, Tr("Time Format:"), timeFormat);
        grid->addWidget(timeFormat, 2, 1, 1, 2);
        // Grid row first, then model row: RemoveExtensions is model row 2 but sits in grid row 3,
        // below the time format, which is model row 3 in grid row 2.
        const options_form::CheckRow checks[] = {
            {3, RemoveExtensions, "RemoveExtensions",
             QT_TRANSLATE_NOOP("ExportSettingsWidget", "Remove known file extensions from export names")},
            {4, Beep, "BeepSpeaker", QT_TRANSLATE_NOOP("ExportSettingsWidget", "Beep speaker on completion")},
        };
        options_form::AddCheckRows(grid, 0, 1, "ExportSettingsWidget", checks, boxes);
        boxes[RemoveExtensions]->setToolTip(
            Tr("Known extensions such as '.mp4' and '.mov' will be removed from export task names and paths"));
        boxes[Beep]->setToolTip(Tr("Sound the speaker when the export queue is completed"));
        layout->addStretch(1);
        // Joins the rows in page order: from the export button to the snapshot edit, and from the
        // snapshot button through the time format to the first check box.
        QWidget::setTabOrder(folders[ExportFolder].button, folders[SnapshotFolder].edit);
        QWidget::setTabOrder(folders[SnapshotFolder].button, timeFormat);
        QWidget::setTabOrder(timeFormat, boxes[RemoveExtensions]);
    }

    // Puts the chosen folder into the model rather than the line edit, so it takes the same way as
    // a typed path and is stored by Commit.
    void Choose(QWidget* page, Row row)
    {
        // The chooser is given the stored folder, not the text now in the edit, so a path that was
        // typed but not committed plays no part.
        const QString stored =
            row == ExportFolder ? KespUserPref::ExportDirectory() : KespUserPref::SnapshotDirectory();
        const QString chosen = options_form::ChooseFolder(page, Tr("Select directory"), stored);
        // An empty result leaves the row as it was. Cleaning comes before the conversion because
        // cleanPath works with forward slashes: on Windows, C:/a/../b becomes C:\b.
        if (!chosen.isEmpty())
            model->setData(model->index(row, 0), QDir::toNativeSeparators(QDir::cleanPath(chosen)), Qt::EditRole);
    }
};

ExportSettingsWidget::ExportSettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent)
    : OptionsSettingsWidget(parent)
    , d(std::make_unique<Private>())
{
    // Every key the page loads is read through one opened store.
    const KespUserPref::SharedStore store;
    d->document = document;
    // Content until Load runs at the end. The real default folders come from the preferences, so
    // RestoreDefaults loads a list of its own instead of returning to this one.
    d->model = new OptionsRowModel({QString(), QString(), true, 0, true}, OptionsRowModel::Roles::DisplayAndEdit,
                                   OptionsRowModel::Parents::Root, this);
    d->SetupUi(this);
    LinkLabelsToCheckBoxes(this);
    d->mapper = options_form::CreateMapper(d->model, this);
    // The row holds the code beside each name, not the index: Timecode is the second entry but has
    // code 2, and code 1 is not offered.
    d->timeFormat->SetEditorData({{{Tr("Natural"), 0}, {Tr("Timecode"), 2}, {Tr("Seconds"), 3}}});
    options_form::MapRow(d->mapper, d->folders[ExportFolder].edit, ExportFolder);
    options_form::MapRow(d->mapper, d->folders[SnapshotFolder].edit, SnapshotFolder);
    options_form::MapRow(d->mapper, d->boxes[RemoveExtensions], RemoveExtensions);
    options_form::MapRow(d->mapper, d->boxes[Beep], Beep);
    options_form::BindIntegerComboBox(d->model, d->timeFormat, TimeFormat);
    // The row is captured by value, since the loop variable is gone by the time a button is
    // clicked.
    for (Row row : {ExportFolder, SnapshotFolder})
        connect(d->folders[row].button, &QToolButton::clicked, this, [this, row] { d->Choose(this, row); });
    // The time format reaches the export panel as soon as it is picked.
    connect(d->model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& topLeft) {
        // An edit of one cell arrives with that cell's row, so a folder set by Choose stops here.
        if (topLeft.row() != TimeFormat)
            return;
        if (const std::shared_ptr<KespDocument> document = d->document.lock())
            document->UserPref().SetExportTimeDisplayFormat(d->model->data(topLeft, Qt::DisplayRole).toInt());
    });
    // Runs after mapping and binding. Paths get native separators, as in Choose, so loaded and
    // chosen folders look alike.
    d->model->Load({QDir::toNativeSeparators(KespUserPref::ExportDirectory()),
                    QDir::toNativeSeparators(KespUserPref::SnapshotDirectory()),
                    KespUserPref::RemoveExtensionsFromExportNames(), KespUserPref::ExportTimeDisplayFormat(),
                    KespUserPref::BeepSpeakerOnExport()});
}

ExportSettingsWidget::~ExportSettingsWidget() = default;

void ExportSettingsWidget::Commit()
{
    const OptionsRowModel& model = *d->model;
    KespUserPref::SetExportDirectory(model.Row(ExportFolder).toString());
    KespUserPref::SetValue(kOptions, QStringLiteral("SnapshotDirectory"), model.Row(SnapshotFolder));
    KespUserPref::SetValue(kOptions, QStringLiteral("RemoveExtensionsFromExportNames"), model.Bool(RemoveExtensions));
    // This setting goes through the document, so it is left out when the document is gone, while
    // the other four are still written.
    if (const std::shared_ptr<KespDocument> document = d->document.lock())
        document->UserPref().SetExportTimeDisplayFormat(model.Int(TimeFormat));
    KespUserPref::SetValue(kOptions, QStringLiteral("BeepSpeakerOnExport"), model.Bool(Beep));
}

// Asks for the default folders at the time of the call and selects Timecode, whose code is 2.
// Folders and check boxes reach the preferences only with Commit.
void ExportSettingsWidget::RestoreDefaults()
{
    d->model->Load({QDir::toNativeSeparators(KespUserPref::DefaultExportDirectory()),
                    QDir::toNativeSeparators(KespUserPref::DefaultSnapshotDirectory()), true, 2, true});
}

} // namespace kesp::ui::common
