// A base header that includes the host layer: base/ stands below every part, so refused.
#pragma once
#include "platform/file.h"
