#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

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

} // namespace zdtest
