#include "Vorn/FileMapping.h"

#include <gtest/gtest.h>
