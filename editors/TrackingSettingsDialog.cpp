/*
 * Lets the user edit a set of tracking options and hands back the result only when the dialog is
 * accepted. The constructor builds three groups of editors and a footer, fills the combo boxes,
 * wires the buttons and finally loads the given options through Show. Reset goes through Show as
 * well, with default options, so loading has a single path. On acceptance OnAccepted reads the
 * editors back into a new options value and emits it; the caller's options are never modified.
 * Show and OnAccepted must stay exact counterparts, including the conversion between fraction and
 * percent.
 */
#include "editors/TrackingSettingsDialog.h"

#include "engines/kivo/EditorDescriptors.h"
#include "engines/kivo/IntegerComboBox.h"
#include "engines/kivo/IntegerScrubberSpinBox.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace kesp::ui::composition {

namespace {

// The helpers below are free functions without a class tr(), so the translation context is named
// here; the translation files must use the same one.
QString Tr(const char* text) { return QCoreApplication::translate("TrackingSettingsDialog", text); }

QLabel* RowLabel(const char* name, const char* text, QWidget* parent)
{
    auto* label = new QLabel(Tr(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    // Each group has a grid of its own, so nothing else lines up their label columns. The shared
    // minimum width does, as long as no translated label needs more than 140 pixels.
    label->setMinimumSize(140, 24);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setProperty("special-style", QStringLiteral("property-label"));
    return label;
}

/// A group box with a heading label over a widget with a grid.
QGridLayout* Group(const char* boxName, const char* layoutName, const char* labelName, const char* heading,
                   const char* widgetName, const char* gridName, QWidget* parent, QLayout* into)
{
    auto* box = new QGroupBox(parent);
    box->setObjectName(QString::fromLatin1(boxName));
    auto* layout = new QVBoxLayout(box);
    layout->setObjectName(QString::fromLatin1(layoutName));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(Tr(heading), box);
    label->setObjectName(QString::fromLatin1(labelName));
    label->setProperty("heading", true);
    layout->addWidget(label);
    auto* widget = new QWidget(box);
    widget->setObjectName(QString::fromLatin1(widgetName));
    layout->addWidget(widget);
    // The grid belongs to the inner widget, so its margins leave the heading above untouched.
    // Editors added to the returned grid become children of this widget.
    auto* grid = new QGridLayout(widget);
    grid->setObjectName(QString::fromLatin1(gridName));
    grid->setContentsMargins(12, 12, 12, 12);
    into->addWidget(box);
    return grid;
}

QToolButton* FooterButton(const char* name, const char* text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(Tr(text));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setCheckable(false);
    // Without a focus policy, a click leaves the keyboard focus in the editor being used.
    button->setFocusPolicy(Qt::NoFocus);
    button->setProperty("icon-image", QString());
    button->setProperty("special-style", QStringLiteral("bloated"));
    return button;
}

} // namespace

// These pointers do not own anything: the editors belong to their Qt parents, and destroying
// Private leaves them alone. They are null until the constructor has created each editor.
struct TrackingSettingsDialog::Private {
    kivo::IntegerScrubberSpinBox* tolerance = nullptr;
    kivo::IntegerScrubberSpinBox* iterations = nullptr;
    kivo::IntegerComboBox* channels = nullptr;
    kivo::IntegerComboBox* comparison = nullptr;
};

// The options are only read here, to fill the editors at the end. Every editor must exist and both
// combo boxes must have their entries before that last step.
TrackingSettingsDialog::TrackingSettingsDialog(const ledra::TrackingOptions& options, QWidget* parent)
    : KespDialog(Tr("Track & Stabilize Options"), parent, common::NoFramelessFlags)
    , d(std::make_unique<Private>())
{
    // A queued connection needs the argument type registered, so this comes before any
    // SetTrackingOptions can be emitted.
    qRegisterMetaType<ledra::TrackingOptions>("ledra::TrackingOptions");
    // The layout is built on the content widget that KespDialog supplies, not on the dialog
    // itself.
    QWidget* content = ContentWidget();
    content->setObjectName(QStringLiteral("TrackingSettingsDialog"));
    content->resize(426, 361);
    content->setProperty("fill-background", QStringLiteral("panel"));
    auto* verticalLayout = new QVBoxLayout(content);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto* main = new QWidget(content);
    main->setObjectName(QStringLiteral("widgetMain"));
    main->setMinimumWidth(400);
    auto* mainLayout = new QVBoxLayout(main);
    mainLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    mainLayout->setContentsMargins(12, 12, 12, 12);
    verticalLayout->addWidget(main);

    // A labelled scrub spin box in row 0 of a grid.
    const auto spinBoxRow = [main](QGridLayout* grid, const char* name, const char* labelName, const char* label,
                                   int maximum, int value, const QString& toolTip) {
        auto* box = new kivo::IntegerScrubberSpinBox(main);
        box->setObjectName(QString::fromLatin1(name));
        // The range has to come before the value, because a spin box clamps a new value to the
        // range in force. With Qt's default range of 0 to 99, a value of 100 would become 99.
        box->setRange(0, maximum);
        box->setValue(value);
        box->setToolTip(toolTip);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* rowLabel = RowLabel(labelName, label, main);
        rowLabel->setBuddy(box);
        // The label and box were created as children of main; adding them to the grid moves them
        // to the group's inner widget.
        grid->addWidget(rowLabel, 0, 0);
        grid->addWidget(box, 0, 1);
        return box;
    };
    QGridLayout* general = Group("groupBoxGeneral", "verticalLayout_3", "labelGeneral", "General", "widgetGeneral",
                                 "gridLayout", main, mainLayout);
    general->setSpacing(6);
    // The starting value 25, like the 15 for iterations below, is replaced by Show before the
    // constructor returns. Changing it here affects neither what the dialog opens with nor what
    // Reset restores.
    d->tolerance = spinBoxRow(general, "spinBoxErrorTolerance", "labelErrorTolerance", "Error Tolerance:", 100, 25,
                              Tr("Tolerance (0-100%).\nThe tracker will stop tracking if the error when tracking the "
                                 "most recent frame exceeds this value."));
    // The suffix is display only; value() still returns the plain number, which OnAccepted divides
    // by 100.
    d->tolerance->setSuffix(QStringLiteral(" %"));
    QGridLayout* flow = Group("groupBoxOpticalFlow", "verticalLayout_4", "labelOpticalFlow", "Optical Flow",
                              "widgetOpticalFlow", "gridLayout_2", main, mainLayout);
    d->iterations = spinBoxRow(
        flow, "spinBoxIterations", "labelIterations", "Iterations:", 50, 15,
        Tr("Number of iterations (0 - 50).\nHigher iterations improve quality but slow tracking performance."));

    QGridLayout* match = Group("groupBoxTemplateMatch", "verticalLayout_5", "labelTemplateMatch", "Template Match",
                               "widgetTemplateMatch", "gridLayout_3", main, mainLayout);
    d->channels = new kivo::IntegerComboBox(main);
    d->channels->setObjectName(QStringLiteral("comboBoxChannels"));
    d->channels->setToolTip(Tr("The image pixel channels to track."));
    d->comparison = new kivo::IntegerComboBox(main);
    d->comparison->setObjectName(QStringLiteral("comboBoxComparisonMethod"));
    d->comparison->setToolTip(Tr("The type of comparison method to use."));
    auto* channelsLabel = RowLabel("labelChannels", "Channels:", main);
    channelsLabel->setBuddy(d->channels);
    auto* comparisonLabel = RowLabel("labelComparisonMethod", "Comparison Method:", main);
    comparisonLabel->setBuddy(d->comparison);
    match->addWidget(channelsLabel, 0, 0);
    match->addWidget(d->channels, 0, 1);
    match->addWidget(comparisonLabel, 1, 0);
    match->addWidget(d->comparison, 1, 1);

    auto* resetRow = new QHBoxLayout();
    resetRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    // The expanding spacer takes up the free width and pushes the Reset button to the right edge.
    resetRow->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* reset = new QToolButton(main);
    reset->setObjectName(QStringLiteral("toolButtonReset"));
    reset->setText(Tr("Reset"));
    reset->setFocusPolicy(Qt::NoFocus);
    reset->setProperty("special-style", QStringLiteral("bloated"));
    resetRow->addWidget(reset);
    mainLayout->addLayout(resetRow);

    auto* footer = new QWidget(content);
    footer->setObjectName(QStringLiteral("widgetFooter"));
    footer->setProperty("fill-important", true);
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setObjectName(QStringLiteral("horizontalLayout"));
    footerLayout->setContentsMargins(12, 12, 12, 12);
    auto* cancel = FooterButton("toolButtonCancel", "Cancel", footer);
    auto* ok = FooterButton("toolButtonOK", "OK", footer);
    ok->setMinimumSize(80, 30);
    footerLayout->addWidget(cancel);
    // Here the spacer sits between the buttons, keeping Cancel at the left edge and OK at the
    // right.
    footerLayout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    footerLayout->addWidget(ok);
    verticalLayout->addWidget(footer);

    QWidget::setTabOrder(d->tolerance, d->iterations);
    QWidget::setTabOrder(d->iterations, d->channels);
    QWidget::setTabOrder(d->channels, d->comparison);
    QWidget::setTabOrder(d->comparison, ok);

    // Each entry pairs a text with the number stored in trackImageChannels, so RGB is stored as 1.
    // Texts may be reworded or reordered freely, but the numbers must keep their meaning for the
    // tracker.
    kivo::IntegerListEditor channelItems;
    channelItems.entries = {{Tr("Luminance"), 0}, {Tr("RGB"), 1}};
    d->channels->SetEditorData(channelItems);
    kivo::IntegerListEditor comparisonItems;
    // These numbers go into comparisonMethod in the same way: Normalized Cross Correlation is
    // stored as 3, whatever its place in the list.
    comparisonItems.entries = {{Tr("Square Difference"), 0},       {Tr("Normalized Squared Difference"), 1},
                               {Tr("Cross Correlation"), 2},       {Tr("Normalized Cross Correlation"), 3},
                               {Tr("Correlation Coefficient"), 4}, {Tr("Normalized Correlation Coefficient"), 5}};
    d->comparison->SetEditorData(comparisonItems);
    // QDialog's own default button handling covers only QPushButton, and this is a QToolButton, so
    // the default is set through SetDefaultButton.
    SetDefaultButton(ok);

    // Listening to accepted rather than to the OK button means that every route through accept()
    // delivers the options. Cancel ends in reject() and emits none.
    connect(this, &QDialog::accepted, this, &TrackingSettingsDialog::OnAccepted);
    connect(reset, &QToolButton::clicked, this, &TrackingSettingsDialog::ResetToDefaults);
    connect(ok, &QToolButton::clicked, this, &QDialog::accept);
    connect(cancel, &QToolButton::clicked, this, &QDialog::reject);
    // Comes last because the combo boxes can select a number only after their entries are loaded.
    Show(options);
}

TrackingSettingsDialog::~TrackingSettingsDialog() = default;

void TrackingSettingsDialog::Show(const ledra::TrackingOptions& options)
{
    // The option is a fraction and the box shows whole percent, so 0.25 becomes 25. Rounding
    // avoids the loss of a cut-off: 0.256 gives 26, not 25. Accepting the dialog then stores 0.26,
    // so anything finer than one percent is lost even if the user changes nothing.
    d->tolerance->setValue(static_cast<int>(std::lround(options.errorTolerance * 100.0f)));
    // A count above the box's maximum is clamped: 80 shows as 50 and comes back as 50 on
    // acceptance.
    d->iterations->setValue(options.iterations);
    d->channels->SetValue(options.trackImageChannels);
    d->comparison->SetValue(options.comparisonMethod);
}

// Takes the defaults from TrackingOptions itself, so they are kept in one place. Only the editors
// change; nothing is emitted until the dialog is accepted, and Cancel still abandons the reset.
void TrackingSettingsDialog::ResetToDefaults() { Show(ledra::TrackingOptions()); }

void TrackingSettingsDialog::OnAccepted()
{
    // Starts from default options, not from those passed to the constructor. A field added to
    // TrackingOptions therefore needs a line here and in Show, or it comes back at its default
    // after every OK.
    ledra::TrackingOptions options;
    // The conversion to float matters: 25 / 100.0f gives 0.25, while an integer division would
    // give 0 for everything below 100.
    options.errorTolerance = static_cast<float>(d->tolerance->value()) / 100.0f;
    options.iterations = d->iterations->value();
    options.trackImageChannels = d->channels->Value();
    options.comparisonMethod = d->comparison->Value();
    emit SetTrackingOptions(options);
}

} // namespace kesp::ui::composition
