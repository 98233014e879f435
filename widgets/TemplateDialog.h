#pragma once

#include "widgets/KespDialog.h"

#include <memory>

class QLineEdit;

namespace kesp::ui::common {

/// The "New Template" dialog: asks for a template's name. The name field cannot take any of
/// / : * ? " < > \ |, and OK does nothing while the name is blank.
class TemplateDialog : public KespDialog {
    Q_OBJECT

public:
    explicit TemplateDialog(QWidget* parent);
    ~TemplateDialog() override;

    QLineEdit* NameEdit() const;

    /// Emits `SignalFinished` after an acceptance.
    void done(int result) override;

signals:
    void SignalFinished(QString templateName);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
