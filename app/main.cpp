#include <cstdio>
int main() { std::puts("reelhost"); return 0; }
