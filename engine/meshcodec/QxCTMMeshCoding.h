#pragma once

#include "meshcodec/QxCTMCodec.h"

#include <cstdint>
#include <vector>

struct QxCTMContext;
class QxCTMStream;

// The bodies of the three compression methods of a compressed mesh stream, after its header.
//
// Writers read the context's mesh (validated before: indices below the vertex count, values finite).
// Readers fill the context through its views once the vertex data has arrived (QxCTMContext::
// allocateVertexData) and return the decoded indices, which the caller checks and stores; the header has set
// the counts, the normals flag and one map record per announced map. Every function returns CTM_NONE or the
// error that stops the save or the load.
namespace QxCTMMeshCoding {

QxCTM::CTMenum writeRAW(QxCTMContext& context, QxCTMStream& stream);
QxCTM::CTMenum writeMG1(QxCTMContext& context, QxCTMStream& stream);
// `shortIndices`: the index chunk holds 16-bit values (at most 65,536 vertices).
QxCTM::CTMenum writeMG2(QxCTMContext& context, QxCTMStream& stream, bool shortIndices);

QxCTM::CTMenum readRAW(QxCTMContext& context, QxCTMStream& stream, std::vector<uint32_t>& indices);
QxCTM::CTMenum readMG1(QxCTMContext& context, QxCTMStream& stream, std::vector<uint32_t>& indices);
QxCTM::CTMenum readMG2(QxCTMContext& context, QxCTMStream& stream, std::vector<uint32_t>& indices,
                       bool shortIndices);

} // namespace QxCTMMeshCoding
