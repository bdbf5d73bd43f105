// A platform header built on the base words: allowed.
#pragma once
#include "base/words.h"
