// The peak meter: its scale by size, its pixels for chosen levels (compared with positions and
// gradient colours worked out here from the scale's rules), held peaks, clip latches, the record
// it shows, its stored preference, its colours from the application's style sheet, and the
// levels of real playback through the playback library on the null output.

#include "ToneShot.h"
#include "support/TempFolder.h"

#include "common/application/KespDocument.h"
#include "common/application/StyleSheetLoader.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/TovelPlayback.h"
#include "resources/Resources.h"
#include "timeline/AudioMetersWidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace kesp::ui;
using kesp::tovel::AudioLevelRecord;
using kesp::tovel::AudioMetrics;

namespace {

const QColor Background(0, 0, 0);
const QColor Clipped(255, 0, 0);
const QColor Warning(255, 255, 0);
const QColor SafeGreen(0, 255, 0);
const QColor DarkGreen(0, 64, 0);
const QColor HoldLine(255, 0, 255);
const QColor Axis(0, 0, 255);
const QColor Text(250, 250, 250);

AudioLevelRecord Record(float left, float right, bool clipLeft = false, bool clipRight = false)
{
    AudioLevelRecord record;
    record.status = 1;
    record.left = left;
    record.right = right;
    record.clippedLeft = clipLeft ? 1 : 0;
    record.clippedRight = clipRight ? 1 : 0;
    return record;
}

AudioMetrics Master(const AudioLevelRecord& master)
{
    AudioMetrics metrics;
    metrics.master = master;
    return metrics;
}

/// The scale's offset of `decibels` from the loud end: +6 dB at 0, the minimum at `length`.
int Position(double decibels, double minimum, int length)
{
    if (decibels >= 6.0)
        return 0;
    if (decibels <= minimum)
        return length;
    return int((decibels - 6.0) / (minimum - 6.0) * length);
}

/// A meter with fixed colours, neither shown nor polished, so that each grab is one paint.
std::unique_ptr<common::AudioMetersWidget> MakeMeter(const QSize& size, bool labels = true)
{
    auto meter = std::make_unique<common::AudioMetersWidget>(nullptr);
    meter->setProperty("meterBackgroundColor", Background);
    meter->setProperty("clippedColor", Clipped);
    meter->setProperty("warningColor", Warning);
    meter->setProperty("safeGreenColor", SafeGreen);
    meter->setProperty("darkGreenColor", DarkGreen);
    meter->setProperty("holdPeakLineColor", HoldLine);
    meter->setProperty("axisLineColor", Axis);
    meter->setProperty("textColor", Text);
    meter->SetShowLabels(labels);
    meter->resize(size);
    QCoreApplication::sendPostedEvents();
    meter->grab(); // delivers the pending resize: the layout pass
    // A new meter counts as just stopped: single frames are taken from 300 ms on.
    QTest::qWait(310);
    return meter;
}

/// Hands the meter one frame's levels as the library would, past the quiet time after a stop.
void OneShot(common::AudioMetersWidget& meter, const AudioMetrics& metrics)
{
    meter.MeterRenderOneShotMetrics(metrics);
    QCoreApplication::sendPostedEvents(&meter);
}

bool Near(const QColor& a, const QColor& b, int tolerance = 8)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

class AudioMetersTest : public ::testing::Test { };

TEST_F(AudioMetersTest, TheScaleFollowsTheMetersLength)
{
    const QString infinity = QStringLiteral("-%1").arg(QChar(0x221E));
    struct Case {
        QSize size;
        bool labels;
        int length;
        float minimum;
        QStringList texts;
    };
    const Case cases[] = {
        {{60, 300},
         true,
         248,
         -60.0f,
         {"6", "0", "-6", infinity, "-12", "-18", "-24", "-30", "-36", "-42", "-48", "-54"}},
        {{60, 90}, true, 38, -12.0f, {"6", "0", "-6", infinity}},
        {{20, 100}, false, 94, -12.0f, {"6", "0", "-6", infinity}},
        {{900, 40}, true, 848, -120.0f, {}},
        {{40, 200}, true, 148, -30.0f, {"6", "0", "-6", infinity, "-12", "-18", "-24"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1x%2").arg(c.size.width()).arg(c.size.height()).toStdString());
        const auto meter = MakeMeter(c.size, c.labels);
        EXPECT_EQ(meter->Length(), c.length);
        EXPECT_EQ(meter->Minimum(), c.minimum);
        const auto& labels = meter->ScaleLabels();
        if (c.texts.isEmpty())
            continue;
        ASSERT_EQ(labels.size(), c.texts.size());
        for (int i = 0; i < labels.size(); ++i) {
            EXPECT_EQ(labels[i].text, c.texts[i]);
            const double decibels = i == 3 ? -1000.0 : c.texts[i].toDouble();
            EXPECT_EQ(labels[i].position, Position(decibels, c.minimum, c.length));
            EXPECT_EQ(labels[i].fontSizeDelta, i == 3 ? 5 : 0);
        }
    }
}

TEST_F(AudioMetersTest, LevelsFillTheBarsToTheirScalePositionWithTheGradient)
{
    // 60 x 300 with labels: label column 24, bars 16 wide at x 25..40 and 42..57, from y 31 for
    // 248 pixels; the scale runs from +6 dB at the top to -60 dB at the bottom.
    const auto meter = MakeMeter({60, 300});
    const int top = 31;
    const int length = 248;
    const float floor = std::pow(10.0f, -60.0f / 20.0f);
    const auto gradientAt = [&](int y) {
        // Stops at the positions of 0, -6 and -9 dB and the bottom, in the test's own arithmetic.
        const double t = (y + 0.5 - top) / length;
        const double stops[] = {Position(0, -60, length) / double(length), Position(-6, -60, length) / double(length),
                                Position(-9, -60, length) / double(length), 1.0};
        const QColor colours[] = {Clipped, Warning, SafeGreen, DarkGreen};
        if (t <= stops[0])
            return colours[0];
        for (int i = 1; i < 4; ++i)
            if (t <= stops[i]) {
                const double f = (t - stops[i - 1]) / (stops[i] - stops[i - 1]);
                const auto mix = [f](int a, int b) { return int(std::lround(a + (b - a) * f)); };
                return QColor(mix(colours[i - 1].red(), colours[i].red()),
                              mix(colours[i - 1].green(), colours[i].green()),
                              mix(colours[i - 1].blue(), colours[i].blue()));
            }
        return colours[3];
    };
    struct Case {
        float left, right;
    };
    for (const Case c : {Case{floor, 1.0f}, Case{1.0f, 2.0f}, Case{0.25f, floor}}) {
        SCOPED_TRACE(testing::Message() << c.left << " " << c.right);
        meter->ResetAction()->trigger();
        OneShot(*meter, Master(Record(c.left, c.right)));
        const QImage image = meter->grab().toImage();
        const int xs[] = {32, 50};
        const float levels[] = {c.left, c.right};
        for (int channel = 0; channel < 2; ++channel) {
            const int x = xs[channel];
            const float level = levels[channel];
            const int p = level <= floor ? length : Position(20.0 * std::log10(level), -60, length);
            // Rows off the scale's ticks and the hold line: above the fill is the bar's background,
            // from the fill down the gradient.
            for (int y = top + 1; y < top + length; y += 3) {
                const bool tick = std::any_of(meter->ScaleLabels().begin(), meter->ScaleLabels().end(),
                                              [&](const auto& label) { return top + label.position == y; });
                if (tick || y == top + p)
                    continue;
                if (y < top + p)
                    EXPECT_EQ(image.pixelColor(x, y), Background) << "channel " << channel << " y " << y;
                else
                    EXPECT_TRUE(Near(image.pixelColor(x, y), gradientAt(y)))
                        << "channel " << channel << " y " << y << " got " << image.pixelColor(x, y).name().toStdString()
                        << " want " << gradientAt(y).name().toStdString();
            }
            // The held peak's line crosses the bar at its position, in the clipped colour above 0 dB.
            if (level > floor) {
                EXPECT_EQ(image.pixelColor(x, top + p), level > 1.0f ? Clipped : HoldLine);
            }
        }
        // A tick of the "0" label crosses the label column, where no bar is.
        EXPECT_EQ(image.pixelColor(24, top + Position(0, -60, length)), Axis);
        // Nothing clipped: the clip boxes show the background.
        EXPECT_EQ(image.pixelColor(32, 2), Background);
    }
}

TEST_F(AudioMetersTest, ClippingLatchesUntilResetAndWithoutLabelsOnlyBarsAndClipBoxesShow)
{
    struct Case {
        QSize size;
        bool labels;
        QPoint leftClip, rightClip, leftBarLoud;
    };
    // With labels the clip boxes are the 30 rows above the bars; without, 4 rows (bars at x 1..8
    // and 10..17 of a 20 px wide meter).
    for (const Case c :
         {Case{{60, 300}, true, {32, 10}, {50, 10}, {32, 32}}, Case{{20, 100}, false, {4, 3}, {13, 3}, {4, 6}}}) {
        SCOPED_TRACE(c.labels);
        const auto meter = MakeMeter(c.size, c.labels);
        OneShot(*meter, Master(Record(2.0f, 0.5f, true, false)));
        QImage image = meter->grab().toImage();
        EXPECT_EQ(image.pixelColor(c.leftClip), Clipped);
        EXPECT_EQ(image.pixelColor(c.rightClip), Background);
        EXPECT_NE(image.pixelColor(c.leftBarLoud), Background);
        // The latch outlives quieter paints; a single frame without clipping clears it.
        OneShot(*meter, Master(Record(0.5f, 0.5f)));
        EXPECT_EQ(meter->grab().toImage().pixelColor(c.leftClip), Background);
        OneShot(*meter, Master(Record(2.0f, 0.5f, true, false)));
        EXPECT_EQ(meter->grab().toImage().pixelColor(c.leftClip), Clipped);
        meter->ResetAction()->trigger();
        image = meter->grab().toImage();
        EXPECT_EQ(image.pixelColor(c.leftClip), Background);
        EXPECT_EQ(meter->CurrentRecord(), AudioLevelRecord());
        if (!c.labels) {
            // No ticks, texts or hold lines: with a held 0 dB level every pixel of the meter is
            // the background, the gradient or the empty widget.
            OneShot(*meter, Master(Record(1.0f, 1.0f)));
            image = meter->grab().toImage();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor colour = image.pixelColor(x, y);
                    EXPECT_NE(colour, HoldLine) << x << "," << y;
                    EXPECT_NE(colour, Axis) << x << "," << y;
                    EXPECT_NE(colour, Text) << x << "," << y;
                }
        }
    }
}

TEST_F(AudioMetersTest, HeldPeaksFallAfterTwoSecondsOfPaintingUnlessHeld)
{
    for (const bool hold : {false, true}) {
        SCOPED_TRACE(hold);
        const auto meter = MakeMeter({60, 300});
        meter->HoldPeaksAction()->setChecked(hold);
        // A 40 ms refresh rate polls (and adds) 30 ms a paint.
        meter->MeterPlaybackStarted(40);
        QCoreApplication::sendPostedEvents(meter.get());
        OneShot(*meter, Master(Record(0.5f, 0.5f)));
        meter->grab(); // paint 1
        OneShot(*meter, Master(Record(0.1f, 0.1f)));
        for (int paint = 2; paint <= 66; ++paint)
            meter->grab();
        EXPECT_FLOAT_EQ(meter->HoldLevel(0), 0.5f);
        meter->grab(); // paint 67: 2010 ms
        EXPECT_FLOAT_EQ(meter->HoldLevel(0), hold ? 0.5f : 0.1f);
        EXPECT_FLOAT_EQ(meter->HoldLevel(1), hold ? 0.5f : 0.1f);
        meter->HoldPeaksAction()->setChecked(false);
    }
}

TEST_F(AudioMetersTest, TheRecordShownIsTheTracksOrTheMasters)
{
    AudioMetrics metrics = Master(Record(0.9f, 0.9f));
    metrics.tracks = {Record(0.1f, 0.1f), Record(0.2f, 0.2f), Record(0.3f, 0.3f)};
    struct Case {
        bool useMaster;
        int index;
        float shown;
    };
    for (const Case c : {Case{false, 1, 0.2f}, Case{false, 5, 0.9f}, Case{false, -1, 0.9f}, Case{true, 2, 0.9f},
                         Case{false, 0, 0.1f}}) {
        SCOPED_TRACE(c.index);
        const auto meter = MakeMeter({60, 300});
        meter->SetUseMaster(c.useMaster);
        meter->SetTrackIndex(c.index);
        OneShot(*meter, metrics);
        EXPECT_FLOAT_EQ(meter->CurrentRecord().left, c.shown);
    }
}

TEST_F(AudioMetersTest, SingleFramesRightAfterAStopAreIgnored)
{
    const auto meter = MakeMeter({60, 300});
    OneShot(*meter, Master(Record(0.5f, 0.5f)));
    ASSERT_FLOAT_EQ(meter->CurrentRecord().left, 0.5f);
    meter->MeterPlaybackStopped();
    QCoreApplication::sendPostedEvents(meter.get());
    OneShot(*meter, Master(Record(0.7f, 0.7f)));
    EXPECT_FLOAT_EQ(meter->CurrentRecord().left, 0.5f);
    QTest::qWait(320);
    OneShot(*meter, Master(Record(0.7f, 0.7f)));
    EXPECT_FLOAT_EQ(meter->CurrentRecord().left, 0.7f);
}

TEST_F(AudioMetersTest, HoldPeaksIsAStoredPreference)
{
    kesp::ui::common::KespUserPref::SetValue("Options", "AudioMetersHoldPeaks", false);
    {
        const auto meter = MakeMeter({60, 300});
        EXPECT_FALSE(meter->HoldPeaksAction()->isChecked());
        ASSERT_EQ(meter->actions().size(), 2);
        EXPECT_EQ(meter->actions()[0]->text(), "Reset");
        EXPECT_EQ(meter->actions()[1], meter->HoldPeaksAction().data());
        EXPECT_EQ(meter->contextMenuPolicy(), Qt::ActionsContextMenu);
        meter->HoldPeaksAction()->trigger();
    }
    EXPECT_TRUE(kesp::ui::common::KespUserPref::Value("Options", "AudioMetersHoldPeaks").toBool());
    const auto meter = MakeMeter({60, 300});
    EXPECT_TRUE(meter->HoldPeaksAction()->isChecked());
    meter->HoldPeaksAction()->trigger();
}

TEST_F(AudioMetersTest, TheStyleSheetColoursTheMeterFromItsThemeVariables)
{
    kesp::ui::InitResources();
    const QString sheet =
        kesp::ui::common::LoadStyleSheetFile(QStringLiteral("en"), QStringLiteral(":/Style/StyleSheet.css"));
    ASSERT_TRUE(sheet.contains("kesp--ui--common--AudioMetersWidget"));
    // The variables' values, read from the theme file itself.
    QFile themeFile(":/Style/StyleSheet.scss");
    ASSERT_TRUE(themeFile.open(QIODevice::ReadOnly));
    QMap<QString, QColor> theme;
    const QRegularExpression rule(R"(^(\$[\w-]+):\s*rgb\((\d+),(\d+),(\d+)\)\s*$)");
    for (const QString& line : QString::fromUtf8(themeFile.readAll()).split('\n'))
        if (const auto match = rule.match(line); match.hasMatch())
            theme[match.captured(1)] =
                QColor(match.captured(2).toInt(), match.captured(3).toInt(), match.captured(4).toInt());
    QWidget window;
    window.setStyleSheet(sheet);
    auto* meter = new common::AudioMetersWidget(&window);
    meter->ensurePolished();
    const std::pair<const char*, const char*> expected[] = {
        {"meterBackgroundColor", "$fill-panel-1"},  {"clippedColor", "$audioColor-clipped"},
        {"warningColor", "$audioColor-warning"},    {"safeGreenColor", "$audioColor-safeLight"},
        {"darkGreenColor", "$audioColor-safeDark"}, {"textColor", "$textColor-default"},
        {"holdPeakLineColor", "$textColor-hover"},  {"axisLineColor", "$fill-lighten"},
    };
    for (const auto& [property, variable] : expected) {
        SCOPED_TRACE(property);
        ASSERT_TRUE(theme.contains(variable));
        EXPECT_EQ(meter->property(property).value<QColor>(), theme[variable]);
    }
}

/// A shot whose sound layer plays a half-scale 1 kHz tone over frames 10..59 of 100.
class MeteredPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zdtest::ToneShot tone;
        tone.Make(folder.Path(QStringLiteral("tone.wav")), 2, 100, 10, 60);
        if (HasFatalFailure())
            return;
        project = tone.project;
        shot = tone.shot;
        output = std::make_shared<kesp::tovel::NullAudioOutput>();
        library = kesp::tovel::Tovel::Create();
        library->SetAudioOutput(output);
        document = std::make_shared<common::KespDocument>();
        document->SetTovel(library);
        ASSERT_EQ(library->Playback()->Initialize(project, shot), kesp::tovel::Err_None);
    }

    void TearDown() override { library->Playback()->Stop(); }

    zdtest::TempFolder folder;
    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ledra::CompositionAsset> shot;
    std::shared_ptr<kesp::tovel::NullAudioOutput> output;
    std::shared_ptr<kesp::tovel::Tovel> library;
    std::shared_ptr<common::KespDocument> document;
};

TEST_F(MeteredPlaybackTest, TheMeterPollsTheLevelsHeardWhilePlaying)
{
    const auto meter = MakeMeter({60, 300});
    meter->SetDocument(document);
    const auto& playback = library->Playback();
    ASSERT_EQ(playback->PlayFromFrame(20, kesp::tovel::PlaybackDirection_Forward, 1, nullptr, nullptr),
              kesp::tovel::Err_None);
    // The library's start reaches the widget through its queue, and polling takes the tone.
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(meter->CurrentRecord().left - 0.5f) < 0.02f, 2000);
    EXPECT_NEAR(meter->CurrentRecord().right, 0.5f, 0.02f);
    EXPECT_EQ(meter->CurrentRecord().status, 1);
    playback->Stop();
    QCoreApplication::sendPostedEvents(meter.get());
    // Stopped: the library answers records without levels, which are not taken.
    QMetaObject::invokeMethod(meter.get(), "SlotUpdateMeters");
    EXPECT_NEAR(meter->CurrentRecord().left, 0.5f, 0.02f);
    // Playing where nothing sounds: records with both levels 0 are not taken either.
    ASSERT_EQ(playback->PlayFromFrame(0, kesp::tovel::PlaybackDirection_Forward, 1, nullptr, nullptr),
              kesp::tovel::Err_None);
    QTest::qWait(150);
    ASSERT_LT(playback->CurrentPlaybackVideoFrame(), 10);
    QMetaObject::invokeMethod(meter.get(), "SlotUpdateMeters");
    EXPECT_NEAR(meter->CurrentRecord().left, 0.5f, 0.02f);
    playback->Stop();
    // A scrubbed frame hands its levels at once (after the quiet time following the stop).
    QTest::qWait(320);
    meter->SetUseMaster(false);
    meter->SetTrackIndex(0);
    ASSERT_EQ(playback->PlayFrame(5), kesp::tovel::Err_None);
    QCoreApplication::sendPostedEvents(meter.get());
    EXPECT_EQ(meter->CurrentRecord().status, 1);
    EXPECT_EQ(meter->CurrentRecord().left, 0.0f);
    // Gone with the widget: the library calls no one.
    meter->UnregisterMeterObserver();
    ASSERT_EQ(playback->PlayFrame(30), kesp::tovel::Err_None);
    QCoreApplication::sendPostedEvents(meter.get());
    EXPECT_EQ(meter->CurrentRecord().left, 0.0f);
}

} // namespace
