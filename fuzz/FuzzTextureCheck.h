#pragma once

class QxDataBuffer;

// Decodes encoded image bytes as a texture of a bundle does (the reader chosen by the bytes) and checks the
// texture it gives: one level whose bytes its pixel buffer holds, each of them read. Nothing is required of
// bytes that do not decode.
void fuzzDecodeTexture(const QxDataBuffer& bytes);
