/*
 * Builds the display options page and moves its sixteen settings between the preferences, a row
 * model and the input widgets. One row number ties these together: it indexes the stored keys, the
 * built-in defaults, the widget array and the model. The constructor builds the widgets, maps each
 * to its row and only then loads the stored values. Commit reads the model alone and writes its
 * rows out in order, while restoring the defaults is left to the model and writes no preference
 * here.
 */
#include "options/DisplaySettingsWidget.h"

#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/kivo/ColorBlockWidget.h"
#include "engines/kivo/IntegerScrubberSpinBox.h"
#include "options/OptionsForm.h"
#include "options/OptionsRowModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace kesp::ui::common {

namespace {

const QString kOptions = QStringLiteral("Options");
// Distance between a stored mode code and its combo-box index: a stored 1002 loads as index 2, and
// index 2 is written back as 1002.
constexpr int kModeBase = 1000;

QString Tr(const char* text) { return QCoreApplication::translate("DisplaySettingsWidget", text); }
// Rows 0 to 5 hold combo-box indices. The constructor maps them through currentIndex and Commit
// adds the base to them, so a further mode row belongs among these and shifts the row numbers
// after it.
constexpr int kModeRows = 6;
// Must equal the position of MotionPathKeyFrames in the key list, because Commit checks the range
// of this row and announces it through the document.
constexpr int kKeyFramesRow = 14;

// The position of a key is its row number. Adding or moving one means changing the defaults, the
// Load list, the widget indices, the tab order and the two row constants in step.
const char* const kKeys[] = {"DefaultVideoTrackSize",
                             "DefaultAudioTrackSize",
                             "DefaultTrackPreviewMode",
                             "DefaultMediaPanelDisplayMode",
                             "DefaultMediaPanelArrangeByMode",
                             "DefaultMediaPanelGroupByMode",
                             "ShowCheckerboard2D",
                             "ShowCheckerboard3D",
                             "BackgroundColor",
                             "ShowFloorPlane",
                             "ShowMouseCoordinates",
                             "ShowControlDuringPlayback",
                             "ShowEffectControls",
                             "ShowMotionPath",
                             "MotionPathKeyFrames",
                             "AutoExpandControlPanelItems"};
// Taken from the key list, so the widget array and the loops over all rows grow with it.
constexpr int kRowCount = int(sizeof(kKeys) / sizeof(kKeys[0]));

// Values in row order and in the form the model holds, so modes appear without the base: the first
// 2 selects Large for video tracks and would be stored as 1002.
QVector<QVariant> Defaults()
{
    return {2, 2, 2, 1, 0, 1, false, false, QColor(Qt::black), true, false, false, true, true, 100, true};
}

} // namespace

struct DisplaySettingsWidget::Private {
    // Held weakly, so an open page does not keep the document alive; Commit still stores
    // everything when the document is gone.
    std::weak_ptr<KespDocument> document;
    OptionsRowModel* model = nullptr;
    QDataWidgetMapper* mapper = nullptr;
    // Indexed by model row, not by place on the page. SetupUi has to fill every slot, since the
    // constructor maps them all.
    QWidget* widgets[kRowCount] = {};

    void SetupUi(QWidget* page);
    QGroupBox* Group(QWidget* page, QVBoxLayout* layout, const char* name, const QString& heading, QGridLayout*& grid);
    QComboBox* Combo(QGridLayout* grid, int gridRow, const QString& caption, const char* name,
                     const QStringList& items);
};

// Hands the new grid back through the reference parameter, so SetupUi can reuse one pointer: after
// each call, further rows land in the newest group.
QGroupBox* DisplaySettingsWidget::Private::Group(QWidget* page, QVBoxLayout* layout, const char* name,
                                                 const QString& heading, QGridLayout*& grid)
{
    auto* group = new QGroupBox(page);
    group->setObjectName(QString::fromLatin1(name));
    auto* inner = new QVBoxLayout(group);
    auto* title = new QLabel(heading, group);
    // A dynamic property, which a style sheet can select on to tell headings from ordinary labels.
    title->setProperty("heading", true);
    inner->addWidget(title);
    grid = new QGridLayout();
    inner->addLayout(grid);
    layout->addWidget(group);
    return group;
}

QComboBox* DisplaySettingsWidget::Private::Combo(QGridLayout* grid, int gridRow, const QString& caption,
                                                 const char* name, const QStringList& items)
{
    // A nested layout finds its widget through its parent layouts, so this yields the group box
    // only because Group has already added the grid to that box's layout.
    auto* box = new QComboBox(grid->parentWidget());
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    options_form::AddCaption(grid, gridRow, 0, caption, box);
    grid->addWidget(box, gridRow, 1);
    return box;
}

// Creates the groups from top to bottom but files each widget under its model row, which is why
// slots 3 to 5 are filled before 0 to 2.
void DisplaySettingsWidget::Private::SetupUi(QWidget* page)
{
    page->setObjectName(QStringLiteral("DisplaySettingsWidget"));
    page->resize(661, 826);
    page->setProperty("fill-background", QStringLiteral("panel"));
    auto* layout = new QVBoxLayout(page);
    auto* explanation =
        new QLabel(Tr("The options listed here are defaults and will be used when creating new projects."), page);
    explanation->setObjectName(QStringLiteral("labelExplanation"));
    explanation->setAlignment(Qt::AlignCenter);
    explanation->setWordWrap(true);
    explanation->setProperty("special-style", QStringLiteral("hint-label"));
    layout->addWidget(explanation);

    QGridLayout* grid = nullptr;
    Group(page, layout, "groupBoxMediaPanel", Tr("Media Panel"), grid);
    // The order of the items is their meaning: List Mode is stored as 1000 and Preview Mode as
    // 1001. Reordering the items would change what saved preferences select.
    widgets[3] =
        Combo(grid, 0, Tr("Display Mode:"), "comboBoxMediaTreeDisplayMode", {Tr("List Mode"), Tr("Preview Mode")});
    widgets[4] = Combo(grid, 1, Tr("Arrange By:"), "comboBoxMediaTreeArrangeBy", {Tr("Name"), Tr("Type")});
    widgets[5] = Combo(grid, 2, Tr("Group By:"), "comboBoxMediaTreeGroupBy", {Tr("Media"), Tr("Folder")});

    Group(page, layout, "groupBoxEditorSequence", Tr("Editor Sequence"), grid);
    const QStringList sizes = {Tr("Small"), Tr("Medium"), Tr("Large"), Tr("Extra Large")};
    widgets[0] = Combo(grid, 0, Tr("Video Track Size:"), "comboBoxVideoTrackHeight", sizes);
    widgets[1] = Combo(grid, 1, Tr("Audio Track Size:"), "comboBoxAudioTrackHeight", sizes);
    widgets[2] = Combo(grid, 2, Tr("Preview Mode:"), "comboBoxPreviewMode", {Tr("None"), Tr("Start/End"), Tr("Full")});

    Group(page, layout, "groupBoxViewer", Tr("Viewer"), grid);
    // The first number is the grid row and the second the model row: the floor plane box sits in
    // grid row 3 but belongs to model row 9. The captions are only marked for translation here.
    const options_form::CheckRow checks[] = {
        {0, 6, "ShowCheckerboard2D",
         QT_TRANSLATE_NOOP("DisplaySettingsWidget", "Show checkerboard background for 2D Views")},
        {1, 7, "ShowCheckerboard3D",
         QT_TRANSLATE_NOOP("DisplaySettingsWidget", "Show checkerboard background for 3D Views")},
        {3, 9, "ShowFloorPlane", QT_TRANSLATE_NOOP("DisplaySettingsWidget", "Show floor plane (3D Views only)")},
        {4, 10, "ShowMouseCoordinates", QT_TRANSLATE_NOOP("DisplaySettingsWidget", "Show mouse coordinates")},
        {5, 11, "ShowControlsDuringPlayback",
         QT_TRANSLATE_NOOP("DisplaySettingsWidget", "Show controls during playback")},
        {6, 12, "ShowEffectControls", QT_TRANSLATE_NOOP("DisplaySettingsWidget", "Show effect controls")},
        {7, 13, "ShowMotionPath", QT_TRANSLATE_NOOP("DisplaySettingsWidget", "Show motion path")},
    };
    options_form::AddCheckRows(grid, 0, 3, "DisplaySettingsWidget", checks, widgets);
    auto* keyFrames = new kivo::IntegerScrubberSpinBox(page);
    keyFrames->setObjectName(QStringLiteral("spinBoxMotionPathFrames"));
    keyFrames->setSuffix(Tr(" keyframes"));
    // The same limits that Commit tests; change both together.
    keyFrames->setRange(1, 1000);
    options_form::AddCaption(grid, 8, 0, Tr("Motion Path:"), keyFrames);
    grid->addWidget(keyFrames, 8, 1, 1, 3);
    widgets[kKeyFramesRow] = keyFrames;
    auto* color = new kivo::ColorBlockWidget(page);
    color->setObjectName(QStringLiteral("colorBlockWidgetBackgroundColor"));
    color->setMinimumSize(150, 24);
    color->setFocusPolicy(Qt::StrongFocus);
    color->setLayoutDirection(Qt::RightToLeft);
    options_form::AddCaption(grid, 9, 0, Tr("Background Color:"), color);
    grid->addWidget(color, 9, 1, 1, 3);
    widgets[8] = color;

    Group(page, layout, "groupBoxControls", Tr("Controls"), grid);
    widgets[15] = options_form::AddCheckRow(grid, 0, 0, 1, QStringLiteral("checkAutoExpandControlPanelItems"),
                                            QStringLiteral("labelAutoExpandControlPanelItems"),
                                            Tr("Auto expand control panel items"));
    layout->addStretch(1);

    // Follows the page from top to bottom rather than the row numbers. Each call puts the second
    // widget right behind the first, so the pairs must be handled from front to back.
    const int tabOrder[] = {3, 4, 5, 0, 1, 2, 6, 7, 9, 10, 11, 12, 13, 14};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        QWidget::setTabOrder(widgets[tabOrder[i - 1]], widgets[tabOrder[i]]);
}

// The order matters: SetupUi fills the widget array that the mapping loop reads, and Load comes
// last so that the mapped widgets receive the stored values.
DisplaySettingsWidget::DisplaySettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent)
    : OptionsSettingsWidget(parent)
    , d(std::make_unique<Private>())
{
    // Every key the page loads is read through one opened store.
    const KespUserPref::SharedStore store;
    d->document = document;
    d->model =
        new OptionsRowModel(Defaults(), OptionsRowModel::Roles::DisplayAndEdit, OptionsRowModel::Parents::Root, this);
    d->mapper = options_form::CreateMapper(d->model, this);
    d->SetupUi(this);
    LinkLabelsToCheckBoxes(this);
    // Mode rows hold an index, whereas the property Qt's mapper uses for a combo box by default is
    // its text, so currentIndex is named explicitly.
    for (int row = 0; row < kRowCount; ++row)
        options_form::MapRow(d->mapper, d->widgets[row], row, row < kModeRows ? "currentIndex" : QByteArray());

    // Only the position tells the model which setting a value belongs to, so this list must follow
    // the key list.
    d->model->Load(
        {KespUserPref::DefaultVideoTrackSize() - kModeBase, KespUserPref::DefaultAudioTrackSize() - kModeBase,
         KespUserPref::DefaultTrackPreviewMode() - kModeBase, KespUserPref::DefaultMediaPanelDisplayMode() - kModeBase,
         KespUserPref::DefaultMediaPanelArrangeByMode() - kModeBase,
         KespUserPref::DefaultMediaPanelGroupByMode() - kModeBase, KespUserPref::ShowCheckerboard2D(),
         KespUserPref::ShowCheckerboard3D(), KespUserPref::BackgroundColor(), KespUserPref::ShowFloorPlane(),
         KespUserPref::ShowMouseCoordinates(), KespUserPref::ShowControlDuringPlayback(),
         KespUserPref::ShowEffectControls(), KespUserPref::ShowMotionPath(), KespUserPref::MotionPathKeyFrames(),
         KespUserPref::AutoExpandControlPanelItems()});
}

// Defined where Private is complete, because unique_ptr cannot delete an incomplete type.
DisplaySettingsWidget::~DisplaySettingsWidget() = default;

// Writes from the model, changed or not; an edit counts only once it has reached its row.
void DisplaySettingsWidget::Commit()
{
    const std::shared_ptr<KespDocument> document = d->document.lock();
    for (int row = 0; row < kRowCount; ++row) {
        const QString key = QString::fromLatin1(kKeys[row]);
        if (row < kModeRows) {
            KespUserPref::SetValue(kOptions, key, d->model->Int(row) + kModeBase);
        } else if (row == kKeyFramesRow) {
            const int keyFrames = d->model->Int(row);
            // A number outside the range keeps the stored one and is not announced: 0 is skipped,
            // 1000 is accepted, and the loop goes on with the next row.
            if (keyFrames < 1 || keyFrames > 1000)
                continue;
            KespUserPref::SetValue(kOptions, key, keyFrames);
            // Sent after storing, so a receiver that reads the preference finds the new number. It
            // is sent on each commit with a valid number, even an unchanged one.
            if (document)
                emit document->UserPref().MotionPathMaxKeyFramesWasChanged(keyFrames);
        } else {
            KespUserPref::SetValue(kOptions, key, d->model->Row(row));
        }
    }
}

void DisplaySettingsWidget::RestoreDefaults() { d->model->RestoreDefaults(); }

} // namespace kesp::ui::common
