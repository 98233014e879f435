// An FBX camera file, text or binary, as File > Import reads its cameras.

#include "FuzzTarget.h"

#include "prerender/fbx/CameraDataIO.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// Writes each input to a temporary file, because the import takes a path, and reads the cameras
// from there.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("input.fbx"));
    {
        // Truncate drops the tail of a longer earlier input, and the end of the scope closes the
        // file before the import.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    std::vector<std::shared_ptr<kesp::ui::media::CameraDataIO::CameraSceneData>> cameras;
    kesp::ui::media::CameraDataIO::ImportFbxCameras(path.toStdString(), 0.0, 0, 1.0, cameras);
    return 0;
}
