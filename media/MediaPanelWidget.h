#pragma once

#include "common/ModelObserverAdaptor.h"
#include "media/MediaModel.h"
#include "qvtl/QvID.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QToolButton;

namespace kesp::ui::media {

class MediaActions;
class MediaImportMenu;
class MediaTreeWidget;
class MediaWidgetModel;

/// The content of the media panel: the import, list and preview buttons, the search field, the
/// arrange, group and sort controls, the bin tree and the item count. It shows and edits the
/// project's media-panel settings (fields 4600 to 4604) and builds the bin's actions.
class MediaPanelWidget : public QWidget, public common::ModelObserverAdaptor<MediaModel> {
    Q_OBJECT

public:
    MediaPanelWidget(const std::shared_ptr<MediaModel>& model, const qvtl::QvID& panelId, QWidget* parent);
    ~MediaPanelWidget() override;

    MediaTreeWidget* Tree() const;
    const std::shared_ptr<MediaActions>& Actions() const;
    MediaImportMenu* ImportMenu() const;
    /// The settings rows the panel's controls show and edit.
    MediaWidgetModel* Settings() const;

    void OnMessage(const common::Message& message) override;
    void ModelChanged(const std::shared_ptr<MediaModel>& oldModel,
                      const std::shared_ptr<MediaModel>& newModel) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::media
