#include <cstdio>
int main() { std::puts("fixbench: runner not built yet"); return 0; }
