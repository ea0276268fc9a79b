#pragma once

// The reference mesh library, behind plain types: its C interface shares names with the codec's, so only
// ReferenceMeshCodec.cpp includes its header.

#include "objects/MeshData.h"

#include <string>
#include <vector>

struct ReferenceDecoding
{
    // Empty on success, else the library's error text.
    std::string mError;
    MeshData mMesh;
    std::string mComment;
};

// Decodes a stream held in memory.
ReferenceDecoding referenceDecode(const std::vector<unsigned char>& stream);

// Loads a stream and drops the mesh: what a decoding benchmark times. False when the load fails.
bool referenceLoad(const std::vector<unsigned char>& stream);
