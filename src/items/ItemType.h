#pragma once
// The item kinds live below the dolls, which tell held items apart by them.
#include "common/ItemType.h"
