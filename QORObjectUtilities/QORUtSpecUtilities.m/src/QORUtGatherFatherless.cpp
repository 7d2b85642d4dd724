/*
 * Defines the destructor out of line, as defaulted, nothing more.
 */
#include "QORUtGatherFatherless.h"

QORUtGatherFatherless::~QORUtGatherFatherless() = default;
