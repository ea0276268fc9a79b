#pragma once

#include "foundation/QxRefPtr.h"

#include <map>
#include <string>

class QxRenderingTechnique;
class QxRenderingTechniqueInstance;

// The engine's techniques by name. Owned by the viewer; filled at set-up and then only read.
class QxRenderingTechniqueLibrary
{
public:
    QxRenderingTechniqueLibrary();
    ~QxRenderingTechniqueLibrary();

    // The technique of that exact name, or null.
    QxRenderingTechnique* find(const std::string& name) const;
    // The technique of that name, created with one pass (without a state set yet) when missing.
    QxRenderingTechnique* getOrCreateTechnique(const std::string& name);
    // A new instance of the named technique, or of the first technique when no technique bears the name;
    // null only when the library is empty.
    QxRenderingTechniqueInstance* createInstance(const std::string& name) const;

    int getNbTechniques() const { return static_cast<int>(mTechniques.size()); }

private:
    std::map<std::string, QxRefPtr<QxRenderingTechnique>> mTechniques;
};
