/*
 * Checks how ColorLabelManager picks a colour label for an object and how its tables survive being
 * stored. The manager holds sixteen numbered labels and a table that maps object kinds to an
 * optional default label. A lookup takes the object's own number first and turns to the default of
 * its kind only when that number is -1. Save and Load pass both tables through one binary value
 * under Options/Labels, which the helpers here decode and build independently of the manager. The
 * fixture clears that value around each test, since it lives in the settings store and would
 * otherwise reach the next manager that loads.
 */
#include "common/ColorLabelManager.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/GradeLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/GradeVisualObject.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "support/QtTestEnvironment.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QSettings>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <vector>

using kesp::ui::common::ColorLabelManager;
using kesp::ui::common::ColorLabelPtr;
using kesp::ui::common::KespUserPref;

namespace {

// The stored value decoded, to check what Save wrote.
struct Stored {
    // A number in front of the label count; the tests write it as 0 and expect Save to do the
    // same.
    qint32 leading = -1;
    std::vector<std::pair<QString, QColor>> labels;
    // Pairs of kind and label index, where -1 means that the kind has no default.
    std::vector<std::pair<qint32, qint32>> entries;
};

// Reads the value in the order leading number, label count, name and colour of each label, entry
// count, kind and index of each entry. It uses QSettings directly, so an error shared by Save and
// Load can't hide here.
Stored ReadStored()
{
    Stored s;
    QSettings settings;
    const QByteArray data = settings.value("Options/Labels").toByteArray();
    QDataStream in(data);
    // The stream version decides how strings and colours are encoded, so it must be the one the
    // value was written with. Form uses the same version.
    in.setVersion(QDataStream::Qt_5_12);
    qint32 n = 0;
    in >> s.leading >> n;
    for (qint32 i = 0; i < n; ++i) {
        QString name;
        QColor color;
        in >> name >> color;
        s.labels.emplace_back(name, color);
    }
    in >> n;
    for (qint32 i = 0; i < n; ++i) {
        qint32 kind = 0, index = 0;
        in >> kind >> index;
        s.entries.emplace_back(kind, index);
    }
    // The status shows a value that is too short, and atEnd one with bytes left over.
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_TRUE(in.atEnd());
    return s;
}

// A stored value written by hand.
QByteArray Form(const std::vector<std::pair<QString, QColor>>& labels,
                const std::vector<std::pair<qint32, qint32>>& entries)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_12);
    // Both counts come from the vectors, so a test can write more labels than the manager has or
    // leave kinds out.
    out << qint32(0) << qint32(labels.size());
    for (const auto& [name, color] : labels)
        out << name << color;
    out << qint32(entries.size());
    for (const auto& [kind, index] : entries)
        out << kind << index;
    return data;
}

class ColourLabelsTest : public ::testing::Test {
protected:
    // The editor's settings store needs an organisation; each test starts without stored labels.
    void SetUp() override
    {
        m_oldOrganisation = QCoreApplication::organizationName();
        // A default-constructed QSettings takes its location from the application's organisation
        // name, so the name has to be set before the object is created.
        QCoreApplication::setOrganizationName(QStringLiteral("ColourLabelsTest"));
        QSettings settings;
        settings.remove("Options/Labels");
    }
    void TearDown() override
    {
        {
            // The block destroys the QSettings object, and so hands over its pending removal,
            // before the old organisation name returns.
            QSettings settings;
            settings.remove("Options/Labels");
        }
        QCoreApplication::setOrganizationName(m_oldOrganisation);
    }

    QString m_oldOrganisation;
};

} // namespace

TEST_F(ColourLabelsTest, BuiltInLabels)
{
    struct Row {
        const char* name;
        int r, g, b;
    };
    // The position in this array is the label's index. Stored values and objects refer to labels
    // by that number, so reordering the built-in labels would recolour existing projects.
    const Row rows[16] = {
        {"Tomato", 240, 101, 67},       {"Dark Khaki", 187, 190, 100},  {"Saffron", 247, 179, 43},
        {"Sapphire Blue", 0, 107, 166}, {"Opera Mauve", 188, 141, 167}, {"Dark Medium Gray", 153, 180, 169},
        {"Nickel", 110, 114, 113},      {"Pewter Blue", 143, 173, 194}, {"Vivid Tangerine", 255, 173, 146},
        {"Maya Blue", 94, 207, 255},    {"Citron", 152, 145, 40},       {"Glaucous", 114, 129, 182},
        {"Hunter Green", 57, 109, 57},  {"Rose Vale", 168, 77, 61},     {"Chamoisee", 161, 134, 88},
        {"Dark Raspberry", 130, 35, 82}};
    ColorLabelManager manager;
    ASSERT_EQ(manager.Labels().size(), 16u);
    for (int i = 0; i < 16; ++i) {
        const ColorLabelPtr label = manager.Label(i);
        ASSERT_TRUE(label) << i;
        EXPECT_EQ(label->Index(), i);
        EXPECT_EQ(label->Name(), rows[i].name);
        EXPECT_EQ(label->Color(), QColor(rows[i].r, rows[i].g, rows[i].b)) << i;
        EXPECT_EQ(label->Color().alpha(), 255);
    }
    // 16 is the first index past the end and -1 is the number for no label. Both give a null
    // pointer, so callers must test the result before using it.
    for (int outside : {-1, 16, 100, -2})
        EXPECT_FALSE(manager.Label(outside)) << outside;
}

TEST_F(ColourLabelsTest, BuiltInDefaultTableHasNoLabels)
{
    // The order counts as well as the content, because other tests address the table by position:
    // 0 is plane, 1 image, 2 media, 3 composite shot, 4 text and 5 grade.
    const std::pair<int, const char*> rows[] = {{1403, "Plane"},          {1402, "Image"},   {1401, "Media"},
                                                {1404, "Composite Shot"}, {1506, "Text"},    {1504, "Grade"},
                                                {1502, "Camera"},         {1503, "Light"},   {1505, "Point"},
                                                {1501, "3D Effect"},      {1507, "3D Model"}};
    ColorLabelManager manager;
    const auto& table = manager.DefaultLabels();
    ASSERT_EQ(table.size(), 11u);
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].first, rows[i].first);
        EXPECT_EQ(table[i].second->Name(), rows[i].second);
        // Each entry exists from the start but points to no label, so a lookup by kind alone finds
        // nothing until a default is set.
        EXPECT_FALSE(table[i].second->Label());
        EXPECT_FALSE(manager.LabelFor(-1, rows[i].first));
    }
}

// Lookup by the object's own number, else by the default of its kind.
TEST_F(ColourLabelsTest, LookupByNumberThenKind)
{
    ColorLabelManager manager;
    // Position 4 is kind 1506 and label 3 is Sapphire Blue. A lookup of (-1, 1506) therefore goes
    // from the kind to entry 4 and on to that label, while (5, 1506) never reaches the entry and
    // gives label 5, Dark Medium Gray.
    manager.DefaultLabels()[4].second->SetLabel(manager.Label(3)); // text
    manager.DefaultLabels()[1].second->SetLabel(manager.Label(7)); // image
    struct Row {
        int number;
        int kind;
        const char* shown; // nullptr: no label
    };
    const Row rows[] = {
        {-1, 1506, "Sapphire Blue"}, // unlabelled text layer
        {5, 1506, "Dark Medium Gray"}, // its own label wins
        {-1, 1402, "Pewter Blue"}, // image asset layer uses the image default...
        {-1, 1500, nullptr}, // ...not one of the asset-layer kind
        {-1, 1504, nullptr}, // grade default is none
        {16, 1506, nullptr}, // outside the table: no label, no fallback
        {-1, 1205, nullptr}, // a transition has no entry
        {0, 1205, "Tomato"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.number) + " " + std::to_string(row.kind));
        const ColorLabelPtr label = manager.LabelFor(row.number, row.kind);
        if (row.shown) {
            ASSERT_TRUE(label);
            EXPECT_EQ(label->Name(), row.shown);
        } else {
            EXPECT_FALSE(label);
        }
    }
}

TEST_F(ColourLabelsTest, NothingStoredLeavesBuiltInTables)
{
    ColorLabelManager manager;
    QSignalSpy dirty(&manager, &ColorLabelManager::IsDirty);
    EXPECT_FALSE(manager.Load());
    // The key now exists with an empty value. Load treats this like a missing key: it returns
    // false, emits nothing and keeps the tables.
    KespUserPref::SetValue("Options", "Labels", QByteArray());
    EXPECT_FALSE(manager.Load());
    EXPECT_EQ(dirty.count(), 0);
    EXPECT_EQ(manager.Label(0)->Name(), "Tomato");
}

TEST_F(ColourLabelsTest, SavedTablesComeBackOnNextStart)
{
    {
        // The first manager is gone before the second is created, so what the second one shows can
        // only have come from the store.
        ColorLabelManager manager;
        manager.DefaultLabels()[4].second->SetLabel(manager.Label(3));
        manager.Label(2)->SetName("Client notes");
        manager.Label(2)->SetColor(QColor(1, 2, 3));
        manager.Label(9)->SetName("Maya Blue"); // set back to its built-in name
        EXPECT_TRUE(manager.Save());
    }
    EXPECT_TRUE(KespUserPref::Contains("Options", "Labels"));
    const Stored stored = ReadStored();
    EXPECT_EQ(stored.labels[2].first, "Client notes");
    // A name equal to the built-in one is stored as an empty string. On loading, an empty name
    // keeps the current one, which in a new manager is the built-in name.
    EXPECT_TRUE(stored.labels[9].first.isEmpty());
    EXPECT_EQ(stored.entries[4], std::make_pair(qint32(1506), qint32(3)));

    ColorLabelManager next;
    QSignalSpy dirty(&next, &ColorLabelManager::IsDirty);
    ASSERT_TRUE(next.Load());
    // A successful Load announces the change once, not once per label or entry.
    EXPECT_EQ(dirty.count(), 1);
    EXPECT_EQ(next.LabelFor(-1, 1506)->Name(), "Sapphire Blue");
    EXPECT_EQ(next.Label(2)->Name(), "Client notes");
    EXPECT_EQ(next.Label(2)->Color(), QColor(1, 2, 3));
    EXPECT_EQ(next.Label(9)->Name(), "Maya Blue");
    EXPECT_FALSE(next.LabelFor(-1, 1504));
}

TEST_F(ColourLabelsTest, ResetDefaultsSavesEmptyNamesAndNoDefaults)
{
    ColorLabelManager manager;
    manager.Label(0)->SetName("Renamed");
    manager.DefaultLabels()[0].second->SetLabel(manager.Label(1));
    // This pointer keeps the old label alive across the reset, so the old and the new object can
    // be compared.
    const ColorLabelPtr old = manager.Label(0);
    QSignalSpy dirty(&manager, &ColorLabelManager::IsDirty);
    EXPECT_TRUE(manager.ResetDefaults());
    EXPECT_EQ(dirty.count(), 1);
    // ResetDefaults replaces the label objects instead of changing them. Code that holds a label
    // across a reset must fetch it again to see the built-in values.
    EXPECT_NE(manager.Label(0), old) << "new label objects";
    EXPECT_EQ(old->Name(), "Renamed") << "holders of the old label keep it";
    ASSERT_TRUE(manager.Save());

    const Stored stored = ReadStored();
    EXPECT_EQ(stored.leading, 0);
    ASSERT_EQ(stored.labels.size(), 16u);
    for (const auto& [name, color] : stored.labels)
        EXPECT_TRUE(name.isEmpty());
    // Only the names are left empty. Colours are written in full even when they are the built-in
    // ones.
    EXPECT_EQ(stored.labels[3].second, QColor(0, 107, 166));
    ASSERT_EQ(stored.entries.size(), 11u);
    for (const auto& [kind, index] : stored.entries)
        EXPECT_EQ(index, -1) << kind;
}

TEST_F(ColourLabelsTest, ReadingSkipsUnknownKindsAndExtraLabels)
{
    std::vector<std::pair<QString, QColor>> labels;
    // Eighteen labels are two more than the table holds. Each colour repeats its index, so a label
    // that landed in the wrong place would show.
    for (int i = 0; i < 18; ++i)
        labels.emplace_back(i == 1 ? QString("Second") : QString(), QColor(i, i, i));
    const QByteArray form = Form(labels,
                                 {
                                     {1500, 4}, // no entry for asset layers: skipped
                                     {1506, 5},
                                     {1402, 16}, // index outside the table: ignored
                                     {1403, 2},
                                     {1404, -1},
                                 });
    KespUserPref::SetValue("Options", "Labels", form);

    ColorLabelManager manager;
    // Position 3 is kind 1404, which the stored value lists with -1. Without this default the test
    // could not tell an entry left unchanged from one that was cleared.
    manager.DefaultLabels()[3].second->SetLabel(manager.Label(8)); // composite shot, before loading
    ASSERT_TRUE(manager.Load());
    EXPECT_EQ(manager.Labels().size(), 16u);
    EXPECT_EQ(manager.Label(1)->Name(), "Second");
    EXPECT_EQ(manager.Label(0)->Name(), "Tomato") << "an empty name keeps the current one";
    EXPECT_EQ(manager.Label(15)->Color(), QColor(15, 15, 15));
    // The entries lie behind the labels in the stream, so this result also shows that the two
    // surplus labels were read past, not left in front of the entry count.
    EXPECT_EQ(manager.LabelFor(-1, 1506)->Index(), 5);
    EXPECT_FALSE(manager.LabelFor(-1, 1402));
    EXPECT_EQ(manager.LabelFor(-1, 1403)->Index(), 2);
    EXPECT_EQ(manager.LabelFor(-1, 1404)->Index(), 8) << "-1 leaves the entry unchanged";
    EXPECT_FALSE(manager.LabelFor(-1, 1500));
}

// A damaged stored value changes nothing and is reported.
TEST_F(ColourLabelsTest, DamagedStoredValueKeepsCurrentTables)
{
    // All names and colours differ from the built-in ones, so even a single label taken over from
    // a damaged value would be noticed.
    std::vector<std::pair<QString, QColor>> labels(16, {QString("X"), QColor(9, 9, 9)});
    const QByteArray full = Form(labels, {{1506, 3}});
    // Cutting three bytes leaves one byte of the last index. Forty bytes end in the second label:
    // 8 for the two leading numbers, then 17 per label, 6 for the one-letter name and 11 for the
    // colour, so the second would end at 42. The last value needs its explicit length because its
    // literal starts with a zero byte.
    const QByteArray damaged[] = {
        full.left(full.size() - 3), // cut inside the entries
        full.left(40), // cut inside the labels
        QByteArray("\x00\x00\x00\x00\x7f\xff\xff\xff", 8), // a huge count and nothing behind it
    };
    for (const QByteArray& value : damaged) {
        KespUserPref::SetValue("Options", "Labels", value);
        ColorLabelManager manager;
        QSignalSpy dirty(&manager, &ColorLabelManager::IsDirty);
        // The expectation has to exist before Load runs, since the message is sent during that
        // call.
        zdtest::ExpectQtMessage expected("The stored colour labels could not be read");
        EXPECT_FALSE(manager.Load());
        EXPECT_EQ(expected.Count(), 1);
        EXPECT_EQ(dirty.count(), 0);
        // In both cut values label 0 is complete, yet it keeps its built-in name and colour. Load
        // must not change the tables before the whole value has been decoded.
        EXPECT_EQ(manager.Label(0)->Name(), "Tomato");
        EXPECT_EQ(manager.Label(0)->Color(), QColor(240, 101, 67));
        EXPECT_FALSE(manager.LabelFor(-1, 1506));
    }
}

TEST_F(ColourLabelsTest, EditRequestSignal)
{
    ColorLabelManager manager;
    QSignalSpy edit(&manager, &ColorLabelManager::EditColorLabels);
    emit manager.EditColorLabels();
    EXPECT_EQ(edit.count(), 1);
}

// The label layers of a composite shot show, from their own number or their kind's default.
TEST_F(ColourLabelsTest, LayersShowOwnLabelElseDefaultOfTheirKind)
{
    namespace ledra = kesp::ledra;
    ColorLabelManager manager;
    // Finds an entry by kind instead of by position. The returned pointer shares the entry with
    // the table, so SetLabel on it changes the manager. An unknown kind gives a null pointer, so
    // callers pass only kinds that the table has.
    const auto kindEntry = [&manager](int kind) {
        for (auto& [entryKind, entry] : manager.DefaultLabels())
            if (entryKind == kind)
                return entry;
        return kesp::ui::common::DefaultTypeLabelPtr();
    };
    kindEntry(1506)->SetLabel(manager.Label(3)); // text
    kindEntry(1402)->SetLabel(manager.Label(7)); // image
    kindEntry(1502)->SetLabel(manager.Label(12)); // camera

    // An asset layer holds only the ID of its asset. The manager needs this list to find the asset
    // and from it the kind, 1402 for the image and 1403 for the plane.
    ledra::AssetList assets;
    const auto image = ledra::ImageAsset::Create(L"/nowhere/still.png");
    const auto plane = ledra::SolidAsset::Create(L"Plane", ledra::KespColor(), 64, 64, 1.0);
    assets.All().PushBack(image);
    assets.All().PushBack(plane);

    const auto text = ledra::TextLayer::Create(L"Title", 100.f, 50.f, 0, 100);
    const auto grade = ledra::GradeLayer::Create(L"Grade", 64, 64, 0, 100);
    const auto camera = ledra::CameraLayer::Create(L"Camera", 0, 100);
    const auto imageLayer = ledra::AssetLayer::Create(image->ID(), L"Still", 0, 100, true, false);
    const auto planeLayer = ledra::AssetLayer::Create(plane->ID(), L"Plane", 0, 100, true, false);
    // The default-constructed ID matches neither asset in the list, so no kind can be found and
    // only an own number can give this layer a label.
    const auto orphanLayer = ledra::AssetLayer::Create(qvtl::QvID(), L"Gone", 0, 100, true, false);

    struct Row {
        const char* name;
        ledra::LayerPtr layer;
        int own;
        int shown; // -1: no label
    };
    const Row rows[] = {
        {"text", text, -1, 3},
        {"text with its own", text, 9, 9},
        {"text with one outside the table", text, 16, -1},
        {"grade without default", grade, -1, -1},
        {"camera", camera, -1, 12},
        {"image asset layer uses the image default", imageLayer, -1, 7},
        {"plane asset layer", planeLayer, -1, -1},
        {"asset layer of a missing asset", orphanLayer, -1, -1},
        {"asset layer with its own", orphanLayer, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Several rows share one layer object, so the number is set anew in each row, -1 included.
        // Otherwise the text layer would carry 9 or 16 on from an earlier row.
        row.layer->SetLabel(ledra::LabelNumber(row.own));
        const ColorLabelPtr label = manager.LabelForLayer(row.layer, assets);
        EXPECT_EQ(label ? label->Index() : -1, row.shown);
    }
    EXPECT_FALSE(manager.LabelForLayer(nullptr, assets));

    // Defaults follow the table: after the user picks a plane default, plane layers show it.
    kindEntry(1403)->SetLabel(manager.Label(1));
    // The same layer gave no label in the rows above. With the default for kind 1403 now at label
    // 1, it shows Dark Khaki without any change to the layer itself.
    planeLayer->SetLabel(ledra::LabelNumber_None);
    EXPECT_EQ(manager.LabelForLayer(planeLayer, assets)->Name(), "Dark Khaki");
}

TEST_F(ColourLabelsTest, ClipsShowOwnLabelElseDefaultOfTheirContent)
{
    namespace ledra = kesp::ledra;
    ColorLabelManager manager;
    // The four defaults are all different, so a clip that was matched to the wrong kind would show
    // a wrong index.
    manager.DefaultLabels()[4].second->SetLabel(manager.Label(3)); // text
    manager.DefaultLabels()[5].second->SetLabel(manager.Label(4)); // grade
    manager.DefaultLabels()[1].second->SetLabel(manager.Label(7)); // image
    manager.DefaultLabels()[2].second->SetLabel(manager.Label(8)); // media

    const auto image = ledra::ImageAsset::Create(L"/nowhere/still.png");
    struct Row {
        const char* name;
        ledra::SequenceObjectPtr clip;
        int own;
        int shown;
    };
    // The audio clip is created without an asset and still takes the media default, label 8.
    // Number 20 lies outside the table and gives no label, although text has a default.
    const Row rows[] = {
        {"text clip", ledra::TextVisualObject::Create(), -1, 3},
        {"grade clip", ledra::GradeVisualObject::Create(64, 64), -1, 4},
        {"image clip", ledra::AssetVisualObject::Create(image), -1, 7},
        {"audio clip", ledra::AssetAudioObject::CreateEmpty(), -1, 8},
        {"own label wins", ledra::TextVisualObject::Create(), 15, 15},
        {"own label outside the table", ledra::TextVisualObject::Create(), 20, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.clip->SetLabel(ledra::LabelNumber(row.own));
        // Unlike LabelForLayer, this call takes no asset list; the image clip was created from the
        // asset itself.
        const ColorLabelPtr label = manager.LabelForSequenceObject(row.clip);
        EXPECT_EQ(label ? label->Index() : -1, row.shown);
    }
    EXPECT_FALSE(manager.LabelForSequenceObject(nullptr));
}
