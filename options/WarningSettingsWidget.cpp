/*
 * Builds the page from one table of prompts and keeps a checked state for each in a row model,
 * with a mapper joining every row to its check box. The constructor creates the boxes in grid
 * order, maps them in table order and then loads the stored state; Commit walks the same table and
 * turns each row back into a settings key. A table index is thus also the model row and the index
 * into the box array, while the place on screen comes from a separate order table.
 */
#include "options/WarningSettingsWidget.h"

#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "options/OptionsForm.h"
#include "options/OptionsRowModel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QVBoxLayout>

namespace kesp::ui::common {

namespace {

const QString kOptions = QStringLiteral("Options");

enum class Kind { Presence, Switch };

// One prompt: its settings key, how that key is read, and the object names and text of its
// widgets. The key of a presence row counts by being there at all, whatever value it holds,
// whereas the key of a switch row holds the checked state itself.
struct PromptRow {
    const char* key;
    Kind kind;
    int answer; // stored when unchecked (a presence row)
    const char* box;
    const char* label;
    const char* text;
};

// In model order; the grid shows them in `kGridOrder`.
const PromptRow kRows[] = {
    {"ShowMatchClipDialog", Kind::Presence, QMessageBox::Yes, "checkBoxMediaMismatchPrompt", "labelMediaMismatchPrompt",
     QT_TRANSLATE_NOOP("WarningSettingsWidget", "Prompt me when the media doesn't match editor timeline")},
    {"ShowAddCameraDialog", Kind::Presence, QMessageBox::Yes, "checkBoxAdding3DCameras", "labelAdding3DCameras",
     QT_TRANSLATE_NOOP("WarningSettingsWidget", "Prompt me before converting 2D composite shots to 3D")},
    {"ShowRemoveCameraDialog", Kind::Presence, QMessageBox::Yes, "checkBoxRemoving3DCameras", "labelRemoving3DCameras",
     QT_TRANSLATE_NOOP("WarningSettingsWidget", "Prompt me before converting 3D composite shots to 2D")},
    {"ShowRemoveExportTasksDialog", Kind::Presence, QMessageBox::Yes, "checkBoxRemovingExportTasks",
     "labelRemovingExportTasks",
     QT_TRANSLATE_NOOP("WarningSettingsWidget", "Prompt me before removing export tasks from the export queue")},
    {"ShowQuickTimeDialog", Kind::Switch, 0, "checkBoxQuickTime", "labelQuickTime",
     QT_TRANSLATE_NOOP("WarningSettingsWidget",
                       "Prompt me on launch if QuickTime is installed but could not be loaded")},
    {"ShowTextureSizeWarning", Kind::Presence, QMessageBox::Ok, "checkBoxOversizedAssets", "labelOversizedAssets",
     QT_TRANSLATE_NOOP("WarningSettingsWidget", "Prompt me before using oversized particle textures")},
    {"ShowGPUWarning", Kind::Presence, QMessageBox::Ok, "checkBoxGPUWarning", "labelGPUWarning",
     QT_TRANSLATE_NOOP("WarningSettingsWidget", "Prompt me on launch if my GPU is unsupported")},
    {"ShowGPUDriverWarning", Kind::Presence, QMessageBox::Ok, "checkBoxGPUDriverWarning", "labelGPUDriverWarning",
     QT_TRANSLATE_NOOP("WarningSettingsWidget", "Prompt me on launch if my GPU driver is unsupported or out of date")},
    {"ShowProjectSettingsDialog", Kind::Switch, 0, "checkBoxShowProjectSettings", "labelShowProjectSettings",
     QT_TRANSLATE_NOOP("WarningSettingsWidget",
                       "Prompt me for the project settings to use before creating a new project")},
    {"ShowImageSequenceImportDialog", Kind::Presence, QMessageBox::Yes, "checkBoxImageSequenceImportPrompt",
     "labelImageSequenceImportPrompt",
     QT_TRANSLATE_NOOP("WarningSettingsWidget", "Prompt me when importing an image from an image sequence")},
};
constexpr int kRowCount = int(sizeof(kRows) / sizeof(kRows[0]));
// Grid row 5 shows table row 6, grid row 6 shows row 7 and grid row 7 shows row 5; the rest stay
// in place. Each table row must appear exactly once, or its box pointer would stay null and still
// be mapped.
constexpr int kGridOrder[kRowCount] = {0, 1, 2, 3, 4, 6, 7, 5, 8, 9};
// Index of "ShowProjectSettingsDialog" in `kRows`; it has to follow that entry if the table is
// reordered.
constexpr int kProjectSettingsRow = 8;

bool KeyStored(const char* key) { return KespUserPref::Contains(kOptions, QString::fromLatin1(key)); }

void RemoveKey(const char* key)
{
    QSettings settings;
    settings.beginGroup(kOptions);
    settings.remove(QString::fromLatin1(key));
    // Writes the removal out at once instead of leaving it to a later flush.
    settings.sync();
}

} // namespace

struct WarningSettingsWidget::Private {
    OptionsRowModel* model = nullptr;
    QDataWidgetMapper* mapper = nullptr;
    std::weak_ptr<KespDocument> document;
    QCheckBox* boxes[kRowCount] = {};
};

WarningSettingsWidget::WarningSettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent)
    : OptionsSettingsWidget(parent)
    , d(std::make_unique<Private>())
{
    // Every key the page loads is read through one opened store.
    const KespUserPref::SharedStore store;
    d->document = document;
    d->model = new OptionsRowModel(QVector<QVariant>(kRowCount, true), OptionsRowModel::Roles::DisplayAndEdit,
                                   OptionsRowModel::Parents::Root, this);
    d->mapper = options_form::CreateMapper(d->model, this);

    setObjectName(QStringLiteral("WarningSettingsWidget"));
    resize(627, 457);
    setProperty("fill-background", QStringLiteral("panel"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto* contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("mainContents"));
    auto* grid = new QGridLayout(contents);
    grid->setObjectName(QStringLiteral("gridLayout"));
    QWidget* previous = nullptr;
    for (int gridRow = 0; gridRow < kRowCount; ++gridRow) {
        const PromptRow& row = kRows[kGridOrder[gridRow]];
        QCheckBox* box =
            options_form::AddCheckRow(grid, gridRow, 0, 1, QString::fromLatin1(row.box), QString::fromLatin1(row.label),
                                      QCoreApplication::translate("WarningSettingsWidget", row.text));
        // Stored under the table index, not the grid row, so that the mapping below joins each box
        // to its own model row.
        d->boxes[kGridOrder[gridRow]] = box;
        // Chains the keyboard focus in the order the rows are shown.
        if (previous)
            setTabOrder(previous, box);
        previous = box;
    }
    layout->addWidget(contents);
    layout->addItem(new QSpacerItem(10, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    LinkLabelsToCheckBoxes(this);

    // For this edition the row is only hidden: its box is still mapped, loaded and committed, so
    // the stored switch keeps its loaded value. The label is found by the object name given to it
    // above.
    if (document && document->ProductEdition() == 5000) {
        d->boxes[kProjectSettingsRow]->hide();
        findChild<QLabel*>(QString::fromLatin1(kRows[kProjectSettingsRow].label))->hide();
    }
    for (int row = 0; row < kRowCount; ++row)
        options_form::MapRow(d->mapper, d->boxes[row], row);

    QVector<QVariant> values(kRowCount);
    // A presence row is checked when its key is absent. Switch rows get an empty value here and
    // are filled by the two lines after the loop, so a new switch row needs a line of its own
    // there.
    for (int row = 0; row < kRowCount; ++row)
        values[row] = kRows[row].kind == Kind::Presence ? !KeyStored(kRows[row].key) : QVariant();
    // 4 is the index of "ShowQuickTimeDialog" in `kRows`.
    values[4] = KespUserPref::ShowQuickTimeDialog();
    values[kProjectSettingsRow] = KespUserPref::ShowProjectSettingsDialog();
    d->model->Load(values);
}

WarningSettingsWidget::~WarningSettingsWidget() = default;

void WarningSettingsWidget::Commit()
{
    for (int row = 0; row < kRowCount; ++row) {
        // Take "ShowTextureSizeWarning": unchecked with no key stored, it stores Ok; unchecked
        // with a key already there, it writes nothing; checked, it removes the key, so the next
        // load shows the box checked again.
        const PromptRow& prompt = kRows[row];
        const bool checked = d->model->Bool(row);
        if (prompt.kind == Kind::Switch)
            KespUserPref::SetValue(kOptions, QString::fromLatin1(prompt.key), checked);
        else if (checked)
            RemoveKey(prompt.key);
        // A remembered answer ("No" among them) stays; only a box just unchecked stores one.
        else if (!KeyStored(prompt.key))
            KespUserPref::SetValue(kOptions, QString::fromLatin1(prompt.key), prompt.answer);
    }
}

// Changes the model only; keys are stored or removed in Commit.
void WarningSettingsWidget::RestoreDefaults() { d->model->RestoreDefaults(); }

} // namespace kesp::ui::common
