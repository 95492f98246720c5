/*
 * Holds the single global set of hooks, each empty until set.
 */
#include "workbench/PosteHooks.h"

TPosteHooks PosteHooks;
