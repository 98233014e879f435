#include "options/OptionsSettingsWidget.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QVariant>

namespace kesp::ui::common {

namespace {

// Guarded pointers of QObject types are known to QVariant; registered so queued uses work too.
const int kCheckBoxPointerType = qRegisterMetaType<QPointer<QCheckBox>>();

} // namespace

OptionsSettingsWidget::OptionsSettingsWidget(QWidget* parent)
    : QWidget(parent)
{
}

OptionsSettingsWidget::~OptionsSettingsWidget() = default;

void OptionsSettingsWidget::Commit() { }

void OptionsSettingsWidget::RestoreDefaults() { }

void LinkLabelsToCheckBoxes(QWidget* page)
{
    Q_UNUSED(kCheckBoxPointerType)
    for (QLabel* label : page->findChildren<QLabel*>()) {
        auto* box = qobject_cast<QCheckBox*>(label->buddy());
        if (!box)
            continue;
        label->setProperty("link-label-to-checkbox", QVariant::fromValue(QPointer<QCheckBox>(box)));
        label->setToolTip(box->toolTip());
    }
}

} // namespace kesp::ui::common
