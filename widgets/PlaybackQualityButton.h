#pragma once

#include <QToolButton>

#include <memory>

class QMenu;

namespace kesp::ui::common {

class KespDocument;

/// The drop-down button of the playback bars that picks the render-quality profile and the
/// downsampling resolution, for playback and for the paused state. A choice is written to the
/// user preferences ("Options/Profiles") and, once a document is set, announced on its signal
/// hub; the button shows the playback resolution. GUI thread only.
class PlaybackQualityButton : public QToolButton {
    Q_OBJECT

public:
    explicit PlaybackQualityButton(QWidget* parent = nullptr);
    ~PlaybackQualityButton() override;

    /// Announces choices on the document's signal hub and follows its announcements.
    void SetDocument(const std::shared_ptr<KespDocument>& document);

    /// The quality and resolution menus of a profile type (0 playback, 1 paused).
    QMenu* QualityMenu(int profileType) const;
    QMenu* ResolutionMenu(int profileType) const;

private:
    void Synchronize();
    void UpdateText();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
