#pragma once

#include "archive/QxObject.h"

// Maps an animation cursor (seconds of animation time) to a value. Animation channels hold one each.
class QxFunctor : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxFunctor)

public:
    ~QxFunctor() override = 0;

protected:
    QxFunctor() = default;
    QxFunctor(const QxFunctor& other) = default;
};

inline QxFunctor::~QxFunctor() = default;
