#include "front/console.h"

#include <unistd.h>

#include <cstring>

void output(const char* text) { (void)!write(1, text, std::strlen(text)); }
