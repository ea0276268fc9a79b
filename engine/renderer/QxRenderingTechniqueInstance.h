#pragma once

#include "foundation/QxRefPtr.h"

#include <vector>

class QxRenderingTechnique;
class QxStateSet;

// A drawable's use of a technique: one child state set per pass, so the drawable changes its own states
// without touching the technique that everyone shares. Counted with a mutex (made on load threads).
class QxRenderingTechniqueInstance : public QxRefCounted
{
public:
    // Each pass set is a child of the technique's pass set. The instance keeps the technique alive, so a
    // technique replaced in the library by a later definition of its name lives on with its instances.
    explicit QxRenderingTechniqueInstance(QxRenderingTechnique* technique);
    // Each pass set is a child of the source instance's pass set (chains grow: copy, instance, technique).
    QxRenderingTechniqueInstance(const QxRenderingTechniqueInstance& source);
    QxRenderingTechniqueInstance& operator=(const QxRenderingTechniqueInstance&) = delete;
    ~QxRenderingTechniqueInstance() override;

    QxRenderingTechnique* getTechnique() const { return mTechnique.get(); }
    int getNbPasses() const { return static_cast<int>(mPassStateSets.size()); }
    // Null outside 0 to getNbPasses() - 1.
    QxStateSet* getPassStateSet(int pass) const;
    const std::vector<QxRefPtr<QxStateSet>>& getPassStateSets() const { return mPassStateSets; }

private:
    QxRefPtr<QxRenderingTechnique> mTechnique;
    std::vector<QxRefPtr<QxStateSet>> mPassStateSets;
};
