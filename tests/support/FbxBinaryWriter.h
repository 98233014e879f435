/*
 * Builds the whole binary file in one byte array, front to back. FromText parses the text and
 * writes the file header, then hands each top-level node to WriteNode, which emits the node's
 * values through WriteValue and its children by calling itself. Node headers hold end offsets
 * counted from the file's first byte, so nodes have to be written straight into the array that
 * begins with the file header.
 */
#pragma once

// Writes FBX text as the binary form (version 7400) for tests: the text is read into nodes and
// each value gets the binary type a reader expects from its place (ids as 64-bit integers,
// property values by their declared type, key arrays by name). Arrays can be stored deflated.

#include "prerender/fbx/FbxNodeReader.h"

#include <QByteArray>
#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zdtest {

class FbxBinaryWriter {
public:
    static QByteArray FromText(const QByteArray& text, bool deflateArrays = false)
    {
        kesp::ui::media::fbx::FbxDocument doc;
        // Text the reader refuses gives an empty array; a document without nodes still gives the
        // file header and footer.
        if (!doc.Read(text))
            return {};
        FbxBinaryWriter writer(doc, deflateArrays);
        QByteArray out("Kaydara FBX Binary  ", 20);
        out.append('\0').append('\x1a').append('\0');
        Put<std::uint32_t>(out, 7400);
        // Node 0 is the root that holds the top-level nodes and gets no record of its own.
        for (int child : doc.Node(0).children)
            writer.WriteNode(out, child);
        out.append(QByteArray(13, '\0'));
        out.append(QByteArray(160, '\0')); // a footer of padding
        return out;
    }

    template <typename T>
    static void Put(QByteArray& out, T value)
    {
        // T alone sets the stored width, so callers spell it out: Put<std::uint32_t> of 7400
        // appends E8 1C 00 00.
        T little = qToLittleEndian(value);
        out.append(reinterpret_cast<const char*>(&little), int(sizeof(T)));
    }

private:
    FbxBinaryWriter(const kesp::ui::media::fbx::FbxDocument& doc, bool deflate)
        : m_doc(doc)
        , m_deflate(deflate)
    {
    }

    // Nodes nest only as deep as the test's own text, so writing them recursively is safe here.
    void WriteNode(QByteArray& out, int index)
    {
        const auto& node = m_doc.Node(index);
        const int headerAt = out.size();
        // The header's numbers are known only once the values and children are written, so 13 zero
        // bytes hold its place.
        out.append(QByteArray(13, '\0'));
        out.append(node.name.data(), int(node.name.size()));
        const int valuesAt = out.size();
        for (std::size_t i = 0; i < node.values.size(); ++i)
            WriteValue(out, index, i);
        const std::uint32_t listLength = std::uint32_t(out.size() - valuesAt);
        if (!node.children.empty()) {
            for (int child : node.children)
                WriteNode(out, child);
            // An all-zero header ends a list of children; a node without children gets none.
            out.append(QByteArray(13, '\0'));
        }
        // Taken only now, as each append may move the buffer. Example: a childless first node "C"
        // with the values "OO", 5 and 0 has its header at byte 27, its name at 40 and 7 + 9 + 9 =
        // 25 bytes of values from 41, so the fields are 66, 3 and 25.
        char* head = out.data() + headerAt;
        const std::uint32_t fields[3] = {qToLittleEndian(std::uint32_t(out.size())),
                                         qToLittleEndian(std::uint32_t(node.values.size())),
                                         qToLittleEndian(listLength)};
        std::memcpy(head, fields, 12);
        head[12] = char(node.name.size());
    }

    char IntegerType(int index, std::size_t position) const
    {
        const auto& node = m_doc.Node(index);
        const int parent = node.parent;
        const std::string& parentName = parent >= 0 ? m_doc.Node(parent).name : std::string();
        if (node.name == "C" || (parentName == "Objects" && position == 0))
            return 'L';
        // The property's own values start at position 4, and value 1 names their type. A whole
        // number in a property of another type, such as the 1 of a "Lcl Translation", still has to
        // be stored as a double.
        if (node.name == "P" && position >= 4 && !node.values.empty() && node.values.size() > 1) {
            const std::string& type = node.values[1].text;
            if (type == "KTime")
                return 'L';
            if (type == "int" || type == "enum" || type == "bool" || type == "Integer")
                return 'I';
            return 'D';
        }
        return 'I';
    }

    void WriteValue(QByteArray& out, int index, std::size_t position)
    {
        using Value = kesp::ui::media::fbx::FbxValue;
        const auto& node = m_doc.Node(index);
        const Value& value = node.values[position];
        switch (value.kind) {
        case Value::Text:
            out.append('S');
            Put<std::uint32_t>(out, std::uint32_t(value.text.size()));
            out.append(value.text.data(), int(value.text.size()));
            return;
        case Value::Integer: {
            const char type = IntegerType(index, position);
            out.append(type);
            if (type == 'L')
                Put<std::int64_t>(out, value.integer);
            else if (type == 'D')
                Put<double>(out, double(value.integer));
            else
                Put<std::int32_t>(out, std::int32_t(value.integer));
            return;
        }
        case Value::Real:
            out.append('D');
            Put<double>(out, value.real);
            return;
        default: break;
        }
        // Arrays by what they hold.
        const std::vector<double> numbers = value.Numbers();
        char type = 'd';
        if (node.name == "KeyTime")
            type = 'l';
        else if (node.name == "KeyValueFloat" || node.name == "KeyAttrDataFloat")
            type = 'f';
        else if (node.name == "KeyAttrFlags" || node.name == "KeyAttrRefCount")
            type = 'i';
        QByteArray plain;
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            // Integers are copied directly where the reader kept them, since a double is exact
            // only up to 2^53 and would round larger key times.
            if (type == 'l')
                Put<std::int64_t>(plain, value.kind == Value::Integers ? value.integers[i] : std::int64_t(numbers[i]));
            else if (type == 'f')
                Put<float>(plain, float(numbers[i]));
            else if (type == 'i')
                Put<std::int32_t>(plain, std::int32_t(numbers[i]));
            else
                Put<double>(plain, numbers[i]);
        }
        out.append(type);
        // This counts elements, not bytes: three doubles give 3 here and, stored plain, a length
        // of 24 below.
        Put<std::uint32_t>(out, std::uint32_t(numbers.size()));
        if (m_deflate) {
            const QByteArray packed = qCompress(plain).mid(4); // without Qt's size prefix
            Put<std::uint32_t>(out, 1);
            Put<std::uint32_t>(out, std::uint32_t(packed.size()));
            out.append(packed);
        } else {
            Put<std::uint32_t>(out, 0);
            Put<std::uint32_t>(out, std::uint32_t(plain.size()));
            out.append(plain);
        }
    }

    // Only referenced, so the document must outlive the writer; FromText keeps both as locals, the
    // document declared first.
    const kesp::ui::media::fbx::FbxDocument& m_doc;
    bool m_deflate;
};

} // namespace zdtest
