#pragma once

#include "engines/ledra/plugin/AbstractPluginInstance.h"

namespace kesp::ledra {

/// The earlier name of an instance's host services record.
using AbstractPluginUIServices = AbstractPluginInstance::Services;

} // namespace kesp::ledra
