// Reading a camera tracker's Maya scene into a composite shot (`CreateComposition`) against a
// bare QTextStream read of the same file that splits every line at blanks; goal: at most 4
// times. Scenes of six curves and a tenth as many locators as keys per curve: 240, 2,400 (the
// tracker's usual 260 KB file: 2,400 keys, 250 locators) and 24,000 keys.
// Then a camera moving on every frame written to FBX and read back (`ExportFbxCamera` then
// `ImportFbxCameras`) against a bare text write of its keys plus assimp's own read of the same
// file; goal: at most 2 times, at 100, 1,000 and 10,000 frames.
#include "GrowthTable.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "prerender/CameraTrackingFactory.h"
#include "prerender/fbx/CameraDataIO.h"
#include "support/MayaSceneWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/scene.h>

#include <cstdio>
#include <vector>

using kesp::ui::media::CameraTrackingFactory;
namespace io = kesp::ui::media::CameraDataIO;
namespace ledra = kesp::ledra;

namespace {

/// FBX export and import of a camera moving and turning on every frame, by frames.
bool FbxExchange(const QTemporaryDir& folder)
{
    using Point3 = qvtl::matl::QvPoint<3, float>;
    std::vector<zdbench::GrowthRow> rows;
    for (const int frames : {100, 1000, 10000}) {
        ledra::AudioVideoSettings settings;
        settings.SetWidth(1920);
        settings.SetHeight(1080);
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(frames);
        auto project = ledra::Project::Create(settings);
        auto shot = ledra::CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(shot);
        auto camera = ledra::CameraLayer::Create(L"Camera", 0, frames);
        camera->SetParentComposition(shot->ID(), std::static_pointer_cast<ledra::LayerContainer>(shot));
        shot->Layers().PushBack(camera);
        ledra::PropertyManager& properties = *camera->Properties();
        for (int f = 0; f < frames; ++f) {
            const ledra::TimeMs t = ledra::TimeMs(f * 40);
            properties.KeyFrames("position")
                .Add(ledra::KeyFrame::Create(t, Point3{float(f), float(f % 37), float(-1000 + f)},
                                             ledra::KeyFrame::TemporalLinear));
            properties.KeyFrames("rotationY")
                .Add(ledra::KeyFrame::Create(t, float(f % 360), ledra::KeyFrame::TemporalLinear));
        }
        const std::string path =
            QFile::encodeName(folder.filePath(QStringLiteral("camera%1.fbx").arg(frames))).toStdString();
        const QString barePath = folder.filePath(QStringLiteral("keys%1.txt").arg(frames));
        zdbench::GrowthRow row;
        row.size = frames;
        const int runs = frames >= 10000 ? 5 : 11;
        // The exchange and the baseline in turn, so that a busy machine weighs on both alike.
        zdbench::MeasureInterleaved(
            row, runs,
            [&] {
                std::vector<std::shared_ptr<io::CameraSceneData>> cameras;
                if (!io::ExportFbxCamera(camera, shot, project, path)
                    || !io::ImportFbxCameras(path, 25.0, 1920, 1.0, cameras) || cameras.size() != 1)
                    std::fprintf(stderr, "the FBX exchange failed\n");
            },
            [&] {
                // The keys as text (time and value of the six moving curves), then assimp's read.
                QFile bare(barePath);
                if (!bare.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    return;
                QTextStream out(&bare);
                for (int f = 0; f < frames; ++f) {
                    const qint64 ticks = qint64(f) * 46186158000LL / 25;
                    out << ticks << ',' << f << ',' << (f % 37) << ',' << (-1000 + f) / 25.4 << ',' << 0 << ','
                        << (f % 360) << ',' << 0 << '\n';
                }
                out.flush();
                bare.close();
                Assimp::Importer importer;
                importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
                if (!importer.ReadFile(path, 0))
                    std::fprintf(stderr, "assimp could not read the file\n");
            });
        rows.push_back(row);
    }
    return zdbench::PrintGrowth("Camera FBX export and import, by frames", rows, 2.0);
}

} // namespace

// A short camera solve with many tracked points: the import's cost by the number of points, all
// of which become layers.
bool ManyPoints(const QTemporaryDir& folder)
{
    const std::vector<zdbench::GrowthRow> rows =
        zdbench::MeasureSizes({500, 5000, 50000}, [&](zdbench::GrowthRow& row) {
            zdtest::MayaSceneWriter scene;
            zdtest::MayaSceneWriter::Object camera;
            camera.name = QStringLiteral("solve");
            QMap<int, double> curve;
            for (int k = 0; k < 24; ++k)
                curve.insert(1 + k, 0.01 * k);
            camera.curves.push_back({QStringLiteral("tx"), curve});
            scene.objects.push_back(camera);
            for (int i = 0; i < row.size; ++i) {
                zdtest::MayaSceneWriter::Object point;
                point.camera = false;
                point.name = QStringLiteral("track%1").arg(i);
                point.translate[0] = i * 0.5;
                scene.objects.push_back(point);
            }
            const QString path = folder.filePath(QStringLiteral("points%1.ma").arg(row.size));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(scene.Write()) < 0)
                return;
            file.close();
            CameraTrackingFactory::FileInfo info;
            info.name = QStringLiteral("Points");
            info.frameRate = 24.0;
            info.locatorCount = row.size;
            info.filePath = path;
            std::vector<std::shared_ptr<kesp::ledra::CompositionAsset>> made;
            row.measured = zdbench::MedianMs(3, [&] {
                std::shared_ptr<kesp::ledra::CompositionAsset> shot;
                if (CameraTrackingFactory::CreateComposition(info, 48000, shot) != 1000
                    || shot->Layers().Count() != std::size_t(row.size + 1))
                    std::fprintf(stderr, "the import failed\n");
                made.push_back(std::move(shot));
            });
        });
    return zdbench::PrintGrowth("Camera tracking scene import, by tracked points", rows, 0.0);
}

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
        // The import and the baseline in turn, so that a busy machine weighs on both alike.
        zdbench::MeasureInterleaved(
            row, runs,
            [&] {
                std::shared_ptr<kesp::ledra::CompositionAsset> shot;
                if (CameraTrackingFactory::CreateComposition(info, 48000, shot) != 1000
                    || shot->Layers().Count() != std::size_t(keys / 10 + 1))
                    std::fprintf(stderr, "the import failed\n");
                made.push_back(std::move(shot));
            },
            [&] {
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
        made.clear();
        rows.push_back(row);
    }
    const bool met = zdbench::PrintGrowth("Camera tracking scene import, by file bytes", rows, 4.0);
    const bool pointsMet = ManyPoints(folder);
    const bool fbxMet = FbxExchange(folder);
    return met && pointsMet && fbxMet ? 0 : 2;
}
