/*
 * Hands the command line to run_encoder and returns its exit code.
 */
#include "app/run_encoder.h"

int main(int argc, char** argv) {
  return run_encoder(argc, argv);
}
