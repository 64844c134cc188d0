// Writes one large value to a store again and again until it is killed; after the twentieth
// write it tells its parent on standard output.
#include <unistd.h>

#include <string>

#include "Store.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  Store store(argv[1]);
  for (int n = 0;; ++n) {
    store.set("value",
              std::to_string(n) + ":" + std::string(200000, static_cast<char>('a' + n % 26)));
    if (n == 20 && write(1, "r", 1) != 1) return 1;
  }
}
