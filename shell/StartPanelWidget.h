#pragma once

#include <QWidget>

#include <memory>
#include <vector>

namespace kesp::ledra {
class AbstractAsset;
class CompositionAsset;
class MediaManager;
} // namespace kesp::ledra

namespace kesp::ui::common {

class CommonModel;
struct CompositionAssetInfo;

/// The content of the Start panel: "New Composite Shot" asks for the settings of one new
/// composite shot, "New Composite Shots\nFrom Footage" imports chosen media files and makes one
/// composite shot per file. It also takes drops: files from the desktop as the second button
/// does, bin and trimmer assets (one composite shot each), and 3D effects and presets of
/// the effects browser (a new composite shot holding a 3D effect layer). New composite shots enter the
/// project's root bin as one undo step and open each in its own panel once the step is closed.
///
/// While a drag it takes is over it, the dynamic property "accept-drop" is true.
class StartPanelWidget : public QWidget {
    Q_OBJECT

public:
    /// `model` is the media bin's model; it is held weakly and must outlive every operation.
    StartPanelWidget(const std::shared_ptr<CommonModel>& model, QWidget* parent);
    ~StartPanelWidget() override;

    void NewCompositeShot();
    void NewCompositeShotsFromFootage();
    /// The new composite shot of the settings dialog, null when it was cancelled. Not filed.
    std::shared_ptr<ledra::CompositionAsset> RunNewCompositeShotDialog();
    /// A composite shot of the dialog's settings, its size fitted to the renderer (8192 at most).
    std::shared_ptr<ledra::CompositionAsset> BuildCompositeShot(const CompositionAssetInfo& info) const;
    /// The assets of the files the user picks, not filed; empty when nothing was picked.
    std::vector<std::shared_ptr<ledra::AbstractAsset>> ImportFootage(
        const std::shared_ptr<ledra::MediaManager>& manager, double frameRate, QWidget* parent);
    /// Files `assets` and one composite shot of each behind a progress dialog "Create Composite
    /// Shots", as one step "Make Composite Shots"; offline assets are left out, and a cancel
    /// keeps what was made. Returns the new composite shots.
    std::vector<std::shared_ptr<ledra::CompositionAsset>> CreateCompositeShots(
        const std::vector<std::shared_ptr<ledra::AbstractAsset>>& assets, QWidget* parent);
    /// Opens each composite shot in its panel on the next pass of the event loop, in order,
    /// unless `context` is gone by then.
    void OpenCompositeShots(const std::vector<std::shared_ptr<ledra::CompositionAsset>>& shots, QObject* context);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
