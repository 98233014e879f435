// The preset list's item model and delegate under Xvfb, on presets made in the test: the folder
// rows' icons and tool tips, the columns of video and audio presets, the composed row icons and
// their cache, shipped names shown translated, and the name editor's "valid" property.

#include "exportpanel/ExportPresetItemModel.h"

#include "engines/ledra/properties/PropertyManager.h"
#include "exporter/presets/MOVExportPreset.h"
#include "exporter/presets/WAVExportPreset.h"
#include "exportpanel/ExportPresetTreeView.h"
#include "inspector/PropertyTreeFilterProxyModel.h"

#include "PresetFolderTest.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>

#include <memory>

using kesp::ui::exporter::ExportPresetItemDelegate;
using kesp::ui::exporter::ExportPresetItemModel;
using kesp::ui::exporter::ExportPresetManager;
using kesp::ui::exporter::ExportPresetPtr;
using kesp::ui::exporter::ExportPresetTreeView;
using kesp::ui::exporter::MOVExportPreset;
using kesp::ui::exporter::WAVExportPreset;

namespace {

/// The delegate's protected style set-up, reached through a member pointer of its own class.
struct Opened : ExportPresetItemDelegate {
    // The pointer has the type of the class that declares the function, so it can be applied to a
    // delegate that is no Opened, and the call still dispatches virtually.
    static constexpr auto InitStyleOption = &Opened::initStyleOption;
};

/// The list without a manager: the test adds its presets to the model itself.
class ExportPresetItemModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = std::make_unique<ExportPresetTreeView>();
        view->SetPresetManager(nullptr);
        view->resize(800, 400);
        view->show();
        // A window that is never exposed ends the set-up with a fatal failure, and GoogleTest then
        // skips the test body. The row heights measured later come from this shown view.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // This is the source model, not the sorted and filtered one the view displays. Its indexes
    // must go through FilterProxyModel()->mapFromSource before the view or its delegate gets them.
    ExportPresetItemModel& Model() { return *view->PresetModel(); }

    // Builds the preset in memory without a manager or a preset folder. Nothing is listed until
    // the test passes the result to AddPreset.
    static ExportPresetPtr Mov(const QString& name)
    {
        ExportPresetPtr preset = MOVExportPreset::Create();
        preset->SetName(name);
        return preset;
    }

    // Renders the row's icon in the premultiplied format that ExpectedIcon uses, so the two can be
    // compared channel by channel. Asking for the decoration also counts as showing the icon,
    // which matters for the order in which cached icons are dropped.
    QImage IconOf(const ExportPresetPtr& preset)
    {
        const QIcon icon = qvariant_cast<QIcon>(Model().IndexOfPreset(preset).data(Qt::DecorationRole));
        return icon.pixmap(32, 16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    // Copies of one QIcon share a cache key and a newly composed one gets another, so equal keys
    // prove that the icon was reused even where the pixels could not tell. Reading the key also
    // makes the icon the most recently shown.
    qint64 IconKey(const ExportPresetPtr& preset)
    {
        return qvariant_cast<QIcon>(Model().IndexOfPreset(preset).data(Qt::DecorationRole)).cacheKey();
    }

    std::unique_ptr<ExportPresetTreeView> view;
};

/// The row icon as the list composes it, pixel by pixel: 32 x 16 transparent, the check mark's
/// pixels from (0, 0) for the default preset, the preset picture's from (16, 0).
QImage ExpectedIcon(bool isDefault)
{
    QImage expected(32, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the blending below reads them, so the fill has
    // to come first.
    expected.fill(Qt::transparent);
    const auto copy = [&](const QString& file, int left) {
        // In this format the colour channels are already multiplied by alpha, and pixel() and
        // setPixel() pass the stored values through unchanged. The blend formula relies on both.
        const QImage part = QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_FALSE(part.isNull()) << file.toStdString();
        // Clips the picture to the 32 x 16 icon. A picture placed at 16 can fill at most 16
        // columns, while one placed at 0 may run on into the right half.
        for (int y = 0; y < std::min(part.height(), 16); ++y)
            for (int x = 0; x < part.width() && left + x < 32; ++x) {
                // Drawn over what is there: transparent, or the check mark's pixels.
                const QRgb over = part.pixel(x, y);
                const QRgb under = expected.pixel(left + x, y);
                const int alpha = qAlpha(over);
                // Source-over for premultiplied channels. For example, top 100 with alpha 128 over
                // bottom 200 gives 100 + 200 * 127 / 255 = 199. Over a transparent pixel the
                // result is the top value itself. The integer division rounds down, which can
                // differ by one from a painter's rounding.
                const auto blend = [&](int top, int bottom) { return top + bottom * (255 - alpha) / 255; };
                expected.setPixel(left + x, y,
                                  qRgba(blend(qRed(over), qRed(under)), blend(qGreen(over), qGreen(under)),
                                        blend(qBlue(over), qBlue(under)), blend(alpha, qAlpha(under))));
            }
    };
    if (isDefault)
        copy(QStringLiteral(":/images/images/check-only.png"), 0);
    // Drawn second, so the preset picture lies on top wherever a check mark wider than 16 pixels
    // reaches under it.
    copy(QStringLiteral(":/images/images/preset-2d.png"), 16);
    return expected;
}

/// The largest difference of one channel between two images of one size.
int LargestDifference(const QImage& a, const QImage& b)
{
    // A size mismatch fails the test here but does not stop it; the loops then stay within the
    // area both images share.
    EXPECT_EQ(a.size(), b.size());
    int largest = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // Takes the maximum over channels, not their sum: (10, 20, 30, 255) against (12, 20,
            // 29, 255) gives 2.
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

} // namespace

TEST_F(ExportPresetItemModelTest, TheFoldersShowTheirIconsAndTips)
{
    const QString application = QCoreApplication::applicationName();
    // The model already exists at this point, so the tip has to pick up the application's name
    // when it is asked for. The name is process-wide; it is put back below, and no fatal assertion
    // in between can skip that.
    QCoreApplication::setApplicationName(QStringLiteral("Test Editor"));
    const QModelIndex builtIn = Model().index(0, 0);
    const QModelIndex user = Model().index(1, 0);
    EXPECT_EQ(builtIn.data(Qt::ToolTipRole).toString(),
              "These presets are supplied with Test Editor and cannot be altered.");
    EXPECT_EQ(user.data(Qt::ToolTipRole).toString(), "These presets may be edited or deleted");
    QCoreApplication::setApplicationName(application);
    // Both folders are there even while they hold no preset.
    EXPECT_EQ(Model().rowCount(builtIn) + Model().rowCount(user), 0);
    EXPECT_EQ(builtIn.flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_FALSE(Model().index(0, 1).data(Qt::DecorationRole).isValid());

    // Closed, open and selected, each from its own file.
    const struct {
        QModelIndex folder;
        QIcon::Mode mode;
        QIcon::State state;
        const char* file;
    } looks[] = {
        {builtIn, QIcon::Normal, QIcon::Off, "folder-locked.png"},
        {builtIn, QIcon::Normal, QIcon::On, "folder-locked-open.png"},
        {builtIn, QIcon::Selected, QIcon::Off, "folder-locked-hover.png"},
        {builtIn, QIcon::Selected, QIcon::On, "folder-locked-open-hover.png"},
        {user, QIcon::Normal, QIcon::Off, "folder.png"},
        {user, QIcon::Normal, QIcon::On, "folder-open.png"},
        {user, QIcon::Selected, QIcon::Off, "folder-hover.png"},
        {user, QIcon::Selected, QIcon::On, "folder-open-hover.png"},
    };
    for (const auto& look : looks) {
        SCOPED_TRACE(look.file);
        const QImage file =
            QImage(QStringLiteral(":/images/images/") + look.file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(file.isNull());
        const QIcon icon = qvariant_cast<QIcon>(look.folder.data(Qt::DecorationRole));
        // Asking for the file's own size avoids scaling, which is why the pixels can be required
        // to match exactly.
        const QImage shown = icon.pixmap(file.size(), look.mode, look.state).toImage().convertToFormat(file.format());
        EXPECT_EQ(shown, file);
    }
}

TEST_F(ExportPresetItemModelTest, VideoAndAudioPresetsFillTheirColumns)
{
    const ExportPresetPtr sized = Mov("Sized");
    // Clearing the width's switch is enough for the Resolution column to show both width and
    // height.
    sized->Properties()->SetStaticValue("width_useSource", false);
    sized->Properties()->SetStaticValue("width", 1920);
    sized->Properties()->SetStaticValue("height", 1080);
    sized->Properties()->SetStaticValue("frameRate_useSource", false);
    sized->Properties()->SetStaticValue("frameRate", 29.97);
    sized->SetComment(QStringLiteral("Broadcast"));
    const ExportPresetPtr fromSource = Mov("From the source");
    const ExportPresetPtr sound = std::make_shared<WAVExportPreset>();
    sound->SetName(QStringLiteral("Sound"));
    // The expected "From Source" cells rest on these defaults of a new preset.
    ASSERT_TRUE(fromSource->UsesSource("width") && fromSource->UsesSource("frameRate"));
    // Added in the reverse of the order expected after sorting, so the sort check below cannot
    // pass by insertion order.
    for (const auto& preset : {sized, fromSource, sound})
        Model().AddPreset(preset);

    const auto cell = [&](const ExportPresetPtr& preset, int column) {
        const QModelIndex row = Model().IndexOfPreset(preset);
        return row.sibling(row.row(), column);
    };
    // The sort value is a number where the text would order badly: 1920x1080 sorts as its area,
    // 2073600, a size from the source as 0 and a preset without video as -1. The frame rate sorts
    // by its normalised value while the cell keeps showing 29.97.
    const struct {
        ExportPresetPtr preset;
        int column;
        QVariant shown;
        QVariant sortValue;
    } cells[] = {
        {sized, 1, ".mov", ".mov"},
        {sized, 2, "1920x1080", 1920 * 1080},
        {sized, 3, "29.97", kesp::ledra::AudioVideoSettings::NormalizeFrameRate(29.97)},
        {sized, 4, "Broadcast", "Broadcast"},
        {fromSource, 2, "From Source", 0},
        {fromSource, 3, "From Source", 0.0},
        {sound, 1, ".wav", ".wav"},
        {sound, 2, "-", -1},
        {sound, 3, "-", -1.0},
    };
    for (const auto& expected : cells) {
        SCOPED_TRACE(expected.preset->Name().toStdString() + " column " + std::to_string(expected.column));
        const QModelIndex index = cell(expected.preset, expected.column);
        EXPECT_EQ(index.data(), expected.shown);
        EXPECT_EQ(index.data(ExportPresetItemModel::SortRole), expected.sortValue);
        EXPECT_FALSE(index.data(Qt::DecorationRole).isValid());
    }
    // Sorted by the Resolution column, the audio preset comes first and the source's size next.
    view->FilterProxyModel()->sort(2, Qt::AscendingOrder);
    // The folders must keep their places under this sort: row 1 still has to be the user folder,
    // or the list read below would be empty.
    const QModelIndex userFolder = view->FilterProxyModel()->index(1, 0);
    QStringList order;
    for (int row = 0; row < view->FilterProxyModel()->rowCount(userFolder); ++row)
        order << view->FilterProxyModel()->index(row, 0, userFolder).data().toString();
    EXPECT_EQ(order, QStringList({"Sound", "From the source", "Sized"}));

    const char* const tips[] = {"The name of this preset", "The output file format (e.g. MP4) of this preset",
                                "The resolution to use when exporting with this preset",
                                "The framerate to use when exporting with this preset",
                                "The user comment for this preset"};
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(cell(sound, column).data(Qt::ToolTipRole).toString(), tips[column]);
}

TEST_F(ExportPresetItemModelTest, RowIconsAreComposedOnceAndCarryTheDefaultMark)
{
    const ExportPresetPtr first = Mov("First");
    const ExportPresetPtr second = Mov("Second");
    Model().AddPreset(first);
    Model().AddPreset(second);
    // One step per channel is allowed for the different rounding of the painter and of
    // ExpectedIcon.
    EXPECT_LE(LargestDifference(IconOf(first), ExpectedIcon(false)), 1);
    // The unmarked icon of this preset has just been shown, so the expectation below also proves
    // that a cached icon does not hide the new mark.
    Model().SetDefaultPreset(first);
    EXPECT_LE(LargestDifference(IconOf(first), ExpectedIcon(true)), 1);
    EXPECT_LE(LargestDifference(IconOf(second), ExpectedIcon(false)), 1);
    const QIcon icon = qvariant_cast<QIcon>(Model().IndexOfPreset(first).data(Qt::DecorationRole));
    EXPECT_EQ(icon.availableSizes(), QList<QSize>({QSize(32, 16)}));

    // The delegate gives the row icon room for both pictures, and rows are 23 pixels high.
    auto* delegate = qobject_cast<ExportPresetItemDelegate*>(view->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const QModelIndex shownRow = view->FilterProxyModel()->mapFromSource(Model().IndexOfPreset(first));
    QStyleOptionViewItem option;
    option.initFrom(view.get());
    // Both options start at 16 x 16, so the widening to 32 for a preset row, and its absence for a
    // folder, must come from the delegate.
    option.decorationSize = QSize(16, 16);
    (delegate->*Opened::InitStyleOption)(&option, shownRow);
    EXPECT_EQ(option.decorationSize, QSize(32, 16));
    QStyleOptionViewItem folderOption;
    folderOption.initFrom(view.get());
    folderOption.decorationSize = QSize(16, 16);
    (delegate->*Opened::InitStyleOption)(&folderOption, view->FilterProxyModel()->index(1, 0));
    EXPECT_EQ(folderOption.decorationSize, QSize(16, 16));
    EXPECT_EQ(delegate->sizeHint(option, shownRow).height(), 23);
    EXPECT_EQ(view->visualRect(shownRow).height(), 23);

    // Among the 100 most recently shown an icon is composed once; the least recently shown goes.
    std::vector<ExportPresetPtr> more;
    // 98 presets together with first and second make exactly 100 icons.
    for (int i = 0; i < 98; ++i) {
        more.push_back(Mov(QStringLiteral("More %1").arg(i)));
        Model().AddPreset(more.back());
    }
    // The order of these reads sets the ages: first is the oldest, then second, then the 98.
    // Reading first again after the loop leaves second as the oldest.
    const qint64 firstKey = IconKey(first);
    const qint64 secondKey = IconKey(second);
    for (const auto& preset : more)
        IconKey(preset);
    EXPECT_EQ(IconKey(first), firstKey); // 100 shown: first was kept, and is now the most recent
    const ExportPresetPtr last = Mov("Last");
    Model().AddPreset(last);
    IconKey(last); // the 101st icon pushes out the least recently shown: second
    EXPECT_EQ(IconKey(first), firstKey);
    // Only the key shows that the icon was composed again, since its pixels are the same as
    // before.
    EXPECT_NE(IconKey(second), secondKey);
    EXPECT_LE(LargestDifference(IconOf(second), ExpectedIcon(false)), 1);

    // The mark moves with the default and goes with null.
    Model().SetDefaultPreset(second);
    EXPECT_LE(LargestDifference(IconOf(first), ExpectedIcon(false)), 1);
    EXPECT_LE(LargestDifference(IconOf(second), ExpectedIcon(true)), 1);
    Model().SetDefaultPreset(nullptr);
    EXPECT_LE(LargestDifference(IconOf(second), ExpectedIcon(false)), 1);
}

// A preset made after another one went may take its memory: it never shows the icon composed for
// the one that went.
TEST_F(ExportPresetItemModelTest, AGonePresetsIconIsNotShownForANewOne)
{
    {
        // The scope drops the test's own reference before the next preset is made, which gives the
        // allocator the chance to hand out the same address.
        const ExportPresetPtr gone = Mov("Gone");
        Model().AddPreset(gone);
        Model().SetDefaultPreset(gone);
        EXPECT_LE(LargestDifference(IconOf(gone), ExpectedIcon(true)), 1);
        Model().Reset(); // the default is forgotten, the icons are kept
    }
    const ExportPresetPtr next = Mov("Next");
    Model().AddPreset(next);
    // An icon found by a reused address would carry the check mark of the gone default and differ
    // by far more than one step.
    EXPECT_LE(LargestDifference(IconOf(next), ExpectedIcon(false)), 1);
}

namespace {

using zdtest::PresetTranslator;

class ShippedPresetsTest : public zdtest::PresetFolderTest { };

} // namespace

TEST_F(ShippedPresetsTest, ShippedNamesShowTranslatedAndCannotBeEdited)
{
    auto manager = std::make_shared<ExportPresetManager>();
    const ExportPresetPtr shipped = AddPreset(*manager, "MOV", true);
    const ExportPresetPtr own = AddPreset(*manager, "MOV");
    ASSERT_TRUE(shipped && own);
    ExportPresetTreeView view;
    view.SetPresetManager(manager);
    PresetTranslator translator;
    // Installed after the view was filled, so the model has to translate the name when it is asked
    // for it rather than when the preset is added.
    QCoreApplication::installTranslator(&translator);
    ExportPresetItemModel& model = *view.PresetModel();
    const QModelIndex shippedRow = model.IndexOfPreset(shipped);
    EXPECT_EQ(shippedRow.data().toString(), "[" + shipped->Name() + "]");
    // The edit role gives the translated text as well, while the preset's own Name() stays without
    // brackets.
    EXPECT_EQ(shippedRow.data(Qt::EditRole).toString(), "[" + shipped->Name() + "]");
    EXPECT_FALSE(shippedRow.flags() & Qt::ItemIsEditable);
    const QModelIndex ownRow = model.IndexOfPreset(own);
    // A user's own name is shown as it is, even with a translator that brackets the shipped one.
    EXPECT_EQ(ownRow.data().toString(), own->Name());
    EXPECT_TRUE(ownRow.flags() & Qt::ItemIsEditable);
    QCoreApplication::removeTranslator(&translator);
}

TEST_F(ExportPresetItemModelTest, TheNameEditorMarksANameThatIsNoFileName)
{
    const ExportPresetPtr preset = Mov("Editable");
    Model().AddPreset(preset);
    const QModelIndex row = view->FilterProxyModel()->mapFromSource(Model().IndexOfPreset(preset));
    auto* delegate = view->itemDelegate();
    QStyleOptionViewItem option;
    // Only the name column can be edited; the others get no editor.
    EXPECT_EQ(delegate->createEditor(view->viewport(), option, row.sibling(row.row(), 1)), nullptr);
    std::unique_ptr<QWidget> editor(delegate->createEditor(view->viewport(), option, row));
    auto* edit = qobject_cast<QLineEdit*>(editor.get());
    ASSERT_NE(edit, nullptr);
    // The new editor holds a placeholder until setEditorData fills in the preset's name.
    EXPECT_EQ(edit->text(), "<NO DATA>");
    delegate->setEditorData(edit, row);
    EXPECT_EQ(edit->text(), "Editable");
    edit->setFocus();
    const struct {
        const char* typed;
        // Refused and acceptable names alternate, so the property has to change in both
        // directions.
        bool valid;
    } names[] = {{"a/b", false}, {"Fine name", true}, {"what?", false}, {"Again fine", true}};
    for (const auto& name : names) {
        SCOPED_TRACE(name.typed);
        edit->selectAll();
        // The field must accept the forbidden character and only mark it: if the slash of "a/b"
        // were swallowed, the text would be "ab", a valid name, and the check would fail.
        QTest::keyClicks(edit, name.typed);
        EXPECT_EQ(edit->property("valid").toBool(), name.valid);
    }
}
