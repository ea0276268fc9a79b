#pragma once

namespace QxEngine {
class QxImage;
}

// Checks a decoded image as a texture takes it: a size the image limits allow, 3 or 4 components for the
// texture readers, and every byte its size claims readable (each is read, so that a picture shorter than
// its claim is seen). Null passes.
void fuzzCheckImage(const QxEngine::QxImage* image);
