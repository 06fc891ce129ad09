// Console output and the log.
#pragma once

void output(const char* text);
