#pragma once

#include "hostserver/ServerState.h"

#include <memory>
#include <string>

namespace kesp::hostserver {

/// The cache key of a path: every UTF-16 unit through the default locale's wide `tolower`.
ProjectKey KeyOf(const std::wstring& path);

/// Loads the file and caches it under its key, replacing any entry of that key (opening an open
/// path reloads it). False when the file cannot be served; the key then has no entry.
bool OpenProject(ServerState& state, const std::wstring& path);
/// Removes the entry of the path's key; true when there was one.
bool CloseProject(ServerState& state, const std::wstring& path);
/// Loads and checks one file into `entry`; every failure is logged.
bool OpenProjectFile(ServerState& state, const std::wstring& path, ProjectEntry& entry);
/// The entry of the path's key, or null.
const ProjectEntry* FindProject(const ServerState& state, const std::wstring& path);
/// A one-frame project of 600 x 600 that shows the text in white on red.
std::shared_ptr<ledra::Project> CreateMessageProject(const std::wstring& text);
/// The particle and 3D effect engine, made on first use.
std::shared_ptr<pyxa::Pyxa> GetEffectEngine(ServerState& state);

} // namespace kesp::hostserver
