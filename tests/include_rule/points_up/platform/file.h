// A platform header that includes a run header built on the screen: refused too.
#pragma once
#include "run/run.h"
