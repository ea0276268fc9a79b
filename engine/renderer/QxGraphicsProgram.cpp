/*
 * Numbers programs from an atomic counter as they are made; a realised program is unbound from its
 * renderer on destruction.
 */
#include "renderer/QxGraphicsProgram.h"

#include "renderer/QxGraphicsObject.h"
#include "renderer/QxRenderer.h"

#include <atomic>

namespace {
std::atomic<std::uint64_t> gNextProgramSerial{0};
}

QxGraphicsProgram::QxGraphicsProgram() : mSerial(gNextProgramSerial++) {}

QxGraphicsProgram::~QxGraphicsProgram()
{
    if (QxGraphicsObject* realised = mRealised)
        realised->getRenderer()->unbind(this);
}
