#pragma once

// The built render client started as the editor starts it. Needs ZD_RENDER_CLIENT, the path of
// the built client program.

#include "exporter/ClientProcess.h"
#include "exporter/ClientProcessManager.h"
#include "exporter/Server.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>

namespace zdtest::clientshot {

// The editor's start of the client: the built program with the server's brace name.
class BuiltClientDelegate : public kesp::ui::exporter::ClientProcessManager::Delegate {
public:
    explicit BuiltClientDelegate(const QUuid& name)
        : m_server(std::make_shared<kesp::ui::exporter::Server>(name))
        , m_process(std::make_shared<kesp::ui::exporter::ClientProcess>(QStringLiteral(ZD_RENDER_CLIENT),
                                                                        QStringList{name.toString()}))
    {
    }
    std::shared_ptr<kesp::ui::exporter::Server> Server() override { return m_server; }
    std::shared_ptr<kesp::ui::exporter::ClientProcess> Process() override { return m_process; }

private:
    std::shared_ptr<kesp::ui::exporter::Server> m_server;
    std::shared_ptr<kesp::ui::exporter::ClientProcess> m_process;
};

} // namespace zdtest::clientshot
