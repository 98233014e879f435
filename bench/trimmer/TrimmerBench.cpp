// The trimmer model following the bin: n media assets picked one after the other, each taking
// its playhead and view mode, against a bare lookup of the identifier and a write to a hash
// table per asset. The work per asset is constant, so both rows grow linearly.

#include "../support/GrowthTable.h"

#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "trimmer/TrimmerModel.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>
#include <unordered_map>
#include <vector>

using namespace kesp::ledra;
using namespace kesp::ui::common;
using namespace kesp::ui::trimmer;

namespace {

struct Bin {
    explicit Bin(int n)
    {
        AudioVideoSettings settings;
        project = Project::Create(settings);
        for (int i = 0; i < n; ++i) {
            auto media = MediaAsset::Create(L"/bench/clip.mp4");
            media->SetMediaInfo(true, true, 1920, 1080, 25.0, 250);
            project->Assets().All().PushBack(media);
            assets.push_back(media);
        }
        document = std::make_shared<KespDocument>();
        document->SetProject(project);
    }
    std::shared_ptr<Project> project;
    std::vector<std::shared_ptr<MediaAsset>> assets;
    std::shared_ptr<KespDocument> document;
};

void FollowBin(const Bin& bin)
{
    const auto model = TrimmerModel::Create(bin.document);
    const auto other = TrimmerModel::Create(bin.document);
    int frame = 0;
    for (const auto& asset : bin.assets) {
        SelectionChangedMsg message(TypeMediaAsset, asset->ID(), qvtl::QvID::Null());
        other->Notify(message);
        model->SetPlayhead(++frame % 250);
        model->ViewMode();
    }
}

void BareFollow(const Bin& bin)
{
    std::unordered_map<const AbstractAsset*, int> playheads;
    std::unordered_map<const AbstractAsset*, int> modes;
    int frame = 0;
    for (const auto& asset : bin.assets) {
        const auto found = bin.project->Assets().GetByID(asset->ID());
        playheads[found.get()] = ++frame % 250;
        modes[found.get()] = 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    const auto rows = zdbench::MeasureSizes({100, 1000, 10000}, [&](zdbench::GrowthRow& row) {
        const Bin bin(row.size);
        FollowBin(bin); // warm
        row.bare = zdbench::MedianMs(5, [&] { BareFollow(bin); });
        row.measured = zdbench::MedianMs(5, [&] { FollowBin(bin); });
    });
    return zdbench::PrintGrowth("Trimmer following n bin selections, each asset once", rows, 0.0) ? 0 : 1;
}
