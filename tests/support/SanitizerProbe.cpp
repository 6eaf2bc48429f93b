// Does one thing the sanitized build must refuse, chosen by the first argument; see the
// sanitizer.* tests in tests/CMakeLists.txt. Built only with ORVIK_SANITIZE.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Kept out of line and behind volatile so no optimiser folds the fault away.
[[gnu::noinline]] void WritePastTheEnd(int n) {
  int* cells = new int[static_cast<size_t>(n)];
  volatile int* p = cells;
  p[n] = 1;
  delete[] cells;
}

[[gnu::noinline]] int AddOne(int v) {
  volatile int x = v;
  return x + 1;
}

[[gnu::noinline]] void LoseABlock() {
  volatile char* p = new char[4096];
  p[0] = 1;
  p = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const char* what = argc > 1 ? argv[1] : "";
  if (std::strcmp(what, "overflow") == 0) {
    WritePastTheEnd(16);
  } else if (std::strcmp(what, "ub") == 0) {
    std::printf("%d\n", AddOne(INT_MAX));
  } else if (std::strcmp(what, "leak") == 0) {
    LoseABlock();
  } else {
    std::fprintf(stderr, "usage: sanitizer_probe overflow|ub|leak\n");
    return 2;
  }
  // Reached only when the sanitizer let it pass.
  std::printf("not stopped\n");
  return 0;
}
