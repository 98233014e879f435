/*
 * Collects the choices for exporting one frame and passes them on as a signal; no rendering or
 * writing happens here. The constructors reduce a sequence or composition to a frame rate, a frame
 * and a time format, build the widgets and tie them to a row-based model through two mappers. The
 * model holds the state: the widgets display it and the folder button writes into it. It is set up
 * last, once the widgets are filled and mapped. Accepting stores the model, closes the dialog and
 * then emits the settings; cancelling skips both the store and the signal.
 */
#include "exportpanel/ExportFrameDialog.h"

#include "common/application/KespDocument.h"
#include "engines/kivo/IntegerComboBox.h"
#include "engines/kivo/WidgetMapperDelegate.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "exportpanel/ExportFrameDialogModel.h"
#include "widgets/BitDepthComboBox.h"
#include "widgets/DialogFooter.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace kesp::ui::exporter {

namespace {

// Serves as translation context, as object name of the content widget and as context for the
// footer. If it no longer matches the translation files, translate() falls back to the English
// source text.
const char* const kContext = "ExportFrameDialog";
QString Tr(const char* text) { return QCoreApplication::translate(kContext, text); }

// The parent owns the widget, so callers keep plain pointers and delete nothing. The object name
// is what findChild and style sheet selectors can match.
template <typename T>
T* Named(QWidget* parent, const char* name)
{
    auto* widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel* Caption(QWidget* parent, const char* name, const char* text)
{
    auto* label = Named<QLabel>(parent, name);
    label->setText(Tr(text));
    return label;
}

// Pairs each label with an explicit number, in display order: {"EXR", 5} shows the translated
// "EXR" and carries 5. Reordering rows leaves the numbers alone; renumbering changes what a choice
// means.
kivo::IntegerListEditor Entries(std::initializer_list<std::pair<const char*, int>> rows)
{
    kivo::IntegerListEditor editor;
    for (const auto& row : rows)
        editor.entries.push_back({Tr(row.first), row.second});
    return editor;
}

} // namespace

// Holds the dialog's state. The widget pointers are null until SetupUi has run and belong to their
// Qt parents, not to this struct.
struct ExportFrameDialog::Private {
    // Shared ownership keeps the project alive as long as the dialog; it stays null without a
    // document or project.
    std::shared_ptr<ledra::Project> project;
    // Declared before the mappers that point at it, so it is destroyed after them.
    ExportFrameDialogModel model;
    // Carries the editable values and the alpha mode text.
    QDataWidgetMapper values;
    // Carries enabled and visible flags. A QDataWidgetMapper keeps one mapping per widget, so a
    // combo box whose value is already mapped needs a second mapper for its enabled state.
    QDataWidgetMapper states;

    QLineEdit* lineEditOutputDirectory = nullptr;
    QToolButton* toolButtonOutputDirectory = nullptr;
    QLineEdit* lineEditFileName = nullptr;
    QCheckBox* checkBoxOverwrite = nullptr;
    kivo::IntegerComboBox* comboBoxFormat = nullptr;
    kivo::IntegerComboBox* comboBoxChannels = nullptr;
    QLabel* labelAlphaMode = nullptr;
    common::BitDepthComboBox* comboBoxColorBitDepth = nullptr;
    kivo::IntegerComboBox* comboBoxImport = nullptr;
    common::DialogFooter footer;

    void SetupUi(QWidget* content);
};

// Creates and lays out the widgets only; choices, mappings and connections follow in the
// constructor, which needs the pointers set here.
void ExportFrameDialog::Private::SetupUi(QWidget* content)
{
    content->setObjectName(QLatin1String(kContext));
    content->resize(418, 231);
    content->setWindowTitle(Tr("Export Frame"));
    content->setProperty("fill-background", QStringLiteral("panel"));
    auto* outer = new QVBoxLayout(content);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* main = Named<QWidget>(content, "widgetMain");
    auto* grid = new QGridLayout(main);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(12, 12, 12, 12);

    grid->addWidget(Caption(main, "label", "Output Folder:"), 0, 0);
    // Chosen with the button; the export makes a folder that is not there yet.
    lineEditOutputDirectory = Named<QLineEdit>(main, "lineEditOutputDirectory");
    lineEditOutputDirectory->setReadOnly(true);
    grid->addWidget(lineEditOutputDirectory, 0, 1);
    toolButtonOutputDirectory = Named<QToolButton>(main, "toolButtonOutputDirectory");
    toolButtonOutputDirectory->setText(Tr("Select Folder..."));
    toolButtonOutputDirectory->setToolTip(Tr("Select the directory where the frame images will be exported."));
    grid->addWidget(toolButtonOutputDirectory, 0, 2);

    grid->addWidget(Caption(main, "label_3", "Filename:"), 1, 0);
    lineEditFileName = Named<QLineEdit>(main, "lineEditFileName");
    lineEditFileName->setReadOnly(true);
    grid->addWidget(lineEditFileName, 1, 1);

    grid->addWidget(Caption(main, "label_5", "Overwrite:"), 2, 0);
    checkBoxOverwrite = Named<QCheckBox>(main, "checkBoxOverwrite");
    checkBoxOverwrite->setToolTip(Tr("If Overwrite is checked, existing images with the same name will be "
                                     "overwritten. Otherwise, a counter will be added to duplicate images."));
    grid->addWidget(checkBoxOverwrite, 2, 1);

    grid->addWidget(Caption(main, "label_2", "Format:"), 3, 0);
    comboBoxFormat = Named<kivo::IntegerComboBox>(main, "comboBoxFormat");
    comboBoxFormat->setToolTip(Tr("The image format to use."));
    grid->addWidget(comboBoxFormat, 3, 1);

    grid->addWidget(Caption(main, "label_4", "Channels:"), 4, 0);
    comboBoxChannels = Named<kivo::IntegerComboBox>(main, "comboBoxChannels");
    comboBoxChannels->setToolTip(Tr("The color channels to export."));
    grid->addWidget(comboBoxChannels, 4, 1);
    // Gets no text here: both its text and its visibility come from model rows.
    labelAlphaMode = Named<QLabel>(main, "labelAlphaMode");
    labelAlphaMode->setProperty("special-style", QStringLiteral("property-label"));
    grid->addWidget(labelAlphaMode, 4, 2);

    grid->addWidget(Caption(main, "labelColorBitDepth", "Color Bit Depth:"), 6, 0);
    comboBoxColorBitDepth = Named<common::BitDepthComboBox>(main, "comboBoxColorBitDepth");
    grid->addWidget(comboBoxColorBitDepth, 6, 1);

    grid->addWidget(Caption(main, "label_8", "Reimport:"), 7, 0);
    comboBoxImport = Named<kivo::IntegerComboBox>(main, "comboBoxImport");
    comboBoxImport->setToolTip(Tr("The option to re-import the exported images."));
    grid->addWidget(comboBoxImport, 7, 1);

    outer->addWidget(main);
    // Takes up spare height so that the footer stays at the bottom.
    outer->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    footer = common::DialogFooter::Build(content, kContext);
    outer->addWidget(footer.widget);

    // Each call places its second widget right after the first, so the calls must run in chain
    // order. They come after the footer is built because the chain ends at its buttons.
    QWidget::setTabOrder(lineEditOutputDirectory, toolButtonOutputDirectory);
    QWidget::setTabOrder(toolButtonOutputDirectory, lineEditFileName);
    QWidget::setTabOrder(lineEditFileName, checkBoxOverwrite);
    QWidget::setTabOrder(checkBoxOverwrite, comboBoxFormat);
    QWidget::setTabOrder(comboBoxFormat, comboBoxChannels);
    QWidget::setTabOrder(comboBoxChannels, comboBoxColorBitDepth);
    QWidget::setTabOrder(comboBoxColorBitDepth, comboBoxImport);
    QWidget::setTabOrder(comboBoxImport, footer.ok);
    QWidget::setTabOrder(footer.ok, footer.cancel);
}

// A null sequence falls back to 30 frames per second, frame 0 and time format 1000, so the dialog
// can still be built.
ExportFrameDialog::ExportFrameDialog(const std::shared_ptr<common::KespDocument>& document,
                                     const std::shared_ptr<ledra::EditorSequence>& sequence, QWidget* parent)
    : ExportFrameDialog(document, sequence ? sequence->Settings().FrameRate() : 30.0,
                        sequence ? sequence->CurrentFrame() : 0, sequence ? sequence->TimeFormat() : 1000, parent)
{
}

// Same fallbacks as for a sequence, read from a composite shot instead.
ExportFrameDialog::ExportFrameDialog(const std::shared_ptr<common::KespDocument>& document,
                                     const std::shared_ptr<ledra::CompositionAsset>& composition, QWidget* parent)
    : ExportFrameDialog(document, composition ? composition->Settings().FrameRate() : 30.0,
                        composition ? composition->CurrentFrame() : 0, composition ? composition->TimeFormat() : 1000,
                        parent)
{
}

// Both public constructors end here, so the code below does not depend on the kind of timeline.
ExportFrameDialog::ExportFrameDialog(const std::shared_ptr<common::KespDocument>& document, double frameRate, int frame,
                                     int timeDisplayFormat, QWidget* parent)
    : KespDialog(QCoreApplication::translate(kContext, "Export Frame"), parent, common::NoFramelessFlags)
    , d(std::make_unique<Private>())
{
    using Rows = ExportFrameDialogModel;
    // Lets the settings travel by value through queued connections of the ExportFrame signal.
    // Repeating the registration for each dialog is harmless.
    qRegisterMetaType<ExportFrameSettings>();
    d->SetupUi(ContentWidget());
    // Ties the window to its size hint, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    for (QDataWidgetMapper* mapper : {&d->values, &d->states}) {
        mapper->setModel(&d->model);
        // Vertical makes each model row a field and each column a record, so toFirst selects
        // column 0. Changing the orientation clears existing mappings, so this must precede
        // addMapping.
        mapper->setOrientation(Qt::Vertical);
        // The mapper does not take ownership of its delegate; the dialog does, as parent.
        mapper->setItemDelegate(new kivo::WidgetMapperDelegate(this));
        // A reset drops the mapper's current position; moving to the first record again refills
        // the widgets.
        connect(&d->model, &QAbstractItemModel::modelReset, mapper, &QDataWidgetMapper::toFirst);
    }
    d->comboBoxFormat->SetEditorData(Entries({{"PNG", 0}, {"JPG", 1}, {"TIF", 2}, {"TGA", 3}, {"BMP", 4}, {"EXR", 5}}));
    d->comboBoxColorBitDepth->SetBitDepths({1001, 1002}, false);
    d->comboBoxColorBitDepth->setToolTip(
        Tr("The bit depth of each channel. 16 and 32 bit export is limited to EXR images."));
    d->comboBoxChannels->SetEditorData(Entries({{"RGB", 0}, {"RGBA", 1}}));
    d->comboBoxImport->SetEditorData(Entries({{"Do not reimport", 0},
                                              {"Reimport to the media bin", 1},
                                              {"Reimport to the timeline", 2},
                                              {"Reimport to the timeline (single frame)", 3}}));

    d->values.addMapping(d->lineEditOutputDirectory, Rows::RowOutputFolder);
    d->values.addMapping(d->lineEditFileName, Rows::RowFileName);
    d->values.addMapping(d->checkBoxOverwrite, Rows::RowOverwrite);
    // Names the property because a combo box would otherwise be mapped by its displayed text, not
    // its number.
    d->values.addMapping(d->comboBoxFormat, Rows::RowFormat, "value");
    d->values.addMapping(d->comboBoxChannels, Rows::RowChannels, "value");
    // QLabel has no user property to fall back on, so "text" has to be named.
    d->values.addMapping(d->labelAlphaMode, Rows::RowAlphaModeText, "text");
    d->values.addMapping(d->comboBoxColorBitDepth, Rows::RowBitDepth);
    d->values.addMapping(d->comboBoxImport, Rows::RowReimport, "value");
    d->states.addMapping(d->comboBoxChannels, Rows::RowChannelsEnabled, "enabled");
    d->states.addMapping(d->labelAlphaMode, Rows::RowAlphaModeVisible, "visible");
    d->states.addMapping(d->comboBoxColorBitDepth, Rows::RowBitDepthEnabled, "enabled");

    connect(d->toolButtonOutputDirectory, &QToolButton::clicked, this, &ExportFrameDialog::ChooseFolder);
    connect(d->footer.cancel, &QToolButton::clicked, this, &QDialog::reject);
    // accept is virtual, so this connection reaches the override below, with its store and signal.
    connect(d->footer.ok, &QToolButton::clicked, this, &QDialog::accept);
    SetDefaultButton(d->footer.ok);

    if (document)
        d->project = document->Project();
    // Without a project the dialog is still fully wired, but the model is not given a name, frame
    // or colour settings.
    if (!d->project)
        return;
    // Keeps the part of the file name before the first dot: "Reel.v2.abc" gives "Reel". An unsaved
    // project has an empty path and gets the placeholder name.
    const QString file = QString::fromStdWString(d->project->Filename());
    const QString name =
        file.isEmpty() ? Tr("Untitled Project") : QFileInfo(file).fileName().section(QLatin1Char('.'), 0, 0);
    const auto& settings = d->project->Settings();
    d->model.SetUp(name, frame, frameRate, timeDisplayFormat, settings.ColorBitDepth(), settings.UseLinearColor());
}

// Defined here because unique_ptr needs the complete Private type to delete it.
ExportFrameDialog::~ExportFrameDialog() = default;

// Gives write access even through a const dialog; the reference is valid only while the dialog
// lives.
ExportFrameDialogModel& ExportFrameDialog::Model() const { return d->model; }

void ExportFrameDialog::ChooseFolder()
{
    // Opens at the folder currently in the model. Cancelling returns an empty string, which leaves
    // that folder unchanged.
    const QString folder = QFileDialog::getExistingDirectory(
        this, QString(), d->model.OutputFolder(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks | QFileDialog::DontUseNativeDialog);
    if (!folder.isEmpty())
        d->model.setData(d->model.index(ExportFrameDialogModel::RowOutputFolder, 0), QDir::toNativeSeparators(folder),
                         Qt::EditRole);
}

void ExportFrameDialog::accept()
{
    // A folder still being typed counts (Return accepts before the field hands it over).
    const QModelIndex folder = d->model.index(ExportFrameDialogModel::RowOutputFolder, 0);
    if (d->lineEditOutputDirectory->text() != d->model.data(folder, Qt::EditRole).toString())
        d->model.setData(folder, d->lineEditOutputDirectory->text(), Qt::EditRole);
    d->model.Store();
    // Taken as a copy before closing, so slots run by the close cannot alter what is emitted.
    const ExportFrameSettings settings = d->model.Settings();
    // Hides the dialog and emits accepted and finished before the export signal. Slots on those
    // must not delete the dialog directly, as it is still used afterwards. With exec(), directly
    // connected ExportFrame slots run before exec() returns.
    QDialog::accept();
    emit ExportFrame(settings);
}

} // namespace kesp::ui::exporter
