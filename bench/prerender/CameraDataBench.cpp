// Reading a camera tracker's Maya scene into a composite shot (`CreateComposition`) against a
// bare QTextStream read of the same file that splits every line at blanks; goal: at most 4
// times. Scenes of six curves and a tenth as many locators as keys per curve: 240, 2,400 (the
// tracker's usual 260 KB file: 2,400 keys, 250 locators) and 24,000 keys.
#include "GrowthTable.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "prerender/CameraTrackingFactory.h"
#include "support/MayaSceneWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <vector>

using kesp::ui::media::CameraTrackingFactory;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    std::vector<zdbench::GrowthRow> rows;
    for (const int keys : {240, 2400, 24000}) {
        zdtest::MayaSceneWriter scene;
        scene.time = QStringLiteral("film");
        zdtest::MayaSceneWriter::Object camera;
        camera.name = QStringLiteral("solve");
        for (const char* channel : {"tx", "ty", "tz", "rx", "ry", "rz"}) {
            QMap<int, double> curve;
            for (int k = 0; k < keys; ++k)
                curve.insert(1001 + k, 0.001 * k * (channel[0] == 'r' ? 7.0 : 1.0) + 0.25);
            camera.curves.push_back({QLatin1String(channel), curve});
        }
        scene.objects.push_back(camera);
        for (int i = 0; i < keys / 10; ++i) {
            zdtest::MayaSceneWriter::Object point;
            point.camera = false;
            point.name = QStringLiteral("track%1").arg(i);
            point.translate[0] = i * 0.5;
            point.translate[1] = -i * 0.25;
            point.translate[2] = 3.0 + i;
            scene.objects.push_back(point);
        }
        const QString path = folder.filePath(QStringLiteral("scene%1.ma").arg(keys));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(scene.Write()) < 0)
            return 1;
        file.close();

        CameraTrackingFactory::FileInfo info;
        info.name = QStringLiteral("Solve");
        info.frameRate = 24.0;
        info.locatorCount = keys / 10;
        info.filePath = path;
        zdbench::GrowthRow row;
        row.size = int(QFileInfo(path).size());
        const int runs = keys >= 24000 ? 5 : 15;
        // The shots made are freed after the timing: the goal is about reading, not freeing.
        std::vector<std::shared_ptr<kesp::ledra::CompositionAsset>> made;
        row.measured = zdbench::MedianMs(runs, [&] {
            std::shared_ptr<kesp::ledra::CompositionAsset> shot;
            if (CameraTrackingFactory::CreateComposition(info, 48000, shot) != 1000
                || shot->Layers().Count() != std::size_t(keys / 10 + 1))
                std::fprintf(stderr, "the import failed\n");
            made.push_back(std::move(shot));
        });
        made.clear();
        row.bare = zdbench::MedianMs(runs, [&] {
            QFile bare(path);
            if (!bare.open(QIODevice::ReadOnly | QIODevice::Text))
                return;
            QTextStream stream(&bare);
            stream.setCodec("UTF-8");
            qsizetype words = 0;
            for (QString line = stream.readLine(); !line.isNull(); line = stream.readLine())
                words += line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
            if (words == 0)
                std::fprintf(stderr, "the bare read found nothing\n");
        });
        rows.push_back(row);
    }
    const bool met = zdbench::PrintGrowth("Camera tracking scene import, by file bytes", rows, 4.0);
    return met ? 0 : 2;
}
