// Which build of the program this is, for the texts that name it to the user.
#pragma once

namespace host {

// "TESKARN Bench for Linux" or "TESKARN Bench for Windows": the edition the user is running.
const char* edition_name();

}  // namespace host
