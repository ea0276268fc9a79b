/*
 * Holds the named constants in three parallel vectors, where one index gives a constant's name,
 * value and refresh bit. Registration fills them through setConstant, lookups by name go through
 * find, and refresh walks them from front to back once per frame. Registration order is therefore
 * also update order, and a product has to be registered after its factors.
 */
#include "shadervalues/QxShaderConstantTable.h"

#include "shadervalues/QxGuiPVWMatrixConstant.h"
#include "shadervalues/QxGuiVMatrixConstant.h"
#include "shadervalues/QxGuiVWMatrixConstant.h"
#include "shadervalues/QxInverseVMatrixConstant.h"
#include "shadervalues/QxInverseWMatrixConstant.h"
#include "shadervalues/QxPMatrixConstant.h"
#include "shadervalues/QxPVMatrixConstant.h"
#include "shadervalues/QxPVWMatrixConstant.h"
#include "shadervalues/QxShaderValue.h"
#include "shadervalues/QxVMatrixConstant.h"
#include "shadervalues/QxVWMatrixConstant.h"
#include "shadervalues/QxWorldMatrixConstant.h"

QxShaderConstantTable::QxShaderConstantTable() = default;

QxShaderConstantTable::~QxShaderConstantTable() = default;

void QxShaderConstantTable::registerEngineConstants(const QxTimeConstant::TimeSource& frameTime)
{
    // These four are held in locals because the products below are built over the same objects
    // that the table registers.
    QxRefPtr<QxShaderValue> p = new QxPMatrixConstant();
    QxRefPtr<QxShaderValue> v = new QxVMatrixConstant();
    QxRefPtr<QxShaderValue> w = new QxWorldMatrixConstant();
    QxRefPtr<QxShaderValue> guiV = new QxGuiVMatrixConstant();
    setConstant("PMatrixConstant", p.get(), true);
    setConstant("VMatrixConstant", v.get(), true);
    // No frame refresh: the world matrix belongs to the drawn node, and refresh passes only a
    // camera.
    setConstant("WMatrixConstant", w.get(), false);
    setConstant("InverseVMatrixConstant", new QxInverseVMatrixConstant(), true);
    // Its per-frame update does nothing; the bit is kept as the engine has always registered it.
    setConstant("InverseWMatrixConstant", new QxInverseWMatrixConstant(), true);
    setConstant("GuiVMatrixConstant", guiV.get(), true);
    setConstant("VWMatrixConstant", new QxVWMatrixConstant(v.get(), w.get()), false);
    // P and V sit at indices 0 and 1 and this product at 7, so a refresh multiplies matrices of
    // the current frame. Registered earlier, it would lag a frame behind the camera.
    setConstant("PVMatrixConstant", new QxPVMatrixConstant(p.get(), v.get()), true);
    setConstant("PVWMatrixConstant", new QxPVWMatrixConstant(p.get(), v.get(), w.get()), false);
    setConstant("GuiVWMatrixConstant", new QxGuiVWMatrixConstant(guiV.get(), w.get()), false);
    setConstant("GuiPVWMatrixConstant", new QxGuiPVWMatrixConstant(p.get(), guiV.get(), w.get()), false);
    setConstant("Time10Constant", new QxTimeConstant(10.0f, frameTime), true);
    setConstant("Time20Constant", new QxTimeConstant(20.0f, frameTime), true);
}

int QxShaderConstantTable::find(const std::string& name) const
{
    for (size_t i = 0; i < mNames.size(); ++i)
        if (mNames[i] == name)
            return static_cast<int>(i);
    // No valid index is negative, so callers test for >= 0.
    return -1;
}

void QxShaderConstantTable::setConstant(const std::string& name, QxShaderValue* value, bool refreshEachFrame)
{
    const int index = find(name);
    if (index >= 0) {
        // The position is kept, so replacing a factor does not move it behind its products.
        // Products already made over the old object still read that one, however, and have to be
        // replaced as well.
        mConstants[static_cast<size_t>(index)] = value;
        mRefreshEachFrame[static_cast<size_t>(index)] = refreshEachFrame;
        return;
    }
    // All three vectors grow together; an entry missing from one would shift the values or bits of
    // later names.
    mNames.push_back(name);
    mConstants.emplace_back(value);
    mRefreshEachFrame.push_back(refreshEachFrame);
}

QxShaderValue* QxShaderConstantTable::getConstant(const std::string& name) const
{
    const int index = find(name);
    return index >= 0 ? mConstants[static_cast<size_t>(index)].get() : nullptr;
}

bool QxShaderConstantTable::hasConstant(const std::string& name) const
{
    // Tests the name alone: a name registered with a null value counts as present, while
    // getConstant returns null for it.
    return find(name) >= 0;
}

void QxShaderConstantTable::refresh(const QxRenderCamera* camera)
{
    // Null values are skipped, and the geometry argument is null because nothing is being drawn
    // yet, so an update with the refresh bit must work without geometry.
    for (size_t i = 0; i < mConstants.size(); ++i)
        if (mRefreshEachFrame[i] && mConstants[i])
            mConstants[i]->update(nullptr, camera);
}
