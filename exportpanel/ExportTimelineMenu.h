#pragma once

#include "common/ModelObserverAdaptor.h"
#include "exporter/presets/ExportPreset.h"
#include "qvtl/QvID.h"

#include <QMenu>
#include <QPointer>

#include <map>
#include <memory>

class QActionGroup;

namespace kesp::ui::exporter {
class ExportPresetManager;
}

namespace kesp::ui::exporter {

/// The "Export" menu of the window header and of the timeline panels: "To File...",
/// "Frame...", "Export Now" and "Add to Queue" (each with "In-to-Out Area" and "Contents") and
/// the "Default Preset" choice. It exports the project's current timeline (metadata 11000 and
/// 11001), whichever model it observes; the model only leads it to the document. The six
/// export actions exist once for the whole program and every menu shows them; they belong to
/// the application object, so closing the panel whose menu made them leaves them working.
class ExportTimelineMenu : public QMenu, public common::ModelObserverAdaptor<common::CommonModel> {
    Q_OBJECT

public:
    explicit ExportTimelineMenu(QWidget* parent = nullptr);
    ~ExportTimelineMenu() override;

    /// The shortcut context the shared actions are registered under when this menu is the
    /// first to make them; set before the model.
    void SetContextID(const qvtl::QvID& id) { m_context = id; }

    QMenu* DefaultPresetMenu() const { return m_presetMenu; }

    void ModelChanged(const std::shared_ptr<common::CommonModel>& oldModel,
                      const std::shared_ptr<common::CommonModel>& newModel) override;
    void OnMessage(const common::Message& message) override;

private:
    void PopulatePresetMenu();
    void OnPresetTriggered(QAction* action);
    void CheckDefaultPreset(const ExportPresetPtr& preset);

    qvtl::QvID m_context = qvtl::QvID::Null();
    std::weak_ptr<ExportPresetManager> m_presetManager;
    QPointer<QMenu> m_presetMenu;
    QPointer<QActionGroup> m_presetGroup;
    std::map<QPointer<QAction>, ExportPresetWeakPtr> m_presets;
};

} // namespace kesp::ui::exporter
