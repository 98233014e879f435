/*
 * Turns plain public fields into the text of a Maya ASCII scene. A test sets the scene fields,
 * appends objects with their curves and calls Write, which changes no field and can be called
 * again after an edit. Write goes over the objects twice: first for the nodes, then, at the end,
 * for the connections, because a connection names nodes that must already have been created. Both
 * passes build node names from the object's name in the same way, so a change to one must be made
 * in the other.
 */
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

namespace zdtest {

/// Writes Maya ASCII scenes the way a camera tracker hands its solve over: a header, the units,
/// the render resolution, then per camera or locator a transform with its static values, the
/// shape, one animation curve per animated channel and the connections of the curves.
class MayaSceneWriter {
public:
    /// One animated channel: the short attribute name ("tx", "rz", "fl") and its keys by frame.
    struct Curve {
        // Its first letter picks the curve's node type, and the whole text ends the curve's name
        // and names the attribute it drives.
        QString attribute;
        // The map keeps the keys in ascending frame order with one value per frame. It needs at
        // least one key, or the written index range would be 0 to -1.
        QMap<int, double> keys;
    };
    struct Object {
        bool camera = true;
        // Must differ between objects, since the other node names derive from it: "cam" also gives
        // "camShape" and "cam_tx".
        QString name;
        double translate[3] = {0, 0, 0};
        double rotate[3] = {0, 0, 0};
        double scale[3] = {1, 1, 1};
        // Written for cameras only; a locator ignores it and the aperture.
        double focalLength = 35.0;
        double apertureInches = 0.0; ///< 0 writes no "cap"
        std::vector<Curve> curves;
        /// Where the curves connect: the transform ("tx", "rx") or the shape ("fl").
        static bool OnShape(const QString& attribute) { return attribute == QLatin1String("fl"); }
    };

    QString linear = QStringLiteral("cm");
    QString angle = QStringLiteral("deg");
    QString time = QStringLiteral("pal");
    // When false, `linear`, `angle` and `time` have no effect on the output.
    bool writeUnits = true;
    int width = 1920;
    int height = 1080;
    double pixelAspect = 1.0;
    QString imagePlane; ///< the footage's path, or empty for no image plane
    std::vector<Object> objects;

    QByteArray Write() const
    {
        QStringList out;
        out << QStringLiteral("//Maya ASCII 2012 scene");
        out << QStringLiteral("//Codeset: UTF-8");
        out << QStringLiteral("requires maya \"2012\";");
        if (writeUnits)
            out << QStringLiteral("currentUnit -l %1 -a %2 -t %3;").arg(linear, angle, time);
        out << QStringLiteral("fileInfo \"application\" \"tracker\";");
        for (const Object& object : objects) {
            const QString shape = object.name + QStringLiteral("Shape");
            out << QStringLiteral("createNode transform -n \"%1\";").arg(object.name);
            out << QStringLiteral("\tsetAttr \".t\" -type \"double3\" %1 %2 %3 ;")
                       .arg(Number(object.translate[0]), Number(object.translate[1]), Number(object.translate[2]));
            out << QStringLiteral("\tsetAttr \".r\" -type \"double3\" %1 %2 %3 ;")
                       .arg(Number(object.rotate[0]), Number(object.rotate[1]), Number(object.rotate[2]));
            out << QStringLiteral("\tsetAttr \".s\" -type \"double3\" %1 %2 %3 ;")
                       .arg(Number(object.scale[0]), Number(object.scale[1]), Number(object.scale[2]));
            if (object.camera) {
                out << QStringLiteral("createNode camera -n \"%1\" -p \"%2\";").arg(shape, object.name);
                out << QStringLiteral("\tsetAttr -k off \".v\";");
                out << QStringLiteral("\tsetAttr \".fl\" %1;").arg(Number(object.focalLength));
                // The second number is the height at 16:9, whatever the render resolution is: 1.6
                // inches wide gives 0.9 high.
                if (object.apertureInches > 0)
                    out << QStringLiteral("\tsetAttr \".cap\" -type \"double2\" %1 %2 ;")
                               .arg(Number(object.apertureInches), Number(object.apertureInches * 9.0 / 16.0));
            } else {
                out << QStringLiteral("createNode locator -n \"%1\" -p \"%2\";").arg(shape, object.name);
                out << QStringLiteral("\tsetAttr -k off \".v\";");
            }
            for (const Curve& curve : object.curves) {
                // Rotation curves are angular (TA), translation curves linear (TL) and the rest
                // unitless (TU): "rz" gives animCurveTA, "tx" animCurveTL, "fl" animCurveTU.
                const QString type = curve.attribute.startsWith(QLatin1Char('r')) ? QStringLiteral("animCurveTA")
                    : curve.attribute.startsWith(QLatin1Char('t'))                ? QStringLiteral("animCurveTL")
                                                                                  : QStringLiteral("animCurveTU");
                out << QStringLiteral("createNode %1 -n \"%2_%3\";").arg(type, object.name, curve.attribute);
                out << QStringLiteral("\tsetAttr \".tan\" 10;");
                out << QStringLiteral("\tsetAttr \".wgt\" no;");
                // Trackers wrap long key lists over several lines, a few keys to the line.
                QString keys =
                    QStringLiteral("\tsetAttr -s %1 \".ktv[0:%2]\" ").arg(curve.keys.size()).arg(curve.keys.size() - 1);
                // Counts the keys on the current line. Six keys give a first line with the setAttr
                // and four pairs, then an indented line with two.
                int onLine = 0;
                for (auto key = curve.keys.cbegin(); key != curve.keys.cend(); ++key) {
                    keys += QStringLiteral(" %1 %2").arg(key.key()).arg(Number(key.value()));
                    if (++onLine == 4) {
                        out << keys;
                        keys = QStringLiteral("\t\t");
                        onLine = 0;
                    }
                }
                // The semicolon ends the statement begun before the loop. After exactly four keys
                // it stands alone on an indented line, as the loop has already written the full
                // one.
                out << keys + QLatin1Char(';');
            }
        }
        if (!imagePlane.isEmpty()) {
            out << QStringLiteral("createNode imagePlane -n \"imagePlane1\";");
            out << QStringLiteral("\tsetAttr \".imn\" -type \"string\" \"%1\";").arg(imagePlane);
        }
        out << QStringLiteral("select -ne :defaultResolution;");
        out << QStringLiteral("\tsetAttr \".w\" %1;").arg(width);
        out << QStringLiteral("\tsetAttr \".h\" %1;").arg(height);
        out << QStringLiteral("\tsetAttr \".pa\" %1;").arg(Number(pixelAspect));
        // For "cam", the curve "tx" is joined as "cam_tx.o" to "cam.tx", but "fl" as "cam_fl.o" to
        // "camShape.fl".
        for (const Object& object : objects) {
            const QString shape = object.name + QStringLiteral("Shape");
            for (const Curve& curve : object.curves)
                out << QStringLiteral("connectAttr \"%1_%2.o\" \"%3.%2\";")
                           .arg(object.name, curve.attribute, Object::OnShape(curve.attribute) ? shape : object.name);
        }
        out << QStringLiteral("// End of scene");
        // The encoding matches the Codeset line at the top. Joining puts breaks only between
        // lines, so the last one is added here.
        return out.join(QLatin1Char('\n')).toUtf8() + '\n';
    }

    // Twelve significant digits drop binary rounding noise, so 0.1 + 0.2 is written as 0.3.
    // QString::number uses a decimal point whatever the locale.
    static QString Number(double value) { return QString::number(value, 'g', 12); }
};

} // namespace zdtest
