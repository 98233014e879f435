// The host integration server: started by the host editor's plug-in with the names of its ready
// and work events, the descriptors of its two pipes and its process descriptor.

#include "hostserver/ServerStartup.h"
#include "platform/DiscreteGpu.h"
#include "platform/RegistryHives.h"

#include <QString>

#include <string>
#include <vector>

ZD_REQUEST_DISCRETE_GPU()

int main(int argc, char** argv)
{
    // "ZD_REGISTRY_ELEVATED" = 0 or 1 overrides whether the machine registry may be written.
    const QString elevated = qEnvironmentVariable("ZD_REGISTRY_ELEVATED");
    if (elevated == QLatin1String("0") || elevated == QLatin1String("1"))
        kesp::platform::RegistryHives::SetElevatedOverride(elevated.toInt());

    std::vector<std::wstring> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(QString::fromLocal8Bit(argv[i]).toStdWString());
    return kesp::hostserver::Main(argc, arguments.data());
}
