#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QxSQLiteDatabase;
class QxStatement;

namespace QxEngine {
class QxPosition;
}

// The datasets of maps whose heights are organised by dataset: table `datasets` joined with `floors`
// (floors.datasetID), a dataset's heights being those of its first floor row. A dataset without floor rows
// is not found. The dataset list for height lookups is read once, on first use. Main thread only; the
// database must outlive the reader.
class QxDatasetDAO
{
public:
    struct Dataset
    {
        uint32_t mID = 0;
        std::string mName;
        float mZMin = 0.0f;
        float mZMax = 0.0f;
    };

    explicit QxDatasetDAO(QxSQLiteDatabase* database);
    QxDatasetDAO(const QxDatasetDAO&) = delete;
    QxDatasetDAO& operator=(const QxDatasetDAO&) = delete;
    ~QxDatasetDAO();

    // False, with `out` unchanged, when the dataset does not exist or has no floor rows.
    bool getDataset(const std::string& name, Dataset& out);
    // The number of distinct dataset IDs; 0 when the table cannot be read.
    uint32_t getDatasetCount();
    // The first dataset, in table order, with zmin < z < zmax. A height equal to the last one answered
    // (initially the engine's "no height", answered with the first dataset) gives the same dataset again
    // without a scan. False, with `out` unchanged, when no dataset contains z.
    bool getDatasetForPosition(const QxEngine::QxPosition& position, Dataset& out);
    // zmin and zmax are written only when the dataset is found.
    bool getHeightRange(const std::string& name, float& zmin, float& zmax);

private:
    void load();

    QxSQLiteDatabase* mDatabase;
    std::unique_ptr<QxStatement> mByName;
    int mIDColumn = -1;
    int mNameColumn = -1;
    int mZMinColumn = -1;
    int mZMaxColumn = -1;
    bool mLoaded = false;
    std::vector<Dataset> mDatasets;
    bool mHasLastHit = false;
    Dataset mLastHit;
    double mLastHeight = 0.0;
};
