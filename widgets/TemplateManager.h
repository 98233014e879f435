#pragma once

#include "widgets/AVTemplate.h"

#include <QObject>

namespace kesp::ui::common {

class TemplateListModel;

/// What a settings dialog talks to about composition templates. The dialog shows `Model()` in
/// a combo box, connects `SetCurrentIndex` to the box and the box's index change to
/// `SelectIndex`, fills its fields on `ValidTemplateSelected` and calls `SetCurrentSettings`
/// when the user edits a field. GUI thread only.
class TemplateManager : public QObject {
    Q_OBJECT

public:
    TemplateManager();
    ~TemplateManager() override;

    /// Empty until its first `Reload`.
    TemplateListModel* Model() const;

    /// Selects the template matching the settings, or "Custom".
    void SetCurrentSettings(const AVData& data);
    /// Reports the template of a row; -1 does nothing.
    void SelectIndex(int row);
    /// Writes a new user template and selects it. Throws the errors of `AVTemplate::WriteFile`,
    /// leaving the list as it was.
    void SaveTemplate(const AVData& data, const QString& name);
    void AddTemplate(const AVData& data, const QString& name) { SaveTemplate(data, name); }
    /// Deletes a user template's file and selects what matches it now; -1 does nothing. Throws
    /// std::runtime_error "The template file could not be found." or "The template file could
    /// not be deleted."; built-in templates have no file of the user's and are never deleted.
    void DeleteTemplate(int row);
    void RemoveTemplate(int row) { DeleteTemplate(row); }

signals:
    /// The owner's combo box is to show the row.
    void SetCurrentIndex(int32_t index, bool isCustom, kesp::ui::common::AVData avData);
    /// A template row was chosen; `isCustom` is true for a user template.
    void ValidTemplateSelected(kesp::ui::common::AVData avData, bool isCustom);
    /// The "Custom" row was chosen.
    void InvalidTemplateSelected();

private:
    TemplateListModel* m_model;
};

} // namespace kesp::ui::common
