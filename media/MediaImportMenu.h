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

    /// Replaces the entries with the import actions the model's media actions hold; none when
    /// the model has no live actions. Returns whether any entry was added.
    bool Populate(const std::shared_ptr<MediaModel>& model);
};

} // namespace kesp::ui::media
