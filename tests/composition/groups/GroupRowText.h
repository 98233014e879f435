// Reading the rows of the group factories as text, and a translator that marks chosen texts,
// shared by the tests of the groups.
#pragma once

#include "common/rows/EditorDescriptors.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/kivo/Scale3DLinkedEditor.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTranslator>

#include <boost/any.hpp>

#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace grouptest {

inline std::string Bits(std::initializer_list<bool> bits)
{
    std::string text;
    for (bool bit : bits)
        text += bit ? '1' : '0';
    return text;
}

template <typename Editor>
std::string Whole(const char* word, const Editor& e)
{
    return std::string(word) + " " + std::to_string(e.minimum) + ".." + std::to_string(e.maximum) + " '"
        + e.prefix.toStdString() + "' '" + e.suffix.toStdString() + "'" + (e.showSlider ? " slider" : "");
}

/// The kind of a row's editor descriptor and what the tables fix of it; ranges are left to the
/// tests that read them from the object.
inline std::string Describe(const boost::any& editor)
{
    namespace kivo = kesp::ui::kivo;
    using namespace kesp::ui::common;
    if (editor.empty())
        return "none";
    if (boost::any_cast<kivo::BooleanEditor>(&editor))
        return "Boolean";
    if (const auto* e = boost::any_cast<FloatEditor>(&editor))
        return "Float '" + e->prefix.toStdString() + "' '" + e->suffix.toStdString() + "' "
            + std::to_string(e->decimalPlaces) + (e->showSlider ? " slider" : "");
    if (const auto* e = boost::any_cast<IntegerEditor>(&editor))
        return Whole("Integer", *e);
    if (const auto* e = boost::any_cast<UnsignedIntegerEditor>(&editor))
        return Whole("Unsigned", *e);
    if (const auto* e = boost::any_cast<AngleEditor>(&editor))
        return e->showTurns ? "Angle turns" : "Angle";
    if (const auto* e = boost::any_cast<Point3DEditor>(&editor))
        return e->showZ ? "Point3D z" : "Point3D";
    if (const auto* e = boost::any_cast<kivo::Scale3DLinkedEditor>(&editor))
        return "Linked " + e->LinkKey() + (e->is3D ? " 3D" : "");
    if (boost::any_cast<kivo::OrientationEditor>(&editor))
        return "Orientation";
    if (const auto* e = boost::any_cast<kivo::ColorEditor>(&editor))
        return "Color " + Bits({e->showAlpha, e->floatingPoint, e->onlyShowPipette});
    if (const auto* e = boost::any_cast<kivo::IntegerListEditor>(&editor)) {
        std::string text = "Choice";
        for (const auto& entry : e->entries)
            text += " " + entry.text.toStdString() + "=" + std::to_string(entry.value);
        return text;
    }
    if (const auto* e = boost::any_cast<LayerListEditor>(&editor)) {
        std::string text = "Layers ";
        for (int type : e->layerTypes)
            text += std::to_string(type);
        text += " ";
        for (int dimension : e->dimensions)
            text += std::to_string(dimension);
        return text + " " + Bits({e->onlyAfterGradeLayer, e->excludeCompositeShotsAndDepthUsers, e->exclude2DChildren});
    }
    if (const auto* e = boost::any_cast<TextureListEditor>(&editor))
        return "Textures " + std::to_string(e->sourceMode);
    return std::string("other ") + editor.type().name();
}

/// Translates the texts it is given, each in its own context only, as "<text>".
class MarkingTranslator : public QTranslator {
public:
    explicit MarkingTranslator(std::set<std::pair<std::string, std::string>> known)
        : m_known(std::move(known))
    {
    }
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (m_known.count({context, source}) != 0)
            return QStringLiteral("<%1>").arg(QString::fromUtf8(source));
        return QString();
    }

private:
    std::set<std::pair<std::string, std::string>> m_known;
};

/// A described editor without the bounds of a whole-number editor, which the tests read from
/// the ranges instead.
inline std::string Unbounded(const std::string& described)
{
    for (const char* word : {"Unsigned ", "Integer "}) {
        const std::string prefix(word);
        if (described.compare(0, prefix.size(), prefix) == 0) {
            const std::size_t bounds = described.find(' ', prefix.size());
            return prefix.substr(0, prefix.size() - 1) + described.substr(bounds);
        }
    }
    return described;
}

/// "label | key | editor | flags" of each property row, checking that each edits a property of
/// `id` under its key.
inline std::vector<std::string> PropertyRowLines(const std::vector<std::shared_ptr<kesp::ui::common::TreeItem>>& rows,
                                                 const qvtl::QvID& id)
{
    using kesp::ui::common::TreeItem;
    std::vector<std::string> lines;
    for (const auto& row : rows) {
        EXPECT_EQ(row->Kind(), 2111);
        EXPECT_EQ(row->Key(), TreeItem::MakePropertyKey(id, row->PropertyKey()));
        EXPECT_EQ(row->OwnerID(), id);
        lines.push_back(row->Label().toStdString() + " | " + row->PropertyKey() + " | "
                        + Unbounded(Describe(row->Editor())) + " | " + std::to_string(row->ItemFlags()));
    }
    return lines;
}

} // namespace grouptest
