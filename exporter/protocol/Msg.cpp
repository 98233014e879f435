#include "exporter/protocol/Msg.h"

#include "exporter/protocol/AudioInfoMsg.h"
#include "exporter/protocol/CancelMsg.h"
#include "exporter/protocol/ErrorMsg.h"
#include "exporter/protocol/InitializeMsg.h"
#include "exporter/protocol/PreviewMsg.h"
#include "exporter/protocol/ProgressMsg.h"
#include "exporter/protocol/ResumeMsg.h"
#include "exporter/protocol/StartMsg.h"
#include "exporter/protocol/StateChangedMsg.h"
#include "exporter/protocol/SuspendMsg.h"
#include "exporter/protocol/VideoInfoMsg.h"
#include "exporter/protocol/WarningMsg.h"

namespace kesp::ui::exporter {

MsgPtr Msg::Create(quint16 type)
{
    switch (type) {
    case InitializeMsg::TypeId: return std::make_shared<InitializeMsg>();
    case StartMsg::TypeId: return std::make_shared<StartMsg>();
    case VideoInfoMsg::TypeId: return std::make_shared<VideoInfoMsg>();
    case AudioInfoMsg::TypeId: return std::make_shared<AudioInfoMsg>();
    case SuspendMsg::TypeId: return std::make_shared<SuspendMsg>();
    case ResumeMsg::TypeId: return std::make_shared<ResumeMsg>();
    case CancelMsg::TypeId: return std::make_shared<CancelMsg>();
    case StateChangedMsg::TypeId: return std::make_shared<StateChangedMsg>();
    case ProgressMsg::TypeId: return std::make_shared<ProgressMsg>();
    case PreviewMsg::TypeId: return std::make_shared<PreviewMsg>();
    case WarningMsg::TypeId: return std::make_shared<WarningMsg>();
    case ErrorMsg::TypeId: return std::make_shared<ErrorMsg>();
    default: return nullptr;
    }
}

} // namespace kesp::ui::exporter
