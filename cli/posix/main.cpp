// zelvo-encode: the encoding pass for scripts and many files.
#include "cli/encode_files.h"

int main(int argc, char** argv) {
  return zelvo::cli::encode_files(argc, argv);
}
