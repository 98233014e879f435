#pragma once

#include "engines/kivo/Scale3DLinkedEditor.h"

#include <QRegExp>
#include <QSize>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace kesp::ui::kivo {

// The descriptors of the widget library's value editors that property-tree rows hold (in a
// boost::any). They are plain records: the row's editor widget is built from them, and other
// readers (publishing a property) learn from them what control the row shows.

/// A colour (value a colour) with the colour editor's three switches.
struct ColorEditor {
    bool showAlpha = false;
    bool floatingPoint = false;
    bool onlyShowPipette = false;
};

/// A one-line text (value a wide string); the maximum length applies when 0 or more, the
/// validator when its pattern is not empty.
struct LineEditor {
    int32_t maximumLength = -1;
    QRegExp validatorPattern;
};

/// A file path with a chooser (value a wide string): its mode (non-zero chooses a file to open, 0 one to save), its
/// file filter and a second text handed to the file path editor.
struct FilePathEditor {
    FilePathEditor() = default;

    int32_t mode = 0;
    QString filter;
    QString text;
};

/// A folder path with a chooser (value a wide string) and the text handed to its editor.
struct DirectoryPathEditor {
    QString text;
};

/// A push button; a click sends an empty value.
struct ButtonEditor {
    QString text;
};

/// A text shown instead of an editor; no value.
struct PlaceHolderEditor {
    QString text;
};

/// A list of named integer values (a drop-down); the value is the chosen entry's value.
struct IntegerListEditor {
    struct Entry {
        QString text;
        int32_t value = 0;
    };
    std::vector<Entry> entries;
};

/// A control drawn by an effect plug-in inside the row; no value. Sizes invalid until set.
struct CustomControlEditor {
    CustomControlEditor() = default;

    double sizeAspect = 1.0;
    QSize minimumSize;
    QSize preferredSize;
};

/// The presets of an effect (value the preset index); the keys of the properties that save and
/// delete a preset, empty while preset creation is off.
struct PresetEditor {
    PresetEditor() = default;

    std::string saveKey;
    std::string deleteKey;
};

/// A bit rate in bits per second (value int32).
struct BitRateEditor {
    int32_t minimum = 0;
    int32_t maximum = 0;
};

/// A linked width and height (values: int32 width, int32 height, bool linked); an empty key
/// stands for the row's own property.
struct DimensionsEditor {
    int32_t minimumWidth = 0;
    int32_t maximumWidth = 0;
    int32_t minimumHeight = 0;
    int32_t maximumHeight = 0;
    std::string widthKey;
    std::string heightKey;
    std::string linkedKey;
};

/// A check box (value bool).
struct BooleanEditor { };
/// A read-only text (value a wide string).
struct LabelEditor { };
/// A text of several lines (value a wide string).
struct MultiLineEditor { };
/// An orientation given as three angles.
struct OrientationEditor { };
/// A 4 × 4 matrix; no editor, no value.
struct Matrix4x4Editor { };
/// One colour channel in 0..1 (value float).
struct ColorChannelEditor { };
/// Tonal-range curves; the curve editor writes the property itself.
struct CurvesEditor { };
/// A frame rate in frames per second (value double).
struct FramerateEditor { };

} // namespace kesp::ui::kivo
