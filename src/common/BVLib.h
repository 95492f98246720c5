#pragma once
// The common library: settings store and environment, payroll dates, amount formats and
// text helpers, in one include.
#include "common/BVLibDates.h"
#include "common/BVLibEnv.h"
#include "common/BVLibFiles.h"
#include "common/BVLibFormat.h"
#include "common/BVLibProfile.h"
