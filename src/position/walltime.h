// The millisecond clock every part of the engine reads.
#pragma once

int nowMs();  // wall time since the process started, in milliseconds
