#pragma once

#include "scene/QxSpatial.h"

#include <cstdint>

class QxModel;

// The leaf that shows something: a node holding one model (an ordered list of render batches). Its local
// bound is fitted to the model; its bound and update bound follow its transforms.
class QxVisual : public QxSpatial
{
    QX_DECLARE_CLASS_TYPE(QxVisual)

public:
    QxVisual();
    // References the model, which several visuals may share.
    explicit QxVisual(QxModel* model);
    // The copy gets a model of its own, copied from the source's, and z-index 0.
    QxVisual(const QxVisual& other);
    ~QxVisual() override;

    QxSpatial* clone() const override;
    QxVisual* asVisual() override { return this; }
    // Marking the local bound dirty also marks the bound dirty: it is made from the local bound.
    void setLocalBoundDirty(bool dirty, bool propagate) override;
    void updateLocalBound() override;
    void updateWorldBound() override;
    void updateBound() override;
    void computeUpdateBound() override;
    void accept(QxNodeVisitor& visitor) override;

    QxModel* getModel() const { return mModel.get(); }
    // Callers follow a model change with setLocalBoundDirty(true, true).
    void setModel(QxModel* model);
    std::int32_t getZIndex() const { return getDrawZIndex(); }
    void setZIndex(std::int32_t zIndex) { setDrawZIndex(zIndex); }

    QxModel* getDrawModel() const override { return mModel.get(); }

private:
    QxRefPtr<QxModel> mModel;
};
