#pragma once

#include <QWidget>

#include <memory>

namespace kesp::ui::common {
class KespDocument;
}

namespace kesp::ui::timeline {

/// The level meters of the Meters panel. So far only the switch that ties it to the playback
/// engine of its document: metering runs while the panel is open and the document has an
/// engine.
class AudioMetersWidget : public QWidget {
    Q_OBJECT

public:
    AudioMetersWidget(const std::weak_ptr<common::KespDocument>& document, QWidget* parent);
    ~AudioMetersWidget() override;

    /// Registers with the document's playback engine; nothing when the document is gone or has
    /// no engine yet.
    void StartMetering();
    void StopMetering();
    bool IsMetering() const { return m_metering; }

private:
    std::weak_ptr<common::KespDocument> m_document;
    bool m_metering = false;
};

} // namespace kesp::ui::timeline
