#pragma once

#include <QWidget>

#include <memory>

namespace kesp::ui::common {

class KespDocument;

/// The level meters of the playback output. So far it holds what it shows (the document, the
/// master mix or one track, -1 none) and the switch that ties it to the document's playback
/// engine: metering runs while its panel is open and the document has an engine.
class AudioMetersWidget : public QWidget {
    Q_OBJECT

public:
    explicit AudioMetersWidget(QWidget* parent);
    ~AudioMetersWidget() override;

    void SetDocument(const std::shared_ptr<KespDocument>& document);
    std::shared_ptr<KespDocument> Document() const;
    void SetMaster(bool master);
    bool IsMaster() const;
    void SetTrackIndex(int index);
    int TrackIndex() const;

    /// Registers with the document's playback engine; nothing when the document is gone or has
    /// no engine yet.
    void StartMetering();
    void StopMetering();
    bool IsMetering() const { return m_metering; }

private:
    std::weak_ptr<KespDocument> m_document;
    bool m_master = false;
    int m_trackIndex = -1;
    bool m_metering = false;
};

} // namespace kesp::ui::common
