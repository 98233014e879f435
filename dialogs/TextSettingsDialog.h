#pragma once

#include "common/AssetInfo.h"
#include "widgets/KespDialog.h"

#include <QMetaType>

#include <memory>

class QDoubleSpinBox;

namespace kesp::ledra {
class Project;
class TextBox;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// "Text Properties": the width and height of a text box, 1 to 8192 pixels each. It opens with
/// the text box's size, or without one with the size last accepted in the project (400 x 400
/// before any). Accepting stores the size in the project's metadata (under the project's
/// identifier, keys 5100 and 5101) and emits `SignalFinished`; the caller applies it.
class TextSettingsDialog : public KespDialog {
    Q_OBJECT

public:
    static constexpr int WidthKey = 5100;
    static constexpr int HeightKey = 5101;

    /// `textBox` may be null.
    TextSettingsDialog(std::shared_ptr<ledra::Project> project, std::shared_ptr<ledra::TextBox> textBox,
                       QWidget* parent);
    ~TextSettingsDialog() override;

    void done(int result) override;

signals:
    void SignalFinished(kesp::ui::common::TextBoxInfo textInfo);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common

Q_DECLARE_METATYPE(kesp::ui::common::TextBoxInfo)
