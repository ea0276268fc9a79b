#include "Renderer/QxMaterialState.h"

QxMaterialState::QxMaterialState(const QxMaterialState& other)
    : QxObject(other), mAmbient(other.mAmbient), mDiffuse(other.mDiffuse), mSpecular(other.mSpecular),
      mEmission(other.mEmission), mShininess(other.mShininess), mTexEnvCombine(other.mTexEnvCombine),
      mEnabled(other.mEnabled)
{}

QxMaterialState& QxMaterialState::operator=(const QxMaterialState& other)
{
    mAmbient = other.mAmbient;
    mDiffuse = other.mDiffuse;
    mSpecular = other.mSpecular;
    mEmission = other.mEmission;
    mShininess = other.mShininess;
    mTexEnvCombine = other.mTexEnvCombine;
    mEnabled = other.mEnabled;
    return *this;
}
