#pragma once

#include <QWidget>

#include <memory>

namespace kesp::ui::common {

class KespDocument;

/// The level meters of the playback output. So far it holds what it shows: the document, the
/// master mix or one track (-1 none).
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

private:
    std::weak_ptr<KespDocument> m_document;
    bool m_master = false;
    int m_trackIndex = -1;
};

} // namespace kesp::ui::common
