#pragma once

#include "shell/WorkspaceInfo.h"

#include <QList>
#include <QString>

/// The workspace files: one file per workspace, named "<id>.cvw" after the workspace's id in
/// its 36-character form. UTF-8, no byte-order mark, no XML declaration:
///
///     <Workspace Version="0" Type="0">
///         <Name>Colour &amp; Light</Name>
///         <Layout><![CDATA[<Screen Type="Dazezov" ...>...</Screen>]]></Layout>
///     </Workspace>
///
/// Type 1 marks a shipped workspace, 0 one of the user's. The user's workspaces live in the
/// "Workspaces" folder of the user's data folder; the shipped ones in the installation's
/// "Templates/Workspaces" folder. Listing reads both; writing and removing touch only the
/// user's folder. Nothing is cached: every call reads the folders again. GUI thread only.
namespace kesp::ui::common::Workspaces {

/// A workspace file that `List` leaves out because its text does not read.
struct UnreadableFile {
    QString path;
    QString reason;
};

/// Every readable workspace: the shipped ones, then the user's, each folder in file-name
/// order. A file that does not read is left out and, when `unreadable` is given, named there
/// with its reason; a file that cannot be opened empties the whole listing.
QList<WorkspaceInfo> List(QList<UnreadableFile>* unreadable = nullptr);
/// Saves a user workspace under its id, first removing every listed workspace of the same
/// name (letter case aside). Writes nothing when the user has no data folder.
void Write(const WorkspaceInfo& info);
/// Deletes the user's file of the workspace's id; failures are silent.
void Remove(const WorkspaceInfo& info);
/// Reads one file's text; `baseName` is the file name without ".cvw". Throws
/// `ScreenXmlException` on errors (a later version, a missing or bad Type, a Type 0 file
/// whose name is not an id, a broken text).
WorkspaceInfo Parse(const QString& xmlText, const QString& baseName);
/// The file text of a workspace.
QString Serialize(const WorkspaceInfo& info);

/// The user's workspace folder (it may not exist yet); empty when the user has no data folder.
QString UserFolder();
/// The installation's folder of shipped workspaces; empty when there is none.
QString ShippedFolder();

} // namespace kesp::ui::common::Workspaces
