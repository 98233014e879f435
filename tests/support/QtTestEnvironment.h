#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QApplication;

namespace zdtest {

/// Installs a Qt message handler that fails the running test on any warning, critical or
/// fatal message that no `ExpectQtMessage` scope allows.
void InstallQtMessageGuard();

/// Allows Qt messages that contain `fragment` while the scope lives.
class ExpectQtMessage {
public:
    explicit ExpectQtMessage(const QString& fragment);
    ~ExpectQtMessage();
    /// How many allowed messages arrived.
    int Count() const;

private:
    QString m_fragment;
};

/// Points every QStandardPaths location and the settings store at a private temporary
/// folder, so no test reads or writes the user's real configuration.
void IsolateUserFolders();

/// The application object of a GUI test program, made once before the tests run. A test
/// folder whose code needs the editor's own application class defines this function; every
/// other program gets a plain QApplication.
std::unique_ptr<QApplication> CreateGuiApplication(int& argc, char** argv);

} // namespace zdtest
