#pragma once

#include "hostserver/ServerState.h"

#include <memory>
#include <string>

namespace kesp::ledra {
class EditorSequence;
}

namespace kesp::hostserver {

/// The open project of the path; false (and `project` unchanged) when the path is not open.
bool GetOpenProject(const ServerState& state, const std::wstring& path, std::shared_ptr<ledra::Project>& project);
/// The served timeline of the path; false (and `timeline` unchanged) when the path is not open.
bool GetOpenTimeline(const ServerState& state, const std::wstring& path,
                     std::weak_ptr<ledra::EditorSequence>& timeline);
/// True for a message project, and for a path that is not open.
bool IsMessageProject(const ServerState& state, const std::wstring& path);
/// The one renderer of the server, made on first use and pointed at the path's project. A
/// request for the path the renderer is on changes nothing in the renderer.
std::shared_ptr<glarn::Glarn>& PrepareRenderer(ServerState& state, const std::wstring& path);

} // namespace kesp::hostserver
