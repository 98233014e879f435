#pragma once

// The key-frame commands, for callers that build several kinds.
#include "commands/InsertKeyFrameCmd.h"
#include "commands/MoveKeyFrameCmd.h"
#include "commands/RemoveAllKeyFramesCmd.h"
#include "commands/RemoveKeyFrameCmd.h"
#include "commands/SetKeyFrameDataCmd.h"
