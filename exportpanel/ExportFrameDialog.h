#pragma once

#include "exporter/ExportFrameSettings.h"
#include "widgets/KespDialog.h"

#include <memory>

namespace kesp::ledra {
class CompositionAsset;
class EditorSequence;
} // namespace kesp::ledra

namespace kesp::ui::common {
class KespDocument;
}

namespace kesp::ui::exporter {

class ExportFrameDialogModel;

/// "Export Frame": chooses the folder, format, channels, depth, overwrite and reimport for
/// writing a timeline's current frame to one image file, works out the file's path and
/// remembers the choices. It renders and writes nothing itself.
class ExportFrameDialog : public common::KespDialog {
    Q_OBJECT

public:
    ExportFrameDialog(const std::shared_ptr<common::KespDocument>& document,
                      const std::shared_ptr<ledra::EditorSequence>& sequence, QWidget* parent);
    ExportFrameDialog(const std::shared_ptr<common::KespDocument>& document,
                      const std::shared_ptr<ledra::CompositionAsset>& composition, QWidget* parent);
    ~ExportFrameDialog() override;

    ExportFrameDialogModel& Model() const;

public slots:
    void accept() override;

signals:
    /// Once, when the dialog is accepted, after the choices were stored.
    void ExportFrame(kesp::ui::exporter::ExportFrameSettings exportFrameSettings);

private:
    ExportFrameDialog(const std::shared_ptr<common::KespDocument>& document, double frameRate, int frame,
                      int timeDisplayFormat, QWidget* parent);
    void ChooseFolder();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::exporter
