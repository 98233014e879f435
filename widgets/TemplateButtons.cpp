/*
 * Connects the save and delete buttons of a settings dialog to a TemplateManager, and restyles
 * fields by validity. Save runs a modal TemplateDialog and stores what `current()` returns at the
 * moment a name arrives; delete asks first and then removes the row the box shows. Exceptions are
 * caught inside the slots, because Qt does not support throwing through signal delivery.
 */
#include "widgets/TemplateButtons.h"

#include "widgets/TemplateDialog.h"
#include "widgets/TemplateManager.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QMessageBox>
#include <QStyle>
#include <QToolButton>

#include <exception>

namespace kesp::ui::common {

// `dialog` is the context of the connections, so they end with it; `templates` and `box` are
// captured by reference and pointer and must outlive them.
void ConnectTemplateButtons(QWidget* dialog, QWidget* questionParent, QToolButton* save, QToolButton* remove,
                            QComboBox* box, TemplateManager& templates, std::function<AVData()> current)
{
    auto warn = [dialog](const std::exception& error) {
        QMessageBox::warning(dialog->window(), QString(), QString::fromUtf8(error.what()), QMessageBox::Ok);
    };
    QObject::connect(save, &QToolButton::clicked, dialog, [dialog, &templates, current, warn] {
        auto* names = new TemplateDialog(dialog);
        QObject::connect(names, &TemplateDialog::SignalFinished, dialog,
                         [&templates, current, warn](const QString& name) {
                             try {
                                 templates.SaveTemplate(current(), name);
                             } catch (const std::exception& error) {
                                 warn(error);
                             }
                         });
        // Blocks until the name dialog closes, so the connection above has to exist first.
        names->exec();
    });
    QObject::connect(remove, &QToolButton::clicked, dialog, [questionParent, box, &templates, warn] {
        const auto answer = QMessageBox::warning(
            questionParent, QString(),
            QCoreApplication::translate(
                "TemplateButtons", "This will remove the current template.\n\n Are you sure you want to continue?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
        try {
            // The box's row is used as the model's row, so the box must show `templates.Model()`
            // unsorted.
            templates.DeleteTemplate(box->currentIndex());
        } catch (const std::exception& error) {
            warn(error);
        }
    });
}

void ShowValidity(QWidget* widget, bool valid)
{
    widget->setProperty("valid", valid);
    // A style sheet evaluates property selectors when a widget is polished, so the new value has
    // no visible effect without this pair.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace kesp::ui::common
