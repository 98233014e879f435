#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

namespace zdtest {

/// Copies the built test bundle (the program is given ZD_OFX_TEST_BUNDLES, the folder
/// tests/ofxplugins of the build) `name` ("ZDTestEffects", "Crash") into `folder`; its new folder.
inline QString CopyTestBundle(const QString& name, const QString& folder)
{
    const QString from = QStringLiteral(ZD_OFX_TEST_BUNDLES "/") + name + QStringLiteral(".ofx.bundle");
    const QString to = folder + QLatin1Char('/') + name + QStringLiteral(".ofx.bundle");
    QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
    return to;
}

/// The environment of a test whose editor side runs the real sandbox: a search folder holding
/// copies of the named test bundles, a cache folder of its own and the sandbox program (the
/// test program is given ZD_SANDBOX_PROGRAM); the variables are restored when it goes.
class OfxTestEnvironment {
public:
    OfxTestEnvironment(const QString& folder, const QStringList& bundles)
    {
        for (const char* name : {"OFX_PLUGIN_PATH", "XDG_CACHE_HOME", "ZD_OFX_SANDBOX"})
            m_saved.emplace_back(name, qgetenv(name));
        const QString plugins = folder + QStringLiteral("/plugins");
        QDir().mkpath(plugins);
        for (const QString& bundle : bundles)
            CopyTestBundle(bundle, plugins);
        qputenv("OFX_PLUGIN_PATH", plugins.toUtf8());
        qputenv("XDG_CACHE_HOME", (folder + QStringLiteral("/cache")).toUtf8());
#ifdef ZD_SANDBOX_PROGRAM
        qputenv("ZD_OFX_SANDBOX", ZD_SANDBOX_PROGRAM);
#endif
    }
    ~OfxTestEnvironment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value.isNull())
                qunsetenv(name.c_str());
            else
                qputenv(name.c_str(), value);
        }
    }
    OfxTestEnvironment(const OfxTestEnvironment&) = delete;
    OfxTestEnvironment& operator=(const OfxTestEnvironment&) = delete;

private:
    std::vector<std::pair<std::string, QByteArray>> m_saved;
};

} // namespace zdtest
