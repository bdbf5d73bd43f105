// A screen header that reaches up into the driver: the include check must refuse it.
#pragma once
#include "driver/dispatch.h"
