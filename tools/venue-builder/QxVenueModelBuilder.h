#pragma once

#include "foundation/QxRefPtr.h"

#include <memory>
#include <string>
#include <vector>

class QxRenderingTechniqueLibrary;
class QxVisual;

// The furniture a venue description may place on its floors, each made of simple solids: "bench" (a wooden
// seat with a backrest, on metal legs), "kiosk" (an information column with a screen on its front) and
// "tree" (a conifer in a pot). A model is one visual of one render batch: triangles in "P3fC4b" drawn with
// "sceneColoredWithTransform", stored compressed (QxGeometry's compressed mesh buffer, which the engine
// decodes into the same interleaved records while it reads the archive). Metres, origin at the middle of the
// model's foot, z up, the front facing -y (south, towards the venue's start camera).
//
// The faces are shaded when they are built, from a light high in the south-west, into their vertex colours:
// the map mode draws with the viewer's lighting off, so a model lit by the engine would show each solid as
// one flat colour. Faces do not share vertices, so that each keeps its own shade.
class QxVenueModelBuilder
{
public:
    QxVenueModelBuilder();
    ~QxVenueModelBuilder();
    QxVenueModelBuilder(const QxVenueModelBuilder&) = delete;
    QxVenueModelBuilder& operator=(const QxVenueModelBuilder&) = delete;

    // The names build() knows, sorted.
    static const std::vector<std::string>& getNames();
    static bool isName(const std::string& name);

    // The model as a visual named after it; null for a name getNames() does not hold.
    QxRefPtr<QxVisual> build(const std::string& name) const;

private:
    std::unique_ptr<QxRenderingTechniqueLibrary> mTechniques;
};
