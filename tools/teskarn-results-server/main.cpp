/*
 * Hands the command line to results_server_main and returns its exit status.
 */
#include "server_program.h"

int main(int argc, char** argv) {
    return results_server_main(argc, argv);
}
