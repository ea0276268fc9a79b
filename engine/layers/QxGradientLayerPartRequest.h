#pragma once

#include "layers/QxSimpleLayerPartRequest.h"

class QxGradientLayer;

// A part of a gradient layer: the simple part request (kind 6, named "gradient_" + layer name) whose
// completion also binds the spots of the part's linked drawables.
class QxGradientLayerPartRequest : public QxSimpleLayerPartRequest
{
public:
    enum
    {
        eGradientPart = 6
    };

    QxGradientLayerPartRequest(QxGradientLayer* layer, QxSpatial* tileNode, int partId);
    ~QxGradientLayerPartRequest() override;

    void complete() override;

private:
    const QxRefPtr<QxGradientLayer> mGradientLayer;
};
