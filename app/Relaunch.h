#pragma once

#include "common/settings/EditionConstants.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

namespace kesp::ui::common {

class KespDocument;

/// The absolute path, with native separators, of the first file (folders skipped) directly in
/// `folder` whose name contains `namePart` ignoring letter case; empty when there is none.
QString FindProgramFile(const std::wstring& folder, const std::string& namePart);

/// The per-program GPU preference of the system. This system keeps none, so the preference
/// always reads as set and nothing is ever written or taken back.
bool SetPowerSavingPreference(const std::wstring& programPath);
void ResetPowerSavingPreference(const std::wstring& programPath);
/// The render client, the integration server (edition 5000) and the editor itself; the
/// editor's own answer. Throws std::runtime_error "invalid product edition".
bool SetPowerSavingForPrograms(KespProductEdition edition);
void ResetPowerSavingForPrograms(KespProductEdition edition);

/// The DisplayLink checks of start-up. False when start-up must end (a relaunch was chosen,
/// or the power-saving preference was just set and needs a restart).
bool RunDisplayLinkChecks(KespProductEdition edition);

/// Starts a new copy of the editor with this one's arguments, after releasing the
/// single-instance lock so that the copy does not see this process as running.
void RelaunchDetached();

/// Connects the signal hub's restart request of the document to `OnRestartRequested`.
void ConnectRestartRequest(const std::shared_ptr<KespDocument>& document);
/// Marks the document as restarting, arranges `RelaunchOnQuit` for the end of the event loop
/// (once, however often asked) and closes every window. Nothing once the document is gone.
void OnRestartRequested(const std::weak_ptr<KespDocument>& document);
/// Starts the new copy when the document asked for a restart; nothing otherwise.
void RelaunchOnQuit(const std::weak_ptr<KespDocument>& document);

/// How a new copy is started: `QProcess::startDetached` unless a test replaced it.
using ProgramStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
void SetProgramStarterForTesting(ProgramStarter starter);

} // namespace kesp::ui::common
