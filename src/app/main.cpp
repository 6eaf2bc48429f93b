#include <cstdio>

int main(int, char**) {
  std::puts("orvik");
  return 0;
}
