#pragma once

#include "widgets/ElidedToolButton.h"

#include <memory>
#include <vector>

namespace kesp::ledra {
class AbstractAsset;
}

namespace kesp::ui::media {

class MediaModel;

/// The panel's "New Composite Shot" button. Besides its action it takes drags of bin items and of
/// the trimmer's asset: every dragged asset that can be a layer (not a 3D model animation, not
/// offline) becomes a composite shot of its own holding it, all as one step "Make Composite
/// Shots"; each new shot opens and the bin selects them. A drag naming an asset the project does
/// not hold, or a damaged one, is refused and makes nothing.
class NewCompositionAssetButton : public common::ElidedToolButton {
    Q_OBJECT

public:
    explicit NewCompositionAssetButton(QWidget* parent = nullptr);
    ~NewCompositionAssetButton() override;

    void SetModel(const std::shared_ptr<MediaModel>& model);
    /// The assets of the drag now over the button that will become composite shots.
    const std::vector<std::shared_ptr<ledra::AbstractAsset>>& Candidates() const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::media
