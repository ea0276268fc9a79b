/*
 * Compares the claimed size with the dimensions before reading, so that a wrong claim aborts with
 * its condition printed.
 */
#include "FuzzImageCheck.h"

#include "FuzzCheck.h"
#include "images/QxImage.h"

void fuzzCheckImage(const QxEngine::QxImage* image)
{
    if (!image)
        return;
    const size_t size = image->getSize();
    FUZZ_CHECK(size ==
               QxEngine::QxImage::getByteCount(image->getWidth(), image->getHeight(), image->getComponents()));
    FUZZ_CHECK(size > 0 && image->getData());
    FUZZ_CHECK(image->getComponents() == 3 || image->getComponents() == 4);
    // Volatile keeps the compiler from dropping reads whose sum is not used.
    volatile unsigned sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum = sum + image->getData()[i];
}
