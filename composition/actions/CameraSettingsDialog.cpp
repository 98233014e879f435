/*
 * Builds the fixed-size "Camera Properties" form and returns the camera's name and clip distances
 * through a signal. The constructor lays out the form with defaults, connects the checks, and only
 * then overwrites the defaults with the layer's values when it is given a camera. Every change of
 * either distance runs `UpdateClipState`, which decides whether OK can be pressed. `done` closes
 * the dialog through the base class first and then reads the widgets, so they must still exist at
 * that point; they belong to the Qt parent tree, while the private record only points at them.
 */
#include "composition/actions/CameraSettingsDialog.h"

#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "widgets/DialogFooter.h"
#include "widgets/StringLengthValidator.h"
#include "widgets/TemplateButtons.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QToolButton>

namespace kesp::ui::composition {

namespace {

// The context is the bare form name, whereas the window title is looked up under the qualified
// class name. A text moved from one to the other is no longer found in the translations and shows
// untranslated.
QString FormTr(const char* text) { return QCoreApplication::translate("CameraSettingsDialog", text); }

QLabel* PropertyLabel(QWidget* parent, const char* name, const char* text)
{
    auto* label = new QLabel(FormTr(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setIndent(-1);
    label->setProperty("special-style", QStringLiteral("property-label"));
    return label;
}

// The range is set before the value because a Qt spin box clamps a value to the range in force. A
// layer's distance outside 0.1 to 100000 is clamped the same way later: a near clip of 0.01 shows
// as 0.1.
kivo::DoubleScrubberSpinBox* ClipSpinBox(QWidget* parent, const char* name, double value)
{
    auto* box = new kivo::DoubleScrubberSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setMinimum(0.1);
    box->setMaximum(100000.0);
    box->setValue(value);
    return box;
}

} // namespace

// Holds plain pointers into the form. They are null until `SetupUi` has run, and nothing here
// deletes the widgets.
struct CameraSettingsDialog::Private {
    QLineEdit* lineEditName = nullptr;
    kivo::DoubleScrubberSpinBox* doubleSpinBoxNearClipDistance = nullptr;
    kivo::DoubleScrubberSpinBox* doubleSpinBoxFarClipDistance = nullptr;
    common::DialogFooter footer;

    void SetupUi(QWidget* form)
    {
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("CameraSettingsDialog"));
        form->setProperty("fill-background", QStringLiteral("panel"));
        auto* verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        auto* widgetMain = new QWidget(form);
        widgetMain->setObjectName(QStringLiteral("widgetMain"));
        auto* gridLayout2 = new QGridLayout(widgetMain);
        gridLayout2->setObjectName(QStringLiteral("gridLayout_2"));
        gridLayout2->setSpacing(6);
        gridLayout2->setContentsMargins(12, 12, 12, 12);
        QLabel* labelName = PropertyLabel(widgetMain, "labelName", "Name:");
        gridLayout2->addWidget(labelName, 0, 0);
        lineEditName = new QLineEdit(widgetMain);
        lineEditName->setObjectName(QStringLiteral("lineEditName"));
        lineEditName->setFocusPolicy(Qt::WheelFocus);
        // The constructor hands this text to the name validator before a camera's own name
        // replaces it, so it must already be an acceptable name.
        lineEditName->setText(FormTr("New Camera"));
        gridLayout2->addWidget(lineEditName, 0, 1);
        labelName->setBuddy(lineEditName);

        auto* groupBoxClipping = new QGroupBox(widgetMain);
        groupBoxClipping->setObjectName(QStringLiteral("groupBoxClipping"));
        auto* verticalLayout3 = new QVBoxLayout(groupBoxClipping);
        verticalLayout3->setObjectName(QStringLiteral("verticalLayout_3"));
        verticalLayout3->setSpacing(0);
        verticalLayout3->setContentsMargins(0, 0, 0, 0);
        auto* labelClipping = new QLabel(FormTr("Clipping"), groupBoxClipping);
        labelClipping->setObjectName(QStringLiteral("labelClipping"));
        labelClipping->setProperty("heading", true);
        verticalLayout3->addWidget(labelClipping);
        auto* widgetClipping = new QWidget(groupBoxClipping);
        widgetClipping->setObjectName(QStringLiteral("widgetClipping"));
        auto* gridLayout = new QGridLayout(widgetClipping);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setSpacing(6);
        gridLayout->setContentsMargins(12, 12, 12, 12);
        QLabel* labelNear = PropertyLabel(widgetClipping, "labelNearClipDistance", "Near Clip Distance:");
        gridLayout->addWidget(labelNear, 0, 0);
        QLabel* labelFar = PropertyLabel(widgetClipping, "labelFarClipDistance", "Far Clip Distance:");
        gridLayout->addWidget(labelFar, 1, 0);
        doubleSpinBoxNearClipDistance = ClipSpinBox(widgetClipping, "doubleSpinBoxNearClipDistance", 0.1);
        gridLayout->addWidget(doubleSpinBoxNearClipDistance, 0, 1);
        // The stretching spacer in the third row takes up the spare height, so the two distance
        // rows stay together at the top.
        gridLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);
        doubleSpinBoxFarClipDistance = ClipSpinBox(widgetClipping, "doubleSpinBoxFarClipDistance", 100000.0);
        gridLayout->addWidget(doubleSpinBoxFarClipDistance, 1, 1);
        labelNear->setBuddy(doubleSpinBoxNearClipDistance);
        labelFar->setBuddy(doubleSpinBoxFarClipDistance);
        verticalLayout3->addWidget(widgetClipping);
        gridLayout2->addWidget(groupBoxClipping, 1, 0, 1, 2);
        verticalLayout->addWidget(widgetMain);

        footer = common::DialogFooter::Build(form, "CameraSettingsDialog");
        footer.ok->setMinimumSize(80, 30);
        verticalLayout->addWidget(footer.widget);

        // The three calls chain name, near, far and OK in that order. They come after the footer
        // is built because OK is part of the chain.
        QWidget::setTabOrder(lineEditName, doubleSpinBoxNearClipDistance);
        QWidget::setTabOrder(doubleSpinBoxNearClipDistance, doubleSpinBoxFarClipDistance);
        QWidget::setTabOrder(doubleSpinBoxFarClipDistance, footer.ok);
        QMetaObject::connectSlotsByName(form);
    }
};

CameraSettingsDialog::CameraSettingsDialog(const std::shared_ptr<ledra::AbstractLayer>& cameraLayer, QWidget* parent)
    : KespDialog(QCoreApplication::translate("kesp::ui::composition::CameraSettingsDialog", "Camera Properties"),
                 parent, common::NoFramelessFlags)
    , d(std::make_unique<Private>())
{
    QWidget* form = ContentWidget();
    d->SetupUi(form);
    // Equal minimum and maximum sizes keep the user from resizing the dialog.
    form->resize(360, 225);
    form->setMinimumSize(360, 225);
    form->setMaximumSize(360, 225);
    SetDefaultButton(d->footer.ok);

    QLineEdit* name = d->lineEditName;
    auto* validator = new common::StringLengthValidator(name->text(), name->maxLength(), this);
    name->setValidator(validator);
    connect(validator, &common::StringLengthValidator::ValidStateChanged, this,
            [name](bool valid) { common::ShowValidity(name, valid); });

    connect(d->doubleSpinBoxNearClipDistance, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &CameraSettingsDialog::UpdateClipState);
    connect(d->doubleSpinBoxFarClipDistance, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &CameraSettingsDialog::UpdateClipState);
    connect(d->footer.ok, &QToolButton::clicked, this, &QDialog::accept);
    connect(d->footer.cancel, &QToolButton::clicked, this, &QDialog::reject);

    // The cast gives null both for a null layer and for a layer that is no camera; either way the
    // defaults from `SetupUi` stay.
    if (const auto* camera = dynamic_cast<const ledra::CameraLayer*>(cameraLayer.get())) {
        name->setText(QString::fromStdWString(camera->Name()));
        d->doubleSpinBoxNearClipDistance->setValue(camera->NearClip());
        d->doubleSpinBoxFarClipDistance->setValue(camera->FarClip());
        // Called directly because a spin box emits no change when it is given the value it already
        // holds: a camera with 0.1 and 100000 would otherwise never be checked here.
        UpdateClipState();
    }
    name->selectAll();
}

// The private record is destroyed before the base class deletes the child widgets, so a late value
// change would otherwise run `UpdateClipState` on a record that is gone.
CameraSettingsDialog::~CameraSettingsDialog()
{
    // The form outlives the private record: nothing it says may reach this dialog any more.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
}

void CameraSettingsDialog::UpdateClipState()
{
    // Equal distances are refused too: near 10 and far 10 mark both boxes invalid and disable OK,
    // near 9.9 and far 10 pass.
    const bool valid = d->doubleSpinBoxNearClipDistance->value() < d->doubleSpinBoxFarClipDistance->value();
    common::ShowValidity(d->doubleSpinBoxNearClipDistance, valid);
    common::ShowValidity(d->doubleSpinBoxFarClipDistance, valid);
    d->footer.ok->setEnabled(valid);
}

// Runs for OK, Cancel and Escape alike, and only an accepted result goes on to emit the values.
// The signal is sent from inside this call, so a receiver has finished before `exec` returns to
// its caller.
void CameraSettingsDialog::done(int result)
{
    KespDialog::done(result);
    if (result != QDialog::Accepted)
        return;
    // A local copy, so a repaired name goes into the result without changing the line edit. Only a
    // name that is blank after trimming is repaired; spaces around a real name are kept.
    QString name = d->lineEditName->text();
    if (name.trimmed().isEmpty()) {
        // An empty name is never taken: the last acceptable one comes back.
        if (const QValidator* validator = d->lineEditName->validator())
            validator->fixup(name);
    }
    common::CameraLayerInfo info;
    info.name = name.toStdWString();
    // The boxes work in double and the record in float, so a value may come back slightly rounded;
    // compare it with a tolerance.
    info.nearClipDistance = static_cast<float>(d->doubleSpinBoxNearClipDistance->value());
    info.farClipDistance = static_cast<float>(d->doubleSpinBoxFarClipDistance->value());
    emit SignalFinished(info);
}

} // namespace kesp::ui::composition
