#pragma once

#include <QMenu>

#include <memory>

namespace kesp::ui::media {

class MediaModel;

/// The "Import" submenu of the File menu and of the media panel. It starts empty; `Populate`
/// fills it with the import actions of the most recently built media panel.
class MediaImportMenu : public QMenu {
    Q_OBJECT

public:
    explicit MediaImportMenu(QWidget* parent = nullptr);
    ~MediaImportMenu() override;

    /// Replaces the entries with the import actions the model's media actions hold; when the
    /// model has no live actions the entries are left as they were. Returns whether entries
    /// were added.
    bool Populate(const std::shared_ptr<MediaModel>& model);
};

} // namespace kesp::ui::media
