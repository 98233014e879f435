// Importing the two composite shots of another project file into the bin (the fast listing, the
// load, the filing as one undo step into a shown panel, the selection), against reading the
// same two shots with `LoadProject` alone, measured in the same run. Sizes are the assets the
// two shots use between them, one in five hidden.
// Run under Xvfb: QT_QPA_PLATFORM=xcb xvfb-run -a ./bench_project_shot_import
// With ZD_BENCH_GROUPED set the bin shows its rows grouped by media type instead of by folder.

#include "../support/GrowthTable.h"

#include "common/CommandProcessor.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "media/MediaActions.h"
#include "media/MediaModel.h"
#include "media/MediaPanelWidget.h"
#include "projectio/CompositeShotImport.h"
#include "projectio/ProjectIO.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QUndoStack>

#include <chrono>
#include <cstdio>
#include <list>
#include <memory>
#include <vector>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

constexpr int kRuns = 5;

AudioVideoSettings Settings()
{
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(50);
    settings.SetWidth(64);
    settings.SetHeight(32);
    return settings;
}

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

/// A project file of two shots whose layers use `assets` planes between them (the first shot the
/// even ones, the second the odd ones); every fifth plane is hidden.
QString WriteProject(const QString& path, int assets, int edition)
{
    auto other = Project::Create(Settings());
    auto first = CompositionAsset::Create(L"First", Settings());
    auto second = CompositionAsset::Create(L"Second", Settings());
    for (int i = 0; i < assets; ++i) {
        auto plane = SolidAsset::Create(QStringLiteral("plane %1").arg(i).toStdWString(), KespColor(0, 0, 1, 1, false),
                                        32, 16, 1.0);
        plane->SetHidden(i % 5 == 4);
        other->Assets().All().PushBack(plane);
        other->Bin()->AppendAsset(plane);
        auto& shot = i % 2 == 0 ? first : second;
        shot->Layers().PushBack(AssetLayer::Create(plane->ID(), plane->Name(), 0, 10, true, false));
    }
    for (const auto& shot : {first, second}) {
        other->Assets().All().PushBack(shot);
        other->Bin()->AppendAsset(shot);
    }
    if (!common::ProjectIO::SaveProject(edition, path, other, 2, QString(), QString(), false))
        std::printf("the project %s was not written\n", qPrintable(path));
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());

    if (qEnvironmentVariableIsSet("ZD_BENCH_GROUPED"))
        common::KespUserPref::SetValue("Options", "DefaultMediaPanelGroupByMode", 1000);
    auto document = std::make_shared<common::KespDocument>();
    document->SetProject(Project::Create(Settings()));
    document->SetSignalSlotController(std::make_shared<common::SignalSlotController>());
    auto model = media::MediaModel::Create(document);
    media::MediaPanelWidget panel(model, qvtl::QvID::Generate(), nullptr);
    panel.resize(400, 600);
    panel.show();
    Settle();
    QUndoStack* undo = document->CommandProcessor().UndoStack();

    const auto rows = zdbench::MeasureSizes({5, 50, 500}, [&](zdbench::GrowthRow& row) {
        const QString path = WriteProject(home.filePath(QStringLiteral("other%1.zavpx").arg(row.size)), row.size,
                                          document->ProductEdition());
        std::vector<common::CompositeShotData> shots;
        QString errorText;
        bool malformed = false;
        if (!common::ProjectIO::ReadProjectAssets(path, shots, errorText, malformed) || shots.size() != 2) {
            std::printf("the project's two shots were not listed: %s\n", qPrintable(errorText));
            return;
        }
        std::list<qvtl::QvID> ids;
        for (const auto& shot : shots)
            ids.push_back(shot.id);

        const auto bareOnce = [&] {
            std::vector<std::shared_ptr<AbstractAsset>> assets;
            QString error;
            QString warning;
            if (!common::ProjectIO::LoadProject(path, document, ids, assets, error, warning))
                std::printf("the project was not loaded: %s\n", qPrintable(error));
        };
        bareOnce(); // warms the file cache

        // The bare load and the import take turns, so that both meet the same moments of the
        // machine. Each import is undone outside the timing, so every run files into the same bin.
        std::vector<double> bareTimes;
        std::vector<double> times;
        for (int run = 0; run < kRuns; ++run) {
            const auto bareStart = std::chrono::steady_clock::now();
            bareOnce();
            bareTimes.push_back(zdbench::ElapsedMs(bareStart));
            const std::size_t before = document->Project()->Assets().Count();
            const auto start = std::chrono::steady_clock::now();
            std::vector<common::CompositeShotData> listed;
            QString error;
            bool broken = false;
            common::ProjectIO::ReadProjectAssets(path, listed, error, broken);
            std::vector<qvtl::QvID> chosen;
            for (const auto& shot : listed)
                chosen.push_back(shot.id);
            panel.Actions()->ImportProjectCompositeShots(path, chosen);
            Settle();
            times.push_back(zdbench::ElapsedMs(start));
            if (document->Project()->Assets().Count() != before + std::size_t(row.size) + 2)
                std::printf("the import brought %zu assets, not %d\n", document->Project()->Assets().Count() - before,
                            row.size + 2);
            undo->undo();
            Settle();
        }
        undo->clear();
        row.bare = zdbench::Median(bareTimes);
        row.measured = zdbench::Median(times);
    });
    std::printf("sizes are assets used by the two shots, one in five hidden\n");
    return zdbench::PrintGrowth("Importing two composite shots from a project file", rows, 1.5) ? 0 : 1;
}
