/*
 * Builds the speed and duration dialog and keeps its two boxes consistent while the link is
 * checked. The constructor fills the boxes first and connects them afterwards, so the opening
 * values trigger no recalculation. From then on an edit runs from a box's valueChanged through
 * SpeedChanged or DurationChanged and the static arithmetic into the other box, whose signals are
 * blocked meanwhile. The arithmetic starts from the opening values kept in Private, not from the
 * last edit, so rounding does not build up over several edits. Accepting stores the link's state
 * and emits both values.
 */
#include "dialogs/SpeedDurationDialog.h"

#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "dialogs/EditingDialogFooter.h"
#include "widgets/DurationSpinBox.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kesp::ui::common {

namespace {

// The context string is part of the lookup key, so translations are found only under this exact
// name.
QString Tr(const char* text) { return QCoreApplication::translate("SpeedDurationDialog", text); }

const QString kOptions = QStringLiteral("Options");
const QString kLinkedKey = QStringLiteral("SpeedDurationDialogLinked");

QLabel* BoxLabel(QWidget* parent, const char* name, const QString& text, QWidget* buddy, Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(alignment);
    label->setBuddy(buddy);
    return label;
}

} // namespace

// The numbers are the values the dialog opened with; edits live only in the boxes. Here speed is a
// factor, while speedBox holds percent. The weak pointer lets the document go away while the
// dialog is open.
struct SpeedDurationDialog::Private {
    bool durationOnly = false;
    bool useSourceFrames = false;
    double speed = 0.0;
    int duration = 0;
    int sourceFrames = 0;
    std::weak_ptr<KespDocument> document;
    QLabel* speedLabel = nullptr;
    QDoubleSpinBox* speedBox = nullptr;
    DurationSpinBox* durationBox = nullptr;
    QToolButton* linked = nullptr;
};

SpeedDurationDialog::SpeedDurationDialog(std::weak_ptr<KespDocument> document, bool singleSelection, bool durationOnly,
                                         bool useSourceFrames, double speed, int duration, int sourceFrames,
                                         double frameRate, QWidget* parent)
    : KespDialog(Tr("Edit Speed/Duration"), parent, NoFramelessFlags)
    , d(std::make_unique<Private>())
{
    // The signal's types by the names it declares them with, for queued connections.
    qRegisterMetaType<ledra::PlaybackSpeed>("kesp::ledra::PlaybackSpeed");
    qRegisterMetaType<ledra::FrameCount_t>("kesp::ledra::FrameCount_t");
    d->durationOnly = durationOnly;
    d->useSourceFrames = useSourceFrames;
    d->speed = speed;
    d->duration = duration;
    d->sourceFrames = sourceFrames;
    d->document = std::move(document);

    QWidget* content = ContentWidget();
    content->setObjectName(QStringLiteral("SpeedDurationDialog"));
    content->resize(383, 173);
    content->setProperty("fill-background", QStringLiteral("panel"));
    auto* outer = new QVBoxLayout(content);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setContentsMargins(0, 0, 0, 0);
    auto* main = new QWidget(content);
    main->setObjectName(QStringLiteral("widgetMain"));
    auto* mainGrid = new QGridLayout(main);
    mainGrid->setObjectName(QStringLiteral("gridLayout_2"));
    mainGrid->setContentsMargins(12, 12, 12, 12);
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setVerticalSpacing(6);
    d->speedBox = new QDoubleSpinBox(main);
    d->speedBox->setObjectName(QStringLiteral("spinBoxSpeed"));
    d->speedBox->setSuffix(QStringLiteral(" %"));
    d->speedBox->setRange(0.0, 99999.99);
    // Duration-only mode leaves this value in place, so such a dialog reports a speed factor of
    // 1.0.
    d->speedBox->setValue(100.0);
    d->speedLabel = BoxLabel(main, "labelSpeed", Tr("Speed:"), d->speedBox, Qt::AlignRight | Qt::AlignVCenter);
    d->durationBox = new DurationSpinBox(main);
    d->durationBox->setObjectName(QStringLiteral("spinBoxDuration"));
    d->durationBox->setMinimumWidth(150);
    grid->addWidget(d->speedLabel, 0, 0);
    grid->addWidget(d->speedBox, 0, 1);
    grid->addWidget(BoxLabel(main, "labelDuration", Tr("Duration:"), d->durationBox, Qt::AlignRight), 1, 0);
    grid->addWidget(d->durationBox, 1, 1);
    mainGrid->addLayout(grid, 0, 0);
    mainGrid->addItem(new QSpacerItem(13, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 1);
    d->linked = new QToolButton(main);
    d->linked->setObjectName(QStringLiteral("toolButtonLinked"));
    d->linked->setCheckable(true);
    d->linked->setProperty("icon-image", QStringLiteral("linked"));
    d->linked->setProperty("special-style", QStringLiteral("property-scale-linked"));
    mainGrid->addWidget(d->linked, 0, 2);
    mainGrid->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 3);
    outer->addWidget(main);
    outer->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    EditingDialogFooter footer(content, "toolButtonOK", Tr("OK"), Tr("Cancel"), 6);
    outer->addWidget(footer.widget);
    setTabOrder(d->speedBox, d->durationBox);
    setTabOrder(d->durationBox, d->linked);
    setTabOrder(d->linked, footer.cancel);
    setTabOrder(footer.cancel, footer.action);

    SetDefaultButton(footer.action);
    connect(footer.action, &QToolButton::clicked, this, &QDialog::accept);
    connect(footer.cancel, &QToolButton::clicked, this, &SpeedDurationDialog::reject);
    connect(this, &QDialog::accepted, this, &SpeedDurationDialog::Accepted);

    d->durationBox->SetFrameRate(frameRate);
    // Qt shows the special text in place of the number while a spin box stands at its minimum.
    if (duration == 0)
        d->durationBox->setSpecialValueText(Tr("Different durations"));
    d->durationBox->setValue(duration);

    // Returns before the boxes are connected and before the stored link state is read, so in this
    // mode the duration is edited on its own.
    if (durationOnly) {
        d->speedLabel->hide();
        d->speedBox->hide();
        d->linked->setChecked(false);
        d->linked->setEnabled(false);
        d->linked->hide();
        d->durationBox->selectAll();
        return;
    }
    // With differing speeds or durations in a multiple selection, one opening factor is 0 and
    // duration x speed gives no usable frame count, so the link is switched off and locked.
    if (!singleSelection && (speed == 0.0 || duration == 0)) {
        d->linked->setChecked(false);
        d->linked->setEnabled(false);
    }
    // A link disabled just above must stay unchecked whatever the preference says.
    if (d->linked->isEnabled())
        d->linked->setChecked(KespUserPref::Value(kOptions, kLinkedKey, true).toBool());
    if (speed != 0.0) {
        d->speedBox->setValue(speed * 100.0);
    } else {
        // The speed box's minimum is 0, so the value 0 set next is what makes this text appear.
        d->speedBox->setSpecialValueText(Tr("Different speeds"));
        d->speedBox->setValue(0.0);
    }
    // Connected last, since connecting before the setValue calls above would let a checked link
    // overwrite one opening value with a computed one.
    connect(d->speedBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &SpeedDurationDialog::SpeedChanged,
            Qt::DirectConnection);
    connect(d->durationBox, qOverload<int>(&QSpinBox::valueChanged), this, &SpeedDurationDialog::DurationChanged,
            Qt::DirectConnection);
    d->speedBox->selectAll();
}

// Defined here because unique_ptr needs the complete Private to delete it.
SpeedDurationDialog::~SpeedDurationDialog() = default;

ledra::FrameCount_t SpeedDurationDialog::LinkedDuration(double sourceFrames, double speedPercent,
                                                        ledra::FrameCount_t current)
{
    // A speed of 0 % plays no source frames in any duration: the duration stays.
    if (!(speedPercent > 0.0))
        return current;
    // 100 source frames at 300 % give 33.33, so 33 frames. The clamp keeps tiny speeds within a
    // signed 32-bit count: 1,000,000 frames at 0.01 % would be 10,000,000,000.
    const double frames = std::round(sourceFrames / (speedPercent / 100.0));
    return static_cast<ledra::FrameCount_t>(std::clamp(frames, 0.0, 2147483647.0));
}

double SpeedDurationDialog::LinkedSpeedPercent(double sourceFrames, ledra::FrameCount_t duration, double current)
{
    // No duration plays the source at any finite speed: the speed stays.
    if (duration <= 0)
        return current;
    // 100 source frames in 50 frames give 200 %. The source count is rounded first because
    // duration x speed can be fractional, for example 75 x 1.5 = 112.5, which counts as 113.
    return std::round(sourceFrames) / duration * 100.0;
}

// The source frames both linked calculations must preserve. A duration of 100 at factor 1.5 covers
// 150 of them. The result stays the same for the dialog's whole life because edits do not touch
// Private.
double SpeedDurationDialog::SourceFrames() const
{
    return d->useSourceFrames ? static_cast<double>(d->sourceFrames) : d->duration * d->speed;
}

void SpeedDurationDialog::SpeedChanged(double percent)
{
    if (d->durationOnly || !d->linked->isChecked())
        return;
    // Without the blocker the rounded duration would come back through DurationChanged and alter
    // what the user typed: 300 % of 100 frames gives 33, which would turn the speed into 303.03 %.
    const QSignalBlocker blocker(d->durationBox);
    d->durationBox->setValue(LinkedDuration(SourceFrames(), percent, d->durationBox->value()));
}

void SpeedDurationDialog::DurationChanged(int frames)
{
    if (d->durationOnly || !d->linked->isChecked())
        return;
    // Blocked for the same reason in the other direction: the box rounds and limits the computed
    // percent, and the duration must not be recalculated from that. 100 source frames in 1 frame
    // fit as 10000 %, but 100000 in 1 frame stop at 99999.99 %.
    const QSignalBlocker blocker(d->speedBox);
    d->speedBox->setValue(LinkedSpeedPercent(SourceFrames(), frames, d->speedBox->value()));
}

void SpeedDurationDialog::Accepted()
{
    // Once the document is gone, neither the preference is written nor the signal emitted.
    if (d->document.expired())
        return;
    KespUserPref::SetValue(kOptions, kLinkedKey, d->linked->isChecked());
    emit SignalFinished(d->speedBox->value() / 100.0, d->durationBox->value());
}

} // namespace kesp::ui::common
