#pragma once
#include "common/Low.h"
