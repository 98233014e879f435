#pragma once

#include "widgets/KespDialog.h"

#include <memory>

namespace kesp::ledra {
class Project;
}

namespace kesp::ui::common {

class CommonModel;
class EditorSettingsItemModel;
class ProjectSettingsItemModel;
class TemplateManager;

/// The modal window in which the user sets up a project: its editing sequence (template,
/// duration, size with an aspect link, frame rate, pixel aspect, sample rate) on the tab
/// "Editor" and its render settings on the tab "Rendering".
///
/// "Project Settings" mode edits the model's current project: OK turns every changed setting
/// into a field command, all in one undo step "Set Editor Settings". "New Project Settings"
/// mode edits a project that is not current yet: OK writes straight into it. Created on the
/// heap and run with `exec()`; it deletes itself when it closes. The caller keeps the model and
/// the project alive while it runs.
class ProjectSettingsDialog : public KespDialog {
    Q_OBJECT

public:
    /// "New Project Settings" for `project`.
    ProjectSettingsDialog(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::Project>& project,
                          QWidget* parent);
    /// "Project Settings" for the model's current project.
    ProjectSettingsDialog(const std::shared_ptr<CommonModel>& model, QWidget* parent);
    ~ProjectSettingsDialog() override;

    EditorSettingsItemModel* EditorModel() const;
    ProjectSettingsItemModel* ProjectModel() const;
    TemplateManager* Templates() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
