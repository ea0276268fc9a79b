#pragma once

#include "map/QxIDatabase.h"

namespace QxEngine {

class QxEngineImpl;

// The scene database of one public engine object, which makes it with itself and owns it. It reaches the
// viewer through the engine and records its failures there. Main thread only.
class QxDatabaseImpl : public QxIDatabase
{
public:
    // The engine is not owned; null makes a database whose operations fail without a trace.
    explicit QxDatabaseImpl(QxEngineImpl* engine) : mEngine(engine) {}

    bool loadConfiguration(const std::string& path, unsigned option, const std::string& text) override;
    void unloadConfiguration() override;
    bool selectDataset(const std::string& name) override;
    bool selectDataset(unsigned index) override;
    const QxIDatabaseDatasetDescriptor* getSelectedDataset() override;
    const std::vector<QxIDatabaseDatasetDescriptor>& getDatasetDescriptors() const override
    {
        return mDescriptors;
    }

private:
    void fail(int code);

    QxEngineImpl* mEngine;
    std::vector<QxIDatabaseDatasetDescriptor> mDescriptors;
};

} // namespace QxEngine
