/*
 * Shows the properties of a still image and reports accepted changes as one record. The form is
 * built in code, and a data widget mapper ties its fields to the rows of a settings model, which
 * is filled from the asset once the mappings and the reset connection exist. Closing submits
 * pending edits to the model; when the dialog was accepted, a record is read from the model,
 * compared with one taken from the asset, and emitted if a compared field differs.
 */
#include "media/ImageSettingsDialog.h"

#include "engines/kivo/WidgetMapperDelegate.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "media/ImageSettingsDialogModel.h"
#include "widgets/DialogFooter.h"
#include "widgets/SettingsFormParts.h"
#include "widgets/StringLengthValidator.h"
#include "widgets/TemplateButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace kesp::ui::media {

namespace {

// Translation context of the form's texts and also the fallback object name of the content widget;
// changing it loses the translations filed under it.
const char* const kContext = "ImageSettingsDialog";
QString FormTr(const char* text) { return QCoreApplication::translate(kContext, text); }

template <typename T>
T* Named(QWidget* parent, const char* name)
{
    return form::Named<T>(parent, name);
}
QLabel* Caption(QWidget* parent, const char* name, const char* text)
{
    return form::Caption(parent, kContext, name, text);
}
QWidget* Group(QWidget* parent, QGridLayout* into, int row, const char* box, const char* heading,
               const char* headingText, const char* inner)
{
    return form::Group(parent, into, row, kContext, box, heading, headingText, inner);
}
QHBoxLayout* Warning(QWidget* widget, const char* icon, const char* label, const char* text)
{
    return form::Warning(widget, kContext, icon, label, text);
}

} // namespace

struct ImageSettingsDialog::Private {
    std::shared_ptr<ledra::ImageAsset> asset;
    ImageSettingsDialogModel model;
    // The mapper refers to the model, so it is declared after it and thus destroyed first.
    QDataWidgetMapper mapper;

    QLineEdit* lineEditName = nullptr;
    QLineEdit* lineEditPath = nullptr;
    QComboBox* comboBoxAspectRatio = nullptr;
    QCheckBox* checkBoxFromFile = nullptr;
    QLabel* alphaLabel = nullptr;
    QComboBox* comboBoxAlpha = nullptr;
    QCheckBox* checkBoxAlphaFromFile = nullptr;
    QLabel* labelValueResolution = nullptr;
    QLabel* labelValueColor = nullptr;
    QWidget* groupBoxImage = nullptr;
    QWidget* groupBoxRelink = nullptr;
    QWidget* groupBoxInvalid = nullptr;
    QToolButton* toolButtonRelink = nullptr;
    common::DialogFooter footer;

    void SetupUi(QWidget* content);
};

void ImageSettingsDialog::Private::SetupUi(QWidget* content)
{
    if (content->objectName().isEmpty())
        content->setObjectName(QLatin1String(kContext));
    content->resize(617, 512);
    content->setProperty("fill-background", QStringLiteral("panel"));
    auto* outer = new QVBoxLayout(content);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* main = Named<QWidget>(content, "widgetMain");
    auto* grid = new QGridLayout(main);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setSpacing(6);
    grid->setContentsMargins(12, 12, 12, 12);

    grid->addWidget(Caption(main, "labelName", "Name:"), 0, 0);
    lineEditName = Named<QLineEdit>(main, "lineEditName");
    grid->addWidget(lineEditName, 0, 1);
    grid->addWidget(Caption(main, "labelPath", "Path:"), 1, 0);
    lineEditPath = Named<QLineEdit>(main, "lineEditPath");
    lineEditPath->setReadOnly(true);
    grid->addWidget(lineEditPath, 1, 1);

    QWidget* image = Group(main, grid, 2, "groupBoxImage", "labelImage", "Image", "widgetImage");
    // Group hands back the inner widget that takes the fields. Its parent is kept because that is
    // the widget the "visible" mapping shows or hides.
    groupBoxImage = image->parentWidget();
    auto* fields = new QGridLayout(image);
    fields->setObjectName(QStringLiteral("gridLayout"));
    fields->setSpacing(6);
    fields->setContentsMargins(12, 12, 12, 12);
    fields->addWidget(Caption(image, "labelAspectRatio", "Aspect Ratio:"), 0, 0);
    comboBoxAspectRatio = Named<QComboBox>(image, "comboBoxAspectRatio");
    // The order is part of the data: the mapping passes the item's index to the model, not its
    // text, so index 3 stands for "DV PAL (1.09)". Inserting or moving an entry shifts the meaning
    // of the indices after it.
    for (const char* text :
         {"Square Pixels (1.0)", "DV NTSC (0.91)", "DV NTSC Wide (1.21)", "DV PAL (1.09)", "DV PAL Wide (1.46)",
          "HD Anamorphic 1080 (1.33)", "DVCPro HD (1.5)", "Anamorphic 2:1 (2.0)"})
        comboBoxAspectRatio->addItem(FormTr(text));
    fields->addWidget(comboBoxAspectRatio, 0, 1);
    checkBoxFromFile = Named<QCheckBox>(image, "checkBoxFromFile");
    checkBoxFromFile->setText(FormTr("From File"));
    fields->addWidget(checkBoxFromFile, 0, 2);
    alphaLabel = Caption(image, "alphaLabel", "Alpha:");
    fields->addWidget(alphaLabel, 1, 0);
    comboBoxAlpha = Named<QComboBox>(image, "comboBoxAlpha");
    // As with the aspect box, the index counts: 0 is straight, 1 premultiplied.
    comboBoxAlpha->addItem(FormTr("Straight"));
    comboBoxAlpha->addItem(FormTr("Premultiplied"));
    comboBoxAlpha->setEditable(false);
    fields->addWidget(comboBoxAlpha, 1, 1);
    checkBoxAlphaFromFile = Named<QCheckBox>(image, "checkBoxAlphaFromFile");
    checkBoxAlphaFromFile->setText(FormTr("From File"));
    fields->addWidget(checkBoxAlphaFromFile, 1, 2);
    fields->addWidget(Caption(image, "labelResolution", "Resolution:"), 2, 0);
    labelValueResolution = Named<QLabel>(image, "labelValueResolution");
    fields->addWidget(labelValueResolution, 2, 1);
    fields->addWidget(Caption(image, "labelColor", "Color:"), 3, 0);
    labelValueColor = Named<QLabel>(image, "labelValueColor");
    fields->addWidget(labelValueColor, 3, 1);

    QWidget* offline = Group(main, grid, 3, "groupBoxRelink", "labelImage_2", "Relink Image", "widgetOffline");
    groupBoxRelink = offline->parentWidget();
    toolButtonRelink =
        form::RelinkLine(offline, kContext, "label_18", "label_19", "The image file could not be found.");

    QWidget* invalid = Group(main, grid, 4, "groupBoxInvalid", "labelImage_5", "Invalid Image", "widgetOffline_4");
    groupBoxInvalid = invalid->parentWidget();
    Warning(invalid, "label_24", "label_25", "The image could not be imported.");

    outer->addWidget(main);
    outer->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    footer = common::DialogFooter::Build(content, kContext);
    outer->addWidget(footer.widget);
    // Adding items to an empty box selects the first, so both are cleared to show no choice until
    // the mapper fills them.
    comboBoxAspectRatio->setCurrentIndex(-1);
    comboBoxAlpha->setCurrentIndex(-1);

    // Each call chains two widgets, and the footer buttons take part, so this comes after the
    // footer is built.
    QWidget::setTabOrder(lineEditName, lineEditPath);
    QWidget::setTabOrder(lineEditPath, comboBoxAspectRatio);
    QWidget::setTabOrder(comboBoxAspectRatio, checkBoxFromFile);
    QWidget::setTabOrder(checkBoxFromFile, comboBoxAlpha);
    QWidget::setTabOrder(comboBoxAlpha, checkBoxAlphaFromFile);
    QWidget::setTabOrder(checkBoxAlphaFromFile, footer.cancel);
    QWidget::setTabOrder(footer.cancel, footer.ok);
}

ImageSettingsDialog::ImageSettingsDialog(const std::shared_ptr<ledra::ImageAsset>& asset, QWidget* parent)
    : KespDialog(QCoreApplication::translate(kContext, "Image Properties"), parent, common::NoFramelessFlags)
    , d(std::make_unique<Private>())
{
    using Rows = ImageSettingsDialogModel;
    d->SetupUi(ContentWidget());
    QDataWidgetMapper& mapper = d->mapper;
    mapper.setModel(&d->model);
    // Makes each model row a section, so the mappings below name rows; moving to the first index
    // then means column 0, where the values are.
    mapper.setOrientation(Qt::Vertical);
    mapper.setItemDelegate(new kivo::WidgetMapperDelegate(this));
    mapper.addMapping(d->lineEditName, Rows::RowName);
    mapper.addMapping(d->lineEditPath, Rows::RowPath);
    // The property is named because a combo box would otherwise be mapped through its text. The
    // labels and groups below likewise name theirs, while line edits and check boxes use their
    // default property.
    mapper.addMapping(d->comboBoxAspectRatio, Rows::RowPixelAspect, "currentIndex");
    mapper.addMapping(d->checkBoxFromFile, Rows::RowPixelAspectFromFile);
    mapper.addMapping(d->comboBoxAlpha, Rows::RowAlpha, "currentIndex");
    mapper.addMapping(d->checkBoxAlphaFromFile, Rows::RowAlphaFromFile);
    mapper.addMapping(d->labelValueResolution, Rows::RowResolution, "text");
    mapper.addMapping(d->labelValueColor, Rows::RowBitDepth, "text");
    mapper.addMapping(d->groupBoxImage, Rows::RowHasImage, "visible");
    mapper.addMapping(d->groupBoxRelink, Rows::RowFileMissing, "visible");
    mapper.addMapping(d->groupBoxInvalid, Rows::RowInvalid, "visible");
    // Connected before SetAsset runs below, so a model reset during that fill already loads the
    // widgets.
    connect(&d->model, &QAbstractItemModel::modelReset, &mapper, &QDataWidgetMapper::toFirst);
    connect(d->footer.ok, &QToolButton::clicked, this, &QDialog::accept);
    connect(d->footer.cancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(d->toolButtonRelink, &QToolButton::clicked, this, &ImageSettingsDialog::Relink);
    auto* validator = new common::StringLengthValidator(d->lineEditName->maxLength(), this);
    d->lineEditName->setValidator(validator);
    connect(validator, &common::StringLengthValidator::ValidStateChanged, this,
            [this](bool valid) { common::ShowValidity(d->lineEditName, valid); });

    d->asset = asset;
    // The dialog keeps to its layout's size hint, so it shrinks or grows as the groups are hidden
    // or shown.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Alpha controls are shown for channel orders 2 to 5, both included: 1 or 6 hides them, as
    // does a null asset or one without video.
    const bool alpha = asset && asset->HasVideo() && asset->PixelChannelOrder() >= 2 && asset->PixelChannelOrder() <= 5;
    for (QWidget* widget : std::initializer_list<QWidget*>{d->comboBoxAlpha, d->checkBoxAlphaFromFile, d->alphaLabel})
        widget->setVisible(alpha);
    d->model.SetAsset(asset);
    // Read from the check boxes, so it must follow the fill. The connections below react to
    // clicks, not to values set by code, and so could not set this first state.
    d->comboBoxAspectRatio->setEnabled(!d->checkBoxFromFile->isChecked());
    d->comboBoxAlpha->setEnabled(!d->checkBoxAlphaFromFile->isChecked());
    // A ticked box passes true to setDisabled: taking the value from the file locks the manual
    // choice.
    connect(d->checkBoxFromFile, &QCheckBox::clicked, d->comboBoxAspectRatio, &QWidget::setDisabled);
    connect(d->checkBoxAlphaFromFile, &QCheckBox::clicked, d->comboBoxAlpha, &QWidget::setDisabled);
    SetDefaultButton(d->footer.ok);
    connect(this, &ImageSettingsDialog::Reload, this, [this, asset] { d->model.SetAsset(asset); });
    d->lineEditName->selectAll();
}

ImageSettingsDialog::~ImageSettingsDialog() = default;

ImageSettingsDialogModel* ImageSettingsDialog::Model() const { return &d->model; }

// Runs for OK and Cancel alike, as accept() and reject() both end here; a rejected dialog leaves
// after the base call without emitting.
void ImageSettingsDialog::done(int result)
{
    // Edits still in a field reach the model first.
    d->mapper.submit();
    KespDialog::done(result);
    if (result != QDialog::Accepted)
        return;
    common::ImageAssetInfo record;
    record.name = d->model.data(d->model.index(ImageSettingsDialogModel::RowName, 0)).toString().toStdWString();
    record.pixelAspectRatio = ledra::PAR(d->model.CurrentPixelAspect());
    // Compared with the file's own ratio instead of asking the check box: with a file ratio of
    // 1.0, choosing 1.09 gives true and choosing 1.0 by hand gives false.
    record.pixelAspectSet = d->model.CurrentPixelAspect() != d->model.FilePixelAspect();
    record.alphaMode = ledra::AlphaMode(d->model.CurrentAlpha());
    record.alphaOverridden = !d->model.AlphaFromFile();
    const common::ImageAssetInfo current(d->asset);
    // An unchanged form emits nothing. One differing field is enough to send the record, which
    // then carries the unchanged values as well.
    if (record.name != current.name || record.pixelAspectRatio != current.pixelAspectRatio
        || record.alphaMode != current.alphaMode || record.alphaOverridden != current.alphaOverridden
        || record.pixelAspectSet != current.pixelAspectSet)
        emit CommitData(record);
}

} // namespace kesp::ui::media
