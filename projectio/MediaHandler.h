#pragma once

#include <QObject>

#include <memory>
#include <string>

namespace kesp::ledra {
class AbstractAsset;
class MediaAsset;
class Project;
} // namespace kesp::ledra

namespace kesp::ui::common {

class KespSignals;

/// Loads the media of the current project. So far it only keeps the links the document hands
/// it; loading, conforming and waveform building are not available yet.
class MediaHandler : public QObject {
    Q_OBJECT

public:
    static std::shared_ptr<MediaHandler> Create();
    ~MediaHandler() override;

    /// Keeps a weak reference to the signal hub; only the first hub is kept.
    void SetSignals(const std::shared_ptr<KespSignals>& hub);
    std::shared_ptr<KespSignals> Signals() const;
    /// Keeps a weak reference to the current project (empty for none).
    void SetProject(const std::shared_ptr<ledra::Project>& project);
    std::shared_ptr<ledra::Project> Project() const;

    /// A file range: its first file and its last (empty: open-ended).
    struct SequencePath {
        std::wstring first;
        std::wstring last;
    };
    /// For an image-sequence asset whose path names an existing folder: the range that starts at
    /// the folder's first file in natural order (frame2 before frame10, case ignored). Empty for
    /// any other asset, a missing or empty folder.
    static SequencePath FolderSequencePath(const std::shared_ptr<ledra::MediaAsset>& asset);
    /// Attaches the frame-rate cache file of an asset that is not loaded yet.
    void SetVFRCacheFile(const std::shared_ptr<ledra::MediaAsset>& asset);

signals:
    void Loaded(std::shared_ptr<kesp::ledra::AbstractAsset> asset);

protected:
    MediaHandler();

private:
    std::weak_ptr<KespSignals> m_signals;
    std::weak_ptr<ledra::Project> m_project;
};

} // namespace kesp::ui::common
