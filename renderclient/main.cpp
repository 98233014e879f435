// The render client: started by the editor with the name of a local server it has just opened;
// it renders and encodes the editor's export and pre-render tasks and reports back over it.

#include "renderclient/ExportClient.h"
#include "renderclient/RenderClientApp.h"

#include <QFileInfo>

#include <exception>

int main(int argc, char** argv)
{
    using kesp::ui::renderclient::RenderClientApp;
    try {
        // Qt's plug-ins from the program's own folder first, then Qt's own folder (the platform
        // plug-ins live there on this system); the working folder is never searched.
        const QString programFolder = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath();
        QStringList libraryPaths = QCoreApplication::libraryPaths();
        libraryPaths.removeAll(programFolder);
        libraryPaths.removeAll(QStringLiteral("./"));
        libraryPaths.prepend(programFolder);
        QCoreApplication::setLibraryPaths(libraryPaths);
        QCoreApplication::setOrganizationName(QStringLiteral("Tessaro"));
        QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
        kesp::ui::exporter::ExportClient::SetDefaultSurfaceFormat();

        int code = 0;
        {
            RenderClientApp app(argc, argv);
            code = RenderClientApp::RunClient(app.arguments());
        }
        return code;
    } catch (const std::exception&) {
        return -1;
    }
}
