#include "lib/run.h"

int main() { quenlark::run(); }
