// The command line of teskarn-results-server:
//   serve (the default)   migrate, then answer HTTP(S) until SIGTERM or SIGINT
//   migrate [--to N]      bring the database's schema to the newest (or N)
//   token add --machine NAME [--lab LAB] | --read | --admin
//   token revoke MACHINE|TOKEN
//   hide RUN --why TEXT
#pragma once

int results_server_main(int argc, char** argv);
