// What a drop on the Text panel's outline list reads: its own drag data, and nothing else that
// any program on the display may hand it.

#include "engines/ledra/text/TextTokenFormat.h"
#include "text/TextOutlineListModel.h"
#include "text/TextOutlineStream.h"

#include <QDataStream>
#include <QMimeData>
#include <QStringList>
#include <gtest/gtest.h>

#include <limits>
#include <memory>

using kesp::ledra::KespColor;
using kesp::ui::common::TextOutlineListModel;

namespace {

const QString kFormat = QStringLiteral("application/x-qabstractitemmodeldatalist");

/// A model holding two outlines, 1 and 2 wide.
std::unique_ptr<TextOutlineListModel> TwoOutlines()
{
    kesp::ui::common::RegisterTextOutlineStreams();
    auto model = std::make_unique<TextOutlineListModel>();
    model->SetOutlines({{1.0f, KespColor(1, 0, 0, 1, false)}, {2.0f, KespColor(0, 1, 0, 1, false)}}, false);
    return model;
}

/// Drag data of one item whose roles `writeRoles` writes after the row and the column.
template <typename Roles>
QByteArray OneItem(Roles writeRoles)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << qint32(0) << qint32(0);
    writeRoles(stream);
    return bytes;
}

} // namespace

TEST(TextOutlineDrop, TheListsOwnDragDataDropsAsACopy)
{
    auto model = TwoOutlines();
    std::unique_ptr<QMimeData> data(model->mimeData({model->index(1)}));
    ASSERT_TRUE(data && data->hasFormat(kFormat));
    ASSERT_TRUE(model->dropMimeData(data.get(), Qt::CopyAction, 0, 0, {}));
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_FLOAT_EQ(model->Outlines()[0].size, 2.0f);
    EXPECT_FLOAT_EQ(model->Outlines()[1].size, 1.0f);
}

// Each payload names more than its bytes hold, or a kind the list never writes: the drop is
// refused and the list stays as it was.
TEST(TextOutlineDrop, ForeignOrDamagedDataIsRefusedWithoutTouchingTheList)
{
    const struct {
        const char* what;
        QByteArray bytes;
    } rows[] = {
        // 25 bytes: one role holding a variant list that claims 2^31 - 1 entries.
        {"a list of a huge count", OneItem([](QDataStream& s) {
             s << quint32(1) << qint32(Qt::EditRole) << quint32(QMetaType::QVariantList) << qint8(0)
               << quint32(std::numeric_limits<qint32>::max());
         })},
        {"a string list of a huge count", OneItem([](QDataStream& s) {
             s << quint32(1) << qint32(Qt::DisplayRole) << quint32(QMetaType::QStringList) << qint8(0)
               << quint32(0x10000000);
         })},
        {"more roles than bytes", OneItem([](QDataStream& s) { s << quint32(0xFFFFFFFF); })},
        {"a text of a huge length", OneItem([](QDataStream& s) {
             s << quint32(1) << qint32(Qt::DisplayRole) << quint32(QMetaType::QString) << qint8(0)
               << quint32(0x7FFFFFFE);
         })},
        {"another program's type", OneItem([](QDataStream& s) {
             s << quint32(1) << qint32(Qt::EditRole) << quint32(QMetaType::User) << qint8(0) << "Other::Type"
               << float(1) << float(0) << float(0) << float(0) << float(1);
         })},
        {"a text alone", OneItem([](QDataStream& s) {
             s << quint32(1) << qint32(Qt::DisplayRole) << QVariant(QStringLiteral("Outline"));
         })},
        {"cut short", OneItem([](QDataStream& s) { s << quint32(1) << qint32(Qt::EditRole); })},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto model = TwoOutlines();
        QMimeData data;
        data.setData(kFormat, row.bytes);
        EXPECT_FALSE(model->dropMimeData(&data, Qt::CopyAction, 0, 0, {}));
        EXPECT_EQ(model->rowCount(), 2);
    }
}
