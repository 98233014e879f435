#pragma once

// The small shot that the render-client tests export, what it looks like, and the built client
// started as the editor starts it.

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "exporter/ClientProcess.h"
#include "exporter/ClientProcessManager.h"
#include "exporter/ExportTaskManager.h"
#include "exporter/Server.h"
#include "tests/renderclient/BuiltClientDelegate.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace zdtest::clientshot {

using kesp::ui::exporter::ClientProcess;
using kesp::ui::exporter::ClientProcessManager;

constexpr int kWidth = 160;
constexpr int kHeight = 90;
constexpr int kFrames = 10;

// The shot: a backdrop plane of (0.2, 0.4, 0.6) over the whole frame and a red plane of
// (0.9, 0.1, 0.1), 40 x 30, in the centre; 8-bit values are the colour times 255, rounded.
const int kBackdrop[3] = {51, 102, 153};
const int kRed[3] = {230, 26, 26};

/// What the shot looks like, as RGB rows top-down, scaled to `width` x `height`.
inline QByteArray ExpectedFrame(int width, int height)
{
    QByteArray rgb(width * height * 3, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Pixel centres in shot coordinates.
            const double sx = (x + 0.5) * kWidth / width;
            const double sy = (y + 0.5) * kHeight / height;
            const bool red = sx >= 60 && sx < 100 && sy >= 30 && sy < 60;
            for (int c = 0; c < 3; ++c)
                rgb[(y * width + x) * 3 + c] = char(red ? kRed[c] : kBackdrop[c]);
        }
    }
    return rgb;
}

inline double LumaPsnr(const QByteArray& a, const QByteArray& b)
{
    const auto luma = [](const char* p) {
        return 0.2126 * std::uint8_t(p[0]) + 0.7152 * std::uint8_t(p[1]) + 0.0722 * std::uint8_t(p[2]);
    };
    double sum = 0;
    for (int i = 0; i + 2 < a.size(); i += 3) {
        const double d = luma(a.constData() + i) - luma(b.constData() + i);
        sum += d * d;
    }
    const double mean = sum / (a.size() / 3);
    return mean == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mean);
}

inline QByteArray RunTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    EXPECT_TRUE(tool.waitForFinished(60000)) << program.toStdString();
    return tool.readAllStandardOutput();
}

// The export queue's link to the built client, as the editor's document gives it.
class BuiltClientQueueDelegate : public kesp::ui::exporter::ExportTaskManager::Delegate {
public:
    BuiltClientQueueDelegate()
        : client(std::make_shared<BuiltClientDelegate>(QUuid::createUuid()))
    {
    }
    std::shared_ptr<kesp::ui::exporter::ClientProcessManager> ClientProcessManager() override
    {
        if (!manager)
            manager = ClientProcessManager::Create(5000, QUuid::createUuid(), client);
        return manager;
    }

    std::shared_ptr<BuiltClientDelegate> client;
    std::shared_ptr<kesp::ui::exporter::ClientProcessManager> manager;
};

/// The shot of `frames` frames at 25 frames a second in a project of its own; `Add` puts an
/// asset on a new top layer over the whole length.
struct ShotProject {
    explicit ShotProject(int frames)
        : frames(frames)
    {
        using namespace kesp::ledra;
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetWidth(kWidth);
        settings.SetHeight(kHeight);
        settings.SetFrameCount(frames);
        project = Project::Create(settings);
        shot = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(shot);
        Add(SolidAsset::Create(L"Backdrop", KespColor(0.2f, 0.4f, 0.6f, 1, false), kWidth, kHeight, 1.0));
        redLayer = Add(SolidAsset::Create(L"Red", KespColor(0.9f, 0.1f, 0.1f, 1, false), 40, 30, 1.0));
    }
    std::shared_ptr<kesp::ledra::AssetLayer> Add(const std::shared_ptr<kesp::ledra::AbstractAsset>& asset)
    {
        project->Assets().All().PushBack(asset);
        auto layer = kesp::ledra::AssetLayer::Create(asset->ID(), L"Layer", 0, frames, true, false);
        layer->SetParentCompositionID(shot->ID());
        shot->Layers().Insert(0, layer);
        return layer;
    }
    /// Writes the snapshot as the editor's export task does.
    void WriteSnapshot(const QString& path) const
    {
        using namespace kesp::ledra;
        XmlDocument document;
        document.AppendXmlDeclaration();
        XmlNode root = document.AppendRootElementNode(QStringLiteral("ExportProject"));
        project->Serialize(document, root);
        EXPECT_EQ(document.WriteFile(path, XmlDocument::ScratchFile), XmlDocument::WriteOk);
    }

    int frames;
    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ledra::CompositionAsset> shot;
    std::shared_ptr<kesp::ledra::AssetLayer> redLayer;
};

} // namespace zdtest::clientshot
