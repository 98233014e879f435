#pragma once

#include "common/CommonModel.h"
#include "common/ModelObserverAdaptor.h"
#include "exporter/ExportFrameSettings.h"

#include <QAction>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace kesp::glarn {
struct FrameRequest;
}

namespace kesp::ledra {
class Project;
}

namespace qvtl {
class QvID;
}

namespace kesp::ui::exporter {

/// "Export Frame...": writes the current frame of the project's active timeline (the editing
/// sequence or a composite shot) to one image file and, on request, imports the image back into
/// the bin and onto the timeline at the current frame. Enabled while the active timeline has
/// something to show. It follows the model of the menu or viewer it serves.
class ExportFrameAction : public QAction, public common::ModelObserverAdaptor<common::CommonModel> {
    Q_OBJECT

public:
    explicit ExportFrameAction(QWidget* parent);
    ~ExportFrameAction() override;

    void ModelChanged(const std::shared_ptr<common::CommonModel>& oldModel,
                      const std::shared_ptr<common::CommonModel>& newModel) override;
    void OnMessage(const common::Message& message) override;

    /// Whether the project's active timeline (metadata 11000 and 11001) can be exported: a
    /// sequence with a clip, or a composite shot with a layer. With `id`, also that it is the
    /// active timeline.
    static bool IsAvailable(const std::shared_ptr<ledra::Project>& project, const qvtl::QvID* id = nullptr);

    /// The render request for the settings at that size, with a zero-filled buffer of the
    /// right size in `buffer` (8-bit for every format but EXR, 16- or 32-bit float for EXR;
    /// four channels blue-green-red-alpha for RGBA, else blue-green-red for TGA and EXR and
    /// red-green-blue for the others).
    static glarn::FrameRequest FrameRequestFor(const ExportFrameSettings& settings, int width, int height,
                                               std::vector<std::uint8_t>& buffer);
    /// Writes a rendered request's buffer as the settings' image file. With overwrite off a file
    /// already there is never replaced: the next free "[n]" name is taken. The file is written
    /// beside the target first, so a failed write leaves what was there. Returns the path
    /// written, empty on failure.
    static QString WriteImage(const ExportFrameSettings& settings, const glarn::FrameRequest& request);

    /// The write step for accepted settings: renders, writes, and imports as asked. False when
    /// nothing was written or the import failed (a message box says so).
    bool ExportWithSettings(const ExportFrameSettings& settings);

private:
    void UpdateEnabled();
    void Export();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::exporter
