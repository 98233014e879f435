#pragma once

#include "engines/ledra/sequence/VisualObject.h"

namespace kesp::ledra {

/// A visual clip that grades the tracks below it (content type 2), with a picture size of its
/// own. Children after the visual parts: <Width/> <Height/>
class GradeVisualObject : public VisualObject {
public:
    static std::shared_ptr<GradeVisualObject> Create(int width, int height);

    ContentKind ContentType() const override { return Content_Grade; }
    QString ElementName() const override { return QStringLiteral("GradeVisualObject"); }
    int Width() const { return m_width; }
    void SetWidth(int width) { m_width = width; }
    int Height() const { return m_height; }
    void SetHeight(int height) { m_height = height; }

    GradeVisualObject(int width, int height)
        : m_width(width)
        , m_height(height)
    {
    }
    GradeVisualObject(const GradeVisualObject& source, unsigned options);

protected:
    std::shared_ptr<AbstractSequenceObject> Clone(unsigned options) const override;
    void WriteContent(XmlSink& sink) const override;
    void ReadContent(const XmlNode& element) override;

private:
    int m_width;
    int m_height;
};

} // namespace kesp::ledra
