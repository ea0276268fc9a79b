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
    // Each pass set is a child of the technique's pass set. The technique is not counted: the library
    // keeps it alive.
    explicit QxRenderingTechniqueInstance(QxRenderingTechnique* technique);
    // Each pass set is a child of the source instance's pass set (chains grow: copy, instance, technique).
    QxRenderingTechniqueInstance(const QxRenderingTechniqueInstance& source);
    QxRenderingTechniqueInstance& operator=(const QxRenderingTechniqueInstance&) = delete;
    ~QxRenderingTechniqueInstance() override;

    QxRenderingTechnique* getTechnique() const { return mTechnique; }
    int getNbPasses() const { return static_cast<int>(mPassStateSets.size()); }
    // `pass` below getNbPasses().
    QxStateSet* getPassStateSet(int pass) const;

private:
    QxRenderingTechnique* mTechnique;
    std::vector<QxRefPtr<QxStateSet>> mPassStateSets;
};
