#pragma once
#include "screen/window.h"
