#pragma once

#include "foundation/QxRefPtr.h"
#include "shadervalues/QxTimeConstant.h"

#include <string>
#include <vector>

class QxRenderCamera;
class QxShaderValue;

// The engine's named shader constants, in registration order. Technique files bind a uniform to one by
// giving its name as the uniform's type, and every pass that does shares the table's value object. Names
// are compared exactly; lookups scan the list. The viewer owns the table; main thread only, except that
// technique readers on load threads look constants up and reference them.
class QxShaderConstantTable
{
public:
    QxShaderConstantTable();
    QxShaderConstantTable(const QxShaderConstantTable&) = delete;
    QxShaderConstantTable& operator=(const QxShaderConstantTable&) = delete;
    virtual ~QxShaderConstantTable();

    // Registers the engine's thirteen constants in their refresh order: "PMatrixConstant",
    // "VMatrixConstant", "WMatrixConstant", "InverseVMatrixConstant", "InverseWMatrixConstant",
    // "GuiVMatrixConstant", "VWMatrixConstant", "PVMatrixConstant", "PVWMatrixConstant",
    // "GuiVWMatrixConstant", "GuiPVWMatrixConstant", "Time10Constant", "Time20Constant". The products are
    // made over the P, V, W and GuiV objects registered here; the time constants read `frameTime`.
    void registerEngineConstants(const QxTimeConstant::TimeSource& frameTime = {});

    // Replaces the value and refresh bit of a registered name in place, else appends them. Passes that
    // already hold the old object keep using it.
    void setConstant(const std::string& name, QxShaderValue* value, bool refreshEachFrame);
    // Null when the name is not registered.
    QxShaderValue* getConstant(const std::string& name) const;
    bool hasConstant(const std::string& name) const;

    int getNbConstants() const { return static_cast<int>(mNames.size()); }
    // `index` below getNbConstants().
    const std::string& getName(int index) const { return mNames[static_cast<size_t>(index)]; }
    bool isRefreshedEachFrame(int index) const { return mRefreshEachFrame[static_cast<size_t>(index)]; }

    // Once per drawn frame, after the camera's perspective is up to date: update (null, camera) on every
    // constant with the refresh bit, in registration order (so products follow their factors).
    void refresh(const QxRenderCamera* camera);

private:
    int find(const std::string& name) const;

    std::vector<std::string> mNames;
    std::vector<QxRefPtr<QxShaderValue>> mConstants;
    std::vector<bool> mRefreshEachFrame;
};
