#pragma once

#include "foundation/QxRefPtr.h"

#include <memory>
#include <string>
#include <utility>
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

    // A building as the global view shows it: the walls around its footprint (a ring of x, y corners in
    // metres, either way round) from `bottom` to `top`, in the colour given as 0xRRGGBB, without a roof so
    // that its floors can be seen from above; each wall has a face outwards and one inwards, 0.1 m in, shaded
    // by the way it faces. Named `name`; null for a ring of fewer than three corners or `top` not above `bottom`.
    QxRefPtr<QxVisual> buildShell(const std::string& name, const std::vector<std::pair<double, double>>& ring,
                                  double bottom, double top, unsigned colour) const;

private:
    std::unique_ptr<QxRenderingTechniqueLibrary> mTechniques;
};
