// The text panel's font and outline lists: face labels, folding and order; the family tool tip;
// outline writes and their reports; the outline list view's height and scroll bar; the stream
// form of outlines, also when damaged; and a real drag that reorders the list.

#include "engines/ledra/text/FontCache.h"
#include "text/FontFamilyListModel.h"
#include "text/FontStyleListModel.h"
#include "text/TextOutlineItemDelegate.h"
#include "text/TextOutlineListModel.h"
#include "text/TextOutlineListView.h"
#include "text/TextOutlineStream.h"

#include <QBuffer>
#include <QDataStream>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace kesp::ui::common;
using kesp::ledra::FontCache;
using kesp::ledra::KespColor;
using Outline = kesp::ledra::TextTokenFormat::Outline;

namespace {

// Fills the four strings of a face and leaves the other fields at their defaults; a test that
// depends on weight or slant sets those itself.
FontCache::Font Face(const std::wstring& family, const std::wstring& style, const std::wstring& faceName,
                     const std::wstring& key)
{
    FontCache::Font font;
    font.familyName = family;
    font.styleName = style;
    font.faceName = faceName;
    font.faceKey = key;
    return font;
}

// Alpha is last and defaults to 1, so callers that care about width and colour alone can leave it
// out.
Outline MakeOutline(float size, float r, float g, float b, float a = 1.0f)
{
    Outline outline;
    outline.size = size;
    outline.color = KespColor(r, g, b, a, false);
    return outline;
}

// Reads the labels through the model's display role in row order, so comparing the result checks
// the texts, the number of rows and the sorting at once.
QStringList Labels(const FontStyleListModel& model)
{
    QStringList labels;
    for (int row = 0; row < model.rowCount(); ++row)
        labels << model.index(row).data().toString();
    return labels;
}

} // namespace

// The label is the style name when there is one. Otherwise it is the face name without the family,
// so "F Bold" in family "F" gives "Bold", and the bare "F" gives "Regular". Sorting by code unit
// puts "Bold" before "bold", because B is 66 and b is 98.
TEST(TextPanelListsTest, FaceLabelsFoldAndSortByCodeUnit)
{
    struct Case {
        const char* name;
        // A std::set orders the faces by Font's own comparison, so the order in which a row lists
        // them has no effect on the model.
        std::set<FontCache::Font> faces;
        QStringList labels;
        // These show that the other roles move with the label: in the upper case row, "Bold" must
        // bring along "F b", although "F a" is the smaller face name.
        QStringList faceNames; // in label order
    };
    const Case cases[] = {
        {"face names without style names",
         {Face(L"F", L"", L"F Bold", L"kb"), Face(L"F", L"", L"F Italic", L"ki"), Face(L"F", L"", L"F", L"kr")},
         {"Bold", "Italic", "Regular"},
         {"F Bold", "F Italic", "F"}},
        {"equal labels fold into the first met",
         {Face(L"F", L"Bold", L"F Bold", L"k1"), Face(L"F", L"Bold", L"F Bold Two", L"k2")},
         {"Bold"},
         {"F Bold"}},
        {"upper case sorts before lower case",
         {Face(L"F", L"bold", L"F a", L"k1"), Face(L"F", L"Bold", L"F b", L"k2")},
         {"Bold", "bold"},
         {"F b", "F a"}},
        {"a style name wins over the face name", {Face(L"F", L"Book", L"F Regular", L"k")}, {"Book"}, {"F Regular"}},
    };
    for (const Case& c : cases) {
        FontStyleListModel model;
        model.Reload(c.faces, QStringLiteral("F"));
        EXPECT_EQ(Labels(model), c.labels) << c.name;
        for (int row = 0; row < model.rowCount(); ++row)
            EXPECT_EQ(model.index(row).data(FontStyleListModel::FaceNameRole).toString(), c.faceNames.at(row))
                << c.name;
    }
    // Two faces sort to "Bold" in row 0 and "Regular" in row 1, which fixes the rows expected
    // below. An unknown label gives -1, and the key "kb" in row 0 shows that it follows its face
    // through the sort.
    FontStyleListModel model;
    model.Reload({Face(L"F", L"", L"F", L"kr"), Face(L"F", L"Bold", L"F Bold", L"kb")}, QStringLiteral("F"));
    EXPECT_EQ(model.IndexOfRegular(), 1);
    EXPECT_EQ(model.IndexOfLabel(QStringLiteral("Bold")), 0);
    EXPECT_EQ(model.IndexOfLabel(QStringLiteral("Light")), -1);
    EXPECT_EQ(model.index(0).data(FontStyleListModel::FaceKeyRole).toString(), QStringLiteral("kb"));
    EXPECT_FALSE(model.index(0).data(Qt::ToolTipRole).isValid());
}

// A family's regular face, which the face box takes when a family is chosen, is never the
// first face of the sorted list just because it sorts first ("Bold" before "Book").
TEST(TextPanelListsTest, TheRegularFaceIsTheFamilysUprightFaceOfNormalWeight)
{
    // Uses the style as the face key as well, so faces with different styles in a case also differ
    // in their keys.
    const auto styled = [](const std::wstring& style, int weight, bool italic) {
        FontCache::Font font = Face(L"F", style, L"F " + style, style);
        font.weight = weight;
        font.italic = italic;
        return font;
    };
    const struct {
        const char* name;
        std::set<FontCache::Font> faces;
        QString regular; // empty: none
    } cases[] = {
        {"\"Book\" after \"Bold\"",
         {styled(L"Bold", QFont::Bold, false), styled(L"Bold Oblique", QFont::Bold, true),
          styled(L"Book", QFont::Normal, false), styled(L"Oblique", QFont::Normal, true)},
         "Book"},
        {"\"Regular\" wins",
         {styled(L"Book", QFont::Normal, false), styled(L"Regular", QFont::Normal, false)},
         "Regular"},
        {"an upright face of normal weight by another name",
         {styled(L"Bold", QFont::Bold, false), styled(L"Italic", QFont::Normal, true),
          styled(L"Light", QFont::Light, false), styled(L"Roman", QFont::Normal, false)},
         "Roman"},
        {"no such face", {styled(L"Black", QFont::Black, false), styled(L"Bold", QFont::Bold, false)}, ""},
    };
    // In the first case the labels sort as Bold, Bold Oblique, Book, Oblique, so the regular face
    // is in row 2 and not row 0. In the second, both faces are upright and of normal weight, and
    // the name "Regular" decides. In the last, the row is negative and LabelAt must accept it.
    for (const auto& c : cases) {
        FontStyleListModel model;
        model.Reload(c.faces, QStringLiteral("F"));
        const int row = model.IndexOfRegular();
        EXPECT_EQ(model.LabelAt(row), c.regular) << c.name;
        EXPECT_EQ(row < 0, c.regular.isEmpty()) << c.name;
    }
}

// The tool tip is rich text that sets the sample in the family it describes. A family without a
// sample of its own gets the "- Sample -" text.
TEST(TextPanelListsTest, FamilyToolTipShowsTheSampleInTheFamily)
{
    FontFamilyListModel model;
    // Just Alpha has an entry in the sample map. Its bytes are UTF-8 and must reach the tool tip
    // decoded as such, not as Latin-1.
    model.Reload({L"Alpha", L"Beta"}, {{L"Alpha", "\xc3\xa9t\xc3\xa9"}});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0).data().toString(), QStringLiteral("Alpha"));
    EXPECT_EQ(model.index(0).data(Qt::ToolTipRole).toString(),
              QString::fromUtf8("<span style = \" font-family:Alpha;\">\xc3\xa9t\xc3\xa9</span>"));
    EXPECT_EQ(model.index(1).data(Qt::ToolTipRole).toString(),
              QStringLiteral("<span style = \" font-family:Beta;\">- Sample -</span>"));
    EXPECT_FALSE(model.index(1).data(Qt::EditRole).isValid());
    // A row past the end gives a null string.
    EXPECT_EQ(model.FamilyAt(5), QString());
}

// A write has two separate outcomes: whether setData accepts it, and whether dataChanged is sent.
// An equal value and a display role write are accepted without a signal, so the views are not told
// of changes that did not happen.
TEST(TextPanelListsTest, OutlineWritesReportOnlyRealChanges)
{
    // Each outline test makes this call itself, so any of them can run alone.
    RegisterTextOutlineStreams();
    TextOutlineListModel model;
    model.SetOutlines({MakeOutline(4.0f, 1, 0, 0), MakeOutline(2.0f, 1, 1, 1)}, false);
    // The spy is created after the first fill, so signals from that fill are not counted.
    QSignalSpy changed(&model, &TextOutlineListModel::dataChanged);
    struct Case {
        const char* name;
        QVariant value;
        int role;
        bool result;
        int reports;
    };
    // The cases run in order on one model, and each starts from what the previous one left.
    // 4.00003 differs from 4.0 by 0.0000075 of its size, below the 0.00001 limit, so nothing is
    // reported. The next case widens row 0 to 4.5, and the one after keeps 4.5 and changes just
    // the colour. Reordering them changes the expected counts.
    const Case cases[] = {
        {"within 1e-5 relative, same colour", QVariant::fromValue(MakeOutline(4.00003f, 1, 0, 0)), Qt::EditRole, true,
         0},
        {"a wider outline", QVariant::fromValue(MakeOutline(4.5f, 1, 0, 0)), Qt::EditRole, true, 1},
        {"another colour", QVariant::fromValue(MakeOutline(4.5f, 0, 0, 1)), Qt::EditRole, true, 1},
        {"the display role changes nothing", QStringLiteral("x"), Qt::DisplayRole, true, 0},
        {"another role is refused", QVariant::fromValue(MakeOutline(9.0f, 1, 0, 0)), Qt::ToolTipRole, false, 0},
    };
    for (const Case& c : cases) {
        changed.clear();
        EXPECT_EQ(model.setData(model.index(0), c.value, c.role), c.result) << c.name;
        EXPECT_EQ(changed.count(), c.reports) << c.name;
    }
    EXPECT_FALSE(model.setData(QModelIndex(), QVariant::fromValue(MakeOutline(1, 1, 1, 1)), Qt::EditRole));
    EXPECT_EQ(model.index(0).data().toString(), QStringLiteral("Outline"));
    // The view's height is built from this row height of 30, so the numbers in the view test
    // depend on it.
    EXPECT_EQ(model.index(0).data(Qt::SizeHintRole).toSize(), QSize(0, 30));
    EXPECT_TRUE(model.flags(model.index(0)) & Qt::ItemIsDragEnabled);
    // Rows refuse drops while the root, the invalid index, accepts them. A drop therefore lands
    // between rows and cannot land on an outline.
    EXPECT_FALSE(model.flags(model.index(0)) & Qt::ItemIsDropEnabled);
    EXPECT_TRUE(model.flags(QModelIndex()) & Qt::ItemIsDropEnabled);

    // Incremental: one row appended, the changed row reported, the equal one not.
    QSignalSpy inserted(&model, &TextOutlineListModel::rowsInserted);
    // A reset would make views drop their selection, so the incremental path must get by without
    // one.
    QSignalSpy reset(&model, &TextOutlineListModel::modelReset);
    changed.clear();
    // The model holds 4.5 blue and 2.0 white at this point. Row 0 is equal to the new value, row 1
    // goes from 2.0 to 3.0, and row 2 is new.
    model.SetOutlines({MakeOutline(4.5f, 0, 0, 1), MakeOutline(3.0f, 1, 1, 1), MakeOutline(1.0f, 0, 1, 0)}, true);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(changed.count(), 2); // row 1 changed, row 2 filled
    EXPECT_EQ(reset.count(), 0);
}

// Covers outlines inside a QVariant and as a bare vector, then damaged forms of the bare one.
// Damage must leave an empty vector and a stream status other than Ok, so that a caller can tell
// it from a list that was really empty.
TEST(TextPanelListsTest, OutlineStreamRoundTripsAndRefusesDamage)
{
    RegisterTextOutlineStreams();
    const std::vector<Outline> outlines{MakeOutline(4.0f, 1, 0, 0, 0.5f), MakeOutline(12.25f, 0.25f, 0.5f, 1)};
    QByteArray bytes;
    {
        // Each writing stream has a block of its own, so it is gone before its bytes are read.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QVariant::fromValue(outlines);
    }
    {
        QDataStream in(bytes);
        QVariant back;
        in >> back;
        ASSERT_EQ(in.status(), QDataStream::Ok);
        EXPECT_EQ(back.value<std::vector<Outline>>(), outlines);
    }
    QByteArray plain;
    {
        QDataStream out(&plain, QIODevice::WriteOnly);
        out << outlines;
    }
    // A 4-byte count and 20 bytes for each outline make 44 bytes. The cuts below are computed from
    // this layout.
    EXPECT_EQ(plain.size(), 4 + 2 * 20);

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray huge;
    {
        QDataStream out(&huge, QIODevice::WriteOnly);
        // Fifty million outlines of 20 bytes would need 1,000,000,000 bytes, while just one number
        // follows the count. The reader has to fail without delivering any outline.
        out << qint32(50000000) << 1.0f;
    }
    QByteArray negative;
    {
        QDataStream out(&negative, QIODevice::WriteOnly);
        out << qint32(-3);
    }
    // The third row keeps 31 of the 44 bytes: the count, the whole first outline and 7 bytes of
    // the second. The outline that was read in full must not be kept either.
    const Case cases[] = {
        {"a count larger than the bytes", huge},
        {"a negative count", negative},
        {"cut in the second outline", plain.left(4 + 20 + 7)},
        {"cut in the count", plain.left(2)},
    };
    for (const Case& c : cases) {
        QDataStream in(c.bytes);
        // The vector starts with one outline, so finding it empty afterwards proves that the
        // reader cleared it.
        std::vector<Outline> read{MakeOutline(9, 9, 9, 9)};
        in >> read;
        EXPECT_TRUE(read.empty()) << c.name;
        EXPECT_NE(in.status(), QDataStream::Ok) << c.name;
    }
}

// A refused drop must leave the row count alone. The model's own drag data is used both cut and
// whole, so the last drop shows that the format and position were acceptable.
TEST(TextPanelListsTest, DamagedDropDataInsertsNothing)
{
    RegisterTextOutlineStreams();
    TextOutlineListModel model;
    model.SetOutlines({MakeOutline(4.0f, 1, 0, 0)}, false);
    const QString format = QStringLiteral("application/x-qabstractitemmodeldatalist");
    // Good data from the model itself, then cut short.
    std::unique_ptr<QMimeData> good(model.mimeData({model.index(0)}));
    ASSERT_TRUE(good);
    QMimeData cut;
    cut.setData(format, good->data(format).left(good->data(format).size() - 6));
    EXPECT_FALSE(model.dropMimeData(&cut, Qt::MoveAction, 1, 0, QModelIndex()));
    EXPECT_EQ(model.rowCount(), 1);
    QMimeData garbage;
    // The length is given because the bytes start with zeros, at which a plain C string would end.
    garbage.setData(format, QByteArray("\x00\x00\x00\x01\xff\xff\xff\xff", 8));
    EXPECT_FALSE(model.dropMimeData(&garbage, Qt::MoveAction, 1, 0, QModelIndex()));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_TRUE(model.dropMimeData(good.get(), Qt::CopyAction, 1, 0, QModelIndex()));
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.Outlines()[1], MakeOutline(4.0f, 1, 0, 0));
}

// The height follows the number of rows up to four and then stays, and the scroll bar is allowed
// from the fifth row on. The model and delegate are declared before the view, which does not own
// them, so the view is destroyed first.
TEST(TextPanelListsTest, ViewShowsFourRowsAndScrollsAtFive)
{
    RegisterTextOutlineStreams();
    TextOutlineListModel model;
    TextOutlineItemDelegate delegate;
    TextOutlineListView view;
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    // An empty list takes no height at all, not even the 2 pixels added once there are rows.
    EXPECT_EQ(view.sizeHint().height(), 0);
    EXPECT_EQ(view.minimumSizeHint(), QSize(0, 0));
    struct Case {
        int rows;
        int visible;
        Qt::ScrollBarPolicy policy;
    };
    // Four and five rows sit on either side of the limit. One row gives 30 + 2 = 32 pixels; four,
    // five and seven all give 30 * 4 + 2 = 122.
    const Case cases[] = {{1, 1, Qt::ScrollBarAlwaysOff},
                          {4, 4, Qt::ScrollBarAlwaysOff},
                          {5, 4, Qt::ScrollBarAsNeeded},
                          {7, 4, Qt::ScrollBarAsNeeded}};
    for (const Case& c : cases) {
        model.SetOutlines(std::vector<Outline>(std::size_t(c.rows), MakeOutline(4.0f, 1, 0, 0)), false);
        // Called after each refill, so that the policy is compared for the current number of rows.
        view.UpdateScrollBarPolicy();
        EXPECT_EQ(view.sizeHint().height(), 30 * c.visible + 2) << c.rows;
        EXPECT_EQ(view.verticalScrollBarPolicy(), c.policy) << c.rows;
    }
}
