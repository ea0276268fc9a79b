#pragma once

#include "foundation/QxRefPtr.h"

#include <string>
#include <vector>

class QxRenderingTechniqueInstance;
class QxStateSet;

// A named list of drawing passes, each a state set shared by every instance of the technique. Kept alive by
// the technique library and by its instances. Counted with a mutex: instances made on load threads hold it.
class QxRenderingTechnique : public QxRefCounted
{
public:
    // `passCount` empty passes; each gets its state set before an instance is made.
    QxRenderingTechnique(int passCount, const std::string& name);
    ~QxRenderingTechnique() override;

    const std::string& getName() const { return mName; }
    int getNbPasses() const { return static_cast<int>(mPassStateSets.size()); }
    // Null outside 0 to getNbPasses() - 1.
    QxStateSet* getPassStateSet(int pass) const;
    // Ignores a pass outside the count.
    void setPassStateSet(int pass, QxStateSet* stateSet);

    // A new instance over this technique (count 0, for a QxRefPtr to take).
    QxRenderingTechniqueInstance* createInstance();

private:
    std::string mName;
    std::vector<QxRefPtr<QxStateSet>> mPassStateSets;
};
