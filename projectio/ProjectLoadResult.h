#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace kesp::ledra {
class Project;
}

namespace kesp::ui::common {

/// What opening a project file hands to the main window. Written only by the load task and read
/// only after it has ended.
struct ProjectLoadResult {
    bool succeeded = false;
    /// Empty unless `succeeded`.
    std::shared_ptr<ledra::Project> project;
    /// The file's application version, or the running program's when the file names none.
    QString appVersion;
    /// Null when nothing failed.
    QString errorText;
    /// Shown after a successful load; null when there is nothing to tell.
    QString warningText;
    /// Effect plug-ins the file uses that are not installed, sorted.
    QStringList missingPlugins;
    /// The screen the file was saved on: 0 the home screen, 2 the effects screen.
    int currentScreen = 2;
    /// The file's "OpenCompositeShots" element as text; empty when it has none.
    QString openCompositeShotsXml;
    /// The file's effects "Screen" element as text when it is to be restored; empty otherwise.
    QString dazezovScreenXml;
};

} // namespace kesp::ui::common
