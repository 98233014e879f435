/*
 * Lets the user edit a width and a height and hands them on when the dialog is accepted. The
 * constructor picks the opening size from the text box, the project's metadata or the defaults, in
 * that order, and limits it to the allowed range. Nothing reacts to edits in between: done reads
 * both boxes once, writes the metadata if there is a project, and then emits the size.
 */
#include "dialogs/TextSettingsDialog.h"

#include "dialogs/EditingDialogFooter.h"

#include "engines/ledra/project/Project.h"
#include "engines/ledra/text/TextBox.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kesp::ui::common {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("TextSettingsDialog", text); }

// These limits serve both the boxes' range and the clamp on the opening size, so the two cannot
// drift apart.
constexpr double kMinimumSize = 1.0;
constexpr double kMaximumSize = 8192.0;
constexpr double kDefaultSize = 400.0;

QDoubleSpinBox* SizeBox(const char* name, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Sizes are entered in steps as fine as 0.1, and finer stored values are rounded for display.
    box->setDecimals(1);
    box->setRange(kMinimumSize, kMaximumSize);
    return box;
}

QLabel* SizeLabel(const char* name, const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setProperty("special-style", QStringLiteral("property-label"));
    label->setBuddy(buddy);
    return label;
}

} // namespace

// The shared pointer keeps the project alive as long as the dialog; it may be null, which the
// constructor and done both check.
struct TextSettingsDialog::Private {
    std::shared_ptr<ledra::Project> project;
    QDoubleSpinBox* width = nullptr;
    QDoubleSpinBox* height = nullptr;
};

TextSettingsDialog::TextSettingsDialog(std::shared_ptr<ledra::Project> project, std::shared_ptr<ledra::TextBox> textBox,
                                       QWidget* parent)
    : KespDialog(Tr("Text Properties"), parent, NoFramelessFlags)
    , d(std::make_unique<Private>())
{
    // Registers the signal's argument type with Qt so that queued connections can copy it.
    qRegisterMetaType<TextBoxInfo>();
    d->project = std::move(project);
    QWidget* content = ContentWidget();
    const DialogBody body(content, "gridLayout_2");
    QBoxLayout* outer = body.outer;
    QWidget* main = body.main;
    QGridLayout* mainGrid = body.grid;
    auto* group = new QGroupBox(main);
    group->setObjectName(QStringLiteral("groupBoxSize"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    groupLayout->setSpacing(0);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(Tr("Size"), group);
    heading->setObjectName(QStringLiteral("labelSize"));
    heading->setProperty("heading", true);
    groupLayout->addWidget(heading);
    auto* sizeWidget = new QWidget(group);
    sizeWidget->setObjectName(QStringLiteral("widgetSize"));
    auto* sizeGrid = new QGridLayout(sizeWidget);
    sizeGrid->setObjectName(QStringLiteral("gridLayout"));
    sizeGrid->setSpacing(6);
    sizeGrid->setContentsMargins(12, 12, 12, 12);
    d->width = SizeBox("doubleSpinBoxWidth", sizeWidget);
    d->height = SizeBox("doubleSpinBoxHeight", sizeWidget);
    // The label takes the box as its buddy, so both boxes have to be created before this line.
    sizeGrid->addWidget(SizeLabel("labelWidth", Tr("Width:"), d->width, sizeWidget), 0, 0);
    sizeGrid->addWidget(d->width, 0, 1);
    sizeGrid->addWidget(SizeLabel("labelHeight", Tr("Height:"), d->height, sizeWidget), 1, 0);
    sizeGrid->addWidget(d->height, 1, 1);
    groupLayout->addWidget(sizeWidget);
    mainGrid->addWidget(group, 0, 0, 1, 2);
    // The stretching row below takes up the spare height and keeps the group at the top.
    mainGrid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);

    EditingDialogFooter footer(content, "toolButtonOK", Tr("OK"), Tr("Cancel"), 6);
    QToolButton* ok = footer.action;
    QToolButton* cancel = footer.cancel;
    ok->setMinimumSize(80, 30);
    outer->addWidget(footer.widget);

    setTabOrder(d->width, d->height);
    setTabOrder(d->height, ok);
    setTabOrder(ok, cancel);

    double width = kDefaultSize;
    double height = kDefaultSize;
    // An existing text box wins over the metadata, which is then not read at all. Without one,
    // each key is looked up on its own: if only the width is stored as 640, the dialog opens with
    // 640 x 400. With neither a text box nor a project, both stay at 400.
    if (textBox) {
        width = textBox->Width();
        height = textBox->Height();
    } else if (d->project) {
        const ledra::ProjectMetadata& metadata = d->project->Metadata();
        if (metadata.HasFloatValue(d->project->ID(), WidthKey))
            width = metadata.FloatValue(d->project->ID(), WidthKey);
        if (metadata.HasFloatValue(d->project->ID(), HeightKey))
            height = metadata.FloatValue(d->project->ID(), HeightKey);
    }
    // A size from outside the dialog may lie beyond the range: 0 opens as 1 and 10000 as 8192.
    // Accepting then reports the limited value, even if the user changed nothing.
    d->width->setValue(std::clamp(width, kMinimumSize, kMaximumSize));
    d->height->setValue(std::clamp(height, kMinimumSize, kMaximumSize));

    SetDefaultButton(ok);
    connect(ok, &QToolButton::clicked, this, &QDialog::accept);
    connect(cancel, &QToolButton::clicked, this, &TextSettingsDialog::reject);
}

// Private is complete at this point, as unique_ptr requires for deleting it.
TextSettingsDialog::~TextSettingsDialog() = default;

// Overridden because accept and reject both end in done with a result code, so one place covers
// the buttons and the other ways of closing. The base class runs first; any result but Accepted
// then leaves the metadata untouched and emits nothing.
void TextSettingsDialog::done(int result)
{
    KespDialog::done(result);
    if (result != QDialog::Accepted)
        return;
    // The metadata and the signal share these float values. One such as 400.1 is not exact as a
    // float, but the box's single decimal shows it unchanged next time.
    const auto width = static_cast<float>(d->width->value());
    const auto height = static_cast<float>(d->height->value());
    // Written before the signal goes out, so directly connected slots already find the new size in
    // the metadata. Without a project the size is only emitted.
    if (d->project) {
        d->project->Metadata().SetFloatValue(d->project->ID(), WidthKey, width);
        d->project->Metadata().SetFloatValue(d->project->ID(), HeightKey, height);
    }
    emit SignalFinished(TextBoxInfo{width, height});
}

} // namespace kesp::ui::common
