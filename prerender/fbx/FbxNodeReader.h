#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace kesp::ui::media::fbx {

/// One value of a node: a number, a text, or an array of numbers.
struct FbxValue {
    enum Kind { Integer, Real, Text, Integers, Reals };
    Kind kind = Integer;
    std::int64_t integer = 0;
    double real = 0.0;
    std::string text;
    std::vector<std::int64_t> integers;
    std::vector<double> reals;

    /// The value as a number (0 for a text or an array).
    double Number() const;
    std::int64_t Id() const { return kind == Real ? std::int64_t(real) : integer; }
    /// The id as assimp reads it from a text file's word: the digits it starts with, 0 past 64
    /// bits ("102CoordAxis" is 102); `Id` for a value of a binary file.
    std::int64_t WordId() const;
    /// The elements of an array, or the number itself as one element.
    std::vector<double> Numbers() const;
};

/// A node of the file: a name, its values and the indices of its children.
struct FbxNode {
    std::string name;
    std::vector<FbxValue> values;
    std::vector<int> children;
    int parent = -1;
};

/// The nodes of an FBX file (text or binary) in one flat list; node 0 is an unnamed root whose
/// children are the file's top-level nodes. Read without recursion; every length, offset and
/// count of a binary file is checked against the bytes there, and nesting deeper than
/// `MaxDepth` is refused.
class FbxDocument {
public:
    static constexpr int MaxDepth = 24;

    /// Reads `bytes`; false with a reason in `error` when the file is broken or nests too deep
    /// (the document is then empty).
    bool Read(const QByteArray& bytes, QString* error = nullptr);

    const std::vector<FbxNode>& Nodes() const { return m_nodes; }
    const FbxNode& Node(int index) const { return m_nodes[std::size_t(index)]; }
    /// The first child of `parent` called `name`; -1 when there is none.
    int Child(int parent, const char* name) const;
    bool IsBinary() const { return m_binary; }

private:
    bool ReadBinary(const QByteArray& bytes, QString& error);
    bool ReadText(const QByteArray& bytes, QString& error);
    int AddNode(int parent, std::string name);

    std::vector<FbxNode> m_nodes;
    bool m_binary = false;
};

} // namespace kesp::ui::media::fbx
