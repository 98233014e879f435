#pragma once

#include <QString>

#include <vector>

namespace kesp::ui::kivo {

// The descriptors of the value editors that property-tree rows hold (in a boost::any). They are
// plain records: the row's editor widget is built from them, and other readers (publishing a
// property) learn from them what control the row shows.

/// A list of named integer values (a drop-down).
struct IntegerListEditor {
    struct Entry {
        QString text;
        int value = 0;
    };
    std::vector<Entry> entries;
};

/// A file path with a chooser: its mode (0 open, 1 save), its file filter and the chooser's
/// caption.
struct FilePathEditor {
    int mode = 0;
    QString filter;
    QString caption;
};

/// A push button that shows the row's label.
struct ButtonEditor { };
/// A read-only text.
struct LabelEditor { };
/// A one-line text.
struct LineEditor { };
/// A text of several lines.
struct MultiLineEditor { };
/// A check box.
struct BooleanEditor { };
/// A colour with its picker.
struct ColorEditor { };
/// An orientation given as three angles.
struct OrientationEditor { };
/// A folder path with a chooser.
struct DirectoryPathEditor { };

} // namespace kesp::ui::kivo
