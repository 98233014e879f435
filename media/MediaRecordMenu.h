#pragma once

#include <QMenu>

#include <memory>

namespace kesp::ui::media {

class MediaModel;

/// The File menu's "Record" submenu: the media bin's voiceover action, the same action object,
/// so its text, key and enabled state stay the bin's. It starts empty.
class MediaRecordMenu : public QMenu {
    Q_OBJECT

public:
    explicit MediaRecordMenu(QWidget* parent = nullptr);
    ~MediaRecordMenu() override;

    /// Replaces the entries with the voiceover action of `model`'s bin and brings its enabled
    /// state up to date. False, leaving the menu as it was, when the bin has no actions.
    bool Populate(const std::shared_ptr<MediaModel>& model);
};

} // namespace kesp::ui::media
