#include "Renderer/QxGraphicsProgram.h"

QxGraphicsProgram::QxGraphicsProgram() = default;

QxGraphicsProgram::~QxGraphicsProgram() = default;
