// The per-thread growth step that an XML parser may use for its node arrays. A thread that never stored one
// reads 0, which leaves the step to the parser.
#pragma once

// 0 when it made or destroyed the slot, 1 when there was nothing to do.
int CreateMemoryIncreaseHandle();
int FreeMemoryIncreaseHandle();

int GetMemoryIncrease();
